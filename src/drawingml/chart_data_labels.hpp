// Data labels of single points (composed from the label settings or from the point's own rich
// text with its fields) and the table of marker symbol names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "drawingml/chart_items.hpp"
#include "drawingml/chart_layout.hpp"

namespace qmd::drawingml::chart {

// The label of one point anchored at (x, y), with its optional legend key; nothing when the
// point has no value or its settings show nothing. `total` is the denominator of percentages.
void emit_data_label(ChartEmitter& emitter, const PlotGroupLayout& layout, const SeriesPointIndex& series,
                     size_t series_position, size_t point, bool centred, double x, double y, double box_width,
                     double total);

// The text of a rich-text field (VALUE, SERIESNAME, CATEGORYNAME, PERCENTAGE); empty for others.
std::string label_field_text(std::string_view field, std::span<const SeriesPointIndex> group_series,
                             const SeriesPointIndex& series, size_t point, double total,
                             const std::optional<std::string_view>& number_format);

// Exact and case-sensitive: "auto" 0 … "x" 10; anything else 255.
uint8_t chart_marker_symbol(std::string_view name);

}  // namespace qmd::drawingml::chart
