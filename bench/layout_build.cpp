// The layout road to the display list: generated envelopes of 500, 1,000 and 2,000 two-column
// pages, each page 80 one-line paragraphs (40 a column) and, in the second form, 4 pictures
// standing as blocks, paginated, written as the builder's input and read back, then built into the display list.
// Prints, per scale, the three times; the build's µs per page of the form without pictures with
// the paragraphs left unpainted (the page loop with its bounds, column line and dispatch: at most
// 10) and with them painted; its µs per picture fragment (the difference the pictures make to the
// loop: at most 10); the ratio of each scale's loop cost per page to the first's (flat within 15 %
// from 1x to 4x); and, as the peer, the time of writing the built list's JSON text, which the build
// never does. `bench_layout_build pages [counts]` measures these rows alone.
//
// Then paragraph pages: 10,000, 20,000 and 40,000 paragraphs of 3 lines and 5 runs, their lines
// measured run by run and left to the estimate apart: the build's µs per paragraph fragment (at
// most 15 measured and 30 estimated, flat within 15 %).
//
// Then table pages: 250, 500 and 1,000 tables of 50 rows by 10 cells, one one-line paragraph a
// cell, each table split over two pages: the build's µs per cell with its paragraph (at most 25)
// and the ratio of each scale's per-cell cost to the first's (flat within 15 %).
//
// Then drawing pages at the same scales: pages of 8 shapes (20 path commands, a fill, a stroke
// and a text body of two paragraphs) and pages of 8 text boxes (a background, an outline and two
// paragraphs): the build's µs per shape or text box (at most 20, flat within 15 %), beside writing
// the built list's JSON text.
//
// Then, with DejaVu Sans registered and named by the builder's input as the chain of the runs'
// family, glyph-run building of 10,000 one-line Latin paragraphs (the build with the chain less the
// build without it) beside the shaper alone on the same texts, face, size and features: at most
// 1.5 times the shaping; the whole chained build's ratio beside it.
//
// Then chart pages: one column or line chart a page of 10, 20 and 40 series of 1,000 points,
// through the same road, the build's time beside the chart geometry alone on the same charts (the
// build should cost at most twice the geometry, and per point stay flat from 1x to 4x).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "best_time.hpp"
#include "display_builder/build_display_list.hpp"
#include "display_builder/chart_geometry_input.hpp"
#include "display_builder/resident_layout.hpp"
#include "display_list/display_page.hpp"
#include "drawingml/chart_geometry.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"
#include "text/font_store.hpp"
#include "text/text_shaping.hpp"

namespace {

// The end of an envelope of letter pages with one-inch margins.
constexpr const char* kLetterPageEnd =
    R"(],"options":{"pageSize":{"w":816,"h":1056},"margins":{"top":96,"right":96,"bottom":96,"left":96}}})";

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
  out += kLetterPageEnd;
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
  size_t paragraphs = 0;  // paragraph fragments
};

constexpr int kLoopRuns = 3;

