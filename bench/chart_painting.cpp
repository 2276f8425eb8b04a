// paint_chart beside the chart geometry alone on the same charts: column and line charts of 10,
// 20 and 40 series of 1,000 points with axes, title and legend. The painter adds the conversion of
// the build input's chart and one primitive per item; per point it should cost at most twice the
// geometry, and stay flat from 1x to 4x.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "display_builder/chart_geometry_input.hpp"
#include "display_builder/chart_painting.hpp"
#include "drawingml/chart_geometry.hpp"

namespace {

using namespace qmd;
namespace chart = drawingml::chart;

class CountingSink : public chart::ChartSink {
 public:
  void chart_item(chart::ChartItem) override { ++items; }
  size_t items = 0;
};

build_input::ChartBlockIn chart_block(const char* type, size_t series_count, size_t points) {
  build_input::ChartBlockIn block;
  build_input::ChartIn& chart = block.chart;
  chart.chart_type = type;
  chart.title = std::string("Series of ") + type;
  chart.legend = build_input::ChartLegendIn{"bottom", std::nullopt, false, std::nullopt};
  build_input::ChartAxisIn category;
  category.id = "c";
  category.axis_type = "cat";
  build_input::ChartAxisIn value;
  value.id = "v";
  value.major_gridlines = true;
  chart.axis_list = {category, value};
  build_input::ChartPlotGroupIn group;
  group.chart_type = type;
  group.axis_ids = {"c", "v"};
  group.marker = false;
  for (size_t s = 0; s < series_count; ++s) {
    build_input::ChartSeriesIn& series = group.series.emplace_back();
    series.name = "S" + std::to_string(s);
    series.values.resize(points);
    for (size_t i = 0; i < points; ++i) series.values[i] = static_cast<double>((i * 7 + s * 13) % 101);
    if (s == 0)
      for (size_t i = 0; i < points; ++i) series.categories.push_back("C" + std::to_string(i));
  }
  chart.plot_groups.push_back(std::move(group));
  block.width = 960;
  block.height = 640;
  block.id = json::Value(1);
  return block;
}

}  // namespace

int main() {
  constexpr size_t kPoints = 1000;
  constexpr int kRounds = 9;
  std::printf("chart_painting: paint_chart beside chart_geometry alone, %zu points a series, best of %d rounds\n",
              kPoints, kRounds);
  std::printf("  %-7s %7s %9s %13s %13s %12s %10s %12s\n", "kind", "series", "items", "geometry ms", "painter ms",
              "ns/item", "painter/", "ns/point");
  std::printf("  %-7s %7s %9s %13s %13s %12s %10s %12s\n", "", "", "", "", "", "(painter)", "geometry", "vs 1x");
  {
    // The first pages touch fresh memory; a warm-up keeps that out of the first row.
    std::vector<std::vector<display::Primitive>> warm(kRounds);
    build_input::ChartFragmentIn fragment;
    fragment.box = build_input::FragmentBoxIn{json::Value(1), 0, 0, 960, 640};
    const build_input::ChartBlockIn block = chart_block("column", 40, kPoints);
    for (std::vector<display::Primitive>& page : warm) display_builder::paint_chart(page, fragment, block);
  }
  for (const char* type : {"column", "line"}) {
    double first_ns_per_point = 0;
    for (size_t series_count : {10, 20, 40}) {
      const build_input::ChartBlockIn block = chart_block(type, series_count, kPoints);
      build_input::ChartFragmentIn fragment;
      fragment.box = build_input::FragmentBoxIn{json::Value(1), 0, 0, 960, 640};

      const display_builder::ChartDescription description = display_builder::build_chart_geometry_input(block.chart);
      const chart::ChartRect frame{0, 0, 960, 640};
      // Rounds of the two alternate, so that both see the same load of a shared machine.
      size_t items = 0;
      double geometry = 1e300, painter = 1e300;
      std::vector<std::vector<display::Primitive>> pages(kRounds);  // freed after the timing
      for (std::vector<display::Primitive>& page : pages) {
        geometry = std::min(geometry, best_seconds(1, [&] {
                              CountingSink sink;
                              chart::chart_geometry(description.input(), frame, sink);
                              items = sink.items;
                            }));
        painter = std::min(painter, best_seconds(1, [&] { display_builder::paint_chart(page, fragment, block); }));
      }
      const std::vector<display::Primitive>& primitives = pages.front();
      const double points = static_cast<double>(series_count * kPoints);
      const double ns_per_point = painter * 1e9 / points;
      if (series_count == 10) first_ns_per_point = ns_per_point;
      std::printf("  %-7s %7zu %9zu %13.2f %13.2f %12.1f %9.2fx %11.2fx\n", type, series_count, primitives.size(),
                  geometry * 1e3, painter * 1e3, painter * 1e9 / static_cast<double>(primitives.size()),
                  painter / geometry, ns_per_point / first_ns_per_point);
      if (primitives.size() != items)
        std::printf("  (painter %zu primitives, geometry %zu items)\n", primitives.size(), items);
    }
  }
  return 0;
}
