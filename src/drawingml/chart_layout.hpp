// The per-chart records the drawing rules share: the series point indexes under their budget,
// the axes bound to a plot group and the layout handed to every kind rule and to the margins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "drawingml/chart_geometry_input.hpp"
#include "drawingml/chart_items.hpp"

namespace qmd::drawingml::chart {

inline constexpr uint32_t kChartSeriesAllowance = 1024;
inline constexpr uint32_t kChartPointAllowance = 200000;

// Series and points indexed per chart, drawn from by every plot group in turn.
struct SeriesBudget {
  uint32_t series = kChartSeriesAllowance;
  uint32_t points = kChartPointAllowance;
};

// Finds the point record of a point index in time logarithmic in the number of records.
struct SeriesPointIndex {
  const ChartSeriesInput* series = nullptr;
  // (index, position) of the kept records that carry an index, sorted, one pair per index.
  std::vector<std::pair<double, uint32_t>> indexed;
  bool has_unindexed = false;
  uint32_t first_unindexed = 0;  // the number of kept records when none lacks an index
  uint32_t kept_points = 0;

  // The first kept record, in list order, that carries index i or no index at all.
  const ChartPointInput* point(size_t i) const;
};

SeriesPointIndex index_series_points(const ChartSeriesInput& series, SeriesBudget& budget);
std::vector<SeriesPointIndex> collect_series_point_indexes(std::span<const ChartSeriesInput> series,
                                                          SeriesBudget& budget);

struct BoundValueAxes {
  const ChartAxisInput* x = nullptr;
  const ChartAxisInput* y = nullptr;
};

// The group's type, or the chart's when it names none.
std::string_view group_chart_type(const ChartGeometryInput& input, const ChartPlotGroupInput& group);
BoundValueAxes bind_group_axes(const ChartGeometryInput& input, const ChartPlotGroupInput& group);
const ChartAxisInput* find_category_axis(std::span<const ChartAxisInput> axes, std::span<const std::string> ids);
// The first group among the bar groups (or among the others) whose y value axis differs from
// the first group's.
const ChartAxisInput* find_secondary_value_axis(const ChartGeometryInput& input, bool bar_groups);

// One drawn plot group as the kind rules, the axes and the margins see it.
struct PlotGroupLayout {
  ChartTextStyle text;                                 // the chart-wide settings
  const ResolvedTextStyle* resolved_text = nullptr;    // weight 400, size 10 px by default
  std::optional<ChartValueAxisBounds> value_axis;      // only when the group names no axis ids
  std::string_view chart_type;
  std::vector<SeriesPointIndex> series_indexes;
  std::optional<std::string_view> category_axis_title;
  std::optional<std::string_view> value_axis_title;
  const ChartPlotGroupInput* group = nullptr;          // none for a chart without plot groups
  const ChartAxisInput* y_value_axis = nullptr;
  const ChartAxisInput* x_value_axis = nullptr;
  const ChartAxisInput* category_axis = nullptr;
  bool on_secondary_axis = false;
};

// The layout of one plot group; `first_y_axis` is the first group's y value axis, which decides
// whether this one sits on a secondary axis.
PlotGroupLayout plot_group_layout(const ChartGeometryInput& input, const ChartPlotGroupInput& group,
                                  const ResolvedTextStyle& resolved_text, const ChartAxisInput* first_y_axis,
                                  SeriesBudget& budget);
// The single layout of a chart without plot groups, over its top-level series.
PlotGroupLayout series_only_layout(const ChartGeometryInput& input, const ResolvedTextStyle& resolved_text,
                                   SeriesBudget& budget);

// Where a plot group is drawn: the plot rectangle and the room left of it for value labels.
struct PlotRecord {
  ChartRect plot;
  double left_margin = 0;
};

// Room the axes of one plot group need around the plot.
struct AxisMargins {
  double left = 14.1;
  double top = 4.6;
  double right = 4.6;
  double bottom = 14.1;
  double overhang = 0;  // already part of right
  friend bool operator==(const AxisMargins&, const AxisMargins&) = default;
};

}  // namespace qmd::drawingml::chart