// The dispatch table of the engine with a paragraph painter that draws nothing.
display_builder::PainterTable loop_only() {
  display_builder::PainterTable table;
  table.paragraph = [](std::vector<display::Primitive>&, const build_input::ParagraphFragmentIn&,
                       const build_input::ParagraphBlockIn&, const build_input::ParagraphExtentIn&,
                       const display_builder::PagePaintContext&, const build_input::ParaBordersIn*, double, double,
                       const build_input::ParaBordersIn*, bool) {};
  return table;
}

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
    // The loop's figure is short beside the round's: it takes the least of a few runs, and the
    // list it made is freed after the clock stops, as the whole build's is.
    static const display_builder::PainterTable kLoopOnly = loop_only();
    for (int run = 0; run < kLoopRuns; ++run) {
      start = std::chrono::steady_clock::now();
      const display::DisplayListRecords loop = display_builder::build_display_list(*read, store, kLoopOnly);
      f.loop = std::min(f.loop, seconds_since(start));
      if (loop.pages.size() != list.pages.size()) std::abort();
    }
    f.pages = list.pages.size();
    f.pictures = 0;  // image fragments
    f.paragraphs = 0;
    for (const auto& page : read->layout.pages) {
      for (const auto& fragment : page.fragments) {
        f.pictures += std::holds_alternative<build_input::ImageFragmentIn>(fragment);
        f.paragraphs += std::holds_alternative<build_input::ParagraphFragmentIn>(fragment);
      }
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

// Paragraph pages: paragraphs of 5 runs of 12 characters over 3 lines of 20, their lines measured
// run by run (each run's advance on the line given) or left to the builder's estimate.
constexpr int kRunsPerParagraph = 5;
constexpr int kRunCharacters = 12;
constexpr int kLineCharacters = 20;

std::string paragraph_envelope(int paragraphs, bool measured) {
  std::string runs;
  for (int r = 0; r < kRunsPerParagraph; ++r) {
    runs += std::string(r ? "," : "") + R"({"kind":"text","text":"word word )" + static_cast<char>('a' + r) + R"(b"})";
  }
  std::string lines;
  for (int l = 0; l < 3; ++l) {
    const int from = l * kLineCharacters, to = from + kLineCharacters;
    lines += std::string(l ? "," : "") + R"({"headRun":)" + std::to_string(from / kRunCharacters) + R"(,"headChar":)" +
             std::to_string(from % kRunCharacters) + R"(,"tailRun":)" + std::to_string((to - 1) / kRunCharacters) +
             R"(,"tailChar":)" + std::to_string((to - 1) % kRunCharacters + 1) +
             R"(,"width":120,"ascent":12,"descent":3.5,"lineHeight":20)";
    if (measured) {
      lines += R"(,"runAdvances":[)";
      for (int r = from / kRunCharacters; r * kRunCharacters < to; ++r) {
        const int start = std::max(from, r * kRunCharacters) - r * kRunCharacters;
        const int end = std::min(to, (r + 1) * kRunCharacters) - r * kRunCharacters;
        lines += std::string(r == from / kRunCharacters ? "" : ",") + R"({"runIndex":)" + std::to_string(r) +
                 R"(,"startChar":)" + std::to_string(start) + R"(,"endChar":)" + std::to_string(end) +
                 R"(,"advance":)" + std::to_string(6 * (end - start)) + "}";
      }
      lines += "]";
    }
    lines += "}";
  }
  std::string out = R"({"measured":[)";
  for (int n = 0; n < paragraphs; ++n) {
    if (n) out += ',';
    out += R"({"block":{"kind":"paragraph","id":"p)" + std::to_string(n) + R"(","pmStart":)" + std::to_string(n * 62) +
           R"(,"runs":[)" + runs + R"(]},"measure":{"kind":"paragraph","lines":[)" + lines + R"(],"totalHeight":60}})";
  }
  return out + kLetterPageEnd;
}

void print_paragraph_pages() {
  std::printf("layout_build: paragraphs of %d runs over 3 lines, measured run by run or estimated\n",
              kRunsPerParagraph);
  std::printf("%9s %11s %8s %12s %10s %9s %15s %8s\n", "lines", "paragraphs", "pages", "fragments", "encode ms",
              "build ms", "us/fragment", "ratio");
  for (const bool measured : {true, false}) {
    double first = 0;
    for (const int paragraphs : {10000, 20000, 40000}) {
      const Figures f = measure_envelope(paragraph_envelope(paragraphs, measured));
      const double per_fragment = f.build * 1e6 / static_cast<double>(std::max<size_t>(f.paragraphs, 1));
      if (first == 0) first = per_fragment;
      std::printf("%9s %11d %8zu %12zu %10.1f %9.2f %15.2f %8.2f\n", measured ? "measured" : "estimated", paragraphs,
                  f.pages, f.paragraphs, f.encode * 1e3, f.build * 1e3, per_fragment, per_fragment / first);
    }
  }
}

// Drawing pages: one column of 8 drawings of 200 by 100 a page, nothing else on it.
constexpr int kDrawingsPerPage = 8;

enum class Drawing { shape, text_box };

// Two one-line paragraphs, as a shape's text body or a text box's content, and their measures.
std::string drawing_paragraphs(int n, std::string& measures) {
  std::string paragraphs;
  measures.clear();
  for (int k = 0; k < 2; ++k) {
    if (k) {
      paragraphs += ',';
      measures += ',';
    }
    paragraphs += R"({"id":"d)" + std::to_string(n) + "-" + std::to_string(k) + R"(","pmStart":)" +
                  std::to_string(n * 40 + k * 20) +
                  R"(,"runs":[{"kind":"text","text":"Words in a drawing","fontSize":11}]})";
    measures += R"({"lines":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":18,"width":120,"ascent":12,)"
                R"("descent":3.5,"lineHeight":21.5}],"totalHeight":21.5})";
  }
  return paragraphs;
}

