// The entry of the chart geometry: one chart laid out in its frame, its items sent in a fixed
// order (background, title, each plot group, legend) to the sink.
#pragma once

#include "drawingml/chart_geometry_input.hpp"
#include "drawingml/chart_items.hpp"
#include "drawingml/chart_layout.hpp"

namespace qmd::drawingml::chart {

inline constexpr size_t kPlotGroupLimit = 64;

void chart_geometry(const ChartGeometryInput& input, const ChartRect& frame, ChartSink& sink);

// Hands one plot group to the rule of its kind; the type is compared exactly, case included.
void paint_plot_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot,
                      const ChartRect& region);

}  // namespace qmd::drawingml::chart
