// The whole road's time split by step, for bench/render_page.py, on the envelope it wrote:
//   render_split <envelope.json> <family> <regular> <bold> <italic> <bold italic> [<rel id> <picture>]...
// reads the envelope text, then, in each of five runs, times reading it, pagination, encoding the
// laid-out pages as the builder's input, writing the layout's text, building the display list and
// making it the caller's list, and for every page rasterising it and encoding the PNG, with the
// faces registered under <family> in their four styles and the pictures under their relationship
// ids in the body, as the demo registers them. Prints one line of "<name> <value>" pairs: the page
// count, the median of the five runs of each step in seconds for the whole document, the PNG
// bytes of all pages and a digest of them (equal on every run, or the companion fails). With
// QMD_SPLIT_PNG_DIR set, the first run's pages are also written there as page<N>.png, so that the
// pixels of two builds can be decoded and compared.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "best_time.hpp"
#include "display_builder/build_display_list.hpp"
#include "display_builder/layout_document.hpp"
#include "display_builder/resident_layout.hpp"
#include "display_list/display_page.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/layout_result_io.hpp"
#include "pagination/layout_document.hpp"
#include "raster/png_encoder.hpp"
#include "raster/render_page.hpp"
#include "text/font_family.hpp"

namespace {

using namespace qmd;

constexpr int kRuns = 5;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "render_split: %s\n", message.c_str());
  std::exit(1);
}

std::string file_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(std::string("cannot read ") + path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The steps in the order they run, each a slot of one run's seconds.
enum Step { kRead, kPaginate, kEncode, kResultText, kBuild, kList, kRaster, kPng, kSteps };
constexpr const char* kStepNames[kSteps] = {"read",     "pagination", "encoding", "result_text",
                                            "building", "list",       "rasterising", "png_encoding"};

struct Run {
  double seconds[kSteps] = {};
  size_t pages = 0;
  size_t png_bytes = 0;
  uint64_t digest = 1469598103934665603u;
};

// One run of the road: the envelope to every page's PNG.
Run run_road(const std::string& envelope, raster::OwnedRenderStores& stores, const char* png_dir) {
  Run run;
  auto start = std::chrono::steady_clock::now();
  const auto lap = [&](Step step) {
    const auto now = std::chrono::steady_clock::now();
    run.seconds[step] += std::chrono::duration<double>(now - start).count();
    start = now;
  };
  auto input = layout::read_layout_input(envelope);
  if (!input.ok()) fail("invalid layout input: " + input.error().to_string());
  lap(kRead);
  auto paginated = pagination::layout_document(std::move(input).value());
  if (!paginated.ok()) fail("layout failed: " + paginated.error().message);
  pagination::DocumentLayout laid_out = std::move(paginated).value();
  lap(kPaginate);
  auto build_input = display_builder::encode_resident_layout({*laid_out.measured, laid_out.options, laid_out.result}, "{}");
  if (!build_input.ok()) fail("encoding failed: " + build_input.error());
  lap(kEncode);
  const std::string layout_json = layout::write_layout_result(laid_out.result);
  laid_out = pagination::DocumentLayout();
  lap(kResultText);
  display::DisplayListRecords records =
      display_builder::build_display_list(*build_input, display_builder::thread_font_store());
  lap(kBuild);
  const display::DisplayList list = display::DisplayList::from_records(std::move(records));
  lap(kList);
  raster::RenderStores view = stores.view();
  for (const display::DisplayPage& page : list.pages()) {
    auto painted = raster::paint_page(page, view);
    if (!painted.ok()) fail("render failed: " + painted.error());
    lap(kRaster);
    const std::string png = raster::encode_png(painted->surface);
    lap(kPng);
    run.png_bytes += png.size();
    for (const char c : png) run.digest = (run.digest ^ static_cast<uint8_t>(c)) * 1099511628211u;
    if (png_dir) {
      const std::string path = std::string(png_dir) + "/page" + std::to_string(run.pages++) + ".png";
      std::ofstream(path, std::ios::binary).write(png.data(), static_cast<std::streamsize>(png.size()));
    }
    start = std::chrono::steady_clock::now();  // the digest is not the road's
  }
  run.pages = list.pages().size();
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || (argc - 7) % 2 != 0) {
    std::fprintf(stderr,
                 "usage: bench_render_split <envelope.json> <family> <regular> <bold> <italic> <bold italic> "
                 "[<rel id> <picture>]...\n");
    return 2;
  }
  const std::string envelope = file_text(argv[1]);
  raster::OwnedRenderStores stores;
  const bool styles[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (int i = 0; i < 4; ++i) {
    auto id = stores.fonts.register_face(file_text(argv[3 + i]));
    if (!id.ok()) fail(std::string("cannot register ") + argv[3 + i]);
    stores.chains[text::font_chain_key(argv[2], styles[i][0], styles[i][1])].push_back(id.value());
  }
  for (int i = 7; i + 1 < argc; i += 2)
    stores.images.put(raster::image_scope_key(raster::ImageScope::Body, {}, argv[i]), file_text(argv[i + 1]));

  std::vector<Run> runs;
  for (int i = 0; i < kRuns; ++i) runs.push_back(run_road(envelope, stores, i == 0 ? std::getenv("QMD_SPLIT_PNG_DIR") : nullptr));
  for (const Run& run : runs)
    if (run.digest != runs[0].digest || run.pages != runs[0].pages) fail("the PNG bytes changed between runs");
  std::printf("pages %zu", runs[0].pages);
  for (int step = 0; step < kSteps; ++step) {
    std::vector<double> seconds;
    for (const Run& run : runs) seconds.push_back(run.seconds[step]);
    std::printf(" %s %.6f", kStepNames[step], median(std::move(seconds)));
  }
  std::printf(" png_bytes %zu png_digest %016llx\n", runs[0].png_bytes, static_cast<unsigned long long>(runs[0].digest));
  return 0;
}
