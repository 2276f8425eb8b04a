// What the chart painting tests share: a chart's pieces made short, the painter run on one
// fragment, and every primitive checked to read back from its own text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "display_builder/chart_painting.hpp"
#include "display_list/primitive.hpp"
#include "display_list/primitive_json.hpp"
#include "json/record.hpp"
#include "primitive_read_back.hpp"

namespace qmd::display_builder::chart_testing {

using build_input::ChartAxisIn;
using build_input::ChartBlockIn;
using build_input::ChartDataLabelsIn;
using build_input::ChartFragmentIn;
using build_input::ChartIn;
using build_input::ChartPlotGroupIn;
using build_input::ChartSeriesIn;

// Marks a missing value in the test charts. It compares unequal even to itself, so it can't be
// found with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using testing::written;

inline ChartSeriesIn series(std::vector<double> values, std::vector<std::string> categories = {}) {
  ChartSeriesIn s;
  s.values = std::move(values);
  s.categories = std::move(categories);
  return s;
}

// The type is optional so that a test can leave it to the chart. The axis ids should name axes in
// the chart's axis_list.
inline ChartPlotGroupIn group(std::optional<std::string> type, std::vector<ChartSeriesIn> list = {},
                       std::vector<std::string> axis_ids = {}) {
  ChartPlotGroupIn g;
  g.chart_type = std::move(type);
  g.series = std::move(list);
  g.axis_ids = std::move(axis_ids);
  return g;
}

// The id is a JSON value, so a number such as the default 7 and a string both work.
inline ChartFragmentIn fragment_at(double x, double y, double w, double h, json::Value id = json::Value(7)) {
  ChartFragmentIn fragment;
  fragment.box = build_input::FragmentBoxIn{std::move(id), x, y, w, h};
  return fragment;
}

// The default size equals the fragment used by the one-argument painted, so block and fragment
// agree unless a test changes one.
inline ChartBlockIn block_of(ChartIn chart, double w = 480, double h = 320) {
  ChartBlockIn block;
  block.chart = std::move(chart);
  block.width = w;
  block.height = h;
  return block;
}

// Starts from an empty list, so the result holds this call's primitives alone. Note that
// paint_chart takes the fragment before the block, the reverse of this helper.
inline std::vector<display::Primitive> painted(const ChartBlockIn& block, const ChartFragmentIn& fragment) {
  std::vector<display::Primitive> primitives;
  paint_chart(primitives, fragment, block);
  return primitives;
}

inline std::vector<display::Primitive> painted(const ChartIn& chart) {
  return painted(block_of(chart), fragment_at(0, 0, 480, 320));
}

// Returns an empty record when the primitive has no metadata, so tests can read fields without
// checking first.
inline display::PrimitiveMetadata metadata_of(const display::Primitive& primitive) {
  return primitive.metadata ? primitive.metadata.value() : display::PrimitiveMetadata{};
}

// Starts from untouched labels, so fields that set leaves alone stay as not given, which the tests
// of merging depend on.
inline ChartDataLabelsIn labels(std::function<void(ChartDataLabelsIn&)> set) {
  ChartDataLabelsIn l;
  set(l);
  return l;
}

}  // namespace qmd::display_builder::chart_testing
