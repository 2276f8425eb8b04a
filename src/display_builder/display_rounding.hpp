// Every number a painter writes into the display list: rounded to thousandths, an integral value
// held as an integer, a value that is not finite as 0. Readers keep what they read as it was.
#pragma once

#include <optional>
#include <string>

#include "display_list/display_number.hpp"

namespace qmd::display_builder {

display::DisplayNumber display_number(double v);

inline display::OptionalNumber display_number(std::optional<double> v) {
  if (!v) return std::nullopt;
  return display_number(*v);
}

// The number as JSON writes it: "16" for an integral one, else the shortest decimal text that
// reads back as the same value ("14.667").
std::string display_number_text(const display::DisplayNumber& n);

// Rounded to a whole number, halves away from zero, the number staying a float.
double round_whole(double v);

// `base` + `offset` as a document position, held at the largest one instead of overflowing.
int64_t position_plus(int64_t base, uint64_t offset);

}  // namespace qmd::display_builder
