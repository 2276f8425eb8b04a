#include "drawingml/chart_plot_shared.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qmd::drawingml::chart {

double category_position(const PlotGroupLayout& layout, size_t i, size_t n) {
  const bool reversed = layout.category_axis && layout.category_axis->reversed;
  return static_cast<double>(reversed && i < n ? n - 1 - i : i);
}

double category_x(const PlotGroupLayout& layout, const ChartRect& rect, double position, size_t categories) {
  const double count = static_cast<double>(categories);
  if (layout.y_value_axis && layout.y_value_axis->cross_between == "midCat")
    return rect.x + position * rect.width / std::max(count - 1, 1.0);
  return rect.x + (position + 0.5) * rect.width / count;
}

const ChartDataLabelSettings* label_settings(const SeriesPointIndex& series, size_t point) {
  const ChartPointInput* record = series.point(point);
  if (record && record->label) return &record->label->labels;
  return series.series->data_labels ? &*series.series->data_labels : nullptr;
}

std::optional<std::string_view> label_position(const SeriesPointIndex& series, size_t point) {
  const ChartDataLabelSettings* settings = label_settings(series, point);
  return settings ? settings->position : std::nullopt;
}

double CategoryTotals::operator()(size_t category) {
  // Categories are visited from the start, so the memo grows only as far as the drawing goes.
  constexpr size_t kMemoLimit = 1u << 20;
  if (category < memo_.size() && !std::isnan(memo_[category])) return memo_[category];
  double total = 0;
  for (const SeriesPointIndex& s : layout_.series_indexes) total += std::fabs(point_value(s, category).value_or(0));
  if (category < kMemoLimit) {
    if (category >= memo_.size()) memo_.resize(category + 1, std::numeric_limits<double>::quiet_NaN());
    memo_[category] = total;
  }
  return total;
}

std::pair<double, double> StackRunner::take(size_t series_position, size_t category) {
  if (series_position >= layout_.series_indexes.size()) return {0, 0};
  double v = point_value(layout_.series_indexes[series_position], category).value_or(0);
  if (grouping_ == Grouping::kUnstacked) return {0, v};
  if (category >= positive_.size()) {
    positive_.resize(category + 1, 0);
    negative_.resize(category + 1, 0);
  }
  if (grouping_ == Grouping::kPercentStacked) {
    const double total = totals_(category);
    v = total > 0 ? v / total : 0;
  }
  double& sum = v < 0 ? negative_[category] : positive_[category];
  const std::pair<double, double> out{sum, sum + v};
  sum += v;
  return out;
}

}  // namespace qmd::drawingml::chart
