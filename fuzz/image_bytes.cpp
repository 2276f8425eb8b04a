// Image bytes as a caller registers them: the format guessed, the limits applied from the header,
// then each format's decoder (five libraries and our own BMP reader). Every pixmap that comes out
// must be whole and validly premultiplied. Allocations past the decode's cap (and the pixmap on
// top) fail the run. The same bytes then go through resolution on two pages, registered and as
// the text of a relationship id (a data URL when they start like one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "raster/image_decode.hpp"
#include "raster/image_resolve.hpp"
#include "registry.hpp"

namespace qmd::fuzz::image_bytes_fuzz {
int initialize(int* argc, char*** argv) {
  // libFuzzer reads its flags after this hook: the allocation limit goes last, so it wins.
  static std::vector<char*> args(*argv, *argv + *argc);
  static char limit[] = "-malloc_limit_mb=704";
  args.push_back(limit);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
  return 0;
}

namespace {

// Each page resolves the registered bytes and the text twice; what one page counts as skipped it
// counts again on the next, and the cache decodes each source at most once.
void resolve_twice(std::string_view bytes) {
  using namespace qmd::raster;
  ImageRegistry registry;
  registry.put(image_scope_key(ImageScope::Body, "", "rId1"), bytes);
  DecodedImageCache cache;
  uint64_t skipped[2] = {0, 0};
  for (uint64_t& count : skipped) {
    ImagePageState page(100 * 100);
    for (int i = 0; i < 2; ++i) {
      resolve_image("rId1", {}, page, registry, cache);
      resolve_image(bytes, {}, page, registry, cache);
    }
    count = page.skipped_images;
  }
  if (skipped[0] != skipped[1] || skipped[0] % 2 != 0 || cache.decodes() > 2) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  using namespace qmd::raster;
  PageImageTotals totals;
  DecodeRecord record;
  auto image = decode_registered_image({data, size}, totals, record);
  resolve_twice({reinterpret_cast<const char*>(data), size});
  if (!image) return 0;
  const DecodedImage& d = **image;
  if (d.width == 0 || d.height == 0 || uint64_t{d.width} * d.height > kMaxImagePixels) std::abort();
  if (d.pixels.width() > kMaxSurfaceSide || d.pixels.height() > kMaxSurfaceSide) std::abort();
  if (totals.pixels != record.pixels || record.pixels != uint64_t{d.width} * d.height) std::abort();
  const uint32_t* words = d.pixels.words();
  for (size_t i = 0, n = size_t{d.pixels.width()} * d.pixels.height(); i < n; ++i) {
    const uint32_t a = words[i] >> 24;
    if (((words[i] >> 16) & 0xFF) > a || ((words[i] >> 8) & 0xFF) > a || (words[i] & 0xFF) > a) std::abort();
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input, initialize);

}  // namespace qmd::fuzz::image_bytes_fuzz
