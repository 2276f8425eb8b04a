// How seeding reads the model's JSON form: a member of anything that is not an object is
// absent, and a value counts as set by one rule everywhere.
#pragma once

#include <cmath>
#include <span>
#include <string_view>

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

}  // namespace qmd::seeding
