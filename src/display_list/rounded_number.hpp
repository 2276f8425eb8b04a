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

// value × 1000 rounded half away from zero, ÷ 1000: −0 gives 0, a value that is not finite (or
// whose thousandths are not) gives 0.
inline DisplayNumber rounded_display_number(double value) {
  const double rounded = std::round(value * 1000.0) / 1000.0;
  if (!std::isfinite(rounded) || rounded == 0) return DisplayNumber::from_unsigned(0);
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
