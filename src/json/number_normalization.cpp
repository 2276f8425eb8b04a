/*
 * Walks a value tree with an explicit stack, so nesting depth costs no recursion, and rewrites
 * integral doubles in place.
 */
#include "json/number_normalization.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace qmd::json {

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

void normalize_one(Value& v) {
  const double d = v.as_f64_exact();
  if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > kTwoTo63) return;
  if (d < 0) {
    // -2^63 <= d < 0: exactly representable as int64.
    v = Value(static_cast<int64_t>(d));
  } else if (d >= kTwoTo63) {
    // Only d == 2^63 gets here; it becomes 9223372036854775807, one less.
    v = Value(static_cast<uint64_t>(INT64_MAX));
  } else {
    // -0.0 lands here too, since -0.0 < 0 is false, and casts to 0.
    v = Value(static_cast<uint64_t>(d));
  }
}

}  // namespace

void normalize_integral_numbers(Value& root) {
  // These pointers stay valid because only scalar leaves are replaced; no container is resized
  // during the walk.
  std::vector<Value*> pending{&root};
  while (!pending.empty()) {
    Value* v = pending.back();
    pending.pop_back();
    switch (v->kind()) {
      case Value::Kind::floating: normalize_one(*v); break;
      case Value::Kind::array:
        for (Value& e : v->as_array()) pending.push_back(&e);
        break;
      case Value::Kind::object:
        for (auto& m : v->as_object()) pending.push_back(&m.value);
        break;
      default: break;
    }
  }
}

}  // namespace qmd::json
