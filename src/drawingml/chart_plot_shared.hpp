// What the plot kinds share beyond the axes: category positions and totals, label positions and
// the running sums of stacked series.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "drawingml/chart_layout.hpp"
#include "drawingml/chart_shared.hpp"

namespace qmd::drawingml::chart {

// Points of one series that the pie, scatter and bubble rules look at.
inline constexpr size_t kSeriesPointScan = 200000;

inline double finite_or(const std::optional<double>& v, double fallback) {
  return v && std::isfinite(*v) ? *v : fallback;
}

// Position of category i among n along the category direction, reversed by a reversed axis.
double category_position(const PlotGroupLayout& layout, size_t i, size_t n);

// x of a category on a line or area group: on the category itself when the value axis crosses
// there ("midCat"), else in the middle of its slot.
double category_x(const PlotGroupLayout& layout, const ChartRect& rect, double position, size_t categories);

// The label settings of a point: its own label's, else its series' labels', else none.
const ChartDataLabelSettings* label_settings(const SeriesPointIndex& series, size_t point);
std::optional<std::string_view> label_position(const SeriesPointIndex& series, size_t point);

// The sum of |value| of category i over the group's series, counting present finite values.
// Each category is summed once however many series ask for it, so a pass over the points of
// every series costs the series count per category visited, not per point drawn.
class CategoryTotals {
 public:
  explicit CategoryTotals(const PlotGroupLayout& layout) : layout_(layout) {}
  double operator()(size_t category);

 private:
  const PlotGroupLayout& layout_;
  std::vector<double> memo_;  // NaN: not yet summed
};

// The (base, top) pair of each series of a stacked group from the running sums of the series
// before it, as `stack_category` gives them, without summing every series again for every
// series. Ask for each (series, category) once, series in group order; the sums grow with the
// largest category asked for.
class StackRunner {
 public:
  StackRunner(const PlotGroupLayout& layout, Grouping grouping) : layout_(layout), grouping_(grouping), totals_(layout) {}
  std::pair<double, double> take(size_t series_position, size_t category);

 private:
  const PlotGroupLayout& layout_;
  Grouping grouping_;
  std::vector<double> positive_, negative_;
  CategoryTotals totals_;
};

}  // namespace qmd::drawingml::chart
