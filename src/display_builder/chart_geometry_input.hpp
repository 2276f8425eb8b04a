// A chart of the build input as the chart geometry reads it. The description borrows the chart's
// texts and number lists; only the records it makes (series with their merged label settings,
// points, plot groups, axes) are its own, held in storage sized once from the chart.
#pragma once

#include <optional>
#include <vector>

#include "build_input/chart_records.hpp"
#include "drawingml/chart_geometry_input.hpp"
#include "json/value.hpp"

namespace qmd::display_builder {

// The geometry's input for one chart and the records it refers to. It borrows from the chart it
// was built from and must not outlive it; it is neither copied nor moved, so its views hold.
class ChartDescription {
 public:
  ChartDescription(const ChartDescription&) = delete;
  ChartDescription& operator=(const ChartDescription&) = delete;

  const drawingml::chart::ChartGeometryInput& input() const { return input_; }

 private:
  explicit ChartDescription(const build_input::ChartIn& chart);
  friend ChartDescription build_chart_geometry_input(const build_input::ChartIn& chart);

  // A series of the chart's own list (no group) or of the given plot group.
  drawingml::chart::ChartSeriesInput convert_series(const build_input::ChartSeriesIn& series,
                                                    const build_input::ChartPlotGroupIn* group);

  std::vector<drawingml::chart::ChartSeriesInput> series_;
  std::vector<drawingml::chart::ChartPointInput> points_;
  std::vector<drawingml::chart::ChartPlotGroupInput> groups_;
  std::vector<drawingml::chart::ChartAxisInput> axes_;
  drawingml::chart::ChartGeometryInput input_;
};

ChartDescription build_chart_geometry_input(const build_input::ChartIn& chart);

// The label settings of a series: the series' own values over its plot group's, none when neither
// has labels or the nearer "delete" says so. Either may be null.
std::optional<drawingml::chart::ChartDataLabelSettings> merge_chart_data_labels(
    const build_input::ChartDataLabelsIn* group, const build_input::ChartDataLabelsIn* series);

// A marker given as free JSON: none when absent or null; from an object with members its "size"
// when a number and the code of its "symbol" when a text; any other value a marker with neither.
std::optional<drawingml::chart::ChartMarkerInput> reduce_chart_marker(const std::optional<json::Value>& marker);

// "value" (or no type), "date" and "series" by name; every other text is a category axis.
drawingml::chart::ChartAxisKind chart_axis_kind(const std::optional<std::string>& axis_type);

}  // namespace qmd::display_builder
