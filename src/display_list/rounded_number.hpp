// How a builder stores a computed length, angle or ratio in the display list: to thousandths,
// halves away from zero, and in the smallest form that holds the result, so that equal drawings
// give equal bytes whatever arithmetic led to them.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "display_list/display_number.hpp"

namespace qmd::display {

// Integral results below this magnitude are held as integers; every double under it converts to
// an int64 exactly.
inline constexpr double kIntegralDisplayLimit = 9e15;

// std::round, without the library call it is at baseline x86-64: every glyph of a page rounds
// three numbers. From 2^52 on every double is integral already.
inline double round_half_away_from_zero(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return x;
  double whole = static_cast<double>(static_cast<int64_t>(x));
  const double rest = x - whole;  // exact
  if (rest >= 0.5) {
    whole += 1;
  } else if (rest <= -0.5) {
    whole -= 1;
  }
  return whole;
}

// value × 1000 rounded half away from zero, ÷ 1000, as a plain double: −0 and a value that is not
// finite (or whose thousandths are not) give 0.
inline double rounded_display_value(double value) {
  const double rounded = round_half_away_from_zero(value * 1000.0) / 1000.0;
  return std::isfinite(rounded) && rounded != 0 ? rounded : 0.0;
}

// The same value in the smallest form that holds it.
inline DisplayNumber rounded_display_number(double value) {
  const double rounded = rounded_display_value(value);
  if (rounded == 0) return DisplayNumber::from_unsigned(0);
  if (std::fabs(rounded) < kIntegralDisplayLimit && std::trunc(rounded) == rounded) {
    return DisplayNumber::from_signed(static_cast<int64_t>(rounded));
  }
  return DisplayNumber::from_double(rounded);
}

// Absent stays absent.
inline OptionalNumber rounded_display_number(std::optional<double> value) {
  if (!value) return std::nullopt;
  return rounded_display_number(*value);
}

}  // namespace qmd::display
