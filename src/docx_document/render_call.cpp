#include "docx_document/render_call.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <mutex>

#include "docx_document/opened_document.hpp"
#include "raster/render_page.hpp"

namespace qmd::document {

namespace {

// The caps on a page whose sides are positive and finite; a page that is not is left to the
// page conversion, which names the side.
std::optional<EngineError> oversized(const display::DisplayPage& page) {
  const double width = page.width.to_double(), height = page.height.to_double();
  if (!(std::isfinite(width) && width > 0 && std::isfinite(height) && height > 0)) return std::nullopt;
  const uint32_t w = estimated_side_pixels(width), h = estimated_side_pixels(height);
  if (w > raster::kMaxPixmapDim || h > raster::kMaxPixmapDim)
    return EngineError{engine_error::RenderSideCap{w, h, raster::kMaxPixmapDim}};
  if (uint64_t{w} * h > raster::kMaxPixmapPixels)
    return EngineError{engine_error::RenderPixelCap{raster::kMaxPixmapPixels, w, h}};
  return std::nullopt;
}

}  // namespace

uint32_t estimated_side_pixels(double side) {
  constexpr double kMax = std::numeric_limits<uint32_t>::max();
  const double c = std::ceil(side);
  return c >= kMax ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(c);
}

Result<RenderedPng, EngineError> render_png(OpenedDocument& document, const display::DisplayList& list,
                                            uint64_t page) {
  const std::vector<display::DisplayPage>& pages = list.pages();
  if (page < pages.size())
    if (auto refused = oversized(pages[page])) return make_err(std::move(*refused));
  // Always in this order, released in the reverse one: renders of one document follow each other
  // and never hold one lock while waiting crosswise for another.
  const std::lock_guard fonts(document.font_store_lock);
  const std::lock_guard outlines(document.glyph_outline_lock);
  const std::lock_guard images(document.decoded_image_lock);
  if (page >= pages.size())
    return make_err(EngineError{engine_error::RenderFailed{fmt::format("page ordinal {} is out of range", page)}});
  raster::RenderStores stores{document.font_store, document.font_chains, document.registered_images,
                              document.glyph_outlines, document.decoded_images};
  auto rendered = raster::render_page(pages[page], stores);
  if (!rendered) return make_err(EngineError{engine_error::RenderFailed{std::move(rendered).error()}});
  return RenderedPng{std::move(rendered->png), rendered->skipped_images};
}

}  // namespace qmd::document
