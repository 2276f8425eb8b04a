// Value scales (linear with a step of 1, 2 or 5 times a power of ten, or logarithmic), their
// ticks and pixel mapping, and the drawing of value axes, gridlines and category labels.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawingml/chart_items.hpp"
#include "drawingml/chart_layout.hpp"

namespace qmd::drawingml::chart {

struct ValueScale {
  bool logarithmic = false;
  double base = 0;  // meaningful only when logarithmic
  double min = 0;
  double max = 1;
  double step = 1;
  bool reversed = false;
  bool percent_stacked = false;  // its tick labels are percentages
  friend bool operator==(const ValueScale&, const ValueScale&) = default;
};

inline constexpr std::string_view kGridlineColor = "#D9D9D9";
inline constexpr std::string_view kAxisLineColor = "#666666";
// Data scans of one plot group stop after this many points.
inline constexpr size_t kScaleScanAllowance = 200000;

// The larger of the lengths of a series' categories, values, x values and bubble sizes, over the
// group's series, capped at the scan allowance.
size_t group_point_count(const PlotGroupLayout& layout);

ValueScale value_axis_scale(const PlotGroupLayout& layout);
// Ascending; at most 64 values, five quarter values when no step gives two or more.
std::vector<double> axis_tick_values(const ValueScale& scale, bool use_own_step, double own_step);
double value_to_pixel(const ValueScale& scale, const ChartRect& rect, bool horizontal, double value);

// A tick's text: the axis's number format when it renders, else a percentage on a
// percent-stacked scale, else the general rule.
std::string tick_label_text(const std::optional<std::string_view>& number_format, bool percent, double value);

void paint_value_axis(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot);
void emit_gridline(ChartEmitter& emitter, const ChartRect& rect, bool horizontal_axis, double position,
                   double width);
void paint_category_labels(ChartEmitter& emitter, const PlotGroupLayout& layout, const ChartRect& rect,
                           size_t categories);
void paint_x_axis_labels(ChartEmitter& emitter, const PlotGroupLayout& layout, const ChartRect& rect,
                         const ValueScale& scale);

}  // namespace qmd::drawingml::chart
