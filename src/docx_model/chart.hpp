// A chart of the document model: what the chart part reader takes from a part under
// word/charts/, with the placement of the drawing that puts it in the text. The document root
// keeps every chart read under its part path (the chart entries); a run holding the chart copies
// the entry and adds the placement.
//
// Strings are kept as given: the value sets noted below are what the chart part reader
// produces, not what the JSON reader checks. Numbers are 64-bit floats throughout, counts and
// indexes included.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "docx_model/chart_labels.hpp"
#include "docx_model/drawing_image.hpp"
#include "base/special_members.hpp"

namespace qmd::docx {

// The numbers of a series, one per category slot. NaN marks a slot without a usable value; the
// JSON forms write it as null and read null back as NaN, so two such slots compare equal.
struct ChartNumbers : std::vector<double> {
  using vector::vector;
  friend bool operator==(const ChartNumbers& a, const ChartNumbers& b);
};

struct ChartSeries {
  std::optional<std::string> name;
  std::vector<std::string> categories;
  ChartNumbers values;
  std::string color;
  std::optional<double> index;  // whole numbers from 0 to 4294967295 when the reader sets them
  std::optional<double> order;
  std::optional<std::string> category_formula;
  std::optional<std::string> value_formula;
  std::optional<std::string> value_format;
  std::optional<std::vector<std::string>> axis_ids;
  std::optional<std::vector<ChartPoint>> points;
  std::optional<std::string> grouping;  // "standard", "stacked", "percentStacked", "clustered"
  std::optional<ChartMarker> marker;
  std::optional<bool> smooth;
  std::optional<ChartNumbers> x_values;
  std::optional<ChartNumbers> bubble_sizes;
  std::optional<ChartDataLabels> data_labels;
  std::optional<ChartLine> line;
  QMD_RECORD_MEMBERS_DECLARED(ChartSeries);
};

struct ChartAxis {
  std::optional<std::string> id;
  std::optional<std::string> title;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<std::vector<std::string>> labels;  // only the category axis of ChartAxes has them
  std::string axis_type;                           // "category", "date", "series" or "value"
  std::optional<std::string> position;             // "bottom", "left", "right", "top"
  std::optional<std::string> cross_axis_id;
  std::optional<std::string> crosses;              // "autoZero", "min", "max"
  std::optional<double> crosses_at;
  std::optional<std::string> cross_between;        // "between", "midCat"
  std::optional<double> major_unit;
  std::optional<double> minor_unit;
  std::optional<double> logarithmic_base;
  bool reversed = false;
  std::optional<std::string> number_format;
  std::optional<std::string> major_tick_mark;
  std::optional<std::string> minor_tick_mark;
  std::optional<std::string> tick_label_position;
  bool hidden = false;
  bool major_gridlines = false;
  bool minor_gridlines = false;
  std::optional<ChartLine> major_gridline_line;
  std::optional<ChartLine> minor_gridline_line;
  std::optional<ChartTextProperties> text;
  std::optional<ChartLine> line;
  QMD_RECORD_MEMBERS_DECLARED(ChartAxis);
};

// One chart-type element of the plot area.
struct ChartPlotGroup {
  // "bar", "column", "line", "area", "pie", "ofPie", "doughnut", "radar", "stock", "scatter",
  // "bubble", "surface"
  std::optional<std::string> chart_type;
  std::optional<std::string> grouping;
  std::optional<double> overlap;
  std::optional<double> gap_width;
  std::vector<std::string> axis_ids;
  std::vector<ChartSeries> series;
  bool vary_colors = false;
  std::optional<double> first_slice_angle;
  std::optional<double> hole_size;
  bool show_data_labels = false;
  std::optional<std::string> scatter_style;
  std::optional<std::string> radar_style;
  std::optional<double> bubble_scale;
  std::optional<std::string> size_represents;  // "area" or "w"
  std::optional<bool> wireframe;
  bool hi_low_lines = false;
  bool up_down_bars = false;
  std::optional<bool> marker;
  std::optional<ChartDataLabels> data_labels;
  friend bool operator==(const ChartPlotGroup&, const ChartPlotGroup&) = default;
};

struct ChartAxes {
  std::optional<ChartAxis> category;
  std::optional<ChartAxis> value;
  friend bool operator==(const ChartAxes&, const ChartAxes&) = default;
};

struct ChartLegend {
  std::optional<std::string> position;  // "bottom", "left", "right", "top", "topRight"
  bool visible = false;
  bool overlay = false;
  std::optional<ChartTextProperties> text;
  friend bool operator==(const ChartLegend&, const ChartLegend&) = default;
};

struct Chart {
  std::string type;        // "chart" whenever a reader builds it
  std::string chart_type;  // the first plot group's kind, folded to bar, column, line, pie, doughnut
  std::optional<std::string> r_id;  // absent in the chart entries
  std::optional<std::string> path;
  std::optional<std::string> title;
  std::optional<ChartLegend> legend;
  // Every series of every plot group, reduced to name, categories, values and colour.
  std::vector<ChartSeries> series;
  std::optional<ChartAxes> axes;
  std::optional<ImageSize> size;
  std::optional<ImageWrap> wrap;
  std::optional<ImagePosition> position;
  std::vector<ChartPlotGroup> plot_groups;
  std::optional<std::vector<ChartAxis>> axis_list;
  std::optional<std::string> description;
  std::optional<bool> decorative;
  std::optional<double> relative_height;
  // The whole w:drawing holding a chart placed in the text: the XML writer replays it.
  std::optional<std::string> drawing_xml;
  QMD_RECORD_MEMBERS_DECLARED(Chart);
};

// The chart entries of the document root: (key, chart) pairs in insertion order, each key once.
using ChartEntries = std::vector<std::pair<std::string, Chart>>;

// Fills the chart entries of one open and looks them up by exact key, each step in constant
// time however many charts a package holds.
class ChartEntriesBuilder {
 public:
  explicit ChartEntriesBuilder(ChartEntries& entries);

  // Adds `chart` under `key`; a key already held keeps its place and takes the new chart.
  void put(std::string key, Chart chart);
  // Adds the chart read from the part at `path` under the path and then under the path without
  // a leading "word/" (the same key again, replacing in place, when it has none).
  void add_part(std::string_view path, const Chart& chart);
  // The chart under exactly `key`; null when none.
  const Chart* find(std::string_view key) const;

 private:
  ChartEntries& entries_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace qmd::docx