// A closed outline of 20 commands: a move, nine lines, nine curves and the close.
std::string twenty_commands() {
  std::string out = R"([{"type":"move","x":0,"y":0.5})";
  for (int i = 1; i <= 9; ++i) {
    const double t = i / 9.0;
    out += R"(,{"type":"line","x":)" + std::to_string(t * 0.5) + R"(,"y":)" + std::to_string(0.5 - t * 0.5) + "}";
  }
  for (int i = 1; i <= 9; ++i) {
    const double t = i / 9.0;
    out += R"(,{"type":"cubic","cp1x":)" + std::to_string(0.5 + t * 0.2) + R"(,"cp1y":0.1,"cp2x":0.9,"cp2y":)" +
           std::to_string(t * 0.8) + R"(,"x":)" + std::to_string(1 - t * 0.5) + R"(,"y":)" + std::to_string(t) + "}";
  }
  return out + R"(,{"type":"close"}])";
}

std::string drawing_envelope(int pages, Drawing drawing) {
  const std::string path = twenty_commands();
  std::string measures;
  std::string out = R"({"measured":[)";
  for (int n = 0; n < pages * kDrawingsPerPage; ++n) {
    if (n) out += ',';
    const std::string paragraphs = drawing_paragraphs(n, measures);
    const std::string place = R"(,"pmStart":)" + std::to_string(n * 40) + R"(,"pmEnd":)" + std::to_string(n * 40 + 39);
    if (drawing == Drawing::shape) {
      out += R"({"block":{"kind":"shape","id":"s)" + std::to_string(n) + R"(","shapeType":"custom","geometryPath":)" +
             path + R"(,"fill":{"type":"solid","color":"#4472c4"},"stroke":{"color":"#2f528f","width":1.5},)"
             R"("width":200,"height":100,"innerText":[)" + paragraphs + R"(],"innerMeasures":[)" + measures +
             R"(],"textBodyProperties":{"anchor":"middle"},"children":[])" + place +
             R"(},"measure":{"kind":"shape","width":200,"height":100,"innerMeasures":[)" + measures + "]}}";
    } else {
      out += R"({"block":{"kind":"textBox","id":"b)" + std::to_string(n) +
             R"(","width":200,"height":100,"fillColor":"#ffffff","outlineWidth":0.75,"outlineColor":"#000000",)"
             R"("content":[)" + paragraphs + "]" + place +
             R"(},"measure":{"kind":"textBox","width":200,"height":100,"innerMeasures":[)" + measures + "]}}";
    }
  }
  out += kLetterPageEnd;
  return out;
}

struct DrawingFigures {
  double build = 1e300;
  double write = 0;
  size_t pages = 0;
  size_t drawings = 0;
};

