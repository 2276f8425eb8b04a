// The whole road over hostile layout inputs: read, laid out, built into a display list, and the
// first page rendered to PNG when it is at most 512 × 512 pixels (bigger pages cost the fuzzer time
// and find nothing more), with DejaVu Sans (when installed) registered as the builder's default
// family in its four styles. A layout fails with a text; a page renders to one PNG, the same
// bytes twice, or fails with one non-empty text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "display_builder/layout_document.hpp"
#include "installed_faces.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "raster/image_registry.hpp"
#include "raster/render_page.hpp"
#include "text/font_family.hpp"
#include "registry.hpp"

namespace qmd::fuzz::layout_render_fuzz {
using namespace qmd;

namespace {

constexpr uint32_t kMaxSide = 512;


}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  auto input = layout::read_layout_input(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input.ok()) return 0;
  auto laid = display_builder::layout_document(std::move(input).value());
  if (!laid.ok() || laid->display_list.pages.empty()) return 0;
  const display::DisplayPage& page = laid->display_list.pages.front();
  auto w = raster::page_dimension_pixels(page.width, "page width");
  auto h = raster::page_dimension_pixels(page.height, "page height");
  if (w.ok() && h.ok() && (*w > kMaxSide || *h > kMaxSide)) return 0;

  static text::FontStore fonts;
  static raster::FontChainMap chains = [] {
    raster::FontChainMap made;
    if (fuzzing::dejavu_sans() && fonts.register_face(*fuzzing::dejavu_sans()).ok()) {
      for (bool bold : {false, true})
        for (bool italic : {false, true}) made[text::font_chain_key("Calibri", bold, italic)].push_back(0);
    }
    return made;
  }();
  raster::ImageRegistry images;
  raster::GlyphOutlineCache outlines;
  raster::DecodedImageCache decoded;
  raster::RenderStores stores{fonts, chains, images, outlines, decoded};
  auto first = raster::render_page(page, stores);
  if (!first.ok()) {
    if (first.error().empty()) std::abort();
    return 0;
  }
  auto second = raster::render_page(page, stores);
  if (!second.ok() || second->png != first->png) std::abort();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::layout_render_fuzz
