/*
 * Turns the input of one chart into the records the drawing rules read: point lookups per series,
 * the axes each plot group is bound to, and a layout per group. Both layout builders index their
 * series through a SeriesBudget passed by reference, so what one group uses is gone for the next.
 * Axis lookups by id give null for an ambiguous id instead of picking a candidate. The results
 * hold pointers into the chart input and the resolved text style, so both must outlive them.
 */
#include "drawingml/chart_layout.hpp"

#include <algorithm>
#include <cmath>

namespace qmd::drawingml::chart {
namespace {

// Compares the id texts, not the addresses; neither pointer may be null.
bool same_id(const ChartAxisInput* a, const ChartAxisInput* b) { return a->id == b->id; }

// The axis an id names when exactly one axis of the list carries it and that axis is (or is not)
// a value axis.
const ChartAxisInput* axis_of_id(std::span<const ChartAxisInput> axes, std::string_view id, bool value_axis) {
  // The kind is tested only after the whole list has been scanned, so an id shared by a category
  // axis and a value axis names neither of them.
  const ChartAxisInput* found = nullptr;
  for (const ChartAxisInput& axis : axes) {
    if (axis.id != id) continue;
    if (found) return nullptr;
    found = &axis;
  }
  return found && found->is_value_axis() == value_axis ? found : nullptr;
}

// The first id naming one such axis, unless a later id names one too.
const ChartAxisInput* unique_axis(std::span<const ChartAxisInput> axes, std::span<const std::string> ids,
                                  bool value_axis) {
  // Ids naming an axis of the other kind are skipped, so a group may list its category and value
  // ids in either order. The same id listed twice counts as two matches and gives null.
  const ChartAxisInput* found = nullptr;
  for (const std::string& id : ids) {
    const ChartAxisInput* axis = axis_of_id(axes, id, value_axis);
    if (!axis) continue;
    if (found) return nullptr;
    found = axis;
  }
  return found;
}

// A null axis does not count as different. When axis is set, first must be set too.
bool differs_from(const ChartAxisInput* axis, const ChartAxisInput* first) {
  return axis && !same_id(axis, first);
}

}  // namespace

const ChartPointInput* SeriesPointIndex::point(size_t i) const {
  // A record without an index matches every i, so the first such record competes with the exact
  // match and the earlier position wins. With records indexed 0, none, 2, point(0) gives the first
  // record, while point(2) and point(5) give the second.
  size_t position = has_unindexed ? first_unindexed : SIZE_MAX;
  const double wanted = static_cast<double>(i);
  const auto it = std::lower_bound(indexed.begin(), indexed.end(), wanted,
                                   [](const std::pair<double, uint32_t>& p, double v) { return p.first < v; });
  if (it != indexed.end() && it->first == wanted) position = std::min<size_t>(position, it->second);
  return position == SIZE_MAX ? nullptr : &series->points[position];
}

SeriesPointIndex index_series_points(const ChartSeriesInput& series, SeriesBudget& budget) {
  SeriesPointIndex out;
  out.series = &series;
  // Records past the remaining budget are ignored: with 5 points left, a series of 8 keeps its
  // first 5 and leaves 0 for the series after it.
  const uint32_t kept = static_cast<uint32_t>(std::min<size_t>(budget.points, series.points.size()));
  budget.points -= kept;
  out.kept_points = kept;
  out.first_unindexed = kept;
  for (uint32_t p = 0; p < kept; ++p) {
    const std::optional<double>& index = series.points[p].index;
    if (!index) {
      if (!out.has_unindexed) out.first_unindexed = p;
      out.has_unindexed = true;
    } else if (std::isfinite(*index)) {
      // An index that is not finite can never name a point; leaving it out keeps the order total.
      out.indexed.emplace_back(*index, p);
    }
  }
  // Pairs sort by index and then by position, so dropping repeats keeps the earliest record: of
  // (3, 1) and (3, 4) the first stays. The binary search in point() relies on this order.
  std::sort(out.indexed.begin(), out.indexed.end());
  out.indexed.erase(std::unique(out.indexed.begin(), out.indexed.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    out.indexed.end());
  return out;
}

std::vector<SeriesPointIndex> collect_series_point_indexes(std::span<const ChartSeriesInput> series,
                                                          SeriesBudget& budget) {
  // A series past the series budget gets no entry, whereas one reached after the points ran out
  // still gets an entry with no records. Entry i therefore belongs to series[i].
  const size_t kept = std::min<size_t>(budget.series, series.size());
  budget.series -= static_cast<uint32_t>(kept);
  std::vector<SeriesPointIndex> out;
  out.reserve(kept);
  for (size_t i = 0; i < kept; ++i) out.push_back(index_series_points(series[i], budget));
  return out;
}

std::string_view group_chart_type(const ChartGeometryInput& input, const ChartPlotGroupInput& group) {
  return group.chart_type ? *group.chart_type : input.chart_type;
}

BoundValueAxes bind_group_axes(const ChartGeometryInput& input, const ChartPlotGroupInput& group) {
  const std::string_view type = group_chart_type(input, group);
  BoundValueAxes bound;
  // These two types bind by position: the first id is the x axis, the second the y axis, and
  // further ids are ignored.
  if (type == "scatter" || type == "bubble") {
    if (!group.axis_ids.empty()) bound.x = axis_of_id(input.axes, group.axis_ids[0], true);
    if (group.axis_ids.size() > 1) bound.y = axis_of_id(input.axes, group.axis_ids[1], true);
    // Two equal ids bind neither axis.
    if (group.axis_ids.size() > 1 && group.axis_ids[0] == group.axis_ids[1]) bound = {};
    return bound;
  }
  // Other types bind by kind, so x stays null, and y is null as well when the ids name two value
  // axes.
  bound.y = unique_axis(input.axes, group.axis_ids, true);
  return bound;
}

const ChartAxisInput* find_category_axis(std::span<const ChartAxisInput> axes, std::span<const std::string> ids) {
  return unique_axis(axes, ids, false);
}

const ChartAxisInput* find_secondary_value_axis(const ChartGeometryInput& input, bool bar_groups) {
  if (input.plot_groups.empty()) return nullptr;
  // The first group is the reference whatever its type. If it binds no y axis, there is nothing to
  // differ from and so no secondary axis.
  const ChartAxisInput* first = bind_group_axes(input, input.plot_groups.front()).y;
  if (!first) return nullptr;
  for (const ChartPlotGroupInput& group : input.plot_groups) {
    if ((group_chart_type(input, group) == "bar") != bar_groups) continue;
    const ChartAxisInput* y = bind_group_axes(input, group).y;
    if (differs_from(y, first)) return y;
  }
  return nullptr;
}

PlotGroupLayout plot_group_layout(const ChartGeometryInput& input, const ChartPlotGroupInput& group,
                                  const ResolvedTextStyle& resolved_text, const ChartAxisInput* first_y_axis,
                                  SeriesBudget& budget) {
  PlotGroupLayout layout;
  layout.text = input.text;
  layout.resolved_text = &resolved_text;
  layout.chart_type = group_chart_type(input, group);
  layout.series_indexes = collect_series_point_indexes(group.series, budget);
  layout.group = &group;
  const BoundValueAxes bound = bind_group_axes(input, group);
  layout.x_value_axis = bound.x;
  layout.y_value_axis = bound.y;
  layout.category_axis = find_category_axis(input.axes, group.axis_ids);
  // A group without ids takes the chart-wide bounds and has no bound axes or axis titles; a group
  // with ids leaves value_axis empty.
  if (group.axis_ids.empty()) {
    layout.value_axis = input.value_axis;
  } else {
    if (layout.category_axis) layout.category_axis_title = layout.category_axis->title;
    if (layout.y_value_axis) layout.value_axis_title = layout.y_value_axis->title;
  }
  // The null test must come first, because differs_from reads the id of its second argument.
  layout.on_secondary_axis = first_y_axis && differs_from(bound.y, first_y_axis);
  return layout;
}

PlotGroupLayout series_only_layout(const ChartGeometryInput& input, const ResolvedTextStyle& resolved_text,
                                   SeriesBudget& budget) {
  PlotGroupLayout layout;
  layout.text = input.text;
  layout.resolved_text = &resolved_text;
  layout.chart_type = input.chart_type;
  layout.series_indexes = collect_series_point_indexes(input.series, budget);
  layout.value_axis = input.value_axis;
  // With no ids to match, the first axis in list order that is not a value axis is taken, even if
  // others follow.
  for (const ChartAxisInput& axis : input.axes) {
    if (!axis.is_value_axis()) {
      layout.category_axis = &axis;
      break;
    }
  }
  return layout;
}

}  // namespace qmd::drawingml::chart
