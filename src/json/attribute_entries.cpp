#include "json/attribute_entries.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace qmd::json {

namespace {

bool holds_values(const Value& v) { return v.is_object() || v.is_array(); }

// Walks with an explicit stack: a value's depth is not bounded by its maker. Most values hold no
// null at all, so an object is rebuilt only when it has one, and scalars are never stacked.
void strip_nulls_in_place(Value& root) {
  if (!holds_values(root)) return;
  std::vector<Value*> pending{&root};
  while (!pending.empty()) {
    Value* v = pending.back();
    pending.pop_back();
    if (v->is_object()) {
      Object& o = v->as_object();
      if (std::any_of(o.begin(), o.end(), [](const ObjectMember& m) { return m.value.is_null(); })) {
        Object kept;
        for (auto& m : o) {
          if (!m.value.is_null()) kept.append_sorted(std::move(m.key), std::move(m.value));
        }
        o = std::move(kept);
      }
      for (auto& m : o)
        if (holds_values(m.value)) pending.push_back(&m.value);
    } else {
      for (Value& e : v->as_array())
        if (holds_values(e)) pending.push_back(&e);
    }
  }
}

}  // namespace

Value strip_nulls(Value v) {
  strip_nulls_in_place(v);
  return v;
}

Object to_attribute_entries(Value v) {
  strip_nulls_in_place(v);
  if (!v.is_object()) return Object();
  return std::move(v.as_object());
}

}  // namespace qmd::json
