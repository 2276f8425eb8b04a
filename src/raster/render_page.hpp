// One display-list page into PNG bytes: the page's size and caps, its layers in their fixed order
// (background, back page borders, body, note areas, header, footer, front page borders), and the
// wrapper every primitive is painted through (which kinds may carry which drawing fields, the
// opacity product, clip groups). Every failure is a text that ends the page; nothing is returned
// then.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "display_list/display_page.hpp"
#include "raster/canvas.hpp"
#include "raster/render_context.hpp"

namespace qmd::raster {

// The largest side, and the most pixels, of a page surface.
inline constexpr uint32_t kMaxPixmapDim = 16384;
inline constexpr uint64_t kMaxPixmapPixels = 16777216;

// A page side as whole pixels: the ceiling of the number as a 32-bit float, at least 1. Fails
// with the number-range text when the float is not finite, and "{label} must be finite and
// positive" when it is not above 0 or its ceiling passes 2^32.
Result<uint32_t, std::string> page_dimension_pixels(const display::DisplayNumber& value, std::string_view label);

struct PaintedPage {
  Surface surface;
  uint64_t skipped_images = 0;
  // How many times a clip rectangle's mask was built: consecutive primitives under one
  // rectangle build it once.
  uint64_t clip_masks_built = 0;
};

// Every layer of the page painted onto a white surface of its size, not encoded.
Result<PaintedPage, std::string> paint_page(const display::DisplayPage& page, RenderStores& stores);

struct RenderedPage {
  std::string png;
  uint64_t skipped_images = 0;
};

// paint_page, then the surface encoded as PNG.
Result<RenderedPage, std::string> render_page(const display::DisplayPage& page, RenderStores& stores);

// One primitive of the given layer onto the page surface: the placement checks, the alpha and
// the clip group around the kind's painter.
Status<std::string> paint_primitive(Surface& target, const display::Primitive& primitive, RenderStores& stores,
                                    RenderContext& context, const PaintScope& scope);

}  // namespace qmd::raster
