/*
 * Settles what applies to one series or one point of a chart: its colour, text style, number,
 * marker and stacked span, and wraps finished outlines as path items. Most lookups try the point
 * record, then the series, then a fixed fallback, with the series' position choosing among the
 * defaults. stack_category rests on group_grouping and point_value, so a change to either moves
 * every stacked bar or area. No state is kept between calls; results leave as return values, in
 * the caller's vector or through the emitter.
 */
#include "drawingml/chart_shared.hpp"

#include <algorithm>
#include <cmath>

#include "drawingml/preset_frame.hpp"

namespace qmd::drawingml::chart {
namespace {

// A marker on the point replaces the series' marker whole: if it has no size, the size falls to
// the default and not to the series marker's. The pointer refers into the record or the series, so
// it must not outlive them.
const ChartMarkerInput* marker_that_counts(const SeriesPointIndex& series, size_t point) {
  const ChartPointInput* record = series.point(point);
  if (record && record->marker) return &*record->marker;
  return series.series->marker ? &*series.series->marker : nullptr;
}

}  // namespace

// Positions past the end start over, so with eight colours position 9 gets the second one.
std::string_view palette_color(size_t position) { return kSeriesPalette[position % kSeriesPalette.size()]; }

std::string normalize_chart_color(std::string_view color) {
  if (!color.empty() && color.front() == '#') return std::string(color);
  std::string out;
  out.reserve(color.size() + 1);
  out.push_back('#');
  out.append(color);
  return out;
}

std::string series_color(const ChartSeriesInput& series, size_t position) {
  if (series.color && !series.color->empty()) return normalize_chart_color(*series.color);
  return std::string(palette_color(position));
}

std::string point_color(const SeriesPointIndex& series, size_t point, size_t position) {
  const ChartPointInput* record = series.point(point);
  if (record && record->color) return normalize_chart_color(*record->color);
  return series_color(*series.series, position);
}

ResolvedTextStyle resolve_chart_text_style(const ChartTextStyle& settings, uint16_t default_weight,
                                           double default_size) {
  ResolvedTextStyle style;
  style.font = settings.font && !settings.font->empty() ? *settings.font : kDefaultChartFont;
  // Zero, negative, infinite and NaN sizes count as unset.
  const bool sized = settings.size_pt && std::isfinite(*settings.size_pt) && *settings.size_pt > 0;
  // Points are scaled by 4/3 before the clamp, so 12 becomes 16 and anything from 300 up gives
  // 400. default_size is used as it comes, neither scaled nor clamped.
  style.size = sized ? std::clamp(*settings.size_pt * 4 / 3, 1.0, 400.0) : default_size;
  const bool spaced = settings.spacing_pt && std::isfinite(*settings.spacing_pt);
  style.letter_spacing = spaced ? std::clamp(*settings.spacing_pt * 4 / 3, -400.0, 400.0) : 0;
  // An explicit false forces 400 even under a heavier default; only an unset flag keeps
  // default_weight.
  style.weight = settings.bold ? (*settings.bold ? 700 : 400) : default_weight;
  style.italic = settings.italic.value_or(false);
  style.color = settings.color && !settings.color->empty() ? normalize_chart_color(*settings.color)
                                                            : std::string(kDefaultTextColor);
  return style;
}

// What counts is whether a field is set, not what it holds: a false bold on the element beats a
// true one on the chart.
ChartTextStyle merge_text_styles(const ChartTextStyle& element, const ChartTextStyle& chart) {
  ChartTextStyle out;
  out.size_pt = element.size_pt ? element.size_pt : chart.size_pt;
  out.spacing_pt = element.spacing_pt ? element.spacing_pt : chart.spacing_pt;
  out.font = element.font ? element.font : chart.font;
  out.color = element.color ? element.color : chart.color;
  out.bold = element.bold ? element.bold : chart.bold;
  out.italic = element.italic ? element.italic : chart.italic;
  return out;
}

ChartTextStyle merge_text_styles(const std::optional<ChartTextStyle>& element, const ChartTextStyle& chart) {
  return element ? merge_text_styles(*element, chart) : chart;
}

ResolvedTextStyle category_axis_text_style(const PlotGroupLayout& layout) {
  const ChartTextStyle settings =
      layout.category_axis ? merge_text_styles(layout.category_axis->text, layout.text) : layout.text;
  return resolve_chart_text_style(settings, 400, 10);
}

std::optional<double> point_value(const SeriesPointIndex& series, size_t point) {
  const ChartPointInput* record = series.point(point);
  std::optional<double> candidate;
  // A record that holds a value decides alone: if that value is not finite the result is none, and
  // the series list is not asked.
  if (record && record->value) {
    candidate = record->value;
  } else if (point < series.series->values.size()) {
    candidate = series.series->values[point];
  }
  if (candidate && std::isfinite(*candidate)) return candidate;
  return std::nullopt;
}

// A group's own grouping comes first, then that of its first series; later series are not
// consulted. Absent or unrecognised text means unstacked.
Grouping group_grouping(const PlotGroupLayout& layout) {
  std::optional<std::string_view> grouping;
  if (layout.group) {
    grouping = layout.group->grouping;
    if (!grouping && !layout.group->series.empty()) grouping = layout.group->series.front().grouping;
  } else if (!layout.series_indexes.empty()) {
    grouping = layout.series_indexes.front().series->grouping;
  }
  if (grouping == "stacked") return Grouping::kStacked;
  if (grouping == "percentStacked") return Grouping::kPercentStacked;
  return Grouping::kUnstacked;
}

// Positive and negative values pile up separately from zero: stacked values 3, -2, 4 give (0, 3),
// (0, -2), (3, 7). A missing value counts as 0 but still adds a pair, so out[i] belongs to series
// i.
void stack_category(const PlotGroupLayout& layout, size_t category, std::vector<std::pair<double, double>>& out) {
  const Grouping grouping = group_grouping(layout);
  // Magnitudes are summed, so in percent mode both piles together span 1: values 1, -1, 2 have
  // total 4 and give (0, 0.25), (0, -0.25), (0.25, 0.75).
  double total = 0;
  if (grouping == Grouping::kPercentStacked)
    for (const SeriesPointIndex& s : layout.series_indexes) total += std::fabs(point_value(s, category).value_or(0));
  out.clear();
  double positive = 0, negative = 0;
  for (const SeriesPointIndex& s : layout.series_indexes) {
    double v = point_value(s, category).value_or(0);
    if (grouping == Grouping::kUnstacked) {
      out.emplace_back(0, v);
      continue;
    }
    // A category whose values are all zero or missing would divide by zero here.
    if (grouping == Grouping::kPercentStacked) v = total > 0 ? v / total : 0;
    if (v < 0) {
      out.emplace_back(negative, negative + v);
      negative += v;
    } else {
      out.emplace_back(positive, positive + v);
      positive += v;
    }
  }
}

std::string category_label(std::span<const SeriesPointIndex> series, size_t category) {
  for (const SeriesPointIndex& s : series)
    if (s.series->categories.size() > category) return s.series->categories[category];
  return std::to_string(category + 1);
}

double series_marker_size(const SeriesPointIndex& series, size_t point) {
  const ChartMarkerInput* marker = marker_that_counts(series, point);
  double size = marker && marker->size ? *marker->size : 7;
  // A NaN size is no size either.
  size = std::isnan(size) ? 7 : std::clamp(size, 2.0, 72.0);
  // The limits hold before scaling, so results lie between 8/3 and 96, and the default 7 gives
  // about 9.33.
  return size * 4 / 3;
}

uint8_t series_marker_symbol(const SeriesPointIndex& series, size_t point, size_t position) {
  static constexpr uint8_t kDefaults[] = {kMarkerDiamond, kMarkerSquare, kMarkerTriangle, kMarkerX,
                                          kMarkerStar,    kMarkerDot,    kMarkerPlus,     kMarkerDash};
  const ChartMarkerInput* marker = marker_that_counts(series, point);
  uint8_t symbol = marker ? marker->symbol : kMarkerAuto;
  // This must run before the kMarkerNone mapping below. On input kMarkerNoSymbol asks for a
  // default by position, while in the result it means that no marker is drawn; swapping the steps
  // would give hidden markers a default shape.
  if (symbol == kMarkerAuto || symbol == kMarkerNoSymbol) symbol = kDefaults[position % 8];
  return symbol == kMarkerNone ? kMarkerNoSymbol : symbol;
}

double series_line_width(const ChartSeriesInput&) { return 2; }

// Angles are in radians. Four vertices of radius 5 about (0, 0) from -π/2 give (0, -5), (5, 0),
// (0, 5), (-5, 0).
std::vector<GeometryPathCommand> regular_polygon_path(size_t vertices, double cx, double cy, double radius,
                                                      double start_angle) {
  std::vector<GeometryPathCommand> path;
  path.reserve(vertices + 1);
  for (size_t k = 0; k < vertices; ++k) {
    const double theta = static_cast<double>(k) * 2 * kPi / static_cast<double>(vertices) + start_angle;
    const double x = cx + radius * std::cos(theta);
    const double y = cy + radius * std::sin(theta);
    if (k == 0) {
      path.emplace_back(docx::PathMoveTo{x, y});
    } else {
      path.emplace_back(docx::PathLineTo{x, y});
    }
  }
  path.emplace_back(docx::PathClose{});
  return path;
}

// Rotates a plus sign about its centre, then scales and moves it; an angle of π/4 makes it an X.
// The arms reach scale from the centre, so the upright figure is 2 * scale across.
std::vector<GeometryPathCommand> cross_polygon_path(double cx, double cy, double scale, double angle) {
  static constexpr double kUnit[12][2] = {{-0.3, -1}, {0.3, -1}, {0.3, -0.3}, {1, -0.3},  {1, 0.3},   {0.3, 0.3},
                                          {0.3, 1},   {-0.3, 1}, {-0.3, 0.3}, {-1, 0.3}, {-1, -0.3}, {-0.3, -0.3}};
  const double c = std::cos(angle), s = std::sin(angle);
  std::vector<GeometryPathCommand> path;
  path.reserve(13);
  for (size_t k = 0; k < 12; ++k) {
    const double ux = kUnit[k][0], uy = kUnit[k][1];
    const double x = cx + scale * (ux * c - uy * s);
    const double y = cy + scale * (ux * s + uy * c);
    if (k == 0) {
      path.emplace_back(docx::PathMoveTo{x, y});
    } else {
      path.emplace_back(docx::PathLineTo{x, y});
    }
  }
  path.emplace_back(docx::PathClose{});
  return path;
}

void emit_chart_path(ChartEmitter& emitter, const ChartRect& bounds, std::vector<GeometryPathCommand> commands,
                     std::string_view fill, std::optional<ChartStroke> stroke) {
  if (commands.empty()) return;
  ChartPathItem item;
  // The commands go in unchanged; bounds is only recorded beside them.
  item.commands = std::move(commands);
  item.fill = std::string(fill);
  item.stroke = std::move(stroke);
  item.x = bounds.x;
  item.y = bounds.y;
  item.width = bounds.width;
  item.height = bounds.height;
  emitter.send(std::move(item));
}

}  // namespace qmd::drawingml::chart
