/*
 * Works out how much space the axis labels and titles take on each side of the plot, and the scale
 * of a horizontal value axis. measure_axis_margins repeats the style, scale, tick and label steps
 * of the axis painters but only measures the texts. A change to the spacing or label choice in
 * those painters therefore has to be made here too, or labels will no longer fit their margins.
 * x_value_axis_scale serves it for scatter and bubble groups, where the last x label may stick out
 * on the right.
 */
#include "drawingml/chart_axis_margins.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/unicode.hpp"
#include "drawingml/chart_number_format.hpp"
#include "drawingml/chart_shared.hpp"

namespace qmd::drawingml::chart {
namespace {

bool present_text(const std::optional<std::string_view>& text) { return text && !text->empty(); }

}  // namespace

// Unlike value_axis_scale, takes the range from the data alone, without pulling in zero or adding
// headroom. Only points with a finite x and a y value count, and without any the range is 0 to 1.
ValueScale x_value_axis_scale(const PlotGroupLayout& layout, double length) {
  const ChartAxisInput* axis = layout.x_value_axis;
  std::optional<double> lo, hi;
  size_t allowance = kScaleScanAllowance;
  for (const SeriesPointIndex& s : layout.series_indexes) {
    const size_t n = std::min(allowance, s.series->x_values.size());
    allowance -= n;
    for (size_t i = 0; i < n; ++i) {
      const double x = s.series->x_values[i];
      if (!std::isfinite(x) || !point_value(s, i)) continue;
      lo = lo ? std::min(*lo, x) : x;
      hi = hi ? std::max(*hi, x) : x;
    }
  }
  double min = lo.value_or(0);
  double max = hi.value_or(1);
  if (axis && axis->min && std::isfinite(*axis->min)) min = *axis->min;
  if (axis && axis->max && std::isfinite(*axis->max)) max = *axis->max;

  const double first_min = min;
  const bool valid = std::isfinite(max - min) && min < max;
  if (!valid) {
    // An empty or inverted range is replaced by one of width 1: a single point at -3 gives -3 to
    // -2.
    min = std::min(min, 0.0);
    max = min + 1;
  }

  ValueScale scale;
  const double base = axis && axis->logarithmic_base ? *axis->logarithmic_base : 0;
  scale.logarithmic = axis && axis->logarithmic_base && std::isfinite(base) && base > 1 && valid && first_min > 0;

  if (axis && axis->major_unit && std::isfinite(*axis->major_unit) && *axis->major_unit > 0) {
    scale.step = *axis->major_unit;
  } else {
    const double per = length / 20;
    // Aims at one step per 20 px, but at least 2 and at most 12, so any length from 240 px up
    // gives the same step.
    const double steps = std::isfinite(per) ? std::clamp(per, 2.0, 12.0) : 4;
    const double raw = (max - min) / steps;
    scale.step = 1;
    if (raw > 0 && std::isfinite(raw)) {
      const double p = std::pow(10.0, std::floor(std::log10(raw)));
      // The factor just below 1 keeps a quotient that rounding left slightly above 1, 2 or 5 from
      // jumping to the next step. A range of 100 over 100 px gives 5 steps, raw 20, p 10 and step
      // 20; over 400 px it gives 12 steps, raw 8.33 and step 10.
      const double f = raw / p * 0.999999999;
      const double k = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
      scale.step = k * p;
      // For the tiniest ranges the power of ten underflows to 0, and a step of 0 would spoil the
      // divisions below.
      if (!(scale.step > 0 && std::isfinite(scale.step))) scale.step = 1;
    }
  }

  if (!scale.logarithmic) {
    auto snap = [&](double& bound, bool down) {
      const double q = bound / scale.step;
      if (!std::isfinite(q)) return;
      const double snapped = (down ? std::floor(q + 1e-9) : std::ceil(q - 1e-9)) * scale.step;
      if (std::isfinite(snapped)) bound = snapped == 0 ? 0 : snapped;
    };
    if (!(axis && axis->min)) snap(min, true);
    if (!(axis && axis->max)) snap(max, false);
  }
  scale.base = base;
  scale.min = min;
  scale.max = max;
  scale.reversed = axis && axis->reversed;
  return scale;
}

AxisMargins measure_axis_margins(const PlotGroupLayout* layout, double frame_width) {
  AxisMargins margins;
  if (!layout) return margins;
  const ChartAxisInput* y_axis = layout->y_value_axis;
  // Has to match the style in paint_value_axis, which draws with the same fallback weight and
  // size.
  const ResolvedTextStyle value_style =
      resolve_chart_text_style(y_axis ? merge_text_styles(y_axis->text, layout->text) : layout->text, 400, 10);

  bool value_labels = false;
  double value_width = 0;
  double last_value_width = 0;
  if (!(y_axis && y_axis->hidden)) {
    const ValueScale scale = value_axis_scale(*layout);
    const bool own = y_axis && y_axis->major_unit;
    const std::vector<double> ticks = axis_tick_values(scale, own, own ? *y_axis->major_unit : 0);
    double widest = 0;
    for (double t : ticks) {
      const std::string text = tick_label_text(y_axis ? y_axis->number_format : std::nullopt, scale.percent_stacked, t);
      // Ticks ascend, so after the loop this holds the width of the largest value's label, the one
      // whose half may reach past the right edge of a bar chart.
      last_value_width = estimated_text_width(text, value_style.size, value_style.letter_spacing);
      widest = std::max(widest, last_value_width);
    }
    value_labels = !ticks.empty();
    value_width = widest + 9.5;
  }

  const ResolvedTextStyle category_style = category_axis_text_style(*layout);
  const size_t count = group_point_count(*layout);
  const bool category_labels = count > 0 && !(layout->category_axis && layout->category_axis->hidden);
  const bool bar = layout->chart_type == "bar";
  size_t most_lines = 1;
  double widest_line = 0;
  if (category_labels) {
    for (size_t i = 0; i < count; ++i) {
      const std::string label = category_label(layout->series_indexes, i);
      most_lines = std::max<size_t>(most_lines, std::count(label.begin(), label.end(), '\n') + 1);
      // Line widths matter only for bar charts, whose category labels stand to the left of the
      // plot; elsewhere the number of lines decides the height.
      if (!bar) continue;
      std::string_view rest = label;
      while (true) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = trim_unicode_white_space(rest.substr(0, end));
        widest_line = std::max(widest_line,
                               estimated_text_width(line, category_style.size, category_style.letter_spacing));
        if (end == rest.size()) break;
        rest.remove_prefix(end + 1);
      }
    }
  }
  // The first line counts as 1 font size and each further one as 1.2, so three lines take 3.4.
  const double line_factor = (static_cast<double>(most_lines) - 1) * 1.2 + 1;

