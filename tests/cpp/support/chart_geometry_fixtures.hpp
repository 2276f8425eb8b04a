// Whole charts for the geometry tests: a builder that owns every list the input borrows, a
// compact text of an item stream for golden comparisons, and the golden streams of one chart per
// kind (the geometry's tests build those charts; the display-list builder's tests paint the same).
#pragma once

#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "drawingml/chart_geometry_input.hpp"
#include "drawingml/chart_items.hpp"

namespace qmd::drawingml::chart::testing {

class ChartBuilder {
 public:
  explicit ChartBuilder(std::string_view chart_type = "column") { input.chart_type = keep(chart_type); }
  ChartBuilder(const ChartBuilder&) = delete;

  std::string_view keep(std::string_view text) { return strings_.emplace_back(text); }

  ChartPlotGroupInput& group(std::optional<std::string_view> type, std::vector<std::string> axis_ids = {}) {
    ChartPlotGroupInput& g = groups_.emplace_back();
    if (type) g.chart_type = keep(*type);
    g.axis_ids = id_lists_.emplace_back(std::move(axis_ids));
    group_series_.emplace_back();
    return g;
  }
  // A series of the last group, or a top-level series when there is no group.
  ChartSeriesInput& series(std::vector<double> values, std::vector<std::string> categories = {}) {
    std::deque<ChartSeriesInput>& list = groups_.empty() ? top_series_ : group_series_.back();
    ChartSeriesInput& s = list.emplace_back();
    s.values = numbers_.emplace_back(std::move(values));
    s.categories = id_lists_.emplace_back(std::move(categories));
    return s;
  }
  std::span<const double> numbers(std::vector<double> values) { return numbers_.emplace_back(std::move(values)); }
  std::span<const ChartPointInput> points(std::vector<ChartPointInput> points) {
    return points_.emplace_back(std::move(points));
  }
  ChartAxisInput& axis(std::string_view id, ChartAxisKind kind) {
    ChartAxisInput& a = axes_.emplace_back();
    a.id = keep(id);
    a.kind = kind;
    return a;
  }

  // Call once every record is in place; spans point into the builder.
  const ChartGeometryInput& build() {
    flat_groups_.assign(groups_.begin(), groups_.end());
    for (size_t g = 0; g < flat_groups_.size(); ++g)
      flat_group_series_.emplace_back(group_series_[g].begin(), group_series_[g].end());
    for (size_t g = 0; g < flat_groups_.size(); ++g) flat_groups_[g].series = flat_group_series_[g];
    flat_top_series_.assign(top_series_.begin(), top_series_.end());
    flat_axes_.assign(axes_.begin(), axes_.end());
    input.plot_groups = flat_groups_;
    input.series = flat_top_series_;
    input.axes = flat_axes_;
    return input;
  }

  ChartGeometryInput input;

 private:
  std::deque<std::string> strings_;
  std::deque<std::vector<std::string>> id_lists_;
  std::deque<std::vector<double>> numbers_;
  std::deque<std::vector<ChartPointInput>> points_;
  std::deque<ChartPlotGroupInput> groups_;
  std::deque<std::deque<ChartSeriesInput>> group_series_;
  std::deque<ChartSeriesInput> top_series_;
  std::deque<ChartAxisInput> axes_;
  std::vector<ChartPlotGroupInput> flat_groups_;
  std::deque<std::vector<ChartSeriesInput>> flat_group_series_;
  std::vector<ChartSeriesInput> flat_top_series_;
  std::vector<ChartAxisInput> flat_axes_;
};

// A number to 0.001 px, without trailing zeros and without a negative zero.
inline std::string golden_number(double v) {
  if (!std::isfinite(v)) return "\"nonfinite\"";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", std::round(v * 1000) / 1000);
  std::string out = buffer;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

inline std::string golden_string(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// One JSON array per item, one item a line: ["R", fill, x, y, w, h], ["T", text, x, y, box,
// centred, size, spacing, weight, italic, colour, font], ["L", stroke, x1, y1, x2, y2, width],
// ["P", fill, stroke or null, stroke width, x, y, w, h, "M x y L x y … Z"].
inline std::string golden_items(const std::vector<ChartItem>& items) {
  std::string out = "[\n";
  for (size_t k = 0; k < items.size(); ++k) {
    const ChartItem& item = items[k];
    std::string line;
    auto n = [](double v) { return "," + golden_number(v); };
    if (const auto* r = std::get_if<ChartRectItem>(&item)) {
      line = "[\"R\"," + golden_string(r->fill) + n(r->x) + n(r->y) + n(r->width) + n(r->height) + "]";
    } else if (const auto* t = std::get_if<ChartTextItem>(&item)) {
      line = "[\"T\"," + golden_string(t->text) + n(t->x) + n(t->y) + n(t->box_width) +
             (t->centred ? ",true" : ",false") + n(t->size) + n(t->letter_spacing) + "," + std::to_string(t->weight) +
             (t->italic ? ",true," : ",false,") + golden_string(t->color) + "," + golden_string(t->font) + "]";
    } else if (const auto* l = std::get_if<ChartLineItem>(&item)) {
      line = "[\"L\"," + golden_string(l->stroke) + n(l->x1) + n(l->y1) + n(l->x2) + n(l->y2) + n(l->stroke_width) + "]";
    } else if (const auto* p = std::get_if<ChartPathItem>(&item)) {
      std::string commands;
      for (const GeometryPathCommand& c : p->commands) {
        if (!commands.empty()) commands += ' ';
        if (const auto* m = std::get_if<docx::PathMoveTo>(&c)) {
          commands += "M " + golden_number(m->x) + " " + golden_number(m->y);
        } else if (const auto* li = std::get_if<docx::PathLineTo>(&c)) {
          commands += "L " + golden_number(li->x) + " " + golden_number(li->y);
        } else if (std::holds_alternative<docx::PathClose>(c)) {
          commands += "Z";
        } else {
          commands += "?";
        }
      }
      line = "[\"P\"," + golden_string(p->fill) + "," +
             (p->stroke ? golden_string(p->stroke->color) + n(p->stroke->width) : std::string("null,0")) + n(p->x) +
             n(p->y) + n(p->width) + n(p->height) + "," + golden_string(commands) + "]";
    }
    out += line + (k + 1 < items.size() ? ",\n" : "\n");
  }
  return out + "]";
}

// The item stream of each golden chart, by the chart's name. QMD_CHART_GOLDEN_WRITE=<file> makes
// the geometry's test write them anew.
inline const std::map<std::string, std::string>& golden_streams() {
  static const std::map<std::string, std::string> streams = {
#include "chart_geometry_golden.inc"
  };
  return streams;
}

}  // namespace qmd::drawingml::chart::testing
