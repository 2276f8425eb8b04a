// The layout road to the display list: generated envelopes of 500, 1,000 and 2,000 two-column
// pages, each page 80 one-line paragraphs (40 a column) and, in the second form, 4 pictures
// standing as blocks, paginated, written as the builder's input and read back, then built into the display list.
// Prints, per scale, the three times; the build's µs per page of the form without pictures (the
// page loop with its bounds, column line and paragraph dispatch: at most 10) and its µs per
// picture fragment (the difference the pictures make: at most 10); the ratio of each scale's
// per-page cost to the first's (flat within 15 % from 1x to 4x); and, as the peer, the time of
// writing the built list's JSON text, which the build never does.
// Then table pages: 250, 500 and 1,000 tables of 50 rows by 10 cells, one one-line paragraph a
// cell, each table split over two pages: the build's µs per cell with its paragraph (at most 25)
// and the ratio of each scale's per-cell cost to the first's (flat within 15 %).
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

constexpr int kTableRows = 50;
constexpr int kTableColumns = 10;

// Each cell holds one measured line of 21.5 px: a table of 50 rows is 1,075 px high and breaks
// once over the 864 px of a letter page's content.
std::string table_envelope(int tables) {
  std::string out = R"({"measured":[)";
  for (int t = 0; t < tables; ++t) {
    if (t) out += ',';
    std::string rows, extents;
    for (int r = 0; r < kTableRows; ++r) {
      if (r) {
        rows += ',';
        extents += ',';
      }
      rows += R"({"id":)" + std::to_string(r) + R"(,"cells":[)";
      extents += R"({"height":21.5,"cells":[)";
      for (int c = 0; c < kTableColumns; ++c) {
        if (c) {
          rows += ',';
          extents += ',';
        }
        const int n = (t * kTableRows + r) * kTableColumns + c;
        rows += R"({"id":"c)" + std::to_string(n) + R"(","blocks":[{"kind":"paragraph","id":"p)" + std::to_string(n) +
                R"(","pmStart":)" + std::to_string(n * 10) +
                R"(,"runs":[{"kind":"text","text":"Cell text","fontSize":11}]}]})";
        extents += R"({"width":62.4,"height":21.5,"blocks":[{"kind":"paragraph","lines":[{"headRun":0,"headChar":0,)"
                   R"("tailRun":0,"tailChar":9,"width":50,"ascent":12,"descent":3.5,"lineHeight":21.5}],"totalHeight":21.5}]})";
      }
      rows += "]}";
      extents += "]}";
    }
    out += R"({"block":{"kind":"table","id":"t)" + std::to_string(t) + R"(","rows":[)" + rows +
           R"(]},"measure":{"kind":"table","rows":[)" + extents +
           R"(],"columnWidths":[62.4,62.4,62.4,62.4,62.4,62.4,62.4,62.4,62.4,62.4],"totalWidth":624,"totalHeight":1075}})";
  }
  out += R"(],"options":{"pageSize":{"w":816,"h":1056},"margins":{"top":96,"right":96,"bottom":96,"left":96}}})";
  return out;
}

struct Figures {
  double paginate = 1e300;
  double encode = 1e300;
  double build = 1e300;
  double write = 0;
  size_t pages = 0;
  size_t pictures = 0;
};

Figures measure_envelope(const std::string& text) {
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
    f.pages = list.pages.size();
    f.pictures = 0;  // image fragments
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

Figures measure(int pages, bool pictures) { return measure_envelope(envelope(pages, pictures)); }

}  // namespace

int main() {
  std::printf("layout_build: two-column pages of %d paragraphs, with and without %d pictures a page: paginated, "
              "encoded and read back, built\n",
              kParagraphsPerPage, kPicturesPerPage);
  std::printf("%6s %9s %12s %10s %9s %9s %12s %12s %8s %14s\n", "pages", "pictures", "paginate ms", "encode ms",
              "build ms", "+pics ms", "us/page", "us/picture", "ratio", "write list ms");
  double first = 0;
  for (const int pages : {500, 1000, 2000}) {
    const Figures plain = measure(pages, false);
    const Figures with = measure(pages, true);
    const double per_page = plain.build * 1e6 / static_cast<double>(plain.pages);
    const double per_picture =
        std::max(0.0, with.build - plain.build * static_cast<double>(with.pages) / static_cast<double>(plain.pages)) *
        1e6 / static_cast<double>(std::max<size_t>(with.pictures, 1));
    if (first == 0) first = per_page;
    std::printf("%6zu %9zu %12.1f %10.1f %9.2f %9.2f %12.2f %12.2f %8.2f %14.1f\n", with.pages, with.pictures,
                with.paginate * 1e3, with.encode * 1e3, plain.build * 1e3, with.build * 1e3, per_page, per_picture,
                per_page / first, with.write * 1e3);
  }
  std::printf("layout_build: tables of %d rows by %d cells, one one-line paragraph a cell\n", kTableRows, kTableColumns);
  std::printf("%7s %7s %8s %12s %10s %9s %12s %8s %14s\n", "tables", "pages", "cells", "paginate ms", "encode ms",
              "build ms", "us/cell", "ratio", "write list ms");
  double first_cell = 0;
  for (const int tables : {250, 500, 1000}) {
    const Figures f = measure_envelope(table_envelope(tables));
    const double cells = static_cast<double>(tables) * kTableRows * kTableColumns;
    const double per_cell = f.build * 1e6 / cells;
    if (first_cell == 0) first_cell = per_cell;
    std::printf("%7d %7zu %8.0f %12.1f %10.1f %9.2f %12.2f %8.2f %14.1f\n", tables, f.pages, cells, f.paginate * 1e3,
                f.encode * 1e3, f.build * 1e3, per_cell, per_cell / first_cell, f.write * 1e3);
  }
  return 0;
}