  const double value_title = present_text(layout->value_axis_title) ? 1.4 * value_style.size : 0;
  // Measured with the value style on purpose: paint_value_axis draws both titles in it.
  const double category_title = present_text(layout->category_axis_title) ? 1.4 * value_style.size : 0;

  if (bar) {
    // Value labels are centred on their ticks, so half of the last one lies beyond the plot.
    margins.overhang = value_labels ? last_value_width / 2 : 0;
    // At size 10 with a widest line of 50 and no title this is 6 + 7 + 50 + 9.5 = 72.5.
    margins.left = category_title +
                   (category_labels ? 0.6 * category_style.size + 7 + widest_line + 9.5 : 14.1);
    margins.top = 4.6;
    margins.bottom = value_title + (value_labels ? 0.6 * value_style.size + 7 + 9.5 + value_style.size : 14.1);
    margins.right = 4.6 + margins.overhang;
    return margins;
  }

  if (layout->chart_type == "scatter" || layout->chart_type == "bubble") {
    const ChartAxisInput* x_axis = layout->x_value_axis;
    if (!(x_axis && x_axis->hidden)) {
      // The plot width depends on the margins being measured, so the frame width is used in its
      // place.
      const ValueScale xs = x_value_axis_scale(*layout, frame_width);
      const bool own = x_axis && x_axis->major_unit;
      const std::vector<double> ticks = axis_tick_values(xs, own, own ? *x_axis->major_unit : 0);
      if (!ticks.empty()) {
        const std::string text = tick_label_text(x_axis ? x_axis->number_format : std::nullopt, false, ticks.back());
        const ResolvedTextStyle& chart_style = *layout->resolved_text;
        margins.overhang = estimated_text_width(text, chart_style.size, chart_style.letter_spacing) / 2;
      }
    }
  }
  margins.left = value_title + (value_labels ? value_width + 0.6 * value_style.size + 7 : 14.1);
  // Half of the top label rises above the plot: size 12 needs 5.3, while size 10 would need 4.3
  // and gets the minimum of 4.6.
  margins.top = value_labels ? std::max(0.5 * value_style.size - 0.7, 4.6) : 4.6;
  margins.bottom = category_title + (category_labels ? line_factor * category_style.size +
                                                           0.6 * category_style.size + 7 + 9.5
                                                     : 14.1);
  margins.right = 4.6 + margins.overhang;
  return margins;
}

}  // namespace qmd::drawingml::chart
