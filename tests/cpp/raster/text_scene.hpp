// A page with the stores a text painter needs, and the box its ink ends up in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "pixels.hpp"
#include "raster/font_shorthand.hpp"
#include "raster/glyph_outline_cache.hpp"
#include "raster/glyph_painting.hpp"
#include "raster/render_budget.hpp"
#include "text/font_family.hpp"
#include "text/font_store.hpp"

namespace qmd::raster::testing {

// Pixels [x0, x1) × [y0, y1) that differ from white.
struct InkBox {
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const InkBox&, const InkBox&) = default;
  friend std::ostream& operator<<(std::ostream& out, const InkBox& b) {
    return out << "[" << b.x0 << ", " << b.x1 << ") x [" << b.y0 << ", " << b.y1 << ")";
  }
};

inline bool inked(const Surface& page, uint32_t x, uint32_t y) { return page.pixel(x, y) != kWhite; }

// The box of the ink of columns [from, to), none when they hold none.
inline std::optional<InkBox> ink_box(const Surface& page, uint32_t from = 0, uint32_t to = UINT32_MAX) {
  std::optional<InkBox> box;
  for (uint32_t y = 0; y < page.height(); ++y)
    for (uint32_t x = from; x < std::min(to, page.width()); ++x) {
      if (!inked(page, x, y)) continue;
      if (!box) box = InkBox{x, y, x + 1, y + 1};
      box->x0 = std::min(box->x0, x), box->y0 = std::min(box->y0, y);
      box->x1 = std::max(box->x1, x + 1), box->y1 = std::max(box->y1, y + 1);
    }
  return box;
}

inline display::DisplayNumber num(double v) { return display::DisplayNumber::from_double(v); }

struct TextScene {
  text::FontStore fonts;
  FontChainMap chains;
  GlyphOutlineCache outlines;
  FontShorthandCache shorthands;
  Surface page;
  RenderBudget budget;

  explicit TextScene(uint32_t width = 120, uint32_t height = 60)
      : page(white_page(width, height)), budget(uint64_t{width} * height) {}

  // Registers the bytes and files the face at the end of the family's chain.
  text::FontId add_face(const std::string& bytes, std::string_view family, bool bold = false, bool italic = false) {
    auto id = fonts.register_face(bytes);
    EXPECT_TRUE(id.ok());
    chains[text::font_chain_key(family, bold, italic)].push_back(id.value());
    return id.value();
  }

  TextPaintContext context() { return TextPaintContext{page, fonts, chains, outlines, shorthands, budget, {}}; }
  void clear() { page.fill(Color{1, 1, 1, 1}); }
};

}  // namespace qmd::raster::testing
