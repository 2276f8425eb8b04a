// chart_geometry over 1,000 generated charts (every kind, up to three plot groups, labels,
// markers and legends) at 1x, 2x and 4x points per series. Prints per scale the items sent and
// the best time of a few rounds; the time should grow with the items, not faster.
#include <cstdio>
#include <memory>
#include <vector>

#include "best_time.hpp"
#include "drawingml/chart_geometry.hpp"
#include "drawingml/chart_generator.hpp"

namespace {

using namespace qmd::drawingml::chart;

class CountingSink : public ChartSink {
 public:
  void chart_item(ChartItem) override { ++items; }
  size_t items = 0;
};

}  // namespace

int main() {
  constexpr size_t kCharts = 1000;
  constexpr size_t kBasePoints = 48;
  double first_ns_per_item = 0;
  std::printf("chart_geometry: %zu generated charts per round, best of 5 rounds\n", kCharts);
  std::printf("  %6s %18s %12s %12s %14s %10s\n", "scale", "points per series", "items", "ms", "ns per item",
              "vs 1x");
  for (size_t scale : {1, 2, 4}) {
    std::vector<std::unique_ptr<testing::GeneratedChart>> charts;
    charts.reserve(kCharts);
    for (size_t k = 0; k < kCharts; ++k)
      charts.push_back(std::make_unique<testing::GeneratedChart>(k + 1, kBasePoints * scale, false));
    size_t items = 0;
    const double seconds = best_seconds(5, [&] {
      CountingSink sink;
      for (const auto& chart : charts) chart_geometry(chart->input, chart->frame, sink);
      items = sink.items;
    });
    const double ns_per_item = seconds * 1e9 / static_cast<double>(items);
    if (scale == 1) first_ns_per_item = ns_per_item;
    std::printf("  %5zux %18zu %12zu %12.1f %14.1f %9.2fx\n", scale, kBasePoints * scale, items, seconds * 1e3,
                ns_per_item, ns_per_item / first_ns_per_item);
  }
  return 0;
}
