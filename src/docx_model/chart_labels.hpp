// The styling and labelling records a chart shares between its parts: line, marker and text
// styles, data-label settings and the labels and overrides of single data points.
//
// Strings are kept as given: the value sets noted below are what the chart part reader
// produces, not what the JSON reader checks. Colours are "#" and six upper-case hex digits as
// that reader writes them; widths are EMU, sizes points.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qmd::docx {

struct ChartLine {
  bool none = false;  // the line is not drawn (its a:ln holds a:noFill)
  std::optional<std::string> color;
  std::optional<double> width_emu;
  friend bool operator==(const ChartLine&, const ChartLine&) = default;
};

struct ChartMarker {
  std::optional<std::string> symbol;  // as written; the chart drawing interprets it
  std::optional<double> size;
  std::optional<std::string> color;
  friend bool operator==(const ChartMarker&, const ChartMarker&) = default;
};

struct ChartTextProperties {
  std::optional<std::string> font;
  std::optional<double> size_pt;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<std::string> color;
  std::optional<double> spacing_pt;
  friend bool operator==(const ChartTextProperties&, const ChartTextProperties&) = default;
};

// One piece of a point label's rich text: literal text (alternative 0) or a field whose text
// the renderer fills in (alternative 1, its type such as "VALUE" or "SERIESNAME").
struct ChartLabelRun : std::variant<std::string, std::string> {
  using variant::variant;
  static ChartLabelRun text(std::string s) { return ChartLabelRun(std::in_place_index<0>, std::move(s)); }
  static ChartLabelRun field(std::string s) { return ChartLabelRun(std::in_place_index<1>, std::move(s)); }
  bool is_field() const { return index() == 1; }
  const std::string& content() const { return is_field() ? std::get<1>(*this) : std::get<0>(*this); }
};

struct ChartPointLabel;

// Data-label settings of a plot group, a series or one point. The chart part reader fills
// `points` one level deep only, but the JSON form nests as deep as it is given.
struct ChartDataLabels {
  std::optional<bool> deleted;  // the "delete" key
  std::optional<bool> show_value;
  std::optional<bool> show_category_name;
  std::optional<bool> show_series_name;
  std::optional<bool> show_percent;
  std::optional<bool> show_legend_key;
  std::optional<bool> show_bubble_size;
  std::optional<std::string> separator;
  std::optional<std::string> position;
  std::optional<std::string> number_format;
  std::optional<ChartTextProperties> text;
  std::optional<std::vector<ChartPointLabel>> points;
  friend bool operator==(const ChartDataLabels&, const ChartDataLabels&) = default;
};

struct ChartPointLabel {
  std::optional<double> index;
  std::optional<std::string> text;
  // Kept by the chart part reader only when the rich text holds a field.
  std::optional<std::vector<ChartLabelRun>> runs;
  ChartDataLabels labels;
  friend bool operator==(const ChartPointLabel&, const ChartPointLabel&) = default;
};

// The override of one data point of a series.
struct ChartPoint {
  std::optional<double> index;
  std::optional<double> explosion;  // how far a pie slice is pulled out, in percent
  std::string color;
  friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

}  // namespace qmd::docx
