/*
 * Lays out one chart in its frame and sends its items. chart_geometry cleans the frame, places the
 * title, builds a layout per plot group, measures the axis margins and then the legend, and
 * derives the plot rectangle from what is left. Each measurement feeds the next, so the order
 * matters. paint_plot_group then picks the painter by chart type, and the legend goes last. One
 * emitter and one series budget are shared by the whole chart.
 */
#include "drawingml/chart_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawingml/chart_axis_margins.hpp"
#include "drawingml/chart_legend.hpp"
#include "drawingml/chart_plot_kinds.hpp"
#include "drawingml/chart_shared.hpp"

namespace qmd::drawingml::chart {
namespace {

constexpr std::string_view kBackground = "#FFFFFF";

// Infinities become 0 like NaN, not the limit; only finite values are clamped.
double frame_value(double v) { return std::isfinite(v) ? std::clamp(v, -1e9, 1e9) : 0; }

bool without_axes(std::string_view type) {
  return type == "pie" || type == "doughnut" || type == "ofPie" || type == "radar";
}

// Component-wise maximum; a NaN measure keeps what was there.
void widen(double& kept, double measured) {
  // The isnan test lets a real measure replace a NaN that came from the first group.
  if (measured > kept || std::isnan(kept)) kept = measured;
}

// The extra room above the plot of bar charts with a titled category axis or a second value axis.
double top_inset(const ChartGeometryInput& input) {
  if (input.plot_groups.empty()) return 0;
  // The same cap as in chart_geometry, so a group that is not laid out cannot reserve room.
  const size_t groups = std::min(input.plot_groups.size(), kPlotGroupLimit);
  for (size_t g = 0; g < groups; ++g) {
    const ChartPlotGroupInput& group = input.plot_groups[g];
    if (group_chart_type(input, group) != "bar" || group.axis_ids.empty()) continue;
    const ChartAxisInput* axis = find_category_axis(input.axes, group.axis_ids);
    if (axis && axis->title && !axis->title->empty()) return 18;
  }
  return find_secondary_value_axis(input, true) ? 18 : 0;
}

}  // namespace

void paint_plot_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot,
                      const ChartRect& region) {
  // Pie kinds and radar also need the region, since they have no axis margins to respect; the
  // other painters work from the plot record alone.
  const std::string_view type = layout.chart_type;
  if (type == "pie" || type == "ofPie" || type == "doughnut") {
    paint_pie_group(emitter, layout, region);
  } else if (type == "line") {
    paint_line_series(emitter, layout, plot);
  } else if (type == "area") {
    paint_area_group(emitter, layout, plot);
  } else if (type == "radar") {
    paint_radar_group(emitter, layout, plot, region);
  } else if (type == "stock") {
    // With one or two series a stock chart is drawn as plain lines.
    if (layout.series_indexes.size() <= 2) {
      paint_line_series(emitter, layout, plot);
    } else {
      paint_stock_group(emitter, layout, plot);
    }
  } else if (type == "scatter") {
    paint_scatter_group(emitter, layout, plot);
  } else if (type == "bubble") {
    paint_bubble_group(emitter, layout, plot);
  } else if (type == "surface") {
    paint_surface_group(emitter, layout, plot);
  } else {
    paint_bar_group(emitter, layout, plot);  // "bar" horizontal, everything else as columns
  }
}

