// The room the axes of one plot group need around its plot, measured from estimated text widths
// and line counts before the plot rectangle is fixed, and the horizontal value scale of scatter
// and bubble groups.
#pragma once

#include "drawingml/chart_axes.hpp"
#include "drawingml/chart_layout.hpp"

namespace qmd::drawingml::chart {

// Without a layout, the starting margins.
AxisMargins measure_axis_margins(const PlotGroupLayout* layout, double frame_width);

// The scale of the group's x value axis over a length in px (which picks the number of steps).
ValueScale x_value_axis_scale(const PlotGroupLayout& layout, double length);

}  // namespace qmd::drawingml::chart
