// The drawing rules of the plot kinds: bars and columns, lines, areas, stock, surface, pie and
// doughnut, radar, scatter and bubbles. Each sends one plot group's items through the emitter,
// inside the plot rectangle its axes leave (the pie and the radar use the whole plot region).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "drawingml/chart_axes.hpp"
#include "drawingml/chart_items.hpp"
#include "drawingml/chart_layout.hpp"

namespace qmd::drawingml::chart {

// How the bars of one category share its band.
struct BarBandLayout {
  double band = 0;       // length of one category along the category direction
  double thickness = 0;  // of one bar
  double offset = 0;     // from the band start to the first bar
  double step = 0;       // from one series' bar to the next within a band
  friend bool operator==(const BarBandLayout&, const BarBandLayout&) = default;
};

BarBandLayout bar_band_layout(const PlotGroupLayout& layout, double categories, double length);

// The largest length of a series' categories, values, x values and bubble sizes over the group,
// not capped: the kinds that place categories by it need the whole count.
size_t plot_point_count(const PlotGroupLayout& layout);

// Where t of a value lies on the scale, from 0 at its minimum to 1 at its maximum, after the
// clamp and the reversal that `value_to_pixel` applies.
double value_fraction(const ValueScale& scale, double value);

// "bar" draws horizontal bars; every other type that reaches the rule draws columns.
void paint_bar_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot);
void paint_line_series(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot);
void paint_area_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot);
void paint_stock_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot);
void paint_surface_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot);
void paint_pie_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const ChartRect& region);
void paint_radar_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot,
                       const ChartRect& region);
void paint_scatter_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot);
void paint_bubble_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot);

// A pie slice (inner radius 0) or a ring sector, clockwise from a0 to a1 on screen, 48 segments
// per full turn and never fewer than 2.
std::vector<GeometryPathCommand> pie_slice_path(double cx, double cy, double r, double ri, double a0, double a1);

// One marker of size d centred at (x, y); symbol 255 draws nothing.
void draw_marker(ChartEmitter& emitter, uint8_t symbol, std::string_view color, double x, double y, double d);

// The data label of one point beside its marker (of size `marker_size`, 0 without one).
void place_point_label(ChartEmitter& emitter, const PlotGroupLayout& layout, const SeriesPointIndex& series,
                       size_t series_position, size_t point, double x, double y, double marker_size, double total);

}  // namespace qmd::drawingml::chart