DrawingFigures measure_drawings(int pages, Drawing drawing) {
  const std::string text = drawing_envelope(pages, drawing);
  DrawingFigures f;
  text::FontStore store;
  for (int round = 0; round < 3; ++round) {
    auto input = layout::read_layout_input(text);
    if (!input.ok()) std::abort();
    auto laid_out = pagination::layout_document(std::move(input).value());
    if (!laid_out.ok()) std::abort();
    const auto& l = *laid_out;
    auto read = display_builder::encode_resident_layout({*l.measured, l.options, l.result}, "{}");
    if (!read.ok()) std::abort();
    const auto start = std::chrono::steady_clock::now();
    display::DisplayListRecords list = display_builder::build_display_list(*read, store);
    f.build = std::min(f.build, seconds_since(start));
    f.pages = list.pages.size();
    f.drawings = 0;
    for (const auto& page : read->layout.pages) {
      for (const auto& fragment : page.fragments) {
        f.drawings += std::holds_alternative<build_input::ShapeFragmentIn>(fragment) ||
                      std::holds_alternative<build_input::TextBoxFragmentIn>(fragment);
      }
    }
    if (round == 0) {
      f.write = best_seconds(1, [&] {
        if (display::DisplayList::from_records(list).json().empty()) std::abort();
      });
    }
  }
  return f;
}

void drawing_pages() {
  std::printf("layout_build: pages of %d shapes (20 path commands, fill, stroke, two-paragraph text body) and of %d "
              "text boxes (background, outline, two paragraphs), built\n",
              kDrawingsPerPage, kDrawingsPerPage);
  std::printf("%9s %6s %9s %9s %12s %8s %14s\n", "drawing", "pages", "drawings", "build ms", "us/drawing", "ratio",
              "write list ms");
  for (const Drawing drawing : {Drawing::shape, Drawing::text_box}) {
    double first = 0;
    for (const int pages : {500, 1000, 2000}) {
      const DrawingFigures f = measure_drawings(pages, drawing);
      const double per_drawing = f.build * 1e6 / static_cast<double>(std::max<size_t>(f.drawings, 1));
      if (first == 0) first = per_drawing;
      std::printf("%9s %6zu %9zu %9.2f %12.2f %8.2f %14.1f\n", drawing == Drawing::shape ? "shape" : "text box",
                  f.pages, f.drawings, f.build * 1e3, per_drawing, per_drawing / first, f.write * 1e3);
    }
  }
}

constexpr int kShapedParagraphs = 10000;
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A different line for each paragraph, so that the store's cache of shaped runs serves none.
std::string latin_line(int n) { return "Line " + std::to_string(n) + " holds a few plain Latin words"; }

std::string latin_envelope() {
  std::string out = R"({"measured":[)";
  for (int n = 0; n < kShapedParagraphs; ++n) {
    if (n) out += ',';
    const std::string text = latin_line(n);
    out += R"({"block":{"kind":"paragraph","id":"p)" + std::to_string(n) + R"(","pmStart":)" + std::to_string(n * 50) +
           R"(,"runs":[{"kind":"text","text":")" + text + R"("}]},)"
           R"("measure":{"kind":"paragraph","lines":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":)" +
           std::to_string(text.size()) + R"(,"width":300,"ascent":12,"descent":3.5,"lineHeight":21.5}],"totalHeight":21.5}})";
  }
  out += "]}";
  return out;
}

struct GlyphFigures {
  double plain = 1e300;    // the build without chains: every text a text run
  double chained = 1e300;  // the build with the chain
  double shaping = 1e300;  // the shaper alone on the same texts
  size_t glyph_runs = 0;
};

size_t count_glyph_runs(const display::DisplayListRecords& list) {
  size_t n = 0;
  for (const auto& page : list.pages) {
    for (const auto& p : page.primitives) n += std::holds_alternative<display::OutOfLine<display::GlyphRunPrimitive>>(p.kind);
  }
  return n;
}

