/*
 * Turns the data and axis settings of one plot group into a value range with a step, that range
 * into ticks, and the ticks into gridlines, labels, tick marks, axis lines and titles.
 * value_axis_scale builds the ValueScale, axis_tick_values lists its ticks and value_to_pixel
 * places each of them in the plot rectangle; paint_value_axis chains the three. Nothing is
 * remembered between calls, so code that draws data on the same plot has to use an equal scale to
 * line up with the axis. The painters stop once the emitter is spent and drop what they had yet to
 * draw.
 */
#include "drawingml/chart_axes.hpp"

#include <algorithm>
#include <cmath>

#include "base/unicode.hpp"
#include "drawingml/chart_number_format.hpp"
#include "drawingml/chart_shared.hpp"

namespace qmd::drawingml::chart {
namespace {

// A step that would need more ticks than this is given up for quarter values, so a tiny major unit
// cannot flood the emitter.
constexpr size_t kMaxTicks = 64;
// Guards the floor and ceil of quotients a rounding error leaves just beside a whole number.
constexpr double kTickTolerance = 1e-9;

bool positive_finite(const std::optional<double>& v) { return v && std::isfinite(*v) && *v > 0; }

double value_or_zero(const SeriesPointIndex& series, size_t point) { return point_value(series, point).value_or(0); }

// Floor or ceil of value / step times step, kept only when every step of it is finite; a
// rounded zero loses its sign.
void snap(double& bound, double step, bool down) {
  const double q = bound / step;
  if (!std::isfinite(q)) return;
  // 0.3 / 0.1 comes out as 2.9999999999999996; without the tolerance its floor would be 2 and a
  // lower bound of 0.3 would slip a whole step to 0.2.
  const double snapped = (down ? std::floor(q + kTickTolerance) : std::ceil(q - kTickTolerance)) * step;
  if (!std::isfinite(snapped)) return;
  bound = snapped == 0 ? 0 : snapped;
}

// Raising x to the smallest normal double first gives zero and negative values a finite logarithm
// instead of minus infinity or NaN.
double log_in_base(double x, double base) { return std::log(std::max(x, 2.2250738585072014e-308)) / std::log(base); }

}  // namespace

size_t group_point_count(const PlotGroupLayout& layout) {
  size_t count = 0;
  for (const SeriesPointIndex& s : layout.series_indexes) {
    const ChartSeriesInput& series = *s.series;
    count = std::max({count, series.categories.size(), series.values.size(), series.x_values.size(),
                      series.bubble_sizes.size()});
  }
  return std::min(count, kScaleScanAllowance);
}

// Collects the data range by grouping, lets finite axis bounds override it, pads the free ends,
// picks a step and snaps the free ends outwards to it. Both ends start at 0, so zero stays in the
// range unless a fixed bound cuts it off. Unstacked data from 0 to 100 without axis settings is
// padded to 105, gets a step of 20 and ends as 0 to 120.
ValueScale value_axis_scale(const PlotGroupLayout& layout) {
  ValueScale scale;
  const size_t points = group_point_count(layout);
  double lo = 0, hi = 0;
  switch (group_grouping(layout)) {
    case Grouping::kPercentStacked:
      for (size_t i = 0; i < points; ++i) {
        double total = 0, negative = 0;
        for (const SeriesPointIndex& s : layout.series_indexes) {
          const double v = value_or_zero(s, i);
          total += std::fabs(v);
          if (v < 0) negative += v;
        }
        // A category with data covers a span of exactly 1, shifted down by its negative share: 3
        // and -1 have a total of 4 and reach from -0.25 to 0.75.
        if (total > 0) {
          lo = std::min(lo, negative / total);
          hi = std::max(hi, negative / total + 1);
        }
      }
      // hi is still 0 when there is no data or all of it is negative; the axis then runs up to 1
      // all the same.
      if (!(hi > 0)) hi = 1;
      scale.percent_stacked = true;
      break;
    case Grouping::kStacked:
      for (size_t i = 0; i < points; ++i) {
        double positive = 0, negative = 0;
        for (const SeriesPointIndex& s : layout.series_indexes) {
          // Positive and negative values pile up on opposite sides of zero: 5, -2 and 3 reach from
          // -2 to 8, though their sum is 6.
          const double v = value_or_zero(s, i);
          (v >= 0 ? positive : negative) += v;
        }
        lo = std::min(lo, negative);
        hi = std::max(hi, positive);
      }
      break;
    case Grouping::kUnstacked: {
      size_t allowance = kScaleScanAllowance;
      for (const SeriesPointIndex& s : layout.series_indexes) {
        // The allowance is shared by the whole group, so series after the point where it runs out
        // do not widen the range.
        const size_t k = std::min(std::max(s.series->values.size(), s.series->points.size()), allowance);
        allowance -= k;
        for (size_t i = 0; i < k; ++i) {
          const double v = value_or_zero(s, i);
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      }
      break;
    }
  }

  const ChartAxisInput* axis = layout.y_value_axis;
  std::optional<double> fixed_min, fixed_max;
  // Without a y value axis only the bounds are taken from the other axis; step, logarithm and
  // direction keep their defaults.
  if (axis) {
    fixed_min = axis->min;
    fixed_max = axis->max;
  } else if (layout.value_axis) {
    fixed_min = layout.value_axis->min;
    fixed_max = layout.value_axis->max;
  }
  const bool min_fixed = fixed_min && std::isfinite(*fixed_min);
  const bool max_fixed = fixed_max && std::isfinite(*fixed_max);
  if (min_fixed) lo = *fixed_min;
  if (max_fixed) hi = *fixed_max;

  // All-zero data becomes 0 to 1 here. A fixed maximum at or below the minimum is given up the
  // same way.
  if (hi <= lo) hi = lo + 1;
  // Adding 1 to a bound near 1e300 changes nothing, and the difference of two huge bounds can
  // overflow; both cases fall back to 0 to 1 so that the span can be divided by.
  if (!(lo < hi) || !std::isfinite(hi - lo)) {
    lo = 0;
    hi = 1;
  }

  // The data can only lower lo from 0, so lo > 0 needs a positive minimum fixed on the axis; a
  // base alone leaves the scale linear.
  scale.logarithmic = axis && axis->logarithmic_base && std::isfinite(*axis->logarithmic_base) &&
                      *axis->logarithmic_base > 1 && lo > 0;
  if (!scale.logarithmic) {
    // An end at zero gets no headroom, so bars keep standing on the plot edge.
    const double pad = (hi - lo) * 0.05;
    if (!max_fixed && hi > 0) hi += pad;
    if (!min_fixed && lo < 0) lo -= pad;
  }

  if (axis && positive_finite(axis->major_unit)) {
    scale.step = *axis->major_unit;
  } else {
    const double span = hi - lo;
    scale.step = 1;
    if (span > 0 && std::isfinite(span)) {
      // The power of ten leaves a ratio between about 3.2 and 31.6, which the factors 2 and 5
      // bring below 10. A span of 105 gives step 10 and ratio 10.5, so 20; a span of 25 gives step
      // 1 and ratio 25, so 5.
      scale.step = std::pow(10.0, std::round(std::log10(span)) - 1);
      const double ratio = span / scale.step;
      if (ratio >= 20) {
        scale.step *= 5;
      } else if (ratio >= 10) {
        scale.step *= 2;
      }
    }
  }

  if (!scale.logarithmic) {
    // A fixed bound stays as given even when it is no multiple of the step; ticks are counted from
    // the minimum, not from zero.
    if (!min_fixed) snap(lo, scale.step, true);
    if (!max_fixed) snap(hi, scale.step, false);
  }
  scale.min = lo;
  scale.max = hi;
  scale.reversed = axis && axis->reversed;
  // Copied even when the scale stays linear, so readers have to test logarithmic first.
  scale.base = axis && axis->logarithmic_base ? *axis->logarithmic_base : 0;
  return scale;
}

// Tries powers of the base on a logarithmic scale, then steps counted from the minimum, then
// quarter values. The first two are kept only when they give at least two ticks. A usable own_step
// replaces scale.step on the linear path; the powers ignore it.
std::vector<double> axis_tick_values(const ValueScale& scale, bool use_own_step, double own_step) {
  std::vector<double> ticks;
  if (scale.logarithmic && scale.base > 1 && scale.min > 0) {
    // From 1 to 1000 in base 10 the exponents are 0 to 3, but the quotient for 1000 comes out just
    // below 3, and without the tolerance its tick would be lost.
    const double a = std::ceil(std::log(scale.min) / std::log(scale.base) - kTickTolerance);
    const double b = std::floor(std::log(scale.max) / std::log(scale.base) + kTickTolerance);
    if (std::isfinite(a) && std::isfinite(b) && a <= b && b - a < static_cast<double>(kMaxTicks)) {
      // A counted loop: near a base of 1 the exponents are too large for e + 1 to differ from e.
      for (size_t k = 0; k <= static_cast<size_t>(b - a); ++k) {
        const double power = std::pow(scale.base, a + static_cast<double>(k));
        if (std::isfinite(power)) ticks.push_back(power);
      }
      // A range of 2 to 50 in base 10 holds only the power 10, so it goes on to the linear steps.
      if (ticks.size() >= 2) return ticks;
      ticks.clear();
    }
  }

  const double step = use_own_step && std::isfinite(own_step) && own_step > 0 ? own_step : scale.step;
  if (step > 0 && std::isfinite(step)) {
    // A range of 0 to 100 with a step of 1 fails this test and gets 0, 25, 50, 75 and 100. A NaN
    // count fails it as well.
    const double count = std::floor((scale.max - scale.min) / step);
    if (count >= 1 && count < static_cast<double>(kMaxTicks)) {
      for (size_t k = 0; k < kMaxTicks; ++k) {
        // Multiplying rather than adding up keeps rounding errors from growing, and the tolerance
        // below keeps a last tick that lands a hair above the maximum.
        const double v = scale.min + static_cast<double>(k) * step;
        if (!std::isfinite(v) || v > scale.max + kTickTolerance * step) break;
        ticks.push_back(v);
      }
      if (ticks.size() >= 2) return ticks;
      ticks.clear();
    }
  }

  const double span = scale.max - scale.min;
  return {scale.min, scale.min + 0.25 * span, scale.min + 0.5 * span, scale.min + 0.75 * span, scale.max};
}

// Finds the fraction of the way from minimum to maximum and clamps it, so values off the scale
// land on the plot edge. Pixels grow downwards, hence the 1 - t: value 20 on 0 to 50 in a
// rectangle at y 10 with height 200 gives t = 0.4 and pixel 130.
double value_to_pixel(const ValueScale& scale, const ChartRect& rect, bool horizontal, double value) {
  double t;
  if (scale.logarithmic && scale.base > 1 && scale.min > 0 && scale.max > scale.min) {
    const double v = std::isnan(value) ? scale.min : std::max(value, scale.min);
    const double low = log_in_base(scale.min, scale.base);
    t = (log_in_base(v, scale.base) - low) / (log_in_base(scale.max, scale.base) - low);
  } else {
    t = (value - scale.min) / (scale.max - scale.min);
  }
  // Equal bounds divide by zero; the value then goes to the minimum's end, which the reversal
  // below may still swap.
  if (!std::isfinite(t)) t = 0;
  t = std::clamp(t, 0.0, 1.0);
  if (scale.reversed) t = 1 - t;
  return horizontal ? rect.x + t * rect.width : rect.y + (1 - t) * rect.height;
}

std::string tick_label_text(const std::optional<std::string_view>& number_format, bool percent, double value) {
  if (number_format)
    if (std::optional<std::string> text = render_number_format(*number_format, value)) return std::move(*text);
  return percent ? format_percent_text(value) : format_general_number(value);
}

// horizontal_axis is the direction of the value axis; the gridline runs across it, so a horizontal
// axis gets vertical lines.
void emit_gridline(ChartEmitter& emitter, const ChartRect& rect, bool horizontal_axis, double position,
                   double width) {
  ChartLineItem line{std::string(kGridlineColor), 0, 0, 0, 0, width};
  if (horizontal_axis) {
    line.x1 = line.x2 = position;
    line.y1 = rect.y;
    line.y2 = rect.y + rect.height;
  } else {
    line.x1 = rect.x;
    line.x2 = rect.x + rect.width;
    line.y1 = line.y2 = position;
  }
  emitter.send(std::move(line));
}

void paint_value_axis(ChartEmitter& emitter, const PlotGroupLayout& layout, const PlotRecord& plot) {
  const ChartRect& rect = plot.plot;
  const double right = rect.x + rect.width;
  const double bottom = rect.y + rect.height;
  const bool horizontal = layout.chart_type == "bar";
  const ChartAxisInput* axis = layout.y_value_axis;
  const ValueScale scale = value_axis_scale(layout);

  // Without axis settings major gridlines are drawn and minor ones are not. A line style of none
  // switches off either kind.
  const bool major_gridlines =
      !axis || (axis->major_gridlines && !(axis->major_gridline_line && axis->major_gridline_line->none));
  const bool minor_gridlines =
      axis && axis->minor_gridlines && !(axis->minor_gridline_line && axis->minor_gridline_line->none);

  const ResolvedTextStyle style =
      resolve_chart_text_style(axis ? merge_text_styles(axis->text, layout.text) : layout.text, 400, 10);
  const double size = style.size;
  const double gap = 0.6 * size + 7;  // between the plot edge and the labels

  // p is the plot edge that carries the tick marks and d the sign that points away from the plot:
  // +1 at the bottom, where y grows outwards, and -1 at the left.
  double p, d;
  if (horizontal) {
    p = layout.on_secondary_axis ? rect.y : bottom;
    d = layout.on_secondary_axis ? -1 : 1;
  } else {
    p = layout.on_secondary_axis ? right : rect.x;
    d = layout.on_secondary_axis ? 1 : -1;
  }

  if (minor_gridlines && axis->minor_unit)
    for (double v : axis_tick_values(scale, true, *axis->minor_unit))
      emit_gridline(emitter, rect, horizontal, value_to_pixel(scale, rect, horizontal, v), 0.25);

  const bool own_major = axis && axis->major_unit;
  const std::vector<double> ticks = axis_tick_values(scale, own_major, own_major ? *axis->major_unit : 0);
  double inwards = 0, outwards = 0;
  bool tick_marks = false;
  if (axis && axis->major_tick_mark) {
    const std::string_view mark = *axis->major_tick_mark;
    tick_marks = true;
    if (mark == "cross") {
      inwards = outwards = 3.5;
    } else if (mark == "out") {
      outwards = 7;
    } else if (mark == "in") {
      inwards = 7;
    } else {
      tick_marks = false;
    }
  }
  // Runs from the largest tick down. A spent emitter ends the whole function, so the axis lines
  // and titles below are skipped too.
  for (size_t k = ticks.size(); k-- > 0;) {
    if (emitter.spent()) return;
    const double v = ticks[k];
    const double q = value_to_pixel(scale, rect, horizontal, v);
    if (major_gridlines) emit_gridline(emitter, rect, horizontal, q, 0.5);
    // The gridline has been sent by now, so a hidden axis loses its labels and tick marks but
    // keeps its gridlines.
    if (axis && axis->hidden) continue;
    const std::string text =
        tick_label_text(axis ? axis->number_format : std::nullopt, scale.percent_stacked, v);
    const double w = estimated_text_width(text, size, style.letter_spacing);
    if (horizontal) {
      // The text box is twice the estimated width and centred on the tick. At size 10 the gap is
      // 13, which puts the baseline 20.5 below the plot.
      const double baseline = layout.on_secondary_axis ? rect.y - gap - 0.25 * size : bottom + gap + 0.75 * size;
      emit_chart_text(emitter, text, style, true, q - w, baseline, 2 * w);
    } else {
      const double x = layout.on_secondary_axis ? right + gap : rect.x - gap - w;
      emit_chart_text(emitter, text, style, false, x, q + 0.25 * size, w);
    }
    if (tick_marks) {
      ChartLineItem mark{std::string(kAxisLineColor), 0, 0, 0, 0, 1};
      if (horizontal) {
        mark.x1 = mark.x2 = q;
        mark.y1 = p + outwards * d;
        mark.y2 = p - inwards * d;
      } else {
        mark.y1 = mark.y2 = q;
        mark.x1 = p + outwards * d;
        mark.x2 = p - inwards * d;
      }
      emitter.send(std::move(mark));
    }
  }

  if (layout.on_secondary_axis) {
    if (horizontal) {
      emitter.send(ChartLineItem{std::string(kAxisLineColor), rect.x, rect.y, right, rect.y, 1});
    } else {
      emitter.send(ChartLineItem{std::string(kAxisLineColor), right, rect.y, right, bottom, 1});
    }
    // Titles and the left and bottom lines are left to groups on the primary axis, so they are not
    // drawn twice.
    return;
  }
  emitter.send(ChartLineItem{std::string(kAxisLineColor), rect.x, rect.y, rect.x, bottom, 1});
  emitter.send(ChartLineItem{std::string(kAxisLineColor), rect.x, bottom, right, bottom, 1});

  const double s = horizontal ? size : category_axis_text_style(layout).size;
  // Leaves room for one line of the labels under the plot, which are value labels on a horizontal
  // chart and category labels otherwise. With both sizes 10 the title baseline is 33 below the
  // plot.
  const double title_baseline = bottom + 0.6 * s + 7 + s + size;
  const std::string_view value_title = layout.value_axis_title.value_or("");
  const std::string_view category_title = layout.category_axis_title.value_or("");
  const double m0 = plot.left_margin;
  // The side title sits above the top left corner, the other one under the labels.
  auto side = [&](std::string_view title) {
    emit_chart_text(emitter, title, style, false, rect.x - m0 + 4, rect.y - 5, m0 + rect.width - 4);
  };
  auto under = [&](std::string_view title) {
    emit_chart_text(emitter, title, style, false, rect.x, title_baseline, rect.width);
  };
  if (horizontal) {
    under(value_title);
    side(category_title);
  } else {
    side(value_title);
    under(category_title);
  }
}

void paint_category_labels(ChartEmitter& emitter, const PlotGroupLayout& layout, const ChartRect& rect,
                           size_t categories) {
  const ResolvedTextStyle style = category_axis_text_style(layout);
  const double s = style.size;
  const double n = static_cast<double>(categories);
  const double box = std::max(rect.width / n, 32.0);
  const bool bar = layout.chart_type == "bar";
  // Bar charts list categories the other way round, so a reversed axis on a bar chart brings back
  // the plain order.
  const bool reversed = layout.category_axis ? layout.category_axis->reversed != bar : bar;
  const bool mid_category = layout.y_value_axis && layout.y_value_axis->cross_between == "midCat";
  const double baseline = rect.y + rect.height + 0.6 * s + 7 + 0.75 * s;
  for (size_t l = 0; l < categories && !emitter.spent(); ++l) {
    const double m = static_cast<double>(reversed ? (categories - 1 - l) : l);
    // With midCat the first and last category sit on the plot edges: four categories over 300 px
    // stand at 0, 100, 200 and 300 instead of 37.5, 112.5, 187.5 and 262.5. The lower limit of 1
    // avoids dividing by zero for a single category.
    const double centre = mid_category ? rect.x + m * rect.width / std::max(n - 1, 1.0)
                                       : rect.x + (m + 0.5) * rect.width / n;
    const std::string label = category_label(layout.series_indexes, l);
    std::string_view rest = label;
    for (size_t j = 0;; ++j) {
      const size_t end = std::min(rest.find('\n'), rest.size());
      const std::string_view piece = trim_unicode_white_space(rest.substr(0, end));
      emit_chart_text(emitter, piece, style, true, centre - box / 2, baseline + static_cast<double>(j) * 1.2 * s, box);
      if (end == rest.size()) break;
      rest.remove_prefix(end + 1);
    }
  }
}

void paint_x_axis_labels(ChartEmitter& emitter, const PlotGroupLayout& layout, const ChartRect& rect,
                         const ValueScale& scale) {
  // A point needs a finite x and a y value to be placed; without one such point the axis gets no
  // labels at all.
  const bool placeable = std::any_of(layout.series_indexes.begin(), layout.series_indexes.end(), [](const auto& s) {
    const size_t n = std::min(s.series->x_values.size(), kScaleScanAllowance);
    for (size_t i = 0; i < n; ++i)
      if (std::isfinite(s.series->x_values[i]) && point_value(s, i)) return true;
    return false;
  });
  if (!placeable) return;
  const ChartAxisInput* axis = layout.x_value_axis;
  const bool own = axis && axis->major_unit;
  // resolved_text has to be set before this call, as it is dereferenced without a test.
  const ResolvedTextStyle& style = *layout.resolved_text;
  const double s = style.size;
  const double baseline = rect.y + rect.height + 0.6 * s + 7 + 0.75 * s;
  for (double v : axis_tick_values(scale, own, own ? *axis->major_unit : 0)) {
    if (emitter.spent()) return;
    const std::string text = tick_label_text(axis ? axis->number_format : std::nullopt, scale.percent_stacked, v);
    const double w = estimated_text_width(text, s, style.letter_spacing);
    const double x = value_to_pixel(scale, rect, true, v);
    emit_chart_text(emitter, text, style, true, x - w, baseline, 2 * w);
  }
}

}  // namespace qmd::drawingml::chart
