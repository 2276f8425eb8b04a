#include "json/attribute_entries.hpp"

#include <utility>
#include <vector>

namespace qmd::json {

namespace {

// Walks with an explicit stack: a value's depth is not bounded by its maker.
void strip_nulls_in_place(Value& root) {
  std::vector<Value*> pending{&root};
  while (!pending.empty()) {
    Value* v = pending.back();
    pending.pop_back();
    if (v->is_object()) {
      Object& o = v->as_object();
      Object kept;
      for (auto& m : o) {
        if (!m.value.is_null()) kept.append_sorted(std::move(m.key), std::move(m.value));
      }
      o = std::move(kept);
      for (auto& m : o) pending.push_back(&m.value);
    } else if (v->is_array()) {
      for (Value& e : v->as_array()) pending.push_back(&e);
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
