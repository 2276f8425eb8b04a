/*
 * Checks how optional chart settings become drawable values: colours, text styles, stacked values,
 * category labels, markers and path items. Tests that look up single points first turn a
 * ChartSeriesInput into a SeriesPointIndex; a point's own setting then wins over its series, and
 * the series over a default. Stacking works one level up, on a PlotGroupLayout that holds the
 * group and one index per series in the same order. The last test follows a generated path through
 * a ChartEmitter into a recording sink.
 */
#include "drawingml/chart_shared.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/chart_fixtures.hpp"
#include "drawingml/chart_data_labels.hpp"
#include "drawingml/preset_frame.hpp"

namespace qmd::drawingml::chart::chart_shared_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A fresh budget for each call keeps the points of one series from counting against the next.
SeriesPointIndex indexed(const ChartSeriesInput& series) {
  SeriesBudget budget;
  return index_series_points(series, budget);
}

TEST(ChartShared, PaletteAndColourForms) {
  ChartSeriesInput plain;
  EXPECT_EQ(series_color(plain, 0), "#4472C4");
  // Positions wrap after eight palette entries, so 8 gives the colour of 0 and 9 gives the second
  // entry.
  EXPECT_EQ(series_color(plain, 8), "#4472C4");
  EXPECT_EQ(series_color(plain, 9), "#ED7D31");
  ChartSeriesInput coloured;
  // A missing # is added and an existing one kept; the text itself passes through, so red becomes
  // #red. An empty string counts as no colour and falls back to the palette entry for position 2.
  const struct {
    const char* color;
    const char* want;
  } cases[] = {{"ED7D31", "#ED7D31"}, {"#abcdef", "#abcdef"}, {"red", "#red"}, {"", "#A5A5A5"}};
  for (const auto& c : cases) {
    coloured.color = c.color;
    EXPECT_EQ(series_color(coloured, 2), c.want) << c.color;
  }

  // A point's own colour overrides the series colour for that point only.
  ChartPointInput points[2];
  points[0].index = 1;
  points[0].color = "00FF00";
  points[1].index = 2;
  ChartSeriesInput series;
  series.color = "#123456";
  series.points = points;
  const SeriesPointIndex index = indexed(series);
  EXPECT_EQ(point_color(index, 1, 0), "#00FF00");
  EXPECT_EQ(point_color(index, 2, 0), "#123456");
  EXPECT_EQ(point_color(index, 0, 0), "#123456");
}

TEST(ChartShared, TextStylesResolveSizesWeightsAndDefaults) {
  // Points become pixels at 4/3, so 9 gives 12. The result is held between 1 and 400: 1000 would
  // be 1333 and 0.5 would be 0.67. Zero, negative, missing and non-finite sizes take the default,
  // which is already in pixels and is not scaled.
  const struct {
    std::optional<double> size_pt;
    double default_size;
    double want;
  } sizes[] = {{9, 10, 12},   {0, 10, 10},      {-3, 13, 13},      {std::nullopt, 13, 13},
               {1000, 10, 400}, {0.5, 10, 1},  {kNaN, 10, 10},    {kInf, 10, 10}};
  for (const auto& c : sizes) {
    ChartTextStyle settings;
    settings.size_pt = c.size_pt;
    EXPECT_EQ(resolve_chart_text_style(settings, 400, c.default_size).size, c.want) << c.size_pt.value_or(-1);
  }
  ChartTextStyle spaced;
  // Spacing is scaled like the size but may be negative: -600 points would be -800 pixels and
  // stops at -400.
  spaced.spacing_pt = -600;
  EXPECT_EQ(resolve_chart_text_style(spaced, 400, 10).letter_spacing, -400);
  EXPECT_EQ(resolve_chart_text_style({}, 400, 10).letter_spacing, 0);

  // The weight passed in applies only while bold is unset. An explicit false gives 400 even for a
  // title whose default is 600, and true gives 700.
  ChartTextStyle title;
  EXPECT_EQ(resolve_chart_text_style(title, 600, 13).weight, 600);
  title.bold = false;
  EXPECT_EQ(resolve_chart_text_style(title, 600, 13).weight, 400);
  title.bold = true;
  EXPECT_EQ(resolve_chart_text_style(title, 400, 10).weight, 700);

  ChartTextStyle chart;
  chart.font = "Arial";
  chart.color = "112233";
  chart.italic = true;
  chart.size_pt = 12;
  ChartTextStyle element;
  element.color = "";  // set, though empty: it wins and resolves to the default colour
  element.size_pt = 6;
  // Merging goes field by field with the element first: 6 points give size 8, while the font and
  // the italic flag, unset on the element, come from the chart.
  const ResolvedTextStyle merged = resolve_chart_text_style(merge_text_styles(element, chart), 400, 10);
  EXPECT_EQ(merged.font, "Arial");
  EXPECT_EQ(merged.color, "#222222");
  EXPECT_EQ(merged.size, 8);
  EXPECT_TRUE(merged.italic);
  EXPECT_EQ(resolve_chart_text_style(chart, 400, 10).color, "#112233");
}

