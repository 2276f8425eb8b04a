// Value scales, ticks, axes, category labels, margins and data labels of one plot group built
// from arbitrary numbers: never a crash, never more than 64 ticks, and never more items than
// the budget allows.
//
// Input: byte 0 picks the chart type and grouping, byte 1 the axis switches; then 8 bytes each
// of the axis min, max, logarithm base, major unit, minor unit and the plot width; the rest are
// values of two series (8 bytes each, alternating), the first also read as x values.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawingml/chart_axes.hpp"
#include "drawingml/chart_axis_margins.hpp"
#include "drawingml/chart_data_labels.hpp"
#include "drawingml/chart_shared.hpp"
#include "registry.hpp"

namespace qmd::fuzz::chart_axes_fuzz {
using namespace qmd::drawingml::chart;

namespace {

class CountingSink : public ChartSink {
 public:
  void chart_item(ChartItem) override { ++count; }
  size_t count = 0;
};

double read_double(const uint8_t* p) {
  double d;
  std::memcpy(&d, p, sizeof d);
  return d;
}

std::optional<double> optional_value(double v) {
  if (std::isnan(v) && std::signbit(v)) return std::nullopt;  // a negative NaN means absent
  return v;
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  if (size < 2 + 6 * 8) return 0;
  static const char* const kTypes[] = {"column", "bar", "line", "scatter", "bubble", "area", "radar", "pie"};
  static const char* const kGroupings[] = {"clustered", "stacked", "percentStacked", "standard"};
  const std::string_view type = kTypes[data[0] & 7];
  const std::string_view grouping = kGroupings[(data[0] >> 3) & 3];
  const uint8_t switches = data[1];
  const double plot_width = read_double(data + 2 + 5 * 8);

  ChartAxisInput axis;
  axis.id = "v";
  axis.min = optional_value(read_double(data + 2));
  axis.max = optional_value(read_double(data + 10));
  axis.logarithmic_base = optional_value(read_double(data + 18));
  axis.major_unit = optional_value(read_double(data + 26));
  axis.minor_unit = optional_value(read_double(data + 34));
  axis.reversed = switches & 1;
  axis.hidden = switches & 2;
  axis.major_gridlines = switches & 4;
  axis.minor_gridlines = switches & 8;
  axis.major_tick_mark = (switches & 16) ? "cross" : "out";
  if (switches & 32) axis.number_format = "#,##0.0%";

  std::vector<double> a, b;
  for (size_t at = 2 + 6 * 8, k = 0; at + 8 <= size; at += 8, ++k) (k % 2 ? b : a).push_back(read_double(data + at));
  std::vector<std::string> categories;
  for (size_t i = 0; i < a.size() && i < 8; ++i) categories.push_back(i % 3 ? "Cat\n" + std::to_string(i) : "");

  ChartDataLabelSettings labels;
  labels.show_value = labels.show_percent = labels.show_bubble_size = labels.show_category_name = true;
  ChartSeriesInput series[2];
  series[0].values = a;
  series[0].x_values = a;
  series[0].bubble_sizes = b;
  series[0].categories = categories;
  series[0].data_labels = labels;
  series[1].values = b;
  ChartPlotGroupInput group;
  group.chart_type = type;
  group.grouping = grouping;
  group.series = series;

  const ResolvedTextStyle style = resolve_chart_text_style({}, 400, 10);
  PlotGroupLayout layout;
  layout.resolved_text = &style;
  layout.chart_type = type;
  layout.group = &group;
  SeriesBudget budget;
  layout.series_indexes = collect_series_point_indexes(series, budget);
  if (switches & 64) layout.y_value_axis = &axis;
  if (switches & 128) layout.x_value_axis = &axis;

  const ValueScale scale = value_axis_scale(layout);
  if (axis_tick_values(scale, true, axis.minor_unit.value_or(0)).size() > 64) std::abort();
  const ValueScale xs = x_value_axis_scale(layout, plot_width);
  if (axis_tick_values(xs, false, 0).size() > 64) std::abort();

  CountingSink sink;
  ChartEmitter emitter(sink, 5000);
  const PlotRecord plot{{0, 0, plot_width, 200}, 30};
  paint_value_axis(emitter, layout, plot);
  paint_category_labels(emitter, layout, plot.plot, group_point_count(layout));
  paint_x_axis_labels(emitter, layout, plot.plot, xs);
  measure_axis_margins(&layout, plot_width);
  std::vector<std::pair<double, double>> pairs;
  for (size_t i = 0; i < a.size() && i < 64; ++i) {
    stack_category(layout, i, pairs);
    emit_data_label(emitter, layout, layout.series_indexes[0], 0, i, i % 2, value_to_pixel(scale, plot.plot, false, a[i]),
                    50, 48, 100);
  }
  if (sink.count > 5000) std::abort();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::chart_axes_fuzz
