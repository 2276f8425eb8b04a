// The engine side of Document.render_png: the size caps checked before anything is locked, then
// the document's three store locks around one page's rendering.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "display_list/display_page.hpp"
#include "docx_document/engine_error.hpp"

namespace qmd::document {

// Named only: the module's Png, which holds a rendered page, never parses the opened document.
struct OpenedDocument;

struct RenderedPng {
  std::string bytes;
  uint64_t skipped_images = 0;
};

// A page side as the caps see it before the page is converted: the ceiling of the number as a
// double, saturating at 2^32 − 1.
uint32_t estimated_side_pixels(double side);

// Page `page` of the list as PNG bytes. An oversized page (RenderSideCap, RenderPixelCap) is
// refused before any lock is taken; every later failure is RenderFailed with the painter's text.
// Runs without the interpreter lock.
Result<RenderedPng, EngineError> render_png(OpenedDocument& document, const display::DisplayList& list,
                                            uint64_t page);

}  // namespace qmd::document
