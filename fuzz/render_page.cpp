// A page of hostile display-list JSON painted and encoded: the text through DisplayList.from_json,
// then render_page of each page up to 512 × 512 pixels (bigger pages cost the fuzzer time and find
// nothing more), with DejaVu Sans (when installed) as face 0 under "DejaVu Sans" in its four
// styles and a 2 × 2 picture registered as "rId1" in the body, the footnotes, the endnotes and the
// header or footer part "rId7". Every failure is one non-empty text, and a page that renders
// renders to the same bytes and the same count of skipped images twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "display_list/display_page.hpp"
#include "installed_faces.hpp"
#include "raster/image_registry.hpp"
#include "raster/render_page.hpp"
#include "text/font_family.hpp"
#include "registry.hpp"

namespace qmd::fuzz::render_page_fuzz {
using namespace qmd;

namespace {

constexpr uint32_t kMaxSide = 512;
constexpr size_t kMaxPages = 4;


// A 2 × 2 bottom-up 24-bit BMP: red and green on each row.
constexpr std::string_view kPicture(
    "\x42\x4d\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00"
    "\x01\x00\x18\x00\x00\x00\x00\x00\x10\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\xff\x00\xff\x00\x00\x00\x00\x00\xff\x00\xff\x00\x00\x00",
    70);

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  auto list = display::DisplayList::from_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!list.ok()) return 0;
  text::FontStore fonts;
  raster::FontChainMap chains;
  if (fuzzing::dejavu_sans() && fonts.register_face(*fuzzing::dejavu_sans()).ok()) {
    for (bool bold : {false, true})
      for (bool italic : {false, true}) chains[text::font_chain_key("DejaVu Sans", bold, italic)].push_back(0);
  }
  raster::ImageRegistry images;
  for (raster::ImageScope scope : {raster::ImageScope::Body, raster::ImageScope::HeaderFooter,
                                   raster::ImageScope::Footnotes, raster::ImageScope::Endnotes})
    images.put(raster::image_scope_key(scope, "rId7", "rId1"), kPicture);
  raster::GlyphOutlineCache outlines;
  raster::DecodedImageCache decoded;
  raster::RenderStores stores{fonts, chains, images, outlines, decoded};
  size_t rendered = 0;
  for (const display::DisplayPage& page : list->pages()) {
    auto w = raster::page_dimension_pixels(page.width, "page width");
    auto h = raster::page_dimension_pixels(page.height, "page height");
    if (w.ok() && h.ok() && (*w > kMaxSide || *h > kMaxSide)) continue;
    if (rendered++ == kMaxPages) break;
    auto first = raster::render_page(page, stores);
    if (!first.ok()) {
      if (first.error().empty()) std::abort();
      continue;
    }
    auto second = raster::render_page(page, stores);
    if (!second.ok() || second->png != first->png || second->skipped_images != first->skipped_images) std::abort();
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::render_page_fuzz
