// Pie, doughnut and radar groups, laid out in the whole plot region rather than inside axes.
#include <algorithm>
#include <cmath>

#include "drawingml/chart_data_labels.hpp"
#include "drawingml/chart_plot_kinds.hpp"
#include "drawingml/chart_plot_shared.hpp"
#include "drawingml/chart_shared.hpp"
#include "drawingml/preset_frame.hpp"

namespace qmd::drawingml::chart {
namespace {

constexpr size_t kRadarSpokeLimit = 8192;
constexpr std::string_view kSliceOutline = "#FFFFFF";
constexpr std::string_view kRingColor = "#D9D9D9";
constexpr std::string_view kSpokeColor = "#666666";

// The smaller side, or the width when the two do not compare.
double smaller_side(const ChartRect& region) { return region.height < region.width ? region.height : region.width; }

}  // namespace

std::vector<GeometryPathCommand> pie_slice_path(double cx, double cy, double r, double ri, double a0, double a1) {
  const double sweep = a1 - a0;
  const double turns = std::fabs(sweep) / (2 * kPi) * 48;
  // A sweep that is not finite still gets the two segments of the smallest slice.
  const size_t k = std::isfinite(turns) ? std::max<size_t>(2, static_cast<size_t>(std::ceil(std::min(turns, 48.0)))) : 2;
  const double kk = static_cast<double>(k);
  auto at = [&](double radius, double angle) {
    return std::pair<double, double>{cx + radius * std::cos(angle), cy + radius * std::sin(angle)};
  };
  std::vector<GeometryPathCommand> path;
  path.reserve(2 * k + 4);
  if (ri <= 0) {
    path.emplace_back(docx::PathMoveTo{cx, cy});
    const auto [x0, y0] = at(r, a0);
    path.emplace_back(docx::PathLineTo{x0, y0});
  } else {
    const auto [x0, y0] = at(r, a0);
    path.emplace_back(docx::PathMoveTo{x0, y0});
  }
  for (size_t j = 1; j <= k; ++j) {
    const auto [x, y] = at(r, a0 + static_cast<double>(j) * sweep / kk);
    path.emplace_back(docx::PathLineTo{x, y});
  }
  if (ri > 0) {
    const auto [x1, y1] = at(ri, a1);
    path.emplace_back(docx::PathLineTo{x1, y1});
    for (size_t j = k; j-- > 0;) {
      const auto [x, y] = at(ri, a0 + static_cast<double>(j) * sweep / kk);
      path.emplace_back(docx::PathLineTo{x, y});
    }
  }
  path.emplace_back(docx::PathClose{});
  return path;
}

void paint_pie_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const ChartRect& region) {
  if (layout.series_indexes.empty()) return;
  const SeriesPointIndex& series = layout.series_indexes.front();
  const size_t n = std::min(std::max(series.series->points.size(), series.series->values.size()), kSeriesPointScan);
  const size_t room = emitter.remaining();
  if (room == 0) return;

  // Slices that could never be sent take no angle either.
  std::vector<std::pair<size_t, double>> slices;
  for (size_t i = 0; i < n && slices.size() < room; ++i) {
    const std::optional<double> v = point_value(series, i);
    if (v && *v > 0) slices.emplace_back(i, *v);
  }
  double total = 0;
  for (const auto& slice : slices) total += slice.second;
  if (!(total > 0)) return;

  const double m = smaller_side(region);
  const double r = std::max(0.45 * m, std::clamp(0.5 * m, 0.0, 10.0));
  const double cx = region.x + region.width / 2;
  const double cy = region.y + region.height / 2;
  const ChartPlotGroupInput* group = layout.group;
  double ri = 0;
  if (layout.chart_type == "doughnut") {
    const double hole = std::clamp(group ? finite_or(group->hole_size, 50) : 50, 1.0, 90.0);
    ri = hole * r / 100;
  }
  double a = group ? finite_or(group->first_slice_angle, 0) : 0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360;
  double a0 = a * kPi / 180 - kPi / 2;

  for (const auto& [i, value] : slices) {
    const double sweep = value / total * 2 * kPi;
    const double mid = a0 + sweep / 2;
    const ChartPointInput* record = series.point(i);
    const double explosion = std::clamp(record ? finite_or(record->explosion, 0) : 0, 0.0, 400.0);
    const double offset = explosion * r / 100;
    const double sx = cx + offset * std::cos(mid);
    const double sy = cy + offset * std::sin(mid);
    emit_chart_path(emitter, ChartRect{sx - r, sy - r, 2 * r, 2 * r}, pie_slice_path(sx, sy, r, ri, a0, a0 + sweep),
                    point_color(series, i, i), ChartStroke{std::string(kSliceOutline), 1});
    const std::optional<std::string_view> position = label_position(series, i);
    const double k = position == "outEnd" ? 1.15 : position == "inEnd" ? 0.8 : position == "ctr" ? 0.5 : 0.62;
    emit_data_label(emitter, layout, series, i, i, false, sx + std::cos(mid) * k * r, sy + std::sin(mid) * k * r, 48,
                    total);
    a0 += sweep;
  }
}

