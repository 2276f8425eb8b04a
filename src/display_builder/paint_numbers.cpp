/*
 * Turns numbers into text, whole pixels and document positions through small stateless functions,
 * the position sum saturating at the top.
 */
#include "display_builder/paint_numbers.hpp"

#include <fmt/format.h>

#include <cmath>

namespace qmd::display_builder {

std::string display_number_text(const display::DisplayNumber& n) {
  using Form = display::DisplayNumber::Form;
  switch (n.form()) {
    case Form::unsigned_integer: return fmt::format("{}", n.as_unsigned());
    case Form::negative_integer: return fmt::format("{}", n.as_negative());
    case Form::floating: return fmt::format("{}", n.as_double_exact());
  }
  return "0";
}

double round_whole(double v) { return std::round(v); }

int64_t position_plus(int64_t base, uint64_t offset) {
  // A negative base is shifted by one before it is negated, so INT64_MIN cannot overflow; for base
  // -1 the room comes to 2^63.
  const uint64_t room = base < 0 ? static_cast<uint64_t>(INT64_MAX) + static_cast<uint64_t>(-(base + 1)) + 1
                                 : static_cast<uint64_t>(INT64_MAX - base);
  if (offset > room) return INT64_MAX;
  return static_cast<int64_t>(static_cast<uint64_t>(base) + offset);
}

}  // namespace qmd::display_builder
