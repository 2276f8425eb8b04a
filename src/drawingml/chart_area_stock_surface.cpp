// Area groups, stock groups (high-low lines, ticks and up-down bars) and surface grids.
#include <algorithm>
#include <cmath>

#include "drawingml/chart_data_labels.hpp"
#include "drawingml/chart_plot_kinds.hpp"
#include "drawingml/chart_plot_shared.hpp"
#include "drawingml/chart_shared.hpp"

namespace qmd::drawingml::chart {
namespace {

// Points drawn per area series, and the cells of a surface grid.
constexpr size_t kAreaPointLimit = 8192;
// Counts series times categories: with 20 series at most 819 categories are drawn.
constexpr size_t kSurfaceCellLimit = 16384;

constexpr std::string_view kStockColor = "#666666";
constexpr std::string_view kUpBarColor = "#FFFFFF";
// Ordered from the lowest values to the highest; paint_surface_group scales to 0 to 7, so the
// number of colours and that factor must change together.
constexpr std::string_view kSurfaceRamp[8] = {"#264478", "#4472C4", "#5B9BD5", "#70AD47",
                                              "#A9D18E", "#FFC000", "#ED7D31", "#9E480E"};

}  // namespace

// Paints the axis and category labels first, then for each series its filled area, the line along
// its top and its labels, so later series cover earlier ones. It stops early once the emitter is
// spent.
void paint_area_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot) {
  const size_t n = plot_point_count(layout);
  if (layout.series_indexes.empty() || n == 0) return;
  const ChartRect& rect = plot.plot;
  paint_value_axis(emitter, layout, plot);
  const ValueScale scale = value_axis_scale(layout);
  const Grouping grouping = group_grouping(layout);
  paint_category_labels(emitter, layout, rect, n);

  const size_t m = std::min(n, kAreaPointLimit);
  std::vector<double> xs(m);
  // Positions use the full count n, not m, so when points are cut off the rest keep their places
  // and do not spread out.
  for (size_t i = 0; i < m; ++i) xs[i] = category_x(layout, rect, category_position(layout, i, n), n);
  // The baseline is zero moved to the nearest end of the axis: on a scale from 10 to 50 the areas
  // stand on 10.
  const double zero = std::min(std::max(0.0, scale.min), scale.max);

  CategoryTotals totals(layout);
  StackRunner stack(layout, grouping);
  std::vector<double> tops(m), bases(m);
  for (size_t j = 0; j < layout.series_indexes.size(); ++j) {
    if (emitter.spent()) return;
    const SeriesPointIndex& series = layout.series_indexes[j];
    for (size_t i = 0; i < m; ++i) {
      double base = zero, top = point_value(series, i).value_or(0);
      // Series are taken in order, and each point once per series, so that an area rests on those
      // before it. Without stacking, the base stays at the baseline and a missing value counts as
      // 0.
      if (grouping != Grouping::kUnstacked) std::tie(base, top) = stack.take(j, i);
      tops[i] = value_to_pixel(scale, rect, false, top);
      bases[i] = value_to_pixel(scale, rect, false, base);
    }
    std::vector<GeometryPathCommand> path;
    path.reserve(2 * m + 1);
    path.emplace_back(docx::PathMoveTo{xs[0], tops[0]});
    for (size_t i = 1; i < m; ++i) path.emplace_back(docx::PathLineTo{xs[i], tops[i]});
    // The bases are walked from right to left, so the outline returns under the tops without
    // crossing itself. The test comes before the decrement because the index is unsigned.
    for (size_t i = m; i-- > 0;) path.emplace_back(docx::PathLineTo{xs[i], bases[i]});
    path.emplace_back(docx::PathClose{});
    const std::string color = series_color(*series.series, j);
    emit_chart_path(emitter, rect, std::move(path), color, std::nullopt);
    for (size_t i = 0; i + 1 < m && !emitter.spent(); ++i)
      emitter.send(ChartLineItem{color, xs[i], tops[i], xs[i + 1], tops[i + 1], 1.5});
    for (size_t i = 0; i < m && !emitter.spent(); ++i)
      emit_data_label(emitter, layout, series, j, i, false, xs[i], tops[i] - 3, 48, totals(i));
  }
}