void chart_geometry(const ChartGeometryInput& input, const ChartRect& frame, ChartSink& sink) {
  const double X = frame_value(frame.x), Y = frame_value(frame.y);
  const double W = frame_value(frame.width), H = frame_value(frame.height);
  ChartEmitter emitter(sink);
  SeriesBudget budget;

  const ResolvedTextStyle text_style = resolve_chart_text_style(input.text, 400, 10);
  const ResolvedTextStyle legend_style =
      resolve_chart_text_style(merge_text_styles(input.legend_style, input.text), 400, 10);

  // An empty frame only loses its background; the layout below still runs and relies on its own
  // lower bounds.
  if (W > 0 && H > 0) emitter.send(ChartRectItem{std::string(kBackground), X, Y, W, H});

  double title_block = 9.5, title_room = 0;
  if (input.title && !input.title->empty()) {
    ResolvedTextStyle title_style = resolve_chart_text_style(merge_text_styles(input.title_style, input.text), 600, 13);
    // Caps the title so that its block, 21.5 + 1.22 * size, takes at most half the height: H = 100
    // allows about 23.4. The floor of 1 wins in very low frames.
    title_style.size = std::min(title_style.size, std::max(1.0, (0.5 * H - 21.5) / 1.22));
    emit_chart_text(emitter, *input.title, title_style, true, X + 9.5, Y + 9.5 + 0.95 * title_style.size,
                    std::max(0.0, W - 19));
    title_block = title_room = 21.5 + 1.22 * title_style.size;
  }

  std::vector<PlotGroupLayout> layouts;
  if (input.plot_groups.empty()) {
    layouts.push_back(series_only_layout(input, text_style, budget));
  } else {
    const size_t groups = std::min(input.plot_groups.size(), kPlotGroupLimit);
    // The first group's value axis is handed to each layout as a common reference.
    const ChartAxisInput* first_y = bind_group_axes(input, input.plot_groups.front()).y;
    layouts.reserve(groups);
    for (size_t g = 0; g < groups; ++g)
      layouts.push_back(plot_group_layout(input, input.plot_groups[g], text_style, first_y, budget));
  }

  // Takes the largest margin per side over the groups that have axes and sit on the primary one.
  // The first measure is copied whole, so nothing is compared with an invented start value.
  std::optional<AxisMargins> measured;
  for (const PlotGroupLayout& layout : layouts) {
    if (without_axes(layout.chart_type) || layout.on_secondary_axis) continue;
    const AxisMargins m = measure_axis_margins(&layout, W);
    if (!measured) {
      measured = m;
      continue;
    }
    widen(measured->left, m.left);
    widen(measured->top, m.top);
    widen(measured->right, m.right);
    widen(measured->bottom, m.bottom);
    widen(measured->overhang, m.overhang);
  }
  // Without a measured group, the margins come from a null layout.
  const AxisMargins margins = measured ? *measured : measure_axis_margins(nullptr, W);

  const double inset = top_inset(input);
  const bool all_without_axes = std::all_of(layouts.begin(), layouts.end(),
                                            [](const PlotGroupLayout& l) { return without_axes(l.chart_type); });
  const double min_plot_height = all_without_axes ? 33.5 : 24 + inset + margins.top + margins.bottom;

  const ChartRect clamped{X, Y, W, H};
  const LegendLayout legend = measure_legend(input, legend_style, clamped, title_block, title_room, min_plot_height);
  const double L = legend.left, R = legend.right, Lh = legend.height;
  const bool legend_top = legend.horizontal && legend.at_top;
  const bool legend_bottom = legend.horizontal && !legend.at_top;
  const double secondary = find_secondary_value_axis(input, false) ? 38 : 0;

  const double top = Y + title_block + (legend_top && Lh > 0 ? Lh + 12 : 0);
  // No legend reaches the frame's bottom edge, a bottom legend of height 20 ends the region 41.5
  // above it, and a legend elsewhere leaves 9.5.
  const double bottom = Lh <= 0 ? Y + H : legend_bottom ? Y + H - 9.5 - Lh - 12 : Y + H - 9.5;
  const double available = std::max(0.0, W - L - R);
  PlotRecord plot;
  plot.plot.x = X + L + margins.left;
  // Capped at the frame's bottom edge when title, legend and margins use up the height.
  plot.plot.y = std::min(inset + top + margins.top, Y + H);
  // A legend on the right replaces the right margin and its 9.5 padding with the overhang. For W =
  // 400, no legend, margins of 40 left and 10 right and no secondary axis, the width is 340.5. The
  // minimum of 24 holds even in a narrower frame.
  plot.plot.width = std::max(24.0, available - margins.left - (R > 0 ? margins.overhang : margins.right + 9.5) - secondary);
  const double below = legend_bottom && Lh > 0 ? Lh + 12 : 0;
  // The room above is already part of plot.y, so only the bottom legend and bottom margin are
  // taken off here.
  plot.plot.height = std::max(0.0, Y + H - below - margins.bottom - plot.plot.y);
  plot.left_margin = margins.left;
  // Leaves out the axis margins, unlike the plot rectangle; L is limited to W so that the region
  // starts within the frame.
  const ChartRect region{X + std::min(L, W), top, available, std::max(0.0, bottom - top)};

  for (const PlotGroupLayout& layout : layouts) {
    // Once the emitter is spent, further painting could not send anything.
    if (emitter.spent()) break;
    paint_plot_group(emitter, layout, plot, region);
  }
  draw_legend(emitter, input, legend, legend_style);
}

}  // namespace qmd::drawingml::chart