TEST(ChartShared, PointValuesAndStacking) {
  ChartPointInput override_point;
  override_point.index = 1;
  override_point.value = 5;
  const double a_values[] = {3, kNaN, kInf};
  ChartSeriesInput a;
  a.values = a_values;
  // The input takes a pointer and a count, so override_point has to outlive a.
  a.points = {&override_point, 1};
  const SeriesPointIndex ia = indexed(a);
  EXPECT_EQ(point_value(ia, 0), 3);
  // The override replaces the NaN at index 1. The infinity at index 2 has no override and reads as
  // missing, as does index 3 beyond the end of the values.
  EXPECT_EQ(point_value(ia, 1), 5);
  EXPECT_EQ(point_value(ia, 2), std::nullopt);
  EXPECT_EQ(point_value(ia, 3), std::nullopt);

  const double v1[] = {3, 0}, v2[] = {-2, kNaN}, v3[] = {4};
  ChartSeriesInput series[3];
  series[0].values = v1;
  series[1].values = v2;
  series[2].values = v3;
  ChartPlotGroupInput group;
  group.series = series;
  PlotGroupLayout layout;
  // The layout points at the group, so the later changes to group.grouping take effect without
  // rebuilding the layout or its indexes.
  layout.group = &group;
  for (const ChartSeriesInput& s : series) layout.series_indexes.push_back(indexed(s));
  std::vector<std::pair<double, double>> pairs;

  group.grouping = "stacked";
  // Positive and negative values pile up separately from zero: 3 spans 0 to 3, -2 spans 0 to -2,
  // and 4 continues from 3 to 7.
  stack_category(layout, 0, pairs);
  EXPECT_EQ(pairs, (std::vector<std::pair<double, double>>{{0, 3}, {0, -2}, {3, 7}}));
  group.grouping = "percentStacked";
  // Shares are taken of the sum of absolute values, 3 + 2 + 4 = 9, so the last span runs from 3/9
  // to 7/9. The size check also shows that pairs is refilled on each call, not appended to.
  stack_category(layout, 0, pairs);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_DOUBLE_EQ(pairs[0].second, 1.0 / 3);
  EXPECT_DOUBLE_EQ(pairs[1].second, -2.0 / 9);
  EXPECT_DOUBLE_EQ(pairs[2].first, 1.0 / 3);
  EXPECT_DOUBLE_EQ(pairs[2].second, 7.0 / 9);
  // The total here is zero, which must yield zero spans instead of a division by it. A missing
  // value still gets a pair, so positions in pairs keep matching the series.
  stack_category(layout, 1, pairs);  // all zero or missing
  EXPECT_EQ(pairs, (std::vector<std::pair<double, double>>{{0, 0}, {0, 0}, {0, 0}}));
  group.grouping = "clustered";
  stack_category(layout, 0, pairs);
  EXPECT_EQ(pairs, (std::vector<std::pair<double, double>>{{0, 3}, {0, -2}, {0, 4}}));
  // Without a grouping of its own the group takes its first series'.
  group.grouping.reset();
  series[0].grouping = "stacked";
  EXPECT_EQ(group_grouping(layout), Grouping::kStacked);
}

TEST(ChartShared, CategoryLabelsAcrossSeries) {
  const std::vector<std::string> first{"a", "b"}, second{"x", "y", "z"}, blank{"", "q"};
  ChartSeriesInput s1, s2, s3;
  s1.categories = first;
  s2.categories = second;
  s3.categories = blank;
  const std::vector<SeriesPointIndex> group{indexed(s1), indexed(s2)};
  EXPECT_EQ(category_label(group, 0), "a");
  EXPECT_EQ(category_label(group, 1), "b");
  // The first series has no third category, so the next one that does supplies it. Past both lists
  // the label is the one-based number, 4 for index 3.
  EXPECT_EQ(category_label(group, 2), "z");
  EXPECT_EQ(category_label(group, 3), "4");
  const std::vector<SeriesPointIndex> with_blank{indexed(s3), indexed(s2)};
  // An empty label that is present still wins; the search does not move on to "x".
  EXPECT_EQ(category_label(with_blank, 0), "");
}

