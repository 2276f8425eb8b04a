// The chart of a chart block in the builder's input: its kind, series, plot groups, axes, legend
// and text styles, and the block around it. The payload is the caller's, in the chart model's own
// form: these records take the keys the painter needs and skip the model's others. Nothing here
// checks a value beyond its JSON type; the chart geometry bounds its own work (a zero or tiny
// major unit, a logarithmic base at most 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "build_input/paragraph_parts.hpp"
#include "build_input/shared_parts.hpp"
#include "json/content.hpp"
#include "json/json_error.hpp"
#include "json/usize.hpp"
#include "json/value.hpp"

namespace qmd::build_input {

struct ChartTextIn {
  std::optional<std::string> font;
  std::optional<double> size_pt;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<std::string> color;
  std::optional<double> spacing_pt;
  friend bool operator==(const ChartTextIn&, const ChartTextIn&) = default;
};

struct ChartLineIn {
  bool none = false;
  std::optional<std::string> color;
  std::optional<double> width_emu;
  friend bool operator==(const ChartLineIn&, const ChartLineIn&) = default;
};

struct ChartLegendIn {
  std::optional<std::string> position;
  std::optional<bool> visible;
  bool overlay = false;
  std::optional<ChartTextIn> text;
  friend bool operator==(const ChartLegendIn&, const ChartLegendIn&) = default;
};

struct ChartAxisIn {
  std::optional<std::string> id;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<std::string> axis_type;
  std::optional<double> logarithmic_base;
  bool reversed = false;
  std::optional<double> major_unit;
  std::optional<double> minor_unit;
  std::optional<std::string> major_tick_mark;
  std::optional<std::string> minor_tick_mark;
  bool major_gridlines = false;
  bool minor_gridlines = false;
  std::optional<std::string> cross_between;
  std::optional<std::string> number_format;
  std::optional<std::string> position;
  std::optional<std::string> title;
  bool hidden = false;
  std::optional<ChartTextIn> text;
  std::optional<ChartLineIn> major_gridline_line;
  std::optional<ChartLineIn> minor_gridline_line;
  friend bool operator==(const ChartAxisIn&, const ChartAxisIn&) = default;
};

// Only the value axis: the category axis comes through the axis list.
struct ChartAxesIn {
  std::optional<ChartAxisIn> value;
  friend bool operator==(const ChartAxesIn&, const ChartAxesIn&) = default;
};

// The override of one point; without an index it stands for every point of its series.
struct ChartPointIn {
  std::optional<json::Usize> index;
  std::optional<double> value;
  std::optional<std::string> color;
  std::optional<json::Value> marker;  // held as given
  std::optional<std::string> label;
  std::optional<double> explosion;
  friend bool operator==(const ChartPointIn&, const ChartPointIn&) = default;
};

struct ChartDataLabelsIn {
  std::optional<bool> delete_labels;
  std::optional<bool> show_value;
  std::optional<bool> show_category_name;
  std::optional<bool> show_series_name;
  std::optional<bool> show_percent;
  std::optional<bool> show_legend_key;
  std::optional<bool> show_bubble_size;
  std::optional<std::string> separator;
  std::optional<std::string> position;
  std::optional<std::string> number_format;
  std::optional<ChartTextIn> text;
  friend bool operator==(const ChartDataLabelsIn&, const ChartDataLabelsIn&) = default;
};

// A series' numbers refuse null: the model writes a gap as null, so a chart with a gap reaches
// the builder only once its caller has removed or replaced the nulls.
struct ChartSeriesIn {
  std::optional<std::string> name;
  std::vector<std::string> categories;
  std::vector<double> values;
  std::optional<std::string> color;
  std::vector<ChartPointIn> points;
  std::optional<std::string> grouping;
  std::optional<json::Value> marker;  // held as given
  std::vector<double> x_values;
  std::vector<double> bubble_sizes;
  bool smooth = false;
  std::optional<ChartDataLabelsIn> data_labels;
  friend bool operator==(const ChartSeriesIn&, const ChartSeriesIn&) = default;
};

struct ChartPlotGroupIn {
  std::optional<std::string> chart_type;
  std::optional<std::string> grouping;
  std::vector<ChartSeriesIn> series;
  std::optional<double> overlap;
  std::optional<double> gap_width;
  std::optional<double> hole_size;
  std::optional<double> first_slice_angle;
  bool vary_colors = false;
  std::optional<std::string> scatter_style;
  std::optional<std::string> radar_style;
  std::optional<double> bubble_scale;
  std::optional<std::string> size_represents;
  std::optional<bool> wireframe;
  bool hi_low_lines = false;
  bool up_down_bars = false;
  std::optional<bool> marker;
  std::vector<std::string> axis_ids;  // each names the id of an axis of the chart's axis list
  std::optional<ChartDataLabelsIn> data_labels;
  friend bool operator==(const ChartPlotGroupIn&, const ChartPlotGroupIn&) = default;
};

struct ChartIn {
  std::string chart_type;
  std::optional<std::string> title;
  std::vector<ChartSeriesIn> series;
  std::optional<ChartLegendIn> legend;
  std::optional<ChartAxesIn> axes;
  std::optional<std::string> description;
  std::optional<bool> decorative;
  std::vector<ChartPlotGroupIn> plot_groups;
  std::vector<ChartAxisIn> axis_list;
  std::optional<ChartTextIn> text;
  std::optional<ChartTextIn> title_text;
  friend bool operator==(const ChartIn&, const ChartIn&) = default;
};

// Where a placed chart stands comes with its fragment; the block's size and positions stand in
// where the fragment gives none.
struct ChartBlockIn {
  std::vector<SdtGroupIn> sdt_groups;  // outermost first
  json::Value id;                      // as the layout input gave it; null is an identifier
  ChartIn chart;
  double width = 0;
  double height = 0;
  DocRangeIn range;
  friend bool operator==(const ChartBlockIn&, const ChartBlockIn&) = default;
};

// From the content a block union took apart.
Result<ChartBlockIn, json::ReadError> read_chart_block_in(const json::Content& block);

}  // namespace qmd::build_input
