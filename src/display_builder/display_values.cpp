#include "display_builder/display_values.hpp"

#include <cmath>

namespace qmd::display_builder {

double emu_to_px(double emu) { return std::round(emu * 96.0 / 914400.0); }

std::string_view first_characters(std::string_view text, size_t count) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Every byte that is not a continuation byte starts a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == count) return text.substr(0, i);
    ++characters;
  }
  return text;
}

}  // namespace qmd::display_builder