TEST(ChartShared, MarkerSizesAndSymbols) {
  ChartSeriesInput plain;
  const SeriesPointIndex none = indexed(plain);
  // Without any marker setting the size is 7 points, given in pixels.
  EXPECT_DOUBLE_EQ(series_marker_size(none, 0), 7 * 4.0 / 3);
  const uint8_t defaults[] = {kMarkerDiamond, kMarkerSquare, kMarkerTriangle, kMarkerX,
                              kMarkerStar,    kMarkerDot,    kMarkerPlus,     kMarkerDash};
  for (size_t n = 0; n < 9; ++n) EXPECT_EQ(series_marker_symbol(none, 0, n), defaults[n % 8]) << n;

  // Sizes are limited to 2 to 72 points before conversion: 100 becomes 72 points, or 96 pixels.
  const struct {
    std::optional<double> size;
    double want_px;
  } sizes[] = {{100, 96}, {1, 2 * 4.0 / 3}, {9, 12}};
  for (const auto& c : sizes) {
    ChartSeriesInput s;
    s.marker = ChartMarkerInput{c.size, kMarkerCircle};
    EXPECT_DOUBLE_EQ(series_marker_size(indexed(s), 0), c.want_px);
  }

  ChartPointInput point;
  point.index = 1;
  point.marker = ChartMarkerInput{std::nullopt, kMarkerNone};
  ChartSeriesInput s;
  s.marker = ChartMarkerInput{std::nullopt, kMarkerAuto};
  s.points = {&point, 1};
  const SeriesPointIndex index = indexed(s);
  EXPECT_EQ(series_marker_symbol(index, 0, 2), kMarkerTriangle);  // auto takes the position's default
  EXPECT_EQ(series_marker_symbol(index, 1, 2), kMarkerNoSymbol);  // none draws nothing
  EXPECT_EQ(series_line_width(s), 2);

  const struct {
    const char* name;
    uint8_t code;
  } names[] = {{"auto", 0},    {"none", 1},  {"circle", 2},   {"dash", 3},     {"diamond", 4},
               {"dot", 5},     {"plus", 6},  {"square", 7},   {"star", 8},     {"triangle", 9},
               {"x", 10},      {"Circle", 255}, {"triangle ", 255}, {"", 255}, {"picture", 255}};
  // Names match exactly, including case and trailing spaces; anything outside the known names
  // gives 255.
  for (const auto& c : names) EXPECT_EQ(chart_marker_symbol(c.name), c.code) << c.name;
}

TEST(ChartShared, PolygonsAndPathItems) {
  // The arguments are corner count, centre, radius and starting angle. With y growing downwards,
  // -kPi / 2 puts the first corner at the top, (10, 20 - 5), and the next a quarter turn on at
  // (15, 20). Four corners and the close make five commands.
  const std::vector<GeometryPathCommand> diamond = regular_polygon_path(4, 10, 20, 5, -kPi / 2);
  ASSERT_EQ(diamond.size(), 5u);
  const auto& top = std::get<docx::PathMoveTo>(diamond[0]);
  EXPECT_NEAR(top.x, 10, 1e-12);
  EXPECT_NEAR(top.y, 15, 1e-12);
  const auto& right = std::get<docx::PathLineTo>(diamond[1]);
  EXPECT_NEAR(right.x, 15, 1e-12);
  EXPECT_NEAR(right.y, 20, 1e-12);
  EXPECT_TRUE(std::holds_alternative<docx::PathClose>(diamond[4]));

  // Twelve corners and a close. The arms are 0.3 of the radius to each side of the axis, hence the
  // start at (-3, -10) for radius 10.
  const std::vector<GeometryPathCommand> plus = cross_polygon_path(0, 0, 10, 0);
  ASSERT_EQ(plus.size(), 13u);
  EXPECT_EQ(std::get<docx::PathMoveTo>(plus[0]), (docx::PathMoveTo{-3, -10}));
  // The x is the same plus turned by 45 degrees: (-3, -10) goes to (x cos - y sin, x sin + y cos),
  // about (4.95, -9.19).
  const std::vector<GeometryPathCommand> x = cross_polygon_path(0, 0, 10, kPi / 4);
  const auto& first = std::get<docx::PathMoveTo>(x[0]);
  EXPECT_NEAR(first.x, (-3 + 10) * std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(first.y, (-3 - 10) * std::sqrt(0.5), 1e-12);

  testing::RecordingSink sink;
  // The emitter may send one item. The empty path must not use up that allowance, and the second
  // real path is dropped without an error.
  ChartEmitter emitter(sink, 1);
  emit_chart_path(emitter, {1, 2, 3, 4}, {}, "#FFFFFF", std::nullopt);  // no commands: nothing sent
  EXPECT_EQ(emitter.remaining(), 1u);
  emit_chart_path(emitter, {1, 2, 3, 4}, plus, "#FFFFFF", ChartStroke{"#000000", 1});
  emit_chart_path(emitter, {1, 2, 3, 4}, plus, "#FFFFFF", std::nullopt);
  ASSERT_EQ(sink.items.size(), 1u);
  const ChartPathItem& item = std::get<ChartPathItem>(sink.items[0]);
  EXPECT_EQ(item.commands.size(), 13u);
  EXPECT_EQ(item.stroke, (ChartStroke{"#000000", 1}));
  EXPECT_EQ(item.width, 3);
}

}  // namespace
}  // namespace qmd::drawingml::chart::chart_shared_test
