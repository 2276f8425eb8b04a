// The rasteriser's readers of outside text: colour texts, dash style names with a width, visual
// numbers and number lists in JSON, and the image border over the values they read. The first byte
// picks the reader; the rest is its input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "json/content.hpp"
#include "raster/borders.hpp"
#include "raster/colors.hpp"
#include "raster/strokes.hpp"
#include "registry.hpp"

namespace qmd::fuzz::raster_readers_fuzz {
using namespace qmd::raster;

int test_one_input(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0: {
      const auto color = parse_color(text);
      if (color.ok())
        for (float v : {color->r, color->g, color->b, color->a})
          if (!(v >= 0 && v <= 1)) __builtin_trap();
      (void)color_with_opacity(text, 0.5f);
      break;
    }
    case 1: {
      float w = 0;
      if (text.size() >= 4) std::memcpy(&w, text.data(), 4);
      const auto pattern = dash_pattern_for_style(text.substr(std::min<size_t>(4, text.size())), w);
      if (pattern.ok() && *pattern) {
        (void)build_stroke(w, std::span<const float>(**pattern), 4, LineCap::butt, LineJoin::miter);
        (void)estimate_dash_segments(**pattern, w);
      }
      break;
    }
    case 2:
    case 3: {
      auto value = qmd::json::parse_value(text);
      if (!value.ok()) return 0;
      if (value->is_array()) (void)collect_visual_number_list(value->as_array());
      else (void)read_visual_number(*value);
      // The image border reads the same values and strokes a small surface with them.
      Surface page(16, 16);
      RenderBudget budget(256);
      (void)paint_image_border(page, &*value, {1, 1, 10, 10}, 1, {}, nullptr, budget);
      break;
    }
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::raster_readers_fuzz
