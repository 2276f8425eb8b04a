// Values the painters copy or convert from the build input into the display list: drawing offsets
// in EMU made whole pixels, and texts cut by characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace qmd::display_builder {

// Alternative texts of pictures are cut to this many characters.
inline constexpr size_t kAltTextCharacters = 2048;

// round(EMU × 96 / 914400), halves away from zero: a whole pixel (9525 EMU each).
double emu_to_px(double emu);

// The first `count` characters (Unicode scalar values) of valid UTF-8 text, or all of it.
std::string_view first_characters(std::string_view text, size_t count);

}  // namespace qmd::display_builder