// Every round starts from an empty store: the face's coverage and the shaped runs are cold in
// both, as they are for the first layout of a document.
GlyphFigures measure_glyph_runs(const std::string& face) {
  auto input = layout::read_layout_input(latin_envelope());
  if (!input.ok()) std::abort();
  auto laid_out = pagination::layout_document(std::move(input).value());
  if (!laid_out.ok()) std::abort();
  auto read = display_builder::encode_resident_layout({*laid_out->measured, laid_out->options, laid_out->result}, "{}");
  if (!read.ok()) std::abort();
  std::vector<std::string> texts;
  for (int n = 0; n < kShapedParagraphs; ++n) texts.push_back(latin_line(n));
  // A run without a size is 11 pt, and without a kerning threshold it is shaped with kerning off.
  const float size = static_cast<float>(11 * 96.0 / 72.0);
  const text::FontFeature kerning_off{{'k', 'e', 'r', 'n'}, 0};

  GlyphFigures f;
  // The least of five rounds: the figure is a ratio of short times, each taken on a shared machine.
  for (int round = 0; round < 5; ++round) {
    read->font_chains.clear();
    text::FontStore unused;
    auto start = std::chrono::steady_clock::now();
    display::DisplayListRecords plain = display_builder::build_display_list(*read, unused);
    f.plain = std::min(f.plain, seconds_since(start));

    text::FontStore store;
    const text::FontId id = store.register_face(face).value();
    read->font_chains = {{"calibri|false|false", {id}}};
    start = std::chrono::steady_clock::now();
    display::DisplayListRecords chained = display_builder::build_display_list(*read, store);
    f.chained = std::min(f.chained, seconds_since(start));
    f.glyph_runs = count_glyph_runs(chained);

    text::FontStore alone;
    const text::FontId alone_id = alone.register_face(face).value();
    start = std::chrono::steady_clock::now();
    size_t glyphs = 0;
    for (const std::string& t : texts) {
      glyphs += text::shape_text(alone, alone_id, t, std::span(&kerning_off, 1), size, text::RunDirection::LeftToRight,
                                 std::nullopt)
                    .value()
                    .size();
    }
    f.shaping = std::min(f.shaping, seconds_since(start));
    if (glyphs == 0 || plain.pages.empty()) std::abort();
  }
  return f;
}

void print_glyph_runs() {
  std::ifstream in(kDejaVuSans, std::ios::binary);
  if (!in) {
    std::printf("glyph runs: DejaVu Sans is not installed\n");
    return;
  }
  const std::string face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const GlyphFigures f = measure_glyph_runs(face);
  std::printf("glyph runs: %d one-line Latin paragraphs with DejaVu Sans as their chain, beside the shaper alone\n",
              kShapedParagraphs);
  std::printf("%11s %14s %15s %14s %15s %8s %14s\n", "glyph runs", "build ms", "chained ms", "shaping ms",
              "glyph runs ms", "ratio", "whole ratio");
  // The glyph runs' share: what the chain adds to the build, less the text runs it no longer makes.
  const double glyph_runs = std::max(0.0, f.chained - f.plain);
  std::printf("%11zu %14.1f %15.1f %14.1f %15.1f %8.2f %14.2f\n", f.glyph_runs, f.plain * 1e3, f.chained * 1e3,
              f.shaping * 1e3, glyph_runs * 1e3, glyph_runs / f.shaping, f.chained / f.shaping);
}

