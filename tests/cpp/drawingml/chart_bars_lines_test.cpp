/*
 * Compares the drawing items of bar, column and line groups with coordinates worked out by hand.
 * Most tests build a GroupFixture, change its inputs, call rebuild() so the layout takes them in,
 * paint through a ChartEmitter into a RecordingSink, and pick items out by type, colour or
 * sequence. The expected numbers assume a plot at x 50, y 20, 400 px wide and 200 px high, with y
 * growing downwards, so its bottom edge is y 220. The band layout and marker tests call their
 * function directly instead of painting a whole group.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/chart_fixtures.hpp"
#include "drawingml/chart_plot_kinds.hpp"
#include "drawingml/chart_shared.hpp"

namespace qmd::drawingml::chart::chart_bars_lines_test {
namespace {

using testing::fixed_axis;
using testing::GroupFixture;
using testing::kPlot;
using testing::RecordingSink;

// Stands for a missing value in the series data.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// An unset position leaves the choice to the painter, which is how the tests reach the default
// placement.
ChartDataLabelSettings show_values(std::optional<std::string_view> position = std::nullopt) {
  ChartDataLabelSettings labels;
  labels.show_value = true;
  labels.position = position;
  return labels;
}

// Segments of a series, without the axis lines.
std::vector<ChartLineItem> strokes_of(const RecordingSink& sink, std::string_view stroke) {
  // Selection goes by colour alone, so it works as long as the axis lines are drawn in another
  // colour than the series. Painting order is kept, so index 0 is the segment between the first
  // two points.
  std::vector<ChartLineItem> out;
  for (const ChartLineItem& l : sink.of<ChartLineItem>())
    if (l.stroke == stroke) out.push_back(l);
  return out;
}

// Collects the bars of one series by its fill, in painting order. Tests that leave the colours at
// their defaults find the first series under #4472C4 and the second under #ED7D31.
std::vector<ChartRectItem> bars_of(const RecordingSink& sink, std::string_view fill) {
  std::vector<ChartRectItem> out;
  for (const ChartRectItem& r : sink.of<ChartRectItem>())
    if (r.fill == fill) out.push_back(r);
  return out;
}

// Works out the slot of one category without painting. The expected numbers fit thickness = band /
// (1 + (n - 1) * (1 - overlap / 100) + gap / 100), where n is the number of series and an unset
// gap counts as 150. One series on a 100 px band gives 100 / 2.5 = 40, and the rest is split
// evenly on both sides, so the offset is 30.
TEST(ChartBars, BandLayouts) {
  struct Case {
    const char* name;
    size_t series;
    std::optional<std::string_view> grouping;
    std::optional<double> gap, overlap;
    BarBandLayout want;
  };
  // Two series side by side with the default gap: 100 / (2 + 1.5), about 28.57 px each.
  const double third = 100 / 3.5;
  // The wanted fields are band, thickness, offset and step, where step is the distance from one
  // series' bar to the next. A step of 0 puts the series on top of each other, as stacking does
  // without an explicit overlap. With overlap -100 and gap 0, two bars and a space as wide as a
  // bar fill the band: thickness 33.3, step 66.7.
  const Case cases[] = {
      {"one clustered series", 1, {}, {}, {}, {100, 40, 30, 40}},
      {"two clustered series", 2, {}, {}, {}, {100, third, 0.5 * (100 - 2 * third), third}},
      {"gap 0 overlap 0", 2, {}, 0, 0, {100, 50, 0, 50}},
      {"overlap 100, three series", 3, {}, {}, 100, {100, 40, 30, 0}},
      {"stacked shares one bar", 3, "stacked", {}, {}, {100, 40, 30, 0}},
      {"gap 900 counts as 500", 1, {}, 900, {}, {100, 100 / 6.0, 0.5 * (100 - 100 / 6.0), 100 / 6.0}},
      {"overlap -300 counts as -100", 2, {}, 0, -300, {100, 100 / 3.0, 0, 200 / 3.0}},
  };
  for (const Case& c : cases) {
    GroupFixture f("column", std::vector<std::vector<double>>(c.series, {1, 2, 3, 4}), c.grouping);
    // Gap and overlap are set after the fixture is built and without rebuild(), so these cases
    // rely on the layout seeing the group's current values.
    f.group.gap_width = c.gap;
    f.group.overlap = c.overlap;
    const BarBandLayout got = bar_band_layout(f.layout, 4, 400);
    EXPECT_DOUBLE_EQ(got.band, c.want.band) << c.name;
    EXPECT_NEAR(got.thickness, c.want.thickness, 1e-9) << c.name;
    EXPECT_NEAR(got.offset, c.want.offset, 1e-9) << c.name;
    EXPECT_NEAR(got.step, c.want.step, 1e-9) << c.name;
  }
  // A thousand categories on 10 px keep bars half a pixel thick.
  GroupFixture f("column", {{1}});
  // The band is 10 / 1000 = 0.01 px, which would give a bar of 0.004 px; the lower limit of 0.5 px
  // takes over.
  EXPECT_DOUBLE_EQ(bar_band_layout(f.layout, 1000, 10).thickness, 0.5);
}

// Horizontal bars stack their categories from the bottom up, so reading from top to bottom gives
// C, B, A until the axis is reversed. Columns run from left to right and turn round when reversed.
TEST(ChartBars, CategoryOrderAlongBothDirections) {
  struct Case {
    const char* type;
    bool reversed;
    std::vector<std::string> left_to_right_or_top_to_bottom;
  };
  const Case cases[] = {{"bar", false, {"C", "B", "A"}},
                        {"bar", true, {"A", "B", "C"}},
                        {"column", false, {"A", "B", "C"}},
                        {"column", true, {"C", "B", "A"}}};
  for (const Case& c : cases) {
    GroupFixture f(c.type, {{1, 2, 3}});
    f.set_categories(0, {"A", "B", "C"});
    f.bind_y(fixed_axis(0, 10));
    // The category axis is bound only for the reversed cases; the others run on whatever the
    // fixture does without one.
    if (c.reversed) {
      ChartAxisInput category;
      category.kind = ChartAxisKind::kCategory;
      category.reversed = true;
      f.bind_category(category);
    }
    f.rebuild();
    RecordingSink sink;
    ChartEmitter emitter(sink);
    paint_bar_group(emitter, f.layout, kPlot);
    std::vector<ChartTextItem> labels = sink.of<ChartTextItem>();
    // No data labels are switched on, so the three texts are the category names.
    ASSERT_EQ(labels.size(), 3u) << c.type;
    // Sorting by position makes the check independent of the order in which the labels were
    // painted: y for horizontal bars, x for columns.
    std::sort(labels.begin(), labels.end(), [&](const ChartTextItem& a, const ChartTextItem& b) {
      return std::string_view(c.type) == "bar" ? a.y < b.y : a.x < b.x;
    });
    std::vector<std::string> order;
    for (const ChartTextItem& t : labels) order.push_back(t.text);
    EXPECT_EQ(order, c.left_to_right_or_top_to_bottom) << c.type << " reversed " << c.reversed;
  }
}

// Covers a positive, a zero and a negative value in one series. The axis spans 40 units over 200
// px, so one unit is 5 px: value 10 is 50 px high and -5 is 25 px.
TEST(ChartBars, ColumnPlacesHeightsAndLabels) {
  // One clustered series over 4 categories on 400 px: each column 40 px wide, 30 px into its band.
  GroupFixture f("column", {{10, 0, -5, 20}});
  f.bind_y(fixed_axis(-10, 30));
  f.rebuild();
  f.series(0).data_labels = show_values();
  f.rebuild();
  RecordingSink sink;
  ChartEmitter emitter(sink);
  paint_bar_group(emitter, f.layout, kPlot);
  const std::vector<ChartRectItem> bars = bars_of(sink, "#4472C4");
  ASSERT_EQ(bars.size(), 4u);
  // Zero lies 30 of 40 units below the top, which is 75 % of the height, at y 170.
  const double zero_y = 20 + 200 * 0.75;  // 0 on a -10 … 30 scale
  EXPECT_DOUBLE_EQ(bars[0].x, 50 + 30);
  EXPECT_DOUBLE_EQ(bars[0].width, 40);
  EXPECT_DOUBLE_EQ(bars[0].y, zero_y - 50);
  EXPECT_DOUBLE_EQ(bars[0].height, 50);
  EXPECT_DOUBLE_EQ(bars[1].x, 50 + 100 + 30);
  EXPECT_DOUBLE_EQ(bars[1].height, 1);  // a zero-height column is still drawn
  EXPECT_DOUBLE_EQ(bars[2].y, zero_y);  // a negative one grows downwards
  EXPECT_DOUBLE_EQ(bars[2].height, 25);
  // The default label sits 3 px beyond the end, centred over a 40 px (at least 32) box.
  const std::vector<ChartTextItem> texts = sink.of<ChartTextItem>();
  // The box width of 40 equals the column width and keeps category labels out of the search. If
  // nothing matches, a default item comes back and the expectations compare against that instead
  // of reading past the list.
  auto label = [&](std::string_view text) {
    for (const ChartTextItem& t : texts)
      if (t.text == text && t.box_width == 40) return t;
    return ChartTextItem{};
  };
  EXPECT_DOUBLE_EQ(label("10").x, 80);
  EXPECT_TRUE(label("10").centred);
  EXPECT_DOUBLE_EQ(label("10").y, zero_y - 50 - 3);
  EXPECT_DOUBLE_EQ(label("-5").y, zero_y + 25 - 3);  // inside the negative column
}

// The column's ends are y 120 and y 20, and each baseline is derived from them: outEnd 20 - 3,
// inEnd 20 + 3, inBase 120 - 3, and ctr the middle, 70. An unset position behaves like outEnd.
TEST(ChartBars, LabelPositionsAlongTheBar) {
  const struct {
    std::optional<std::string_view> position;
    double want_y;  // column from 120 (value 0) up to 20 (value 10)
  } cases[] = {{std::nullopt, 17}, {"outEnd", 17}, {"inBase", 117}, {"inEnd", 23}, {"ctr", 70}};
  for (const auto& c : cases) {
    GroupFixture f("column", {{10}});
    f.bind_y(fixed_axis(-10, 10));
    f.series(0).data_labels = show_values(c.position);
    f.rebuild();
    RecordingSink sink;
    ChartEmitter emitter(sink);
    paint_bar_group(emitter, f.layout, {{50, 20, 400, 200}, 30});
    const std::vector<ChartTextItem> texts = sink.of<ChartTextItem>();
    // The order matters here: the category label is painted first, so index 1 below is the value.
    ASSERT_EQ(texts.size(), 2u);  // the category label and the value
    EXPECT_DOUBLE_EQ(texts[1].y, c.want_y) << c.position.value_or("none");
  }
}

// Unlike a column of value 0, which is drawn 1 px high, a horizontal bar of length 0 gives no
// rectangle, yet its label is still painted.
TEST(ChartBars, HorizontalZeroLengthBarKeepsItsLabel) {
  GroupFixture f("bar", {{0, 5}});
  f.bind_y(fixed_axis(0, 10));
  f.series(0).data_labels = show_values();
  f.rebuild();
  RecordingSink sink;
  ChartEmitter emitter(sink);
  paint_bar_group(emitter, f.layout, kPlot);
  const std::vector<ChartRectItem> bars = bars_of(sink, "#4472C4");
  // Only the bar of value 5 is left: half of the 0 to 10 scale, so 200 of 400 px.
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_DOUBLE_EQ(bars[0].x, 50);
  EXPECT_DOUBLE_EQ(bars[0].width, 200);
  // Category 1 (value 5) is the top band: 2 categories of 100 px, thickness 40, offset 30.
  EXPECT_DOUBLE_EQ(bars[0].y, 20 + 30);
  const std::vector<std::string> texts = sink.texts();
  // The categories are numbered from 1, so the text "0" can only come from the value label. The
  // count also makes sure that the loop below has something to check.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "0"), 1);  // the label of the zero bar
  for (const ChartTextItem& t : sink.of<ChartTextItem>())
    if (t.text == "0") EXPECT_DOUBLE_EQ(t.x, 50 + 3);
}

// Positive and negative values stack separately from the zero line: the -2 hangs below y 120 and
// does not start at the top of the 3. One unit is 200 / 10 = 20 px, giving heights of 60 and 40.
TEST(ChartBars, StackedColumnsShareOneSlot) {
  GroupFixture f("column", {{3}, {-2}}, "stacked");
  f.bind_y(fixed_axis(-5, 5));
  f.rebuild();
  RecordingSink sink;
  ChartEmitter emitter(sink);
  paint_bar_group(emitter, f.layout, kPlot);
  const std::vector<ChartRectItem> first = bars_of(sink, "#4472C4"), second = bars_of(sink, "#ED7D31");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_DOUBLE_EQ(first[0].x, second[0].x);
  EXPECT_DOUBLE_EQ(first[0].y, 120 - 60);  // 0 … 3
  EXPECT_DOUBLE_EQ(first[0].height, 60);
  EXPECT_DOUBLE_EQ(second[0].y, 120);  // 0 … -2
  EXPECT_DOUBLE_EQ(second[0].height, 40);
}

// A line break in a category name makes one text item per line, with the blanks around each line
// removed. The checks cover the line distance and the block's place for both directions.
TEST(ChartBars, TwoLineCategoryLabels) {
  for (const char* type : {"column", "bar"}) {
    GroupFixture f(type, {{1}});
    f.set_categories(0, {"North\n  South "});
    f.bind_y(fixed_axis(0, 10));
    f.rebuild();
    RecordingSink sink;
    ChartEmitter emitter(sink);
    paint_bar_group(emitter, f.layout, kPlot);
    const std::vector<ChartTextItem> texts = sink.of<ChartTextItem>();
    ASSERT_EQ(texts.size(), 2u) << type;
    EXPECT_EQ(texts[0].text, "North");
    EXPECT_EQ(texts[1].text, "South");
    EXPECT_DOUBLE_EQ(texts[1].y - texts[0].y, 12);  // 1.2 × 10 px
    if (std::string_view(type) == "column") {
      EXPECT_TRUE(texts[0].centred);
      // The single band is 400 px wide and the box leaves 2 px free on each side.
      EXPECT_DOUBLE_EQ(texts[0].x, 52);
      EXPECT_DOUBLE_EQ(texts[0].box_width, 396);
      EXPECT_DOUBLE_EQ(texts[0].y, 220 + 6 + 7 + 7.5);
    } else {
      // Centred on the band: band middle 120, + 2.5, - one half line.
      EXPECT_FALSE(texts[0].centred);
      EXPECT_DOUBLE_EQ(texts[0].y, 120 + 2.5 - 6);
      EXPECT_DOUBLE_EQ(texts[0].box_width, 25);
      // The box of 25 px ends 13 px to the left of the plot, so it spans x 12 to 37.
      EXPECT_DOUBLE_EQ(texts[0].x, 50 - 13 - 25);
    }
  }
}

// Three categories of 133.3 px put the points at their band middles, and one unit of the 0 to 4
// axis is 50 px. The values 1, missing and 3 therefore lie at y 170, 220 and 70.
TEST(ChartLines, PointsGapsAndMarkers) {
  GroupFixture f("line", {{1, kNaN, 3}});
  f.bind_y(fixed_axis(0, 4));
  f.rebuild();
  RecordingSink sink;
  ChartEmitter emitter(sink);
  paint_line_series(emitter, f.layout, kPlot);
  const std::vector<ChartLineItem> lines = strokes_of(sink, "#4472C4");
  ASSERT_EQ(lines.size(), 2u);  // the missing value is drawn as 0; the line does not break
  // Band middles are at 1/6, 3/6 and 5/6 of the 400 px width.
  const double x0 = 50 + 400 / 6.0, x1 = 50 + 200, x2 = 50 + 2000 / 6.0;
  EXPECT_NEAR(lines[0].x1, x0, 1e-9);
  EXPECT_DOUBLE_EQ(lines[0].y1, 170);
  EXPECT_DOUBLE_EQ(lines[0].x2, x1);
  EXPECT_DOUBLE_EQ(lines[0].y2, 220);
  EXPECT_NEAR(lines[1].x2, x2, 1e-9);
  EXPECT_DOUBLE_EQ(lines[1].y2, 70);
  EXPECT_EQ(lines[0].stroke, "#4472C4");
  EXPECT_DOUBLE_EQ(lines[0].stroke_width, 2);
  // Markers: the first series' default diamond, one per point.
  EXPECT_EQ(sink.of<ChartPathItem>().size(), 3u);
  // After the two axis lines and three category labels, the series: marker 0, segment,
  // marker 1, segment, marker 2.
  ASSERT_EQ(sink.items.size(), 10u);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(std::holds_alternative<ChartPathItem>(sink.items[5]));
  EXPECT_TRUE(std::holds_alternative<ChartLineItem>(sink.items[6]));
  EXPECT_TRUE(std::holds_alternative<ChartPathItem>(sink.items[9]));
}

TEST(ChartLines, SeriesCountsColoursStackingAndMarkerSwitch) {
  {  // One category: one marker, no segment.
    GroupFixture f("line", {{5}, {6}});
    f.bind_y(fixed_axis(0, 10));
    f.rebuild();
    RecordingSink sink;
    ChartEmitter emitter(sink);
    paint_line_series(emitter, f.layout, kPlot);
    EXPECT_EQ(sink.of<ChartLineItem>().size(), 2u);  // the axis lines only
    // Path and rectangle items are added up because a square marker is drawn as a rectangle and
    // the other shapes as paths.
    EXPECT_EQ(sink.of<ChartPathItem>().size() + sink.of<ChartRectItem>().size(), 2u);
  }
  {  // The ninth series takes the first palette colour again.
    GroupFixture f("line", std::vector<std::vector<double>>(9, {1, 2}));
    f.bind_y(fixed_axis(0, 10));
    f.rebuild();
    RecordingSink sink;
    ChartEmitter emitter(sink);
    paint_line_series(emitter, f.layout, kPlot);
    std::vector<ChartLineItem> lines = sink.of<ChartLineItem>();
    // Two axis lines come first, then one segment for each of the nine series, so index 9 is the
    // eighth series and index 10 the ninth.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[10].stroke, "#4472C4");
    EXPECT_EQ(lines[9].stroke, "#9E480E");
  }
  {  // Stacked: the second series runs along the top of the first; percent stacked at fractions.
    for (const char* grouping : {"stacked", "percentStacked"}) {
      // Both categories add up to 4. Stacked, the upper line runs at 4, the full 200 px; as a
      // percentage it runs at the fraction 1, which is 50 px on this 0 to 4 axis. The first series
      // ends at 2, or at 2 / 4 = 0.5.
      GroupFixture f("line", {{1, 2}, {3, 2}}, std::string_view(grouping));
      f.bind_y(fixed_axis(0, 4));
      f.group.marker = false;
      f.rebuild();
      RecordingSink sink;
      ChartEmitter emitter(sink);
      paint_line_series(emitter, f.layout, kPlot);
      std::vector<ChartLineItem> lines = sink.of<ChartLineItem>();
      ASSERT_EQ(lines.size(), 4u);
      lines.erase(lines.begin(), lines.begin() + 2);  // the axis lines
      const bool percent = std::string_view(grouping) == "percentStacked";
      EXPECT_DOUBLE_EQ(lines[1].y1, percent ? 220 - 50 : 220 - 200) << grouping;  // 4 or 1 (100 %)
      EXPECT_DOUBLE_EQ(lines[1].y2, percent ? 220 - 50 : 220 - 200) << grouping;
      EXPECT_DOUBLE_EQ(lines[0].y2, percent ? 220 - 25 : 220 - 100) << grouping;
      EXPECT_TRUE(sink.of<ChartPathItem>().empty());
    }
  }
}

// The only point is at x 250, y 120: the middle of the single band, and value 2 on a 0 to 4 axis.
// Sideways labels start or end at distance e, while the box of 48 px is shifted by 24 where it is
// centred on the point.
TEST(ChartLines, PointLabelAnchors) {
  struct Case {
    std::optional<std::string_view> position;
    bool markers;
    double dx, dy;  // from the point to the box start and the baseline
    bool centred;
  };
  // A diamond of 7 pt is 28/3 px: e = 14/3 + 3. The label size z is 10 px.
  const double e = 14 / 3.0 + 3;
  const Case cases[] = {
      {std::nullopt, true, e, 3.5, false},  {"r", true, e, 3.5, false},      {"outEnd", true, e, 3.5, false},
      {"ctr", true, -24, 3.5, true},        {"b", true, -24, e + 7.5, true}, {"t", true, -24, -e - 2.5, true},
      {"l", true, -e - 48, 3.5, true},      {std::nullopt, false, 3, 3.5, false},
  };
  for (const Case& c : cases) {
    GroupFixture f("line", {{2}});
    f.bind_y(fixed_axis(0, 4));
    f.group.marker = c.markers;
    f.series(0).data_labels = show_values(c.position);
    f.rebuild();
    RecordingSink sink;
    ChartEmitter emitter(sink);
    paint_line_series(emitter, f.layout, kPlot);
    const std::vector<ChartTextItem> texts = sink.of<ChartTextItem>();
    ASSERT_FALSE(texts.empty());
    // The value label is painted after the category label, so it is the last text.
    const ChartTextItem& label = texts.back();
    EXPECT_NEAR(label.x, 250 + c.dx, 1e-9) << c.position.value_or("none");
    EXPECT_NEAR(label.y, 120 + c.dy, 1e-9) << c.position.value_or("none");
    EXPECT_EQ(label.centred, c.centred);
    EXPECT_DOUBLE_EQ(label.box_width, 48);
  }
}

// A marker is centred on the given point, so size 8 at (10, 10) fills the box from 6 to 14. Size 0
// and the no-symbol value draw nothing, and the square is the one shape here that becomes a
// rectangle item.
TEST(ChartMarkers, ShapesAndSizes) {
  RecordingSink sink;
  ChartEmitter emitter(sink);
  draw_marker(emitter, kMarkerSquare, "#111111", 10, 10, 0);  // nothing
  draw_marker(emitter, kMarkerNoSymbol, "#111111", 10, 10, 8);  // nothing
  EXPECT_TRUE(sink.items.empty());
  draw_marker(emitter, kMarkerSquare, "#111111", 10, 10, 8);
  ASSERT_EQ(sink.items.size(), 1u);
  EXPECT_EQ(std::get<ChartRectItem>(sink.items[0]), (ChartRectItem{"#111111", 6, 6, 8, 8}));

  // The first vertex tells similar shapes apart: circle and dot both have 24 vertices, but the dot
  // starts 2 px from the centre and the circle 4 px. The unknown symbol 42 is expected to look
  // like the circle.
  const struct {
    uint8_t symbol;
    size_t commands;  // vertices + close
    double first_x, first_y;
  } shapes[] = {{kMarkerDot, 25, 12, 10},       {kMarkerCircle, 25, 14, 10}, {kMarkerDiamond, 5, 10, 6},
                {kMarkerTriangle, 4, 10, 6},    {kMarkerStar, 11, 10, 6},    {kMarkerDash, 5, 6, 9},
                {kMarkerPlus, 13, 8.8, 6},      {kMarkerX, 13, 0, 0},        {42, 25, 14, 10}};
  for (const auto& s : shapes) {
    RecordingSink one;
    ChartEmitter e(one);
    draw_marker(e, s.symbol, "#222222", 10, 10, 8);
    const std::vector<ChartPathItem> paths = one.of<ChartPathItem>();
    ASSERT_EQ(paths.size(), 1u) << int(s.symbol);
    EXPECT_EQ(paths[0].commands.size(), s.commands) << int(s.symbol);
    EXPECT_FALSE(paths[0].stroke);
    // The path's box is the full marker box for every shape, even for the dot, which fills only
    // part of it.
    EXPECT_EQ((ChartRect{paths[0].x, paths[0].y, paths[0].width, paths[0].height}), (ChartRect{6, 6, 8, 8}));
    // The start of the X is not compared; its zeros in the table are fillers.
    if (s.symbol == kMarkerX) continue;
    const auto& move = std::get<docx::PathMoveTo>(paths[0].commands[0]);
    EXPECT_NEAR(move.x, s.first_x, 1e-9) << int(s.symbol);
    EXPECT_NEAR(move.y, s.first_y, 1e-9) << int(s.symbol);
  }
}

}  // namespace
}  // namespace qmd::drawingml::chart::chart_bars_lines_test
