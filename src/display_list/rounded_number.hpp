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

// std::round without its library call, which was a good part of a chart item's and a glyph's
// cost: from 2^52 up a double is whole already, and below it the truncation through an int64 and
// the remainder are exact. NaN comes back as it went in.
inline double round_half_away_from_zero(double x) {
  if (!(std::fabs(x) < 0x1p52)) return x;
  const double whole = static_cast<double>(static_cast<int64_t>(x));
  const double rest = x - whole;
  if (rest >= 0.5) return whole + 1;
  if (rest <= -0.5) return whole - 1;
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
  if (std::fabs(rounded) < kIntegralDisplayLimit) {
    const int64_t integral = static_cast<int64_t>(rounded);
    if (static_cast<double>(integral) == rounded) return DisplayNumber::from_signed(integral);
  }
  return DisplayNumber::from_double(rounded);
}

// Absent stays absent.
inline OptionalNumber rounded_display_number(std::optional<double> value) {
  if (!value) return std::nullopt;
  return rounded_display_number(*value);
}

}  // namespace qmd::display
