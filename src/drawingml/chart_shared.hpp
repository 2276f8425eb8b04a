// The small operations every chart kind is drawn from: palette and colours, text styles, the
// value of a point, stacking, category labels, series markers, marker polygons and path items.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drawingml/chart_geometry_input.hpp"
#include "drawingml/chart_items.hpp"
#include "drawingml/chart_layout.hpp"

namespace qmd::drawingml::chart {

inline constexpr std::array<std::string_view, 8> kSeriesPalette = {
    "#4472C4", "#ED7D31", "#A5A5A5", "#FFC000", "#5B9BD5", "#70AD47", "#264478", "#9E480E"};
inline constexpr std::string_view kDefaultChartFont = "Calibri, sans-serif";
inline constexpr std::string_view kDefaultTextColor = "#222222";

std::string_view palette_color(size_t position);
// A text without a leading "#" gets one; nothing else is looked at.
std::string normalize_chart_color(std::string_view color);
// The series' colour when it has a non-empty one, else the palette's for its position.
std::string series_color(const ChartSeriesInput& series, size_t position);
std::string point_color(const SeriesPointIndex& series, size_t point, size_t position);

ResolvedTextStyle resolve_chart_text_style(const ChartTextStyle& settings, uint16_t default_weight,
                                           double default_size);
// Each field the element sets wins over the chart-wide one.
ChartTextStyle merge_text_styles(const ChartTextStyle& element, const ChartTextStyle& chart);
ChartTextStyle merge_text_styles(const std::optional<ChartTextStyle>& element, const ChartTextStyle& chart);
ResolvedTextStyle category_axis_text_style(const PlotGroupLayout& layout);

// The point record's finite value, else the series value's, else none.
std::optional<double> point_value(const SeriesPointIndex& series, size_t point);

enum class Grouping : uint8_t { kUnstacked, kStacked, kPercentStacked };
Grouping group_grouping(const PlotGroupLayout& layout);

// One (base, top) pair per series of the group for category i, into a list the caller reuses.
void stack_category(const PlotGroupLayout& layout, size_t category, std::vector<std::pair<double, double>>& out);

// The first series long enough gives the text, even an empty one; else the number i + 1.
std::string category_label(std::span<const SeriesPointIndex> series, size_t category);

double series_marker_size(const SeriesPointIndex& series, size_t point);
uint8_t series_marker_symbol(const SeriesPointIndex& series, size_t point, size_t position);
double series_line_width(const ChartSeriesInput& series);

std::vector<GeometryPathCommand> regular_polygon_path(size_t vertices, double cx, double cy, double radius,
                                                      double start_angle);
std::vector<GeometryPathCommand> cross_polygon_path(double cx, double cy, double scale, double angle);

// One Path item, or nothing for an empty command list or a spent budget.
void emit_chart_path(ChartEmitter& emitter, const ChartRect& bounds, std::vector<GeometryPathCommand> commands,
                     std::string_view fill, std::optional<ChartStroke> stroke);

}  // namespace qmd::drawingml::chart
