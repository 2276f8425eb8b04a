// The page pipeline without Python, for bench/render_png.py:
//   encode <rgba file> <width> <height>: encode_png of those straight, opaque pixels, in MB/s of
//     pixel bytes;
//   clipped: 100,000 small primitives, each in a clip group of its own cell (two primitives to a
//     cell), painted without encoding on pages of 1024², 2048² and 4096² px, in ns per primitive
//     with the empty page's time taken off: the cost should not depend on the page's size;
//   scaling: 1,000, 2,000 and 4,000 rectangles, lines and decorations on an 816 × 1056 page,
//     painted without encoding, in ns per primitive with the empty page's time taken off.
// Each row prints "<name> <value>" pairs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "display_list/display_page.hpp"
#include "raster/png_encoder.hpp"
#include "raster/render_page.hpp"

namespace {

using namespace qmd;

display::DisplayList list_of(uint32_t width, uint32_t height, const std::string& primitives) {
  const std::string text = "{\"pages\":[{\"pageIndex\":0,\"width\":" + std::to_string(width) +
                           ",\"height\":" + std::to_string(height) + ",\"primitives\":[" + primitives + "]}]}";
  auto list = display::DisplayList::from_json(text);
  if (!list.ok()) {
    std::fprintf(stderr, "%s\n", list.error().to_string().c_str());
    std::exit(1);
  }
  return std::move(list).value();
}

double paint_seconds(const display::DisplayList& list, int rounds) {
  raster::OwnedRenderStores stores;
  raster::RenderStores view = stores.view();
  return best_seconds(rounds, [&] {
    auto painted = raster::paint_page(list.pages()[0], view);
    if (!painted.ok()) {
      std::fprintf(stderr, "%s\n", painted.error().c_str());
      std::exit(1);
    }
  });
}

// ns per primitive of the page beside the same page empty.
double ns_per_primitive(uint32_t width, uint32_t height, const std::string& primitives, size_t count, int rounds) {
  const double full = paint_seconds(list_of(width, height, primitives), rounds);
  const double empty = paint_seconds(list_of(width, height, ""), rounds);
  return (full - empty) * 1e9 / static_cast<double>(count);
}

std::string clipped_primitives(size_t count, uint32_t side) {
  std::string out;
  const uint32_t cells = side / 24;
  for (size_t i = 0; i < count; ++i) {
    const size_t cell = i / 2;
    const uint32_t x = static_cast<uint32_t>(cell % cells) * 24, y = static_cast<uint32_t>(cell / cells % cells) * 24;
    if (i) out += ',';
    out += "{\"kind\":\"rect\",\"x\":" + std::to_string(x + (i % 2) * 6) + ",\"y\":" + std::to_string(y + 2) +
           ",\"w\":14,\"h\":10,\"fill\":\"#" + (i % 2 ? "336699" : "cc3300") + "\",\"clipGroup\":{\"id\":\"c" +
           std::to_string(cell) + "\",\"clip\":{\"x\":" + std::to_string(x + 1) + ",\"y\":" + std::to_string(y + 1) +
           ",\"w\":16,\"h\":12}}}";
  }
  return out;
}

// Rectangles, lines and one-pixel bands spread over the page.
std::string page_shapes(size_t count) {
  std::string out;
  uint32_t state = 7;
  const auto next = [&](uint32_t range) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % range;
  };
  for (size_t i = 0; i < count; ++i) {
    const uint32_t x = next(760), y = next(1000), w = 4 + next(50), h = 2 + next(20);
    if (i) out += ',';
    switch (i % 3) {
      case 0:
        out += "{\"kind\":\"rect\",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"w\":" +
               std::to_string(w) + ",\"h\":" + std::to_string(h) + ",\"fill\":\"#3366cc\"}";
        break;
      case 1:
        out += "{\"kind\":\"line\",\"x1\":" + std::to_string(x) + ",\"y1\":" + std::to_string(y) + ",\"x2\":" +
               std::to_string(x + w) + ",\"y2\":" + std::to_string(y) + ",\"strokeWidth\":1,\"color\":\"#000000\"}";
        break;
      default:
        out += "{\"kind\":\"decoration\",\"deco\":\"underline\",\"x\":" + std::to_string(x) + ",\"y\":" +
               std::to_string(y) + ",\"w\":" + std::to_string(w) + ",\"h\":1,\"color\":\"#cc0000\"}";
    }
  }
  return out;
}

int encode(const char* path, uint32_t width, uint32_t height) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> rgba((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (rgba.size() != size_t{width} * height * 4) return 1;
  raster::Surface surface(width, height);
  for (size_t i = 0; i < size_t{width} * height; ++i) {
    const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(rgba[i * 4 + k])); };
    surface.words()[i] = b(3) << 24 | b(0) << 16 | b(1) << 8 | b(2);
  }
  size_t bytes = 0;
  const double s = best_seconds(10, [&] { bytes = raster::encode_png(surface).size(); });
  std::printf("encode_mb_per_s %.1f png_bytes %zu\n", rgba.size() / 1e6 / s, bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "encode" && argc == 5)
    return encode(argv[2], static_cast<uint32_t>(std::stoul(argv[3])), static_cast<uint32_t>(std::stoul(argv[4])));
  if (mode == "clipped") {
    constexpr size_t kCount = 100000;
    for (uint32_t side : {1024u, 2048u, 4096u})
      std::printf("clipped_side %u ns_per_primitive %.1f\n", side,
                  ns_per_primitive(side, side, clipped_primitives(kCount, side), kCount, 3));
    return 0;
  }
  if (mode == "scaling") {
    for (size_t count : {1000u, 2000u, 4000u})
      std::printf("primitives %zu ns_per_primitive %.1f\n", count,
                  ns_per_primitive(816, 1056, page_shapes(count), count, 7));
    return 0;
  }
  std::fprintf(stderr, "usage: bench_render_page encode <rgba> <w> <h> | clipped | scaling\n");
  return 2;
}