// The chart pages, apart from the text pages above.
namespace charts {

constexpr int kChartPages = 4;
constexpr int kPointsPerSeries = 1000;

// One chart a page: 600 by 800 px leaves no room for a second in the 864 px of a letter page.
std::string chart_envelope(const char* type, int series) {
  std::string categories = "[";
  for (int i = 0; i < kPointsPerSeries; ++i) categories += (i ? ",\"C" : "\"C") + std::to_string(i) + '"';
  categories += ']';
  std::string out = R"({"measured":[)";
  for (int page = 0; page < kChartPages; ++page) {
    if (page) out += ',';
    out += R"({"block":{"kind":"chart","id":"c)" + std::to_string(page) + R"(","pmStart":)" + std::to_string(page * 2) +
           R"(,"chart":{"chartType":")" + type + R"(","title":"Series of )" + type +
           R"(","legend":{"position":"bottom"},"axisList":[{"id":"c","axisType":"cat"},)"
           R"({"id":"v","majorGridlines":true}],"plotGroups":[{"chartType":")" + type +
           R"(","marker":false,"axisIds":["c","v"],"series":[)";
    for (int s = 0; s < series; ++s) {
      out += (s ? R"(,{"name":"S)" : R"({"name":"S)") + std::to_string(s) + '"';
      if (s == 0) out += R"(,"categories":)" + categories;
      out += R"(,"values":[)";
      for (int i = 0; i < kPointsPerSeries; ++i) {
        if (i) out += ',';
        out += std::to_string((i * 7 + s * 13) % 101);
      }
      out += "]}";
    }
    out += R"(]}]},"width":600,"height":800},"measure":{"kind":"chart","width":600,"height":800}})";
  }
  out += kLetterPageEnd;
  return out;
}

class CountingSink : public drawingml::chart::ChartSink {
 public:
  void chart_item(drawingml::chart::ChartItem) override { ++items; }
  size_t items = 0;
};

struct ChartFigures {
  double build = 1e300;
  double geometry = 1e300;
  size_t pages = 0;
  size_t items = 0;
  size_t primitives = 0;
};

ChartFigures measure_charts(const char* type, int series) {
  const std::string text = chart_envelope(type, series);
  ChartFigures f;
  text::FontStore store;
  auto input = layout::read_layout_input(text);
  if (!input.ok()) std::abort();
  auto laid_out = pagination::layout_document(std::move(input).value());
  if (!laid_out.ok()) std::abort();
  const auto& l = *laid_out;
  auto read = display_builder::encode_resident_layout({*l.measured, l.options, l.result}, "{}");
  if (!read.ok()) std::abort();
  // The geometry alone draws each placed chart into its fragment's box, from the same input.
  // A description is neither copied nor moved: each is made in its place.
  struct Placed {
    Placed(const build_input::ChartIn& chart, drawingml::chart::ChartRect box)
        : description(display_builder::build_chart_geometry_input(chart)), frame(box) {}
    display_builder::ChartDescription description;
    drawingml::chart::ChartRect frame;
  };
  std::deque<Placed> placed;
  for (const auto& page : read->layout.pages) {
    for (const auto& fragment : page.fragments) {
      const auto* chart = std::get_if<build_input::ChartFragmentIn>(&fragment);
      if (!chart) continue;
      for (const auto& measured : read->measured) {
        const auto* block = std::get_if<json::Boxed<build_input::ChartBlockIn>>(&measured.block);
        if (block && (*block)->id == chart->box.block_id) {
          placed.emplace_back((*block)->chart, drawingml::chart::ChartRect{chart->box.x, chart->box.y,
                                                                            chart->box.width, chart->box.height});
        }
      }
    }
  }
  // Rounds of the two alternate, so that both see the same load of a shared machine.
  for (int round = 0; round < 5; ++round) {
    f.geometry = std::min(f.geometry, best_seconds(1, [&] {
                            CountingSink sink;
                            for (const Placed& p : placed) drawingml::chart::chart_geometry(p.description.input(), p.frame, sink);
                            f.items = sink.items;
                          }));
    auto start = std::chrono::steady_clock::now();
    display::DisplayListRecords list = display_builder::build_display_list(*read, store);
    f.build = std::min(f.build, seconds_since(start));
    f.pages = list.pages.size();
    f.primitives = 0;
    for (const auto& page : list.pages) f.primitives += page.primitives.size();
  }
  if (placed.size() != kChartPages) std::abort();
  return f;
}

