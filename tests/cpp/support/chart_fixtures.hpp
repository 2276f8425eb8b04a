// What the chart geometry tests share: a sink that records every item, and small builders of
// input records.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "drawingml/chart_items.hpp"

namespace qmd::drawingml::chart::testing {

class RecordingSink : public ChartSink {
 public:
  void chart_item(ChartItem item) override { items.push_back(std::move(item)); }

  template <class T>
  std::vector<T> of() const {
    std::vector<T> out;
    for (const ChartItem& item : items)
      if (const T* t = std::get_if<T>(&item)) out.push_back(*t);
    return out;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const ChartTextItem& t : of<ChartTextItem>()) out.push_back(t.text);
    return out;
  }

  std::vector<ChartItem> items;
};

}  // namespace qmd::drawingml::chart::testing

#include <deque>
#include <optional>
#include <string_view>

#include "drawingml/chart_layout.hpp"
#include "drawingml/chart_shared.hpp"

namespace qmd::drawingml::chart::testing {

// One plot group of series built from value lists, with its layout; the records stay where
// they are built, so the layout's views hold.
class GroupFixture {
 public:
  GroupFixture(std::string_view chart_type, std::vector<std::vector<double>> values,
               std::optional<std::string_view> grouping = std::nullopt)
      : values_(values.begin(), values.end()) {
    for (const std::vector<double>& v : values_) {
      ChartSeriesInput s;
      s.values = v;
      series_.push_back(s);
    }
    group.chart_type = chart_type;
    group.grouping = grouping;
    style = resolve_chart_text_style({}, 400, 10);
    rebuild();
  }
  GroupFixture(const GroupFixture&) = delete;

  ChartSeriesInput& series(size_t i) { return series_[i]; }
  void set_categories(size_t i, std::vector<std::string> categories) {
    categories_.push_back(std::move(categories));
    series_[i].categories = categories_.back();
  }
  void set_x_values(size_t i, std::vector<double> xs) {
    values_.push_back(std::move(xs));
    series_[i].x_values = values_.back();
  }
  void bind_y(const ChartAxisInput& axis) { y_axis_ = axis; }
  void bind_x(const ChartAxisInput& axis) { x_axis_ = axis; }
  void bind_category(const ChartAxisInput& axis) { category_axis_ = axis; }

  // Call after changing series or axes.
  void rebuild() {
    group.series = series_;
    layout = PlotGroupLayout{};
    layout.resolved_text = &style;
    layout.chart_type = *group.chart_type;
    layout.group = &group;
    SeriesBudget budget;
    layout.series_indexes = collect_series_point_indexes(series_, budget);
    layout.y_value_axis = y_axis_ ? &*y_axis_ : nullptr;
    layout.x_value_axis = x_axis_ ? &*x_axis_ : nullptr;
    layout.category_axis = category_axis_ ? &*category_axis_ : nullptr;
    if (y_axis_) layout.value_axis_title = y_axis_->title;
    if (category_axis_) layout.category_axis_title = category_axis_->title;
  }

  ChartPlotGroupInput group;
  ResolvedTextStyle style;
  PlotGroupLayout layout;

 private:
  std::deque<std::vector<double>> values_;
  std::deque<std::vector<std::string>> categories_;
  std::vector<ChartSeriesInput> series_;
  std::optional<ChartAxisInput> y_axis_, x_axis_, category_axis_;
};

// The plot rectangle the plot-kind tests lay their groups out in.
inline const PlotRecord kPlot{{50, 20, 400, 200}, 30};

// A value axis with fixed bounds, hidden so that a stream holds only the plot's own items.
inline ChartAxisInput fixed_axis(double min, double max, std::optional<double> unit = std::nullopt) {
  ChartAxisInput axis;
  axis.id = "v";
  axis.min = min;
  axis.max = max;
  axis.major_unit = unit;
  axis.hidden = true;
  return axis;
}

}  // namespace qmd::drawingml::chart::testing
