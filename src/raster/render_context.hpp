// What one page's painters share: the document's stores the caller locked for the page, the
// layer a primitive belongs to, and the page's own state (budgets, skipped images, the clip
// surface), made when the page starts and dropped when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "raster/canvas.hpp"
#include "raster/decoded_image_cache.hpp"
#include "raster/font_shorthand.hpp"
#include "raster/glyph_outline_cache.hpp"
#include "raster/image_registry.hpp"
#include "raster/image_resolve.hpp"
#include "raster/render_budget.hpp"
#include "text/font_store.hpp"

namespace qmd::raster {

// Font-chain key to the faces filed under it, in registration order.
using FontChainMap = std::map<std::string, std::vector<text::FontId>, std::less<>>;

// The document's registrations and caches. The faces' own caches and the two caches change while
// a page paints; the chains and the images are only read.
struct RenderStores {
  text::FontStore& font_store;
  const FontChainMap& font_chains;
  const ImageRegistry& images;
  GlyphOutlineCache& glyph_outlines;
  DecodedImageCache& decoded_images;
};

// The registrations and caches owned in one place, for a caller that renders outside a document
// (a benchmark, a test): empty until it registers faces, chains or images.
struct OwnedRenderStores {
  text::FontStore fonts;
  FontChainMap chains;
  ImageRegistry images;
  GlyphOutlineCache outlines;
  DecodedImageCache decoded;
  RenderStores view() { return {fonts, chains, images, outlines, decoded}; }
};

// The layer a primitive is painted in, which is where its images are looked up: the body, a
// header or footer (by the region's relationship id) or the footnotes or endnotes.
using PaintScope = ImageScopeOfPage;

// The surface clipped primitives paint on before they are composited onto the page, and the mask
// of the clip rectangle it holds. Between primitives the surface is transparent; it only grows.
struct ClipState {
  std::optional<Surface> surface;
  std::optional<Mask> mask;
  int32_t origin_x = 0, origin_y = 0;
  // The rectangle the mask was built for, in page pixels; valid once a mask was built.
  bool rect_valid = false;
  float left = 0, top = 0, width = 0, height = 0;
  // Where the mask may hold coverage: what a new rectangle clears.
  PixelBox mask_box;
  uint64_t masks_built = 0;
};

struct RenderContext {
  explicit RenderContext(uint64_t surface_pixels) : budget(surface_pixels), images(surface_pixels) {}
  RenderBudget budget;
  // The page's readings of text primitives' font shorthands.
  FontShorthandCache shorthands;
  // The page's distinct images, their totals, its crop masks and the count of images left
  // undrawn because they could not be resolved, decoded or afforded.
  ImagePageState images;
  ClipState clip;
};

}  // namespace qmd::raster
