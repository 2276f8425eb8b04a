/*
 * Converts a chart of the build input into the records the chart geometry reads, mostly by passing
 * views of its texts along. The constructor first counts series and points over the chart and its
 * plot groups and reserves room for them, then fills the vectors in a fixed order: the chart's own
 * series, each group's series, and last the axes. convert_series appends points to the shared
 * points_ and settles a series' label settings before its points, which copy them. The spans in
 * input_ and in the records point into these vectors, so no record may be added beyond the
 * reserved counts.
 */
#include "display_builder/chart_geometry_input.hpp"

#include <span>
#include <string_view>

#include "drawingml/chart_data_labels.hpp"

namespace qmd::display_builder {
namespace {

namespace chart = drawingml::chart;

// The view points into the string inside the given optional, so that optional must outlive the
// result. An empty string stays present as an empty view and is not turned into an absent one.
std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

// The font and colour are views into the record, so the style must not be kept longer than the
// record is.
chart::ChartTextStyle text_style(const build_input::ChartTextIn& text) {
  chart::ChartTextStyle style;
  style.size_pt = text.size_pt;
  style.spacing_pt = text.spacing_pt;
  style.font = view_of(text.font);
  style.color = view_of(text.color);
  style.bold = text.bold;
  style.italic = text.italic;
  return style;
}

// An absent record gives a default style, which lets the constructor assign the result without a
// check of its own.
chart::ChartTextStyle text_style(const std::optional<build_input::ChartTextIn>& text) {
  return text ? text_style(*text) : chart::ChartTextStyle{};
}

// Keeps a missing line record apart from one that is there with its "none" off: the first gives no
// settings, the second settings holding false.
std::optional<chart::ChartLineSettings> line_settings(const std::optional<build_input::ChartLineIn>& line) {
  if (!line) return std::nullopt;
  return chart::ChartLineSettings{line->none};
}

chart::ChartAxisInput convert_axis(const build_input::ChartAxisIn& axis) {
  chart::ChartAxisInput out;
  out.id = view_of(axis.id);
  out.title = view_of(axis.title);
  // The kind is set even for an axis without a type, which counts as a value axis.
  out.kind = chart_axis_kind(axis.axis_type);
  out.min = axis.min;
  out.max = axis.max;
  out.logarithmic_base = axis.logarithmic_base;
  out.major_unit = axis.major_unit;
  out.minor_unit = axis.minor_unit;
  out.major_tick_mark = view_of(axis.major_tick_mark);
  out.minor_tick_mark = view_of(axis.minor_tick_mark);
  out.cross_between = view_of(axis.cross_between);
  out.number_format = view_of(axis.number_format);
  out.position = view_of(axis.position);
  // Assigned only when the axis has a text record; otherwise out.text stays as constructed, where
  // the optional overload would store a default style.
  if (axis.text) out.text = text_style(*axis.text);
  out.major_gridline_line = line_settings(axis.major_gridline_line);
  out.minor_gridline_line = line_settings(axis.minor_gridline_line);
  out.reversed = axis.reversed;
  out.major_gridlines = axis.major_gridlines;
  out.minor_gridlines = axis.minor_gridlines;
  out.hidden = axis.hidden;
  return out;
}

// Every field but the series, which the caller converts against the group.
chart::ChartPlotGroupInput convert_group_fields(const build_input::ChartPlotGroupIn& group) {
  chart::ChartPlotGroupInput out;
  out.chart_type = view_of(group.chart_type);
  out.grouping = view_of(group.grouping);
  out.axis_ids = group.axis_ids;
  out.vary_colors = group.vary_colors;
  out.overlap = group.overlap;
  out.gap_width = group.gap_width;
  out.hole_size = group.hole_size;
  out.first_slice_angle = group.first_slice_angle;
  out.scatter_style = view_of(group.scatter_style);
  out.radar_style = view_of(group.radar_style);
  out.bubble_scale = group.bubble_scale;
  out.size_represents = view_of(group.size_represents);
  out.wireframe = group.wireframe;
  out.marker = group.marker;
  out.hi_low_lines = group.hi_low_lines;
  out.up_down_bars = group.up_down_bars;
  return out;
}

// Presence decides, not the value: the tests ask whether the optional holds something. A series'
// show_value of false therefore wins over its group's true, and the group is asked only when the
// series leaves the field out. Either pointer may be null.
template <class T>
std::optional<T> nearer(const build_input::ChartDataLabelsIn* series, const build_input::ChartDataLabelsIn* group,
                        std::optional<T> build_input::ChartDataLabelsIn::*field) {
  if (series && series->*field) return series->*field;
  if (group && group->*field) return group->*field;
  return std::nullopt;
}

// The text form of nearer, returning a view into the record that supplied the string. Going
// through nearer would copy the string into a temporary and leave the view dangling. An empty text
// of the series still hides the group's.
std::optional<std::string_view> nearer_text(const build_input::ChartDataLabelsIn* series,
                                            const build_input::ChartDataLabelsIn* group,
                                            std::optional<std::string> build_input::ChartDataLabelsIn::*field) {
  if (series && series->*field) return std::string_view(*(series->*field));
  if (group && group->*field) return std::string_view(*(group->*field));
  return std::nullopt;
}

}  // namespace

// The group comes first in this parameter list but second in the calls to nearer, where the series
// has precedence. Both are pointers to the same type, so swapped arguments would compile and
// reverse the precedence.
std::optional<chart::ChartDataLabelSettings> merge_chart_data_labels(const build_input::ChartDataLabelsIn* group,
                                                                     const build_input::ChartDataLabelsIn* series) {
  if (!group && !series) return std::nullopt;
  // Decided before any other setting is read. A series with delete_labels false keeps its labels
  // although its group says true; a series with true loses them whatever else the two records ask
  // for.
  if (nearer(series, group, &build_input::ChartDataLabelsIn::delete_labels).value_or(false)) return std::nullopt;
  chart::ChartDataLabelSettings out;
  // The nearer text record is taken whole: its fields are never mixed with the other's.
  if (series && series->text) {
    out.text = text_style(*series->text);
  } else if (group && group->text) {
    out.text = text_style(*group->text);
  }
  using Labels = build_input::ChartDataLabelsIn;
  // A flag set in neither record is off. With show_value absent in the series and true in the
  // group the result is true; with false in the series it is false.
  out.show_value = nearer(series, group, &Labels::show_value).value_or(false);
  out.show_category_name = nearer(series, group, &Labels::show_category_name).value_or(false);
  out.show_series_name = nearer(series, group, &Labels::show_series_name).value_or(false);
  out.show_percent = nearer(series, group, &Labels::show_percent).value_or(false);
  out.show_legend_key = nearer(series, group, &Labels::show_legend_key).value_or(false);
  out.show_bubble_size = nearer(series, group, &Labels::show_bubble_size).value_or(false);
  // Unlike the flags, these texts have no default here: missing from both records, they stay
  // absent.
  out.separator = nearer_text(series, group, &Labels::separator);
  out.position = nearer_text(series, group, &Labels::position);
  out.number_format = nearer_text(series, group, &Labels::number_format);
  return out;
}

std::optional<chart::ChartMarkerInput> reduce_chart_marker(const std::optional<json::Value>& marker) {
  if (!marker || marker->is_null()) return std::nullopt;
  chart::ChartMarkerInput out;
  // The object test must come before as_object. A marker such as true or {} still returns a
  // marker, which differs from the absent result above.
  if (!marker->is_object() || marker->as_object().empty()) return out;
  const json::Object& members = marker->as_object();
  // Each member is checked by itself, so one of the wrong type is skipped without losing the
  // other: a "size" of "7" given as text is ignored while a valid "symbol" beside it is still
  // read.
  if (const json::Value* size = members.find("size"); size && size->is_number()) out.size = size->to_double();
  if (const json::Value* symbol = members.find("symbol"); symbol && symbol->is_string())
    out.symbol = chart::chart_marker_symbol(symbol->as_string());
  return out;
}

// The comparison is exact and case-sensitive, so "Date" falls through to a category axis.
chart::ChartAxisKind chart_axis_kind(const std::optional<std::string>& axis_type) {
  if (!axis_type || *axis_type == "value") return chart::ChartAxisKind::kValue;
  if (*axis_type == "date") return chart::ChartAxisKind::kDate;
  if (*axis_type == "series") return chart::ChartAxisKind::kSeries;
  return chart::ChartAxisKind::kCategory;
}

// The object is built directly in the caller's storage, which is what allows returning a type that
// can be neither copied nor moved. Returning a named local would not compile.
ChartDescription build_chart_geometry_input(const build_input::ChartIn& chart) { return ChartDescription(chart); }

ChartDescription::ChartDescription(const build_input::ChartIn& chart) {
  // Every record is placed once in storage sized here, so the spans handed out stay valid.
  size_t series_count = chart.series.size();
  // Counts the points of both kinds of series, since they share one vector. Two series of the
  // chart with 3 points each and one group series with 4 give 3 series and 10 points.
  size_t point_count = 0;
  for (const build_input::ChartSeriesIn& s : chart.series) point_count += s.points.size();
  for (const build_input::ChartPlotGroupIn& g : chart.plot_groups) {
    series_count += g.series.size();
    for (const build_input::ChartSeriesIn& s : g.series) point_count += s.points.size();
  }
  // These counts must cover every record appended below. One more would reallocate a vector and
  // leave the spans already taken from it pointing at freed memory.
  series_.reserve(series_count);
  points_.reserve(point_count);
  groups_.reserve(chart.plot_groups.size());
  axes_.reserve(chart.axis_list.size());

  input_.chart_type = chart.chart_type;
  input_.title = view_of(chart.title);
  input_.text = text_style(chart.text);
  input_.title_style = text_style(chart.title_text);
  if (chart.legend) {
    input_.legend = chart::ChartLegendInput{view_of(chart.legend->position), chart.legend->visible,
                                            chart.legend->overlay};
    input_.legend_style = text_style(chart.legend->text);
  }
  // Both levels are optional; without the value record input_.value_axis is left as constructed.
  if (chart.axes && chart.axes->value) {
    input_.value_axis = chart::ChartValueAxisBounds{chart.axes->value->min, chart.axes->value->max};
  }

  // The null group means that there are no group labels to merge and that the points receive no
  // label settings.
  for (const build_input::ChartSeriesIn& s : chart.series) series_.push_back(convert_series(s, nullptr));
  input_.series = std::span<const chart::ChartSeriesInput>(series_.data(), series_.size());
  for (const build_input::ChartPlotGroupIn& g : chart.plot_groups) {
    chart::ChartPlotGroupInput& group = groups_.emplace_back(convert_group_fields(g));
    // The group's series start where the vector ends now. With 2 series of the chart and groups of
    // 1 and 3, the groups cover positions 2 to 2 and 3 to 5.
    const size_t first = series_.size();
    for (const build_input::ChartSeriesIn& s : g.series) series_.push_back(convert_series(s, &g));
    group.series = std::span<const chart::ChartSeriesInput>(series_.data() + first, g.series.size());
  }
  // Set after the loop, when each group has its series span and the vector has its final size.
  input_.plot_groups = groups_;
  for (const build_input::ChartAxisIn& a : chart.axis_list) axes_.push_back(convert_axis(a));
  input_.axes = axes_;
}

chart::ChartSeriesInput ChartDescription::convert_series(const build_input::ChartSeriesIn& series,
                                                         const build_input::ChartPlotGroupIn* group) {
  chart::ChartSeriesInput out;
  out.name = view_of(series.name);
  out.categories = series.categories;
  out.values = series.values;
  out.x_values = series.x_values;
  out.bubble_sizes = series.bubble_sizes;
  out.color = view_of(series.color);
  out.grouping = view_of(series.grouping);
  out.smooth = series.smooth;
  out.marker = reduce_chart_marker(series.marker);
  const build_input::ChartDataLabelsIn* group_labels = group && group->data_labels ? &*group->data_labels : nullptr;
  // Must run before the point loop, which copies the merged result into the labels of a group's
  // points.
  out.data_labels = merge_chart_data_labels(group_labels, series.data_labels ? &*series.data_labels : nullptr);

  const size_t first = points_.size();
  for (const build_input::ChartPointIn& p : series.points) {
    chart::ChartPointInput& point = points_.emplace_back();
    if (p.index) point.index = static_cast<double>(p.index->value);
    point.value = p.value;
    point.explosion = p.explosion;
    point.color = view_of(p.color);
    point.marker = reduce_chart_marker(p.marker);
    // Points of a plot group's series carry their series' settings; the chart's own series leave
    // their points without any.
    const bool settings = group && out.data_labels;
    // A label is made for a text of the point's own or for inherited settings. A group's point
    // without a text can thus have a label with settings only, and a point of the chart's own
    // series one with a text only.
    if (p.label || settings) {
      chart::ChartPointLabelInput& label = point.label.emplace();
      label.text = view_of(p.label);
      if (settings) label.labels = *out.data_labels;
    }
  }
  // Covers just the points appended by this call: with 5 points stored before and 3 in this
  // series, positions 5 to 7. A series without points gets an empty span.
  out.points = std::span<const chart::ChartPointInput>(points_.data() + first, series.points.size());
  return out;
}

}  // namespace qmd::display_builder
