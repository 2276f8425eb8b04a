// Scatter and bubble groups: points placed by an x value and a y value on two value scales.
#include <algorithm>
#include <cmath>

#include "drawingml/chart_axis_margins.hpp"
#include "drawingml/chart_data_labels.hpp"
#include "drawingml/chart_plot_kinds.hpp"
#include "drawingml/chart_plot_shared.hpp"
#include "drawingml/chart_shared.hpp"

namespace qmd::drawingml::chart {
namespace {

constexpr std::string_view kBubbleOutline = "#FFFFFF";

// Points of one series that may be placed: none lies beyond its x values.
size_t placeable_extent(const ChartSeriesInput& series) {
  const size_t n = std::max({series.categories.size(), series.values.size(), series.x_values.size(),
                             series.bubble_sizes.size()});
  return std::min({n, kSeriesPointScan, series.x_values.size()});
}

struct Placed {
  double x = 0, y = 0;
};

std::optional<Placed> place(const SeriesPointIndex& series, size_t i, const ValueScale& horizontal,
                            const ValueScale& vertical, const ChartRect& rect) {
  const double x = series.series->x_values[i];
  if (!std::isfinite(x)) return std::nullopt;
  const std::optional<double> y = point_value(series, i);
  if (!y) return std::nullopt;
  return Placed{value_to_pixel(horizontal, rect, true, x), value_to_pixel(vertical, rect, false, *y)};
}

double bubble_size(const ChartSeriesInput& series, size_t i) {
  const double size = i < series.bubble_sizes.size() ? series.bubble_sizes[i] : 0;
  return std::isfinite(size) && size > 0 ? size : 0;
}

}  // namespace

void paint_scatter_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot) {
  if (layout.series_indexes.empty() || plot_point_count(layout) == 0) return;
  const ChartRect& rect = plot.plot;
  paint_value_axis(emitter, layout, plot);
  const ValueScale vertical = value_axis_scale(layout);
  const ValueScale horizontal = x_value_axis_scale(layout, rect.width);
  paint_x_axis_labels(emitter, layout, rect, horizontal);

  const std::optional<std::string_view> style = layout.group ? layout.group->scatter_style : std::nullopt;
  const bool segments = !(style == "marker" || style == "none");
  const bool markers = !(style == "line" || style == "smooth" || style == "none");
  CategoryTotals totals(layout);
  for (size_t j = 0; j < layout.series_indexes.size(); ++j) {
    const SeriesPointIndex& series = layout.series_indexes[j];
    const std::string color = series_color(*series.series, j);
    const double width = series_line_width(*series.series);
    std::optional<Placed> previous;
    const size_t n = placeable_extent(*series.series);
    for (size_t i = 0; i < n; ++i) {
      if (emitter.spent()) return;
      const std::optional<Placed> at = place(series, i, horizontal, vertical, rect);
      if (!at) {
        previous.reset();  // no segment bridges a gap
        continue;
      }
      if (segments && width > 0 && previous)
        emitter.send(ChartLineItem{color, previous->x, previous->y, at->x, at->y, width});
      double marker_size = 0;
      if (markers) {
        const uint8_t symbol = series_marker_symbol(series, i, j);
        const double size = series_marker_size(series, i);
        draw_marker(emitter, symbol, point_color(series, i, j), at->x, at->y, size);
        if (symbol != kMarkerNoSymbol) marker_size = size;
      }
      place_point_label(emitter, layout, series, j, i, at->x, at->y, marker_size, totals(i));
      previous = at;
    }
  }
}

void paint_bubble_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot) {
  if (layout.series_indexes.empty() || plot_point_count(layout) == 0) return;
  const ChartRect& rect = plot.plot;
  paint_value_axis(emitter, layout, plot);
  const ValueScale vertical = value_axis_scale(layout);
  const ValueScale horizontal = x_value_axis_scale(layout, rect.width);
  paint_x_axis_labels(emitter, layout, rect, horizontal);

  const ChartPlotGroupInput* group = layout.group;
  double factor = 1;
  if (group) {
    factor = std::clamp(finite_or(group->bubble_scale, 100), 0.0, 300.0) / 100;
  }
  const bool by_width = group && group->size_represents == "w";

  double largest = 0;
  for (const SeriesPointIndex& series : layout.series_indexes) {
    const size_t n = placeable_extent(*series.series);
    for (size_t i = 0; i < n; ++i) {
      const double size = bubble_size(*series.series, i);
      if (size > largest && place(series, i, horizontal, vertical, rect)) largest = size;
    }
  }
  if (!(largest > 0)) return;

  const double side = rect.height < rect.width ? rect.height : rect.width;
  const ChartStroke outline{std::string(kBubbleOutline), 1};
  CategoryTotals totals(layout);
  for (size_t j = 0; j < layout.series_indexes.size(); ++j) {
    const SeriesPointIndex& series = layout.series_indexes[j];
    const size_t n = placeable_extent(*series.series);
    for (size_t i = 0; i < n; ++i) {
      if (emitter.spent()) return;
      const double size = bubble_size(*series.series, i);
      if (!(size > 0)) continue;
      const std::optional<Placed> at = place(series, i, horizontal, vertical, rect);
      if (!at) continue;
      double q = std::min(size / largest, 1.0);
      if (!by_width) q = std::sqrt(q);
      const double radius = std::max(q * factor * side * 0.125, 1.0);
      emit_chart_path(emitter, ChartRect{at->x - radius, at->y - radius, 2 * radius, 2 * radius},
                      regular_polygon_path(24, at->x, at->y, radius, 0), point_color(series, i, j), outline);
      emit_data_label(emitter, layout, series, j, i, false, at->x, at->y, 48, totals(i));
    }
  }
}

}  // namespace qmd::drawingml::chart
