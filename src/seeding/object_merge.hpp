// Layering one formatting object over another in one pass over both sorted member lists, so a
// record with many members costs a linear merge rather than one sorted insertion per member.
#pragma once

#include <optional>
#include <string_view>

#include "json/value.hpp"

namespace qmd::seeding {

// The members of `base` with each member of `overlay` combined in: `combine(key, base member or
// nullptr, overlay member)` gives the result's value, or nothing to keep the base's member as it
// is (absent when the base has none).
template <class Combine>
json::Object merge_members(const json::Object& base, const json::Object& overlay, Combine&& combine) {
  json::Object out;
  auto b = base.begin();
  auto o = overlay.begin();
  while (b != base.end() || o != overlay.end()) {
    if (o == overlay.end() || (b != base.end() && json::key_less(b->key, o->key))) {
      out.append_sorted(b->key, b->value);
      ++b;
      continue;
    }
    const bool both = b != base.end() && b->key == o->key;
    const json::Value* base_member = both ? &b->value : nullptr;
    std::optional<json::Value> merged = combine(std::string_view(o->key), base_member, o->value);
    if (merged) {
      out.append_sorted(o->key, std::move(*merged));
    } else if (base_member != nullptr) {
      out.append_sorted(b->key, b->value);
    }
    if (both) ++b;
    ++o;
  }
  return out;
}

}  // namespace qmd::seeding
