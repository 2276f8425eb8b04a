// Registered pictures painted the way a page paints them: a 2000 x 1500 JPEG and PNG resolved,
// decoded and drawn bicubically into a 600 x 450 box, cold (a fresh document cache: decoding
// included) and warm (a second page, the decoded image from the cache); decoding alone per pixel
// at 1x, 2x and 4x the pixels; and the peak memory of one decode beside the decoded RGBA8 size.
// bench/run.py makes the files with Pillow and prints Pillow's open, resize and paste beside.
//   bench_raster_images <photo.jpg> <photo.png> <png at 1x> <png at 2x> <png at 4x>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "best_time.hpp"
#include "display_list/primitive_json.hpp"
#include "json/record.hpp"
#include "raster/image_kind.hpp"

using namespace qmd;
using namespace qmd::raster;

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::span<const uint8_t> bytes_of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

struct Document {
  ImageRegistry registry;
  DecodedImageCache cache;
};

// One page of 800 x 600 with the picture in a 600 x 450 box.
void paint_page(Document& doc, const display::Primitive& primitive) {
  Surface page(800, 600);
  page.fill(Color{1, 1, 1, 1});
  ImagePageState images(800 * 600);
  RenderBudget budget(800 * 600);
  const auto& image = std::get<display::OutOfLine<display::ImagePrimitive>>(primitive.kind);
  auto painted = paint_image_kind(
      {page, *image, nullptr, {}, nullptr, 1, {ImageScope::Body, {}}, doc.registry, doc.cache, images, budget});
  if (!painted || images.skipped_images != 0) {
    std::fprintf(stderr, "the picture was not painted\n");
    std::exit(1);
  }
}

void draw_bench(const char* label, const std::string& bytes) {
  auto primitive = json::read_json_text<display::Primitive>(
      R"({"kind":"image","relId":"rId1","x":100,"y":75,"w":600,"h":450})");
  const auto fresh = [&] {
    Document doc;
    doc.registry.put(image_scope_key(ImageScope::Body, "", "rId1"), bytes);
    return doc;
  };
  const double cold = best_seconds(5, [&] {
    Document doc = fresh();
    paint_page(doc, *primitive);
  });
  Document warm_doc = fresh();
  paint_page(warm_doc, *primitive);
  const double warm = best_seconds(10, [&] { paint_page(warm_doc, *primitive); });
  std::printf("draw %s %.3f %.3f\n", label, cold * 1e3, warm * 1e3);
}

void decode_bench(const char* label, const std::string& bytes) {
  uint64_t pixels = 0;
  const double s = best_seconds(3, [&] {
    PageImageTotals totals;
    DecodeRecord record;
    auto image = decode_registered_image(bytes_of(bytes), totals, record);
    pixels = image ? record.pixels : 0;
  });
  std::printf("decode %s %llu %.3f %.3f\n", label, static_cast<unsigned long long>(pixels), s * 1e3,
              pixels ? s * 1e9 / static_cast<double>(pixels) : 0.0);
}

long peak_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// In a child of its own, so that no earlier round's pages count.
void peak_bench(const char* label, const std::string& bytes) {
  int fds[2];
  if (pipe(fds) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    // The peak starts again from what the child holds now (5: reset the high-water mark).
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long before = peak_kib();
    PageImageTotals totals;
    DecodeRecord record;
    auto image = decode_registered_image(bytes_of(bytes), totals, record);
    const long after = peak_kib();
    char line[128];
    const int n = std::snprintf(line, sizeof line, "peak %s %ld %llu\n", label, after - before,
                                static_cast<unsigned long long>(image ? 4 * record.pixels / 1024 : 0));
    if (write(fds[1], line, static_cast<size_t>(n)) != n) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  char buf[256];
  const ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  waitpid(child, nullptr, 0);
  if (n > 0) std::fwrite(buf, 1, static_cast<size_t>(n), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: bench_raster_images photo.jpg photo.png png1x png2x png4x\n");
    return 2;
  }
  const std::string jpeg = read_file(argv[1]), png = read_file(argv[2]);
  // First, while no earlier round has left large blocks in the allocator for a decode to reuse
  // without new pages.
  peak_bench("jpeg", jpeg);
  peak_bench("png", png);
  draw_bench("jpeg", jpeg);
  draw_bench("png", png);
  const char* scales[] = {"1x", "2x", "4x"};
  for (int i = 0; i < 3; ++i) decode_bench(scales[i], read_file(argv[3 + i]));
  return 0;
}
