// The number readers of attribute values: overflow-safe whatever the digits say.
#pragma once

#include <optional>
#include <string_view>

namespace qmd::xml {

// Skips leading Unicode white space, then reads an optional sign and the longest run of ASCII
// digits as a decimal number; whatever follows is ignored ("12pt" gives 12, "1.5" gives 1).
// Absent without a digit or when the number is not finite.
std::optional<double> parse_leading_number(std::string_view text);

// A measure in twentieths of a point: a plain integer, or a decimal with one of the unit
// suffixes mm, cm, in, pt, pc, pi. `may_be_negative` allows a leading minus sign.
struct MeasureNumber {
  bool valid = false;
  double value = 0;
};
MeasureNumber parse_measure_number(std::string_view text, bool may_be_negative);

}  // namespace qmd::xml