void paint_radar_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot,
                       const ChartRect& region) {
  const size_t n = plot_point_count(layout);
  if (layout.series_indexes.empty() || n == 0) return;
  const size_t spokes = std::min(n, kRadarSpokeLimit);
  const ValueScale scale = value_axis_scale(layout);
  const double m = smaller_side(region);
  const double r = std::max(0.34 * m, std::clamp(0.5 * m, 0.0, 6.0));
  const double cx = region.x + 0.38 * region.width;
  const double cy = region.y + 0.5 * region.height;

  std::vector<double> cosines(spokes), sines(spokes);
  for (size_t i = 0; i < spokes; ++i) {
    const double p = category_position(layout, i, spokes);
    const double theta = p * 2 * kPi / static_cast<double>(spokes) - kPi / 2;
    cosines[i] = std::cos(theta);
    sines[i] = std::sin(theta);
  }

  const ChartAxisInput* axis = layout.y_value_axis;
  if (!(axis && axis->major_gridline_line && axis->major_gridline_line->none)) {
    const bool own = axis && axis->major_unit;
    const std::string ring(kRingColor);
    for (double v : axis_tick_values(scale, own, own ? *axis->major_unit : 0)) {
      const double t = value_fraction(scale, v);
      if (!(t > 0)) continue;
      const double radius = t * r;
      for (size_t k = 1; k < spokes && !emitter.spent(); ++k)
        emitter.send(ChartLineItem{ring, cx + radius * cosines[k - 1], cy + radius * sines[k - 1],
                                   cx + radius * cosines[k], cy + radius * sines[k], 0.5});
      if (spokes >= 3)
        emitter.send(ChartLineItem{ring, cx + radius * cosines[spokes - 1], cy + radius * sines[spokes - 1],
                                   cx + radius * cosines[0], cy + radius * sines[0], 0.5});
    }
  }

  const double reach = value_fraction(scale, scale.max) * r;
  const std::string spoke(kSpokeColor);
  for (size_t i = 0; i < spokes && !emitter.spent(); ++i) {
    const double ex = cx + reach * cosines[i], ey = cy + reach * sines[i];
    emitter.send(ChartLineItem{spoke, cx, cy, ex, ey, 0.5});
    emit_chart_text(emitter, category_label(layout.series_indexes, i), *layout.resolved_text, false,
                    cx + 1.1 * (ex - cx) - 16, cy + 1.1 * (ey - cy), 32);
  }

  const std::optional<std::string_view> style = layout.group ? layout.group->radar_style : std::nullopt;
  const bool filled = style == "filled";
  const bool markers = !filled && style != "standard";
  CategoryTotals totals(layout);
  std::vector<double> xs(spokes), ys(spokes);
  for (size_t j = 0; j < layout.series_indexes.size() && !emitter.spent(); ++j) {
    const SeriesPointIndex& series = layout.series_indexes[j];
    for (size_t i = 0; i < spokes; ++i) {
      const double radius = value_fraction(scale, point_value(series, i).value_or(0)) * r;
      xs[i] = cx + radius * cosines[i];
      ys[i] = cy + radius * sines[i];
    }
    const std::string color = series_color(*series.series, j);
    if (filled) {
      std::vector<GeometryPathCommand> path;
      path.reserve(spokes + 1);
      path.emplace_back(docx::PathMoveTo{xs[0], ys[0]});
      for (size_t i = 1; i < spokes; ++i) path.emplace_back(docx::PathLineTo{xs[i], ys[i]});
      path.emplace_back(docx::PathClose{});
      emit_chart_path(emitter, plot.plot, std::move(path), color, std::nullopt);
    } else {
      const double width = series_line_width(*series.series);
      if (spokes >= 3) {
        for (size_t k = 0; k < spokes && !emitter.spent(); ++k) {
          const size_t next = (k + 1) % spokes;
          emitter.send(ChartLineItem{color, xs[k], ys[k], xs[next], ys[next], width});
        }
      } else if (spokes == 2) {
        emitter.send(ChartLineItem{color, xs[0], ys[0], xs[1], ys[1], width});
      }
    }
    for (size_t i = 0; i < spokes && !emitter.spent(); ++i) {
      if (markers)
        draw_marker(emitter, series_marker_symbol(series, i, j), point_color(series, i, j), xs[i], ys[i],
                    series_marker_size(series, i));
      emit_data_label(emitter, layout, series, j, i, false, xs[i], ys[i] - 4, 48, totals(i));
    }
  }
}

}  // namespace qmd::drawingml::chart
