// Bars and columns, line series, markers and the labels placed beside points.
#include <algorithm>
#include <cmath>

#include "base/unicode.hpp"
#include "drawingml/chart_data_labels.hpp"
#include "drawingml/chart_plot_kinds.hpp"
#include "drawingml/chart_plot_shared.hpp"
#include "drawingml/chart_shared.hpp"
#include "drawingml/preset_frame.hpp"

namespace qmd::drawingml::chart {
namespace {

bool stacked(Grouping grouping) { return grouping != Grouping::kUnstacked; }

// The lines of a category label, split at every line feed and trimmed.
template <class Fn>
void for_each_label_line(std::string_view label, Fn&& fn) {
  // A label with two line feeds gives three calls, and an empty label still gives one with an
  // empty line.
  for (size_t k = 0;; ++k) {
    const size_t end = std::min(label.find('\n'), label.size());
    fn(k, trim_unicode_white_space(label.substr(0, end)));
    if (end == label.size()) return;
    label.remove_prefix(end + 1);
  }
}

}  // namespace

// Unlike group_point_count this is not capped, so every point gets its place in the plot even when
// the scale was taken from only the first ones.
size_t plot_point_count(const PlotGroupLayout& layout) {
  size_t count = 0;
  for (const SeriesPointIndex& s : layout.series_indexes) {
    const ChartSeriesInput& series = *s.series;
    count = std::max({count, series.categories.size(), series.values.size(), series.x_values.size(),
                      series.bubble_sizes.size()});
  }
  return count;
}

// Inherits the clamping and the reversal of value_to_pixel, so the result lies between 0 and 1 and
// is counted from the other end on a reversed scale.
double value_fraction(const ValueScale& scale, double value) {
  // On a unit rectangle the horizontal pixel is the fraction itself.
  return value_to_pixel(scale, ChartRect{0, 0, 1, 0}, true, value);
}

// Splits the axis length into one band per category and fits the bars and the gap into it. Two
// unstacked series over 300 px and three categories with gap 150 and overlap 0 give a band of 100,
// a thickness of 100 / 3.5 = 28.6 and an offset of 21.4. categories must not be zero;
// paint_bar_group returns before that can happen.
BarBandLayout bar_band_layout(const PlotGroupLayout& layout, double categories, double length) {
  const bool piled = stacked(group_grouping(layout));
  // Stacked series share one bar, so overlap has no effect on its thickness.
  const double bars = piled ? 1 : static_cast<double>(std::max<size_t>(layout.series_indexes.size(), 1));
  const double default_overlap = piled ? 100 : 0;
  const ChartPlotGroupInput* group = layout.group;
  const double gap = group ? finite_or(group->gap_width, 150) : 150;
  const double overlap = group ? finite_or(group->overlap, default_overlap) : default_overlap;

  BarBandLayout out;
  out.band = length / categories;
  const double g = std::clamp(gap, 0.0, 500.0) / 100;
  const double o = std::clamp(overlap, -100.0, 100.0) / 100;
  // Width of all bars of a category, measured in bar thicknesses: two bars take 2 at overlap 0, 1
  // at overlap 100 and 3 at overlap -100.
  const double e = bars - (bars - 1) * o;
  // The upper limit is itself at least 0.5 because std::clamp needs its bounds in order, even for
  // a plot of no length.
  out.thickness = std::clamp(out.band / std::max(e + g, 0.1), 0.5, std::max(length, 0.5));
  // Centres the bars in the band; when the minimum thickness makes them wider than the band, they
  // start at its edge.
  out.offset = 0.5 * std::max(out.band - e * out.thickness, 0.0);
  out.step = out.thickness * (1 - o);
  return out;
}

// Draws the value axis first, so that gridlines are sent before the bars, then goes category by
// category: label lines, then each series' bar followed by its data label. The scale is computed
// again here and equals the one in paint_value_axis because both come from the same layout. It
// places its own category labels instead of calling paint_category_labels, since horizontal bars
// need them at the left.
void paint_bar_group(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot) {
  const size_t n = plot_point_count(layout);
  if (layout.series_indexes.empty() || n == 0) return;
  const ChartRect& rect = plot.plot;
  const bool horizontal = layout.chart_type == "bar";
  paint_value_axis(emitter, layout, plot);
  const ValueScale scale = value_axis_scale(layout);
  const Grouping grouping = group_grouping(layout);
  const BarBandLayout bands = bar_band_layout(layout, static_cast<double>(n), horizontal ? rect.height : rect.width);
  const ResolvedTextStyle label_style = category_axis_text_style(layout);
  const double s = label_style.size;
  const double line_height = 1.2 * s;
  const bool reversed = layout.category_axis && layout.category_axis->reversed;

  CategoryTotals totals(layout);
  std::vector<std::pair<double, double>> pairs;
  for (size_t i = 0; i < n && !emitter.spent(); ++i) {
    // Horizontal bars run from the bottom up unless the axis is reversed.
    const double p = horizontal ? static_cast<double>(reversed ? i : n - 1 - i) : category_position(layout, i, n);
    const double band_start = p * bands.band;

    const std::string label = category_label(layout.series_indexes, i);
    const double feeds = static_cast<double>(std::count(label.begin(), label.end(), '\n'));
    for_each_label_line(label, [&](size_t k, std::string_view line) {
      const double kk = static_cast<double>(k);
      if (horizontal) {
        const double width = estimated_text_width(line, s, label_style.letter_spacing);
        // Moves the first line up by half the height of the line feeds, which centres the block on
        // the band: with two feeds the lines sit at -1.2, 0 and +1.2 font sizes.
        const double baseline =
            rect.y + band_start + bands.band / 2 + 0.25 * s - feeds * line_height / 2 + kk * line_height;
        // The box ends 0.6 * s + 7 left of the plot and is as wide as the text, which lines the
        // labels up on the right.
        emit_chart_text(emitter, line, label_style, false, rect.x - (0.6 * s + 7) - width, baseline, width);
      } else {
        const double baseline = rect.y + rect.height + 0.6 * s + 7 + 0.75 * s + kk * line_height;
        emit_chart_text(emitter, line, label_style, true, rect.x + band_start + 2, baseline, bands.band - 4);
      }
    });

    // pairs is reused from category to category to save allocations; it holds where each series'
    // bar starts and ends on the value axis.
    stack_category(layout, i, pairs);
    const double total = totals(i);
    for (size_t j = 0; j < layout.series_indexes.size(); ++j) {
      const SeriesPointIndex& series = layout.series_indexes[j];
      const auto [b0, b1] = j < pairs.size() ? pairs[j] : std::pair<double, double>{0, 0};
      // Stacked bars all use the first slot and are told apart by their value pairs alone.
      const double slot = stacked(grouping) ? 0 : static_cast<double>(j);
      const double cross = band_start + bands.offset + slot * bands.step;
      const std::string fill = point_color(series, i, j);
      const std::optional<std::string_view> position = label_position(series, i);
      // f is how far along the bar from base to tip the label sits and d a shift in pixels; by
      // default the label lies 3 px past the tip.
      double f = 1, d = 3;
      if (position == "inBase") {
        f = 0, d = 3;
      } else if (position == "inEnd") {
        f = 1, d = -3;
      } else if (position == "ctr") {
        f = 0.5, d = 0;
      }
      if (horizontal) {
        const double xb = value_to_pixel(scale, rect, true, b0);
        const double xt = value_to_pixel(scale, rect, true, b1);
        // A horizontal bar without length is left out, while a vertical one is drawn at least 1 px
        // high. The data label is asked for in both cases.
        if (bands.thickness > 0 && xt != xb)
          emitter.send(ChartRectItem{fill, std::min(xb, xt), rect.y + cross, std::fabs(xt - xb), bands.thickness});
        emit_data_label(emitter, layout, series, j, i, false, xb + (xt - xb) * f + d,
                        rect.y + cross + bands.thickness, 48, total);
      } else {
        const double yb = value_to_pixel(scale, rect, false, b0);
        const double yt = value_to_pixel(scale, rect, false, b1);
        if (bands.thickness > 0)
          emitter.send(ChartRectItem{fill, rect.x + cross, std::min(yb, yt), bands.thickness,
                                     std::max(std::fabs(yt - yb), 1.0)});
        // A narrow bar still gets a label box of 32, centred over it: at thickness 20 the box
        // starts 6 px to the left of the bar.
        const double box = std::max(bands.thickness, 32.0);
        // d is subtracted here because y grows downwards, so a positive shift has to move the
        // label up.
        emit_data_label(emitter, layout, series, j, i, true, rect.x + cross + (bands.thickness - box) / 2,
                        yb + (yt - yb) * f - d, box, total);
      }
    }
  }
}

// x and y are the centre and d the full size of the marker. Squares are sent as plain rectangles;
// the other shapes become filled paths within the same frame.
void draw_marker(ChartEmitter& emitter, uint8_t symbol, std::string_view color, double x, double y, double d) {
  if (symbol == kMarkerNoSymbol) return;
  const double g = d / 2;
  if (symbol == kMarkerSquare) {
    if (d > 0) emitter.send(ChartRectItem{std::string(color), x - g, y - g, d, d});
    return;
  }
  if (emitter.spent()) return;  // the path is not built for nothing
  std::vector<GeometryPathCommand> path;
  switch (symbol) {
    case kMarkerDash:
      // A dash is as wide as the marker and a quarter as high: size 8 gives 8 by 2.
      path = {docx::PathMoveTo{x - g, y - g / 4}, docx::PathLineTo{x + g, y - g / 4},
              docx::PathLineTo{x + g, y + g / 4}, docx::PathLineTo{x - g, y + g / 4}, docx::PathClose{}};
      break;
    case kMarkerDiamond:
      path = regular_polygon_path(4, x, y, g, -kPi / 2);
      break;
    case kMarkerDot:
      // The dot is a circle of half the usual radius, drawn as 24 short sides like the full circle
      // below.
      path = regular_polygon_path(24, x, y, g / 2, 0);
      break;
    case kMarkerPlus:
      path = cross_polygon_path(x, y, g, 0);
      break;
    case kMarkerStar:
      for (size_t k = 0; k < 10; ++k) {
        // Ten corners 36 degrees apart, starting straight up, alternate between the full radius
        // and 0.42 of it, which makes five points.
        const double theta = -kPi / 2 + static_cast<double>(k) * kPi / 5;
        const double radius = k % 2 == 0 ? g : 0.42 * g;
        const double px = x + radius * std::cos(theta);
        const double py = y + radius * std::sin(theta);
        if (k == 0) {
          path.emplace_back(docx::PathMoveTo{px, py});
        } else {
          path.emplace_back(docx::PathLineTo{px, py});
        }
      }
      path.emplace_back(docx::PathClose{});
      break;
    case kMarkerTriangle:
      path = regular_polygon_path(3, x, y, g, -kPi / 2);
      break;
    case kMarkerX:
      path = cross_polygon_path(x, y, g, kPi / 4);
      break;
    default:
      // Any symbol without a case of its own is drawn as a circle.
      path = regular_polygon_path(24, x, y, g, 0);
      break;
  }
  emit_chart_path(emitter, ChartRect{x - g, y - g, d, d}, std::move(path), color, std::nullopt);
}

// Puts the label to the right of the point unless ctr, b, t or l says otherwise. With marker size
// 8 and text size 10 the distance e is 7: the default box starts at x + 7, a label below has its
// baseline at y + 14.5 and one above at y - 9.5.
void place_point_label(ChartEmitter& emitter, const PlotGroupLayout& layout, const SeriesPointIndex& series,
                       size_t series_position, size_t point, double x, double y, double marker_size, double total) {
  const ChartDataLabelSettings* settings = label_settings(series, point);
  const double z =
      resolve_chart_text_style(settings ? merge_text_styles(settings->text, layout.text) : layout.text, 400, 10).size;
  const double e = 0.5 * marker_size + 3;
  const std::optional<std::string_view> position = settings ? settings->position : std::nullopt;
  double box_x = x + e, baseline = y + 0.35 * z;
  bool centred = false;
  if (position == "ctr") {
    // The box is 48 wide, so starting 24 to the left centres it on the point.
    box_x = x - 24, baseline = y + 0.35 * z, centred = true;
  } else if (position == "b") {
    box_x = x - 24, baseline = y + e + 0.75 * z, centred = true;
  } else if (position == "t") {
    box_x = x - 24, baseline = y - e - 0.25 * z, centred = true;
  } else if (position == "l") {
    box_x = x - e - 48, baseline = y + 0.35 * z, centred = true;
  }
  emit_data_label(emitter, layout, series, series_position, point, centred, box_x, baseline, 48, total);
}

// Draws value axis and category labels first, then one series at a time, joining neighbouring
// points with separate line items. Each point is handled in the order segment, marker, label,
// because the label's distance depends on whether a marker was drawn.
void paint_line_series(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot) {
  const size_t n = plot_point_count(layout);
  if (layout.series_indexes.empty() || n == 0) return;
  const ChartRect& rect = plot.plot;
  paint_value_axis(emitter, layout, plot);
  const ValueScale scale = value_axis_scale(layout);
  const Grouping grouping = group_grouping(layout);
  paint_category_labels(emitter, layout, rect, n);

  const bool reversed = layout.category_axis && layout.category_axis->reversed;
  // Only a marker setting of false turns markers off; a missing group or setting leaves them on.
  const bool markers = !layout.group || layout.group->marker != false;
  CategoryTotals totals(layout);
  StackRunner stack(layout, grouping);
  for (size_t j = 0; j < layout.series_indexes.size(); ++j) {
    if (emitter.spent()) return;
    const SeriesPointIndex& series = layout.series_indexes[j];
    const std::string color = series_color(*series.series, j);
    const double width = series_line_width(*series.series);
    double px = 0, py = 0;
    for (size_t i = 0; i < n; ++i) {
      if (i > 0 && emitter.spent()) return;
      // A missing value is drawn as 0, so the line drops to zero there instead of breaking. In a
      // stacked group the line follows the second number of the pair rather than the point's own
      // value.
      const double v = stacked(grouping) ? stack.take(j, i).second : point_value(series, i).value_or(0);
      // Reversal changes only where a point is placed; values, colours and labels still go by i.
      const double m = static_cast<double>(reversed ? n - 1 - i : i);
      const double x = category_x(layout, rect, m, n);
      const double y = value_to_pixel(scale, rect, false, v);
      if (i > 0) emitter.send(ChartLineItem{color, px, py, x, y, width});
      // Stays 0 when no marker is drawn, which brings the label to within 3 px of the point.
      double marker_size = 0;
      if (markers) {
        const uint8_t symbol = series_marker_symbol(series, i, j);
        const double size = series_marker_size(series, i);
        draw_marker(emitter, symbol, point_color(series, i, j), x, y, size);
        if (symbol != kMarkerNoSymbol) marker_size = size;
      }
      place_point_label(emitter, layout, series, j, i, x, y, marker_size, totals(i));
      // Kept for the next round as the start of its segment; the first point has none, hence the i
      // > 0 test above.
      px = x, py = y;
    }
  }
}

}  // namespace qmd::drawingml::chart
