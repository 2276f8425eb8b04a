// The painters' other numbers: a display number as text (a CSS font
// size), whole-pixel rounding, document positions moved by UTF-16 offsets, points as pixels and
// the input's optional flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "display_list/rounded_number.hpp"

namespace qmd::display_builder {

inline constexpr double kPxPerPt = 96.0 / 72.0;

// An absent flag is off.
inline bool flag(const std::optional<bool>& b) { return b.value_or(false); }

// As JSON writes it: "16" for an integral number, else the shortest decimal text that reads back
// as the same value ("14.667").
std::string display_number_text(const display::DisplayNumber& n);

// Rounded to a whole number, halves away from zero, the number staying a float.
double round_whole(double v);

// `base` + `offset` as a document position, held at the largest one instead of overflowing.
int64_t position_plus(int64_t base, uint64_t offset);

}  // namespace qmd::display_builder
