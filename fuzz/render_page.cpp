// A page of hostile display-list JSON painted and encoded: the text through DisplayList.from_json,
// then render_page of each page up to 512 × 512 pixels (bigger pages cost the fuzzer time and find
// nothing more), with DejaVu Sans (when installed) as face 0 under "DejaVu Sans" in its four
// styles and no registered image. Every failure is one non-empty text, and a page that renders
// renders to the same bytes twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "display_list/display_page.hpp"
#include "raster/render_page.hpp"
#include "text/font_family.hpp"

using namespace qmd;

namespace {

constexpr uint32_t kMaxSide = 512;
constexpr size_t kMaxPages = 4;

// The face's bytes, read once; none when it is not installed.
const std::optional<std::string>& dejavu_sans() {
  static const std::optional<std::string> bytes = []() -> std::optional<std::string> {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto list = display::DisplayList::from_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!list.ok()) return 0;
  text::FontStore fonts;
  raster::FontChainMap chains;
  if (dejavu_sans() && fonts.register_face(*dejavu_sans()).ok()) {
    for (bool bold : {false, true})
      for (bool italic : {false, true}) chains[text::font_chain_key("DejaVu Sans", bold, italic)].push_back(0);
  }
  raster::ImageRegistry images;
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
    if (!second.ok() || second->png != first->png) std::abort();
  }
  return 0;
}