void print_chart_pages() {
  std::printf("\nlayout_build charts: %d pages of one chart, %d points a series, the build beside the chart geometry "
              "alone\n",
              kChartPages, kPointsPerSeries);
  std::printf("%7s %7s %6s %11s %11s %11s %9s %12s %8s\n", "kind", "series", "pages", "primitives", "build ms",
              "geometry ms", "build/", "ns/point", "ratio");
  std::printf("%7s %7s %6s %11s %11s %11s %9s %12s %8s\n", "", "", "", "", "", "", "geometry", "(build)", "vs 1x");
  for (const char* type : {"column", "line"}) {
    double first = 0;
    for (const int series : {10, 20, 40}) {
      const ChartFigures f = measure_charts(type, series);
      const double per_point = f.build * 1e9 / (static_cast<double>(kChartPages) * series * kPointsPerSeries);
      if (first == 0) first = per_point;
      std::printf("%7s %7d %6zu %11zu %11.2f %11.2f %8.2fx %12.1f %7.2fx\n", type, series, f.pages, f.primitives,
                  f.build * 1e3, f.geometry * 1e3, f.build / f.geometry, per_point, per_point / first);
      if (f.primitives < f.items) std::printf("  (%zu primitives for %zu geometry items)\n", f.primitives, f.items);
    }
  }
}

}  // namespace charts

void print_pages(const std::vector<int>& scales) {
  std::printf("layout_build: two-column pages of %d paragraphs, with and without %d pictures a page: paginated, "
              "encoded and read back, built\n",
              kParagraphsPerPage, kPicturesPerPage);
  std::printf("%6s %9s %12s %10s %9s %9s %13s %12s %12s %8s %14s\n", "pages", "pictures", "paginate ms",
              "encode ms", "build ms", "+pics ms", "loop us/page", "us/page", "us/picture", "ratio", "write list ms");
  double first = 0;
  for (const int pages : scales) {
    const Figures plain = measure(pages, false);
    const Figures with = measure(pages, true);
    const double per_page = plain.build * 1e6 / static_cast<double>(plain.pages);
    const double loop_per_page = plain.loop * 1e6 / static_cast<double>(plain.pages);
    // What the pictures add to the loop: both builds leave the paragraphs unpainted, so the
    // difference is not lost in theirs.
    const double per_picture =
        std::max(0.0, with.loop - plain.loop * static_cast<double>(with.pages) / static_cast<double>(plain.pages)) *
        1e6 / static_cast<double>(std::max<size_t>(with.pictures, 1));
    if (first == 0) first = loop_per_page;
    std::printf("%6zu %9zu %12.1f %10.1f %9.2f %9.2f %13.2f %12.2f %12.2f %8.2f %14.1f\n", with.pages, with.pictures,
                with.paginate * 1e3, with.encode * 1e3, plain.build * 1e3, with.build * 1e3, loop_per_page, per_page,
                per_picture, loop_per_page / first, with.write * 1e3);
  }
}

}  // namespace

// With the argument "pages", only the page rows are measured, at the page counts that follow it
// if any (a small count suits a profiler); with "glyphs", only the glyph-run row.
int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "pages") {
    std::vector<int> scales;
    for (int a = 2; a < argc; ++a) scales.push_back(std::max(1, std::atoi(argv[a])));
    print_pages(scales.empty() ? std::vector<int>{500, 1000, 2000} : scales);
    return 0;
  }
  if (argc > 1 && std::string_view(argv[1]) == "glyphs") {
    print_glyph_runs();
    return 0;
  }
  print_pages({500, 1000, 2000});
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
  print_paragraph_pages();
  drawing_pages();
  print_glyph_runs();
  charts::print_chart_pages();
  return 0;
}
