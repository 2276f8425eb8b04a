// The layout road to the display list: generated envelopes of 500, 1,000 and 2,000 two-column
// pages, each page 80 one-line paragraphs (40 a column) and, in the second form, 4 pictures
// standing as blocks, paginated, written as the builder's input and read back, then built into the display list.
// Prints, per scale, the three times; the build's µs per page of the form without pictures (the
// page loop with its bounds, column line and paragraph dispatch: at most 10) and its µs per
// picture fragment (the difference the pictures make: at most 10); the ratio of each scale's
// per-page cost to the first's (flat within 15 % from 1x to 4x); and, as the peer, the time of
// writing the built list's JSON text, which the build never does.
// Then chart pages: one column or line chart a page of 10, 20 and 40 series of 1,000 points,
// through the same road, the build's time beside the chart geometry alone on the same charts (the
// build should cost at most twice the geometry, and per point stay flat from 1x to 4x).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

#include "best_time.hpp"
#include "display_builder/build_display_list.hpp"
#include "display_builder/chart_geometry_input.hpp"
#include "display_builder/resident_layout.hpp"
#include "display_list/display_page.hpp"
#include "drawingml/chart_geometry.hpp"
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
  double write = 0;
  size_t pages = 0;
  size_t pictures = 0;
};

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
  out += R"(],"options":{"pageSize":{"w":816,"h":1056},"margins":{"top":96,"right":96,"bottom":96,"left":96}}})";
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
  charts::print_chart_pages();
  return 0;
}
