// The layout road to the display list: generated envelopes of 500, 1,000 and 2,000 two-column
// pages, each page 80 one-line paragraphs (40 a column) and, in the second form, 4 pictures
// standing as blocks, paginated, written as the builder's input and read back, then built into the display list.
// Prints, per scale, the three times; the build's µs per page of the form without pictures with
// the paragraphs left unpainted (the page loop with its bounds, column line and dispatch: at most
// 10) and with them painted; its µs per picture fragment (the difference the pictures make: at
// most 10); the ratio of each scale's loop cost per page to the first's (flat within 15 % from 1x
// to 4x); and, as the peer, the time of writing the built list's JSON text, which the build
// never does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "best_time.hpp"
#include "display_builder/build_display_list.hpp"
#include "display_builder/resident_layout.hpp"
#include "display_list/display_page.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"

namespace {

using namespace qmd;

constexpr int kParagraphsPerPage = 80;
constexpr int kPicturesPerPage = 4;

// 40 lines of 21.5 px fill one column of a letter page with inch margins; two pictures of 1 px
// still fit beside them.
std::string envelope(int pages, bool pictures) {
  std::string out = R"({"measured":[)";
  for (int page = 0; page < pages; ++page) {
    for (int i = 0; i < kParagraphsPerPage; ++i) {
      const int n = page * kParagraphsPerPage + i;
      if (n) out += ',';
      out += R"({"block":{"kind":"paragraph","id":"p)" + std::to_string(n) + R"(","pmStart":)" +
             std::to_string(n * 40) + R"(,"runs":[{"kind":"text","text":"A line of words","fontSize":11}]},)"
             R"("measure":{"kind":"paragraph","lines":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":15,)"
             R"("width":200,"ascent":12,"descent":3.5,"lineHeight":21.5}],"totalHeight":21.5}})";
      if (pictures && i % (kParagraphsPerPage / kPicturesPerPage) == 0) {
        out += R"(,{"block":{"kind":"image","id":"i)" + std::to_string(n) +
               R"(","src":"rId7","width":60,"height":1,"alt":"a picture"},)"
               R"("measure":{"kind":"image","width":60,"height":1}})";
      }
    }
  }
  out += R"(],"options":{"pageSize":{"w":816,"h":1056},"margins":{"top":96,"right":96,"bottom":96,"left":96},)"
         R"("columns":{"count":2,"gap":48,"separator":true}}})";
  return out;
}

struct Figures {
  double paginate = 1e300;
  double encode = 1e300;
  double build = 1e300;
  double loop = 1e300;  // the same build with the paragraph painter left out
  double write = 0;
  size_t pages = 0;
  size_t pictures = 0;
};

// The dispatch table of the engine with a paragraph painter that draws nothing.
display_builder::PainterTable loop_only() {
  display_builder::PainterTable table;
  table.paragraph = [](std::vector<display::Primitive>&, const build_input::ParagraphFragmentIn&,
                       const build_input::ParagraphBlockIn&, const build_input::ParagraphExtentIn&,
                       const display_builder::PagePaintContext&, const build_input::ParaBordersIn*, double, double,
                       const build_input::ParaBordersIn*, bool) {};
  return table;
}

Figures measure(int pages, bool pictures) {
  const std::string text = envelope(pages, pictures);
  Figures f;
  text::FontStore store;
  for (int round = 0; round < 3; ++round) {
    auto input = layout::read_layout_input(text);
    if (!input.ok()) std::abort();
    auto start = std::chrono::steady_clock::now();
    auto laid_out = pagination::layout_document(std::move(input).value());
    f.paginate = std::min(f.paginate, seconds_since(start));
    if (!laid_out.ok()) std::abort();
    const auto& l = *laid_out;
    start = std::chrono::steady_clock::now();
    auto read = display_builder::encode_resident_layout({*l.measured, l.options, l.result}, "{}");
    f.encode = std::min(f.encode, seconds_since(start));
    if (!read.ok()) std::abort();
    start = std::chrono::steady_clock::now();
    display::DisplayListRecords list = display_builder::build_display_list(*read, store);
    f.build = std::min(f.build, seconds_since(start));
    static const display_builder::PainterTable kLoopOnly = loop_only();
    start = std::chrono::steady_clock::now();
    if (display_builder::build_display_list(*read, store, kLoopOnly).pages.size() != list.pages.size()) std::abort();
    f.loop = std::min(f.loop, seconds_since(start));
    f.pages = list.pages.size();
    f.pictures = 0;
    for (const auto& page : read->layout.pages) {
      for (const auto& fragment : page.fragments) f.pictures += std::holds_alternative<build_input::ImageFragmentIn>(fragment);
    }
    if (round == 0) {
      f.write = best_seconds(1, [&] {
        if (display::DisplayList::from_records(list).json().empty()) std::abort();
      });
    }
  }
  return f;
}

}  // namespace

int main() {
  std::printf("layout_build: two-column pages of %d paragraphs, with and without %d pictures a page: paginated, "
              "encoded and read back, built\n",
              kParagraphsPerPage, kPicturesPerPage);
  std::printf("%6s %9s %12s %10s %9s %9s %13s %12s %12s %8s %14s\n", "pages", "pictures", "paginate ms",
              "encode ms", "build ms", "+pics ms", "loop us/page", "us/page", "us/picture", "ratio", "write list ms");
  double first = 0;
  for (const int pages : {500, 1000, 2000}) {
    const Figures plain = measure(pages, false);
    const Figures with = measure(pages, true);
    const double per_page = plain.build * 1e6 / static_cast<double>(plain.pages);
    const double loop_per_page = plain.loop * 1e6 / static_cast<double>(plain.pages);
    const double per_picture =
        std::max(0.0, with.build - plain.build * static_cast<double>(with.pages) / static_cast<double>(plain.pages)) *
        1e6 / static_cast<double>(std::max<size_t>(with.pictures, 1));
    if (first == 0) first = loop_per_page;
    std::printf("%6zu %9zu %12.1f %10.1f %9.2f %9.2f %13.2f %12.2f %12.2f %8.2f %14.1f\n", with.pages, with.pictures,
                with.paginate * 1e3, with.encode * 1e3, plain.build * 1e3, with.build * 1e3, loop_per_page, per_page,
                per_picture, loop_per_page / first, with.write * 1e3);
  }
  return 0;
}
