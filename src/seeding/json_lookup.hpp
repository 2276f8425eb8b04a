// How seeding reads the model's JSON form: a member of anything that is not an object is
// absent, and a value counts as set by one rule everywhere.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace qmd::seeding {

// The member `key` of `v` when `v` is an object that has it.
inline const json::Value* member(const json::Value* v, std::string_view key) {
  return v != nullptr && v->is_object() ? v->as_object().find(key) : nullptr;
}
inline const json::Value* member(const json::Value& v, std::string_view key) { return member(&v, key); }

// Set: true, a number other than zero (NaN included), a non-empty string, any array or object.
inline bool is_truthy(const json::Value* v) {
  if (v == nullptr) return false;
  switch (v->kind()) {
    case json::Value::Kind::null: return false;
    case json::Value::Kind::boolean: return v->as_bool();
    case json::Value::Kind::unsigned_integer:
    case json::Value::Kind::signed_integer:
    case json::Value::Kind::floating: {
      const double d = v->to_double();
      return d != 0.0 || std::isnan(d);
    }
    case json::Value::Kind::string: return !v->as_string().empty();
    case json::Value::Kind::array:
    case json::Value::Kind::object: return true;
  }
  return false;
}

inline bool is_string_equal(const json::Value* v, std::string_view text) {
  return v != nullptr && v->is_string() && v->as_string() == text;
}

inline bool is_run(const json::Value& item) { return is_string_equal(member(item, "type"), "run"); }

// The value held, or nullptr.
inline const json::Value* ptr(const std::optional<json::Value>& v) { return v ? &*v : nullptr; }

// The string behind `v`, or nullptr when `v` is absent or another kind.
inline const std::string* string_of(const json::Value* v) {
  return v != nullptr && v->is_string() ? &v->as_string() : nullptr;
}

// The array behind `v`, or nullptr when `v` is absent or another kind.
inline const json::Array* array_of(const json::Value* v) {
  return v != nullptr && v->is_array() ? &v->as_array() : nullptr;
}

// The object behind `v`, or nullptr when `v` is absent or another kind.
inline const json::Object* object_of(const json::Value* v) {
  return v != nullptr && v->is_object() ? &v->as_object() : nullptr;
}

// The elements of `v` when it is an array; none for anything else.
inline std::span<const json::Value> elements_of(const json::Value* v) {
  if (v == nullptr || !v->is_array()) return {};
  return v->as_array();
}

// A copy of `v`, or null when absent.
inline json::Value copy_or_null(const json::Value* v) { return v != nullptr ? *v : json::Value(); }

enum class WalkStep : uint8_t { descend, skip, stop };

// Visits `root` and every value inside it (the elements of arrays, the member values of
// objects) until `visit` says stop; `visit` may skip what a value holds. An explicit stack: the
// model nests far deeper than a walk should recurse. Returns whether the walk was stopped.
// No order of visits is promised: scalars, which hold nothing, are visited as they are met
// rather than stacked, and the walk runs once per paragraph on most documents.
template <class Visit>
bool walk_values(const json::Value& root, Visit&& visit) {
  std::vector<const json::Value*> pending;
  pending.reserve(32);
  pending.push_back(&root);
  const auto meet = [&](const json::Value& v) {
    if (v.is_array() || v.is_object()) {
      pending.push_back(&v);
      return false;
    }
    return visit(v) == WalkStep::stop;
  };
  while (!pending.empty()) {
    const json::Value* v = pending.back();
    pending.pop_back();
    const WalkStep step = visit(*v);
    if (step == WalkStep::stop) return true;
    if (step == WalkStep::skip) continue;
    if (v->is_array()) {
      for (const json::Value& e : v->as_array())
        if (meet(e)) return true;
    } else if (v->is_object()) {
      for (const auto& m : v->as_object())
        if (meet(m.value)) return true;
    }
  }
  return false;
}

}  // namespace qmd::seeding
