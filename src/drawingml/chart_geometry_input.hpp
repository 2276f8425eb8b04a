// What the chart geometry reads: one chart reduced to plain values by the display-list builder.
// Every text and list is borrowed from the builder's chart record and lives only for the call;
// the geometry owns nothing here and never reads the document model.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qmd::drawingml::chart {

// Optional text settings; sizes are points. A style set on an element (title, legend, axis,
// labels) is merged field by field over the chart-wide one before it is resolved.
struct ChartTextStyle {
  std::optional<double> size_pt;
  std::optional<double> spacing_pt;
  std::optional<std::string_view> font;  // a CSS family list
  std::optional<std::string_view> color;
  std::optional<bool> bold;
  std::optional<bool> italic;
};

// Of a gridline's settings only whether it is switched off counts.
struct ChartLineSettings {
  bool none = false;
};

// Marker symbol codes: what the builder turns a marker's symbol name into.
inline constexpr uint8_t kMarkerAuto = 0;
inline constexpr uint8_t kMarkerNone = 1;
inline constexpr uint8_t kMarkerCircle = 2;
inline constexpr uint8_t kMarkerDash = 3;
inline constexpr uint8_t kMarkerDiamond = 4;
inline constexpr uint8_t kMarkerDot = 5;
inline constexpr uint8_t kMarkerPlus = 6;
inline constexpr uint8_t kMarkerSquare = 7;
inline constexpr uint8_t kMarkerStar = 8;
inline constexpr uint8_t kMarkerTriangle = 9;
inline constexpr uint8_t kMarkerX = 10;
inline constexpr uint8_t kMarkerNoSymbol = 255;  // a missing or unrecognised name

struct ChartMarkerInput {
  std::optional<double> size;  // points
  uint8_t symbol = kMarkerNoSymbol;
};

struct ChartDataLabelSettings {
  std::optional<bool> show_value;
  std::optional<bool> show_category_name;
  std::optional<bool> show_series_name;
  std::optional<bool> show_percent;
  std::optional<bool> show_legend_key;
  std::optional<bool> show_bubble_size;
  std::optional<std::string_view> separator;
  std::optional<std::string_view> position;
  std::optional<std::string_view> number_format;
  std::optional<ChartTextStyle> text;
};

// One piece of a point label's rich text: literal text, or a field (VALUE, SERIESNAME, ...).
struct ChartLabelRunInput {
  bool field = false;
  std::string_view content;
};

struct ChartPointLabelInput {
  std::optional<std::string_view> text;
  std::optional<std::span<const ChartLabelRunInput>> runs;
  ChartDataLabelSettings labels;
};

struct ChartPointInput {
  std::optional<double> index;
  std::optional<double> value;
  std::optional<double> explosion;
  std::optional<std::string_view> color;
  std::optional<ChartMarkerInput> marker;
  std::optional<ChartPointLabelInput> label;
};

struct ChartSeriesInput {
  std::optional<std::string_view> name;
  std::span<const std::string> categories;
  std::span<const double> values;  // NaN marks a missing value
  std::span<const double> x_values;
  std::span<const double> bubble_sizes;
  std::optional<std::string_view> color;
  std::optional<std::string_view> grouping;
  std::optional<bool> smooth;
  std::optional<ChartMarkerInput> marker;
  std::optional<ChartDataLabelSettings> data_labels;
  std::span<const ChartPointInput> points;
};

enum class ChartAxisKind : uint8_t { kCategory, kValue, kDate, kSeries };

struct ChartAxisInput {
  std::optional<std::string_view> id;
  std::optional<std::string_view> title;
  ChartAxisKind kind = ChartAxisKind::kValue;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> logarithmic_base;
  std::optional<double> major_unit;
  std::optional<double> minor_unit;
  std::optional<std::string_view> major_tick_mark;
  std::optional<std::string_view> minor_tick_mark;
  std::optional<std::string_view> cross_between;
  std::optional<std::string_view> number_format;
  std::optional<std::string_view> position;
  std::optional<ChartTextStyle> text;
  std::optional<ChartLineSettings> major_gridline_line;
  std::optional<ChartLineSettings> minor_gridline_line;
  bool reversed = false;
  bool major_gridlines = false;
  bool minor_gridlines = false;
  bool hidden = false;

  bool is_value_axis() const { return kind == ChartAxisKind::kValue; }
};

struct ChartPlotGroupInput {
  std::optional<std::string_view> chart_type;  // absent: the chart's type applies
  std::optional<std::string_view> grouping;
  std::span<const std::string> axis_ids;
  std::span<const ChartSeriesInput> series;
  bool vary_colors = false;
  std::optional<double> overlap;
  std::optional<double> gap_width;
  std::optional<double> hole_size;
  std::optional<double> first_slice_angle;
  std::optional<std::string_view> scatter_style;
  std::optional<std::string_view> radar_style;
  std::optional<double> bubble_scale;
  std::optional<std::string_view> size_represents;
  std::optional<bool> wireframe;
  std::optional<bool> marker;
  bool hi_low_lines = false;
  bool up_down_bars = false;
};

// The chart-level value axis: only its bounds reach the geometry.
struct ChartValueAxisBounds {
  std::optional<double> min;
  std::optional<double> max;
};

struct ChartLegendInput {
  std::optional<std::string_view> position;  // absent: "right"
  std::optional<bool> visible;
  bool overlay = false;
};

struct ChartGeometryInput {
  ChartTextStyle text;
  ChartTextStyle title_style;
  ChartTextStyle legend_style;
  std::optional<ChartValueAxisBounds> value_axis;
  std::span<const ChartSeriesInput> series;  // drawn when the chart has no plot groups
  std::span<const ChartPlotGroupInput> plot_groups;
  std::span<const ChartAxisInput> axes;
  std::optional<ChartLegendInput> legend;
  std::string_view chart_type;
  std::optional<std::string_view> title;
};

}  // namespace qmd::drawingml::chart
