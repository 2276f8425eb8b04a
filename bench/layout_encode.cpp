// The layout road's round trip after pagination: generated envelopes of 500, 1,000 and 2,000
// pages of 40 paragraph fragments each (one paragraph of two formatted text runs a fragment, one
// line each), paginated, then the resident layout written over the display extras "{}" and read
// back as the builder's input. Prints, per scale, the time of pagination and of the round trip,
// the round trip's µs per paragraph fragment with its block (at most 25, and flat within 15 % from
// 1x to 4x), the ratio of each scale's per-fragment cost to the first's, and the round trip's peak
// memory beside the compact text size of the value it reads; beside them, as the peer, the time of
// parsing that compact text into a value, which the round trip never does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "best_time.hpp"
#include "counted_allocations.hpp"
#include "display_builder/resident_layout.hpp"
#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"

namespace {

using namespace qmd;

constexpr int kPerPage = 40;

// Lines of 21.5 px: 40 fit the content height of a letter page with inch margins.
std::string envelope(int pages) {
  std::string out = R"({"measured":[)";
  const int blocks = pages * kPerPage;
  for (int i = 0; i < blocks; ++i) {
    const std::string p = std::to_string(i * 60);
    if (i) out += ',';
    out += R"({"block":{"kind":"paragraph","id":"p)" + std::to_string(i) + R"(","pmStart":)" + p +
           R"(,"pmEnd":)" + std::to_string(i * 60 + 58) +
           R"(,"attrs":{"alignment":"justify","spacing":{"before":0,"after":6,"line":1.15}},"runs":[)"
           R"({"kind":"text","text":"Paragraph )" + std::to_string(i) +
           R"( opens with a few words","bold":true,"fontFamily":"Calibri","fontSize":11,"pmStart":)" + p +
           R"(},{"kind":"text","text":"and closes with a few more.","fontFamily":"Calibri","fontSize":11}]},)"
           R"("measure":{"kind":"paragraph","lines":[{"headRun":0,"headChar":0,"tailRun":1,"tailChar":27,)"
           R"("width":410.5,"ascent":12,"descent":3.5,"lineHeight":21.5}],"totalHeight":21.5}})";
  }
  out += R"(],"options":{"pageSize":{"w":816,"h":1056},"margins":{"top":96,"right":96,"bottom":96,"left":96}}})";
  return out;
}

struct Figures {
  double paginate = 0;
  double round_trip = 0;
  size_t fragments = 0;
  size_t peak = 0;
  size_t text_size = 0;
  double parse = 0;
};

Figures measure(int pages) {
  const std::string text = envelope(pages);
  Figures f;
  f.paginate = 1e300;
  f.round_trip = 1e300;
  for (int round = 0; round < 3; ++round) {
    auto input = layout::read_layout_input(text);
    if (!input.ok()) std::abort();
    auto start = std::chrono::steady_clock::now();
    auto laid_out = pagination::layout_document(std::move(input).value());
    f.paginate = std::min(f.paginate, seconds_since(start));
    if (!laid_out.ok()) std::abort();
    const auto& l = *laid_out;
    f.fragments = 0;
    for (const auto& page : l.result.pages) f.fragments += page.fragments.size();
    start = std::chrono::steady_clock::now();
    auto read = display_builder::encode_resident_layout({*l.measured, l.options, l.result}, "{}");
    f.round_trip = std::min(f.round_trip, seconds_since(start));
    if (!read.ok()) std::abort();
    if (round == 0) {
      f.peak = counted::read_memory([&] {
                 return display_builder::encode_resident_layout({*l.measured, l.options, l.result}, "{}");
               }).peak;
      auto value = display_builder::encode_resident_value({*l.measured, l.options, l.result}, "{}");
      const std::string compact = json::value_to_text(*value);
      f.text_size = compact.size();
      f.parse = best_seconds(3, [&] {
        if (!json::parse_value(compact).ok()) std::abort();
      });
    }
  }
  return f;
}

}  // namespace

int main() {
  std::printf("layout_encode: pages of %d paragraph fragments, paginated, then encoded and read back\n", kPerPage);
  std::printf("%8s %10s %12s %12s %14s %8s %12s %12s %14s\n", "pages", "fragments", "paginate ms", "encode ms",
              "us/fragment", "ratio", "peak MB", "text MB", "parse text ms");
  double first = 0;
  for (const int pages : {500, 1000, 2000}) {
    const Figures f = measure(pages);
    const double per = f.round_trip * 1e6 / static_cast<double>(f.fragments);
    if (first == 0) first = per;
    std::printf("%8d %10zu %12.1f %12.1f %14.2f %8.2f %12.1f %12.1f %14.1f\n", pages, f.fragments,
                f.paginate * 1e3, f.round_trip * 1e3, per, per / first, static_cast<double>(f.peak) / 1e6,
                static_cast<double>(f.text_size) / 1e6, f.parse * 1e3);
  }
  return 0;
}