// Draws one mark per category from the last series in the group. Fewer than three series draw
// nothing, and missing values count as 0.
void paint_stock_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot) {
  const size_t n = plot_point_count(layout);
  const size_t s = layout.series_indexes.size();
  if (s < 3 || n == 0) return;
  const ChartRect& rect = plot.plot;
  const ChartPlotGroupInput* group = layout.group;
  // Series roles by position: the last four (or three, without an open) are drawn.
  const bool has_open = s >= 4;
  // With three series the order is high, low, close. With four it is open, high, low, close; with
  // five the same roles start at index 1 and series 0 is not drawn.
  const size_t high = s == 3 ? 0 : s - 3;
  const size_t low = s == 3 ? 1 : s - 2;
  const size_t close = s - 1;
  const size_t open = has_open ? s - 4 : 0;
  // Three series get the line whatever the group says; otherwise the group's setting decides, and
  // without a group it is on.
  const bool high_low = s == 3 || !group || group->hi_low_lines;
  const bool up_down = has_open && (!group || group->up_down_bars);

  paint_value_axis(emitter, layout, plot);
  const ValueScale scale = value_axis_scale(layout);
  const double band = bar_band_layout(layout, static_cast<double>(n), rect.width).band;
  const ResolvedTextStyle& style = *layout.resolved_text;
  const double size = style.size;
  const std::string grey(kStockColor);
  auto value_of = [&](size_t series, size_t i) { return point_value(layout.series_indexes[series], i).value_or(0); };

  for (size_t i = 0; i < n && !emitter.spent(); ++i) {
    const double left = rect.x + category_position(layout, i, n) * band;
    const double xc = left + band / 2;
    // A quarter of the band to each side, held between 1 and 12: a band of 100 gives 12 and a band
    // of 2 gives 1.
    const double hw = std::clamp(band * 0.25, 1.0, 12.0);
    emit_chart_text(emitter, category_label(layout.series_indexes, i), style, false, left + 2,
                    rect.y + rect.height + 0.6 * size + 7 + 0.75 * size, band - 4);
    const double close_value = value_of(close, i);
    const double yh = value_to_pixel(scale, rect, false, value_of(high, i));
    const double yl = value_to_pixel(scale, rect, false, value_of(low, i));
    const double yc = value_to_pixel(scale, rect, false, close_value);
    if (high_low) emitter.send(ChartLineItem{grey, xc, yh, xc, yl, 1});
    if (!has_open) {
      emitter.send(ChartLineItem{grey, xc, yc, xc + hw, yc, 1});
      continue;
    }
    const double open_value = value_of(open, i);
    const double yo = value_to_pixel(scale, rect, false, open_value);
    if (up_down) {
      const double top = std::min(yo, yc);
      // Equal open and close values would give a bar of no height, so at least 1 is drawn.
      const double height = std::max(std::fabs(yo - yc), 1.0);
      // Compares the values, not the pixels, so an axis that runs the other way does not swap the
      // colours. Equal values take the white bar.
      if (close_value < open_value) {
        emitter.send(ChartRectItem{grey, xc - hw, top, 2 * hw, height});
      } else {
        emitter.send(ChartRectItem{std::string(kUpBarColor), xc - hw, top, 2 * hw, height});
        emitter.send(ChartLineItem{grey, xc - hw, top, xc - hw, std::max(yo, yc), 1});
      }
    } else {
      // Without bars the open is a tick to the left of the line and the close one to the right.
      emitter.send(ChartLineItem{grey, xc - hw, yo, xc, yo, 1});
      emitter.send(ChartLineItem{grey, xc, yc, xc + hw, yc, 1});
    }
  }
}

// Lays out one row per series, the first at the bottom, and one column per category, coloured by
// value or drawn as a wireframe. Series names go to the left of the rows and category labels below
// the columns.
void paint_surface_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot) {
  const size_t n = plot_point_count(layout);
  const size_t s = layout.series_indexes.size();
  if (s == 0 || n == 0) return;
  const ChartRect& rect = plot.plot;
  const double bottom = rect.y + rect.height;
  const std::string grey(kStockColor);
  emitter.send(ChartLineItem{grey, rect.x, rect.y, rect.x, bottom, 1});
  emitter.send(ChartLineItem{grey, rect.x, bottom, rect.x + rect.width, bottom, 1});

  ValueScale scale = value_axis_scale(layout);
  scale.reversed = false;  // a reversed axis does not flip the colours
  const bool cells = s <= kSurfaceCellLimit;
  // The test on s keeps the quotient at 1 or more. Above the limit no cells are drawn, and the max
  // in the next line avoids a division by zero.
  const size_t columns = cells ? std::min(n, kSurfaceCellLimit / s) : 0;
  // Divides by the columns drawn, not by n, so a shortened grid still fills the width.
  const double cw = rect.width / static_cast<double>(std::max<size_t>(columns, 1));
  const double ch = rect.height / static_cast<double>(s);
  const bool wireframe = layout.group && layout.group->wireframe.value_or(false);
  const ResolvedTextStyle& style = *layout.resolved_text;

  for (size_t j = 0; j < s && !emitter.spent(); ++j) {
    const SeriesPointIndex& series = layout.series_indexes[j];
    const double top = bottom - static_cast<double>(j + 1) * ch;
    for (size_t i = 0; i < columns && !emitter.spent(); ++i) {
      const double cx = rect.x + category_position(layout, i, columns) * cw;
      if (wireframe) {
        // Each cell draws just its top and left edges, as its neighbours supply the others.
        emitter.send(ChartLineItem{grey, cx, top, cx + cw, top, 0.5});
        emitter.send(ChartLineItem{grey, cx, top, cx, top + ch, 0.5});
        continue;
      }
      const double t = value_fraction(scale, point_value(series, i).value_or(0));
      // Rounds to the nearest of eight steps, so the two end colours cover half as much of the
      // range as the others. A fraction of 0.5 gives 3.5, which rounds to 4.
      const size_t band = std::min<size_t>(static_cast<size_t>(std::round(std::clamp(t, 0.0, 1.0) * 7)), 7);
      if (cw > 0 && ch > 0) emitter.send(ChartRectItem{std::string(kSurfaceRamp[band]), cx, top, cw, ch});
    }
    emit_chart_text(emitter, series.series->name.value_or(""), style, false, rect.x - 38, top + 0.6 * ch, 36);
  }
  const double size = style.size;
  for (size_t i = 0; i < columns && !emitter.spent(); ++i) {
    const double cx = rect.x + category_position(layout, i, columns) * cw;
    emit_chart_text(emitter, category_label(layout.series_indexes, i), style, false, cx + 2,
                    bottom + 0.6 * size + 7 + 0.75 * size, cw - 4);
  }
}

}  // namespace qmd::drawingml::chart
