// Colour texts of the display list ("transparent", #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba()).
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace qmd::raster {

// Straight (not premultiplied) channels, each in 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

// The colour of a whole text, never trimmed; "bad color: {}" with the text otherwise.
Result<Color, std::string> parse_color(std::string_view text);

// parse_color, then alpha times the opacity clamped to 0..1; a product that is not finite or not
// above 0 gives alpha 0.
Result<Color, std::string> color_with_opacity(std::string_view text, float opacity);

// An alpha times an opacity clamped to 0..1, a product that is not finite giving 0.
float alpha_with_opacity(float alpha, float opacity);

}  // namespace qmd::raster
