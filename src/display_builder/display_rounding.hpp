// The one rounding of every number the builder stores in a display list: to thousandths, halves
// away from zero, in double; a negative zero becomes 0, an integral value below 9e15 in magnitude
// is held as an integer, and a value that is not finite as the integer 0.
#pragma once

#include <cmath>
#include <cstdint>

#include "display_list/display_number.hpp"

namespace qmd::display_builder {

inline constexpr double kIntegralDisplayLimit = 9e15;

inline double round_thousandths(double value) {
  if (!std::isfinite(value)) return 0;
  const double scaled = std::round(value * 1000);  // std::round takes halves away from zero
  const double rounded = scaled / 1000;
  if (!std::isfinite(rounded)) return 0;  // a value near the double's end overflows when scaled
  return rounded == 0 ? 0 : rounded;
}

inline display::DisplayNumber display_number(double value) {
  const double rounded = round_thousandths(value);
  if (std::fabs(rounded) < kIntegralDisplayLimit && rounded == std::trunc(rounded)) {
    return display::DisplayNumber::from_signed(static_cast<int64_t>(rounded));
  }
  return display::DisplayNumber::from_double(rounded);
}

}  // namespace qmd::display_builder
