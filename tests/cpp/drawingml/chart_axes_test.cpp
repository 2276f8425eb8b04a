/*
 * Follows chart axes from data to drawing: a scale is chosen from the data and the axis bounds,
 * ticks are listed from the scale, values are mapped to pixels, and gridlines, labels, marks and
 * titles are emitted. GroupFixture supplies the layout; axis records and categories are bound to
 * it first and rebuild is called before the layout is read. A RecordingSink behind a ChartEmitter
 * keeps the emitted items in order, so the tests check positions by index. The margin tests cover
 * the room that the same labels and titles need around the plot.
 */
#include "drawingml/chart_axes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/chart_fixtures.hpp"
#include "drawingml/chart_axis_margins.hpp"
#include "drawingml/chart_number_format.hpp"

namespace qmd::drawingml::chart::chart_axes_test {
namespace {

using testing::GroupFixture;
using testing::RecordingSink;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A record with nothing set but its id. Tests change the fields they need before binding it.
ChartAxisInput value_axis() {
  ChartAxisInput axis;
  axis.id = "v";
  return axis;
}

// Passes no number format, so the labels follow the general rule, or the percent form when asked.
std::vector<std::string> labels_of(const std::vector<double>& ticks, bool percent) {
  std::vector<std::string> out;
  for (double t : ticks) out.push_back(tick_label_text(std::nullopt, percent, t));
  return out;
}

TEST(ChartAxes, ValueScalesFromDataAndAxisBounds) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> values;
    std::optional<std::string_view> grouping;
    // An unset field leaves the choice to the data. A major_unit of 0 or NaN has the same effect
    // as an unset one.
    std::optional<double> min, max, log_base, major_unit;
    ValueScale want;
  };
  // The expected scale lists the log flag, base, minimum, maximum and step. A log scale needs a
  // minimum above 0: without one, or with -1, the scale is linear though the base is still
  // recorded. A given step of 25 replaces the 10 but leaves the bounds at 0 and 100. In the
  // stacked row positives and negatives add up apart: the first category reaches 3 + 4 = 7 and -2,
  // which widens to -3..8.
  const Case cases[] = {
      {"empty", {}, {}, {}, {}, {}, {}, {false, 0, 0, 1.2000000000000002, 0.2}},
      {"0..87", {{0, 87}}, {}, {}, {}, {}, {}, {false, 0, 0, 100, 10}},
      {"0..4.2", {{0, 4.2}}, {}, {}, {}, {}, {}, {false, 0, 0, 5, 1}},
      {"-30..50", {{-30, 50}}, {}, {}, {}, {}, {}, {false, 0, -40, 60, 10}},
      {"0..12345", {{0, 12345}}, {}, {}, {}, {}, {}, {false, 0, 0, 14000, 2000}},
      {"0..0.37", {{0, 0.37}}, {}, {}, {}, {}, {}, {false, 0, 0, 0.4, 0.1}},
      {"all 5", {{5, 5, 5}}, {}, {}, {}, {}, {}, {false, 0, 0, 6, 1}},
      {"fixed 5 and 5", {{1, 2}}, {}, 5, 5, {}, {}, {false, 0, 5, 6, 0.2}},
      {"fixed min above data", {{1, 3}}, {}, 5, {}, {}, {}, {false, 0, 5, 6.2, 0.2}},
      {"log from 1", {{2, 500}}, {}, 1, {}, 10, {}, {true, 10, 1, 500, 100}},
      {"log without min", {{2, 500}}, {}, {}, {}, 10, {}, {false, 10, 0, 600, 100}},
      {"log with min -1", {{2, 500}}, {}, -1, {}, 10, {}, {false, 10, -1, 600, 100}},
      {"majorUnit 0", {{0, 87}}, {}, {}, {}, {}, 0, {false, 0, 0, 100, 10}},
      {"majorUnit NaN", {{0, 87}}, {}, {}, {}, {}, kNaN, {false, 0, 0, 100, 10}},
      {"majorUnit 25", {{0, 87}}, {}, {}, {}, {}, 25, {false, 0, 0, 100, 25}},
      {"stacked", {{3, 1}, {-2, 4}, {4, -1}}, "stacked", {}, {}, {}, {}, {false, 0, -3, 8, 1}},
  };
  for (const Case& c : cases) {
    GroupFixture f("column", c.values, c.grouping);
    // Rows without settings bind no axis record, so they also cover a chart that has none.
    if (c.min || c.max || c.log_base || c.major_unit) {
      ChartAxisInput axis = value_axis();
      axis.min = c.min;
      axis.max = c.max;
      axis.logarithmic_base = c.log_base;
      axis.major_unit = c.major_unit;
      f.bind_y(axis);
      f.rebuild();
    }
    EXPECT_EQ(value_axis_scale(f.layout), c.want) << c.name;
  }
}

TEST(ChartAxes, TickValuesAndTheirLabels) {
  GroupFixture empty("column", {});
  const ValueScale scale = value_axis_scale(empty.layout);
  const std::vector<double> ticks = axis_tick_values(scale, false, 0);
  // The label hides the rounding error of the last tick, 1.2000000000000002.
  EXPECT_EQ(labels_of(ticks, false), (std::vector<std::string>{"0", "0.2", "0.4", "0.6", "0.8", "1", "1.2"}));

  GroupFixture percent("column", {{1, 2}, {3, 0}}, "percentStacked");
  const ValueScale ps = value_axis_scale(percent.layout);
  // Percent scales work in fractions, where 1 is 100%, so the top of 1.2 is labelled 120%.
  EXPECT_EQ(ps, (ValueScale{false, 0, 0, 1.2000000000000002, 0.2, false, true}));
  EXPECT_EQ(labels_of(axis_tick_values(ps, false, 0), true),
            (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%", "120%"}));

  const struct {
    const char* name;
    ValueScale scale;
    // With own set, own_step takes the place of the scale's step; if it is 0, the scale's step is
    // used after all.
    bool own;
    double own_step;
    // Log ticks are powers of the base inside the range, so 1..500 stops at 100. Between 2 and 50
    // there is a single power of ten, and the ticks fall back to linear steps of 10 from 2. A
    // range of 0..64 by 1 would give 65 values, over the limit of 64, so quarters of the range are
    // used instead: 0, 16, 32, 48, 64.
    std::vector<double> want;
  } cases[] = {
      {"0..100", {false, 0, 0, 100, 10}, false, 0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
      {"fixed 5..6", {false, 0, 5, 6, 0.2}, false, 0, {5, 5.2, 5.4, 5.6, 5.8, 6}},
      {"log to 500", {true, 10, 1, 500, 100}, false, 0, {1, 10, 100}},
      {"log to 1000", {true, 10, 1, 1000, 100}, false, 0, {1, 10, 100, 1000}},
      {"log from 0.1", {true, 10, 0.1, 10, 1}, false, 0, {0.1, 1, 10}},
      {"log, one power", {true, 10, 2, 50, 10}, false, 0, {2, 12, 22, 32, 42}},
      {"own step", {false, 0, 0, 100, 10}, true, 25, {0, 25, 50, 75, 100}},
      {"own step 0", {false, 0, 0, 100, 10}, true, 0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
      {"64 steps", {false, 0, 0, 64, 1}, false, 0, {0, 16, 32, 48, 64}},
      {"tiny own step", {false, 0, 0, 100, 10}, true, 0.001, {0, 25, 50, 75, 100}},
      {"base near 1", {true, 1.0000000000000002, 1, 2, 1}, false, 0, {1, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(axis_tick_values(c.scale, c.own, c.own_step), c.want) << c.name;

  // Every tick list stays within 64 values, whatever the scale.
  EXPECT_LE(axis_tick_values({true, 1.0000000000000002, 1e-300, 1e300, 1}, false, 0).size(), 64u);
}

TEST(ChartAxes, ValuesMapOntoThePlot) {
  const ChartRect rect{10, 20, 200, 100};
  const ValueScale linear{false, 0, 0, 100, 10};
  // A vertical axis counts up from the bottom edge: 20 + 100 - 25 = 95. The next line passes true
  // for a horizontal one: 10 + 200 * 0.25 = 60.
  EXPECT_EQ(value_to_pixel(linear, rect, false, 25), 95);
  EXPECT_EQ(value_to_pixel(linear, rect, true, 25), 60);
  EXPECT_EQ(value_to_pixel(linear, rect, false, 500), 20);  // clamped
  // NaN lands on the axis minimum, the bottom edge at 20 + 100 = 120.
  EXPECT_EQ(value_to_pixel(linear, rect, false, kNaN), 120);
  ValueScale reversed = linear;
  reversed.reversed = true;
  // Reversed, the minimum sits at the top: 20 + 25 = 45.
  EXPECT_EQ(value_to_pixel(reversed, rect, false, 25), 45);
  const ValueScale log{true, 10, 1, 1000, 1};
  // Ten is one of the three powers between 1 and 1000, hence a third of the width.
  EXPECT_DOUBLE_EQ(value_to_pixel(log, rect, true, 10), 10 + 200.0 / 3);
  EXPECT_EQ(value_to_pixel(log, rect, true, kNaN), 10);
  // A negative value has no logarithm and is placed at the minimum, the left edge.
  EXPECT_EQ(value_to_pixel(log, rect, true, -5), 10);
}

TEST(ChartAxes, ValueAxisDrawsGridlinesLabelsMarksLinesAndTitles) {
  GroupFixture f("column", {{0, 87}});
  ChartAxisInput axis = value_axis();
  axis.major_gridlines = true;
  axis.major_tick_mark = "out";
  axis.title = "Revenue";
  axis.number_format = "#,##0\" units\"";  // refused for its s: the general rule applies
  f.bind_y(axis);
  ChartAxisInput category;
  category.id = "c";
  category.kind = ChartAxisKind::kCategory;
  category.title = "Region";
  f.bind_category(category);
  f.rebuild();
  RecordingSink sink;
  ChartEmitter emitter(sink);
  // The 40 after the rectangle is the room to the left of the plot; the side title is placed from
  // it at 50 - 40 + 4 = 14.
  const PlotRecord plot{{50, 10, 200, 100}, 40};
  paint_value_axis(emitter, f.layout, plot);

  // Eleven ticks from the top: gridline, label, mark; then two axis lines, then the titles.
  ASSERT_EQ(sink.items.size(), 11u * 3 + 2 + 2);
  const auto& grid = std::get<ChartLineItem>(sink.items[0]);
  EXPECT_EQ(grid, (ChartLineItem{"#D9D9D9", 50, 10, 250, 10, 0.5}));
  const auto& label = std::get<ChartTextItem>(sink.items[1]);
  EXPECT_EQ(label.text, "100");
  EXPECT_FALSE(label.centred);
  // Three characters at 5 px each. The box ends 13 px left of the plot, which puts its left edge
  // at 50 - 13 - 15 = 22.
  EXPECT_EQ(label.box_width, 15);
  EXPECT_EQ(label.x, 50 - 13 - 15);
  EXPECT_EQ(label.y, 10 + 2.5);
  // An "out" mark runs 7 px away from the plot, from x 43 to the axis at 50.
  EXPECT_EQ(std::get<ChartLineItem>(sink.items[2]), (ChartLineItem{"#666666", 43, 10, 50, 10, 1}));
  // Each tick emits three items, so the label of the eleventh is at 10 * 3 + 1 = 31.
  EXPECT_EQ(std::get<ChartTextItem>(sink.items[31]).text, "0");
  EXPECT_EQ(std::get<ChartLineItem>(sink.items[33]), (ChartLineItem{"#666666", 50, 10, 50, 110, 1}));
  EXPECT_EQ(std::get<ChartLineItem>(sink.items[34]), (ChartLineItem{"#666666", 50, 110, 250, 110, 1}));
  const auto& side = std::get<ChartTextItem>(sink.items[35]);
  EXPECT_EQ(side.text, "Revenue");
  EXPECT_EQ(side.x, 50 - 40 + 4);
  EXPECT_EQ(side.y, 10 - 5);
  EXPECT_EQ(side.box_width, 40 + 200 - 4);
  const auto& under = std::get<ChartTextItem>(sink.items[36]);
  EXPECT_EQ(under.text, "Region");
  EXPECT_EQ(under.y, 110 + 6 + 7 + 10 + 10);

  // A hidden axis keeps its gridlines, lines and titles but has no labels or marks.
  axis.hidden = true;
  f.bind_y(axis);
  f.rebuild();
  RecordingSink hidden;
  ChartEmitter hidden_emitter(hidden);
  paint_value_axis(hidden_emitter, f.layout, plot);
  // Eleven gridlines and two axis lines are left once the tick marks are gone.
  EXPECT_EQ(hidden.of<ChartLineItem>().size(), 11u + 2);
  EXPECT_EQ(hidden.texts(), (std::vector<std::string>{"Revenue", "Region"}));

  // A spent budget ends the whole axis at the next tick.
  RecordingSink cut;
  ChartEmitter small(cut, 4);
  paint_value_axis(small, f.layout, plot);
  EXPECT_EQ(cut.items.size(), 4u);
  // The budget of 4 pays for the first tick's gridline, label and mark and for the second tick's
  // gridline. The axis lines and titles that come after the ticks are dropped as well.
  EXPECT_TRUE(std::holds_alternative<ChartLineItem>(cut.items[3]));
}

TEST(ChartAxes, BarAndSecondaryAxesSitElsewhere) {
  GroupFixture bar("bar", {{0, 87}});
  RecordingSink sink;
  ChartEmitter emitter(sink);
  // In a bar chart the value axis runs horizontally, so gridlines are vertical and the first
  // label, 100, belongs to the right edge.
  paint_value_axis(emitter, bar.layout, {{0, 0, 100, 50}, 0});
  // No axis record: gridlines are drawn; the labels are centred under the plot.
  const std::vector<ChartTextItem> labels = sink.of<ChartTextItem>();
  ASSERT_EQ(labels.size(), 11u);
  EXPECT_EQ(labels[0].text, "100");
  EXPECT_TRUE(labels[0].centred);
  // A box of 30 px centred on x = 100 starts at 85, so half of it reaches past the plot.
  EXPECT_EQ(labels[0].x, 100 - 15);
  EXPECT_EQ(labels[0].box_width, 30);
  EXPECT_EQ(labels[0].y, 50 + 13 + 7.5);
  EXPECT_EQ(std::get<ChartLineItem>(sink.items[0]), (ChartLineItem{"#D9D9D9", 100, 0, 100, 50, 0.5}));

  GroupFixture line("line", {{0, 87}});
  ChartAxisInput axis = value_axis();
  axis.major_tick_mark = "cross";
  line.bind_y(axis);
  line.rebuild();
  // Set on the layout itself, after the last rebuild, and not through the axis record.
  line.layout.on_secondary_axis = true;
  RecordingSink secondary;
  ChartEmitter secondary_emitter(secondary);
  paint_value_axis(secondary_emitter, line.layout, {{0, 0, 100, 50}, 0});
  const std::vector<ChartLineItem> lines = secondary.of<ChartLineItem>();
  ASSERT_EQ(lines.size(), 11u + 1);  // marks and one axis line; no gridlines without the switch
  // A "cross" mark is as long as an "out" one, 7 px, but straddles the axis: 3.5 px to each side
  // of x = 100.
  EXPECT_EQ(lines[0], (ChartLineItem{"#666666", 103.5, 0, 96.5, 0, 1}));
  EXPECT_EQ(lines.back(), (ChartLineItem{"#666666", 100, 0, 100, 50, 1}));
  // Labels of a secondary axis start 13 px to the right of the plot, the same gap that a primary
  // axis keeps on the left.
  EXPECT_EQ(secondary.of<ChartTextItem>()[0].x, 100 + 13);
}

TEST(ChartAxes, MinorGridlinesFollowTheirOwnStep) {
  GroupFixture f("column", {{0, 87}});
  ChartAxisInput axis = value_axis();
  axis.minor_gridlines = true;
  axis.minor_unit = 0;  // no usable step: the major one
  // Hiding the axis takes away labels and marks, so the lines counted below are minor gridlines
  // and axis lines.
  axis.hidden = true;
  f.bind_y(axis);
  f.rebuild();
  RecordingSink sink;
  ChartEmitter emitter(sink);
  paint_value_axis(emitter, f.layout, {{0, 0, 100, 100}, 0});
  const std::vector<ChartLineItem> lines = sink.of<ChartLineItem>();
  ASSERT_EQ(lines.size(), 11u + 2);
  // Minor gridlines start from the bottom, value 0 at y = 100, while the major ones are emitted
  // from the top. They are half as thick, 0.25 against 0.5.
  EXPECT_EQ(lines[0], (ChartLineItem{"#D9D9D9", 0, 100, 100, 100, 0.25}));
}

TEST(ChartAxes, CategoryLabelsSplitCentreAndReverse) {
  GroupFixture f("column", {{1, 2, 3}});
  f.set_categories(0, {"North\nEast", "a\n\nb", " c "});
  f.rebuild();
  RecordingSink sink;
  ChartEmitter emitter(sink);
  paint_category_labels(emitter, f.layout, {0, 0, 300, 100}, 3);
  const std::vector<ChartTextItem> items = sink.of<ChartTextItem>();
  // Three categories give five items: two lines, two lines around an empty one that emits nothing,
  // and one line trimmed of its spaces.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"North", "East", "a", "b", "c"}));
  EXPECT_EQ(items[0].y, 100 + 13 + 7.5);
  // Each further line of a label sits 12 px lower.
  EXPECT_EQ(items[1].y, 100 + 13 + 7.5 + 12);
  EXPECT_EQ(items[3].y, 100 + 13 + 7.5 + 24);  // the empty middle line keeps its place
  EXPECT_EQ(items[0].x, 0);
  // Each category gets an equal slot, 300 / 3 = 100 px, and its label box fills it.
  EXPECT_EQ(items[0].box_width, 100);
  EXPECT_TRUE(items[0].centred);
  EXPECT_EQ(items[4].x, 200);

  // A hundred categories on 500 px: boxes of 32 px, overlapping.
  GroupFixture many("column", {std::vector<double>(100, 1)});
  RecordingSink crowded;
  ChartEmitter crowded_emitter(crowded);
  paint_category_labels(crowded_emitter, many.layout, {0, 0, 500, 100}, 100);
  const std::vector<ChartTextItem> boxes = crowded.of<ChartTextItem>();
  ASSERT_EQ(boxes.size(), 100u);
  EXPECT_EQ(boxes[0].box_width, 32);
  // The slot is 500 / 100 = 5 px wide with its centre at 2.5. The box does not shrink below the 32
  // px seen here, so it starts left of the plot, at -13.5.
  EXPECT_EQ(boxes[0].x, 2.5 - 16);
  // Without category names the labels are numbers counted from 1.
  EXPECT_EQ(boxes[0].text, "1");

  // midCat with one category: centred on the left edge. Bars run the categories in reverse.
  GroupFixture one("line", {{5}});
  ChartAxisInput axis = value_axis();
  axis.cross_between = "midCat";
  one.bind_y(axis);
  one.rebuild();
  RecordingSink mid;
  ChartEmitter mid_emitter(mid);
  paint_category_labels(mid_emitter, one.layout, {10, 0, 300, 100}, 1);
  // The box is as wide as the plot, 300 px, and centred on x = 10, so it starts at -140.
  EXPECT_EQ(mid.of<ChartTextItem>()[0].x, 10 - 150);

  GroupFixture bar("bar", {{1, 2}});
  RecordingSink reversed;
  ChartEmitter reversed_emitter(reversed);
  paint_category_labels(reversed_emitter, bar.layout, {0, 0, 200, 100}, 2);
  // Two slots of 100 px: the first category takes the second slot, which starts at x = 100.
  EXPECT_EQ(reversed.of<ChartTextItem>()[0].x, 100);
}

TEST(ChartAxes, AxisMarginsFromLabelsAndTitles) {
  GroupFixture column("column", {{0, 87}});
  const AxisMargins plain = measure_axis_margins(&column.layout, 400);
  EXPECT_EQ(plain.left, 37.5);
  EXPECT_EQ(plain.top, 4.6);
  EXPECT_EQ(plain.right, 4.6);
  EXPECT_EQ(plain.bottom, 1 * 10 + 6 + 7 + 9.5);

  column.set_categories(0, {"North\nEast", "South"});
  column.rebuild();
  // The two-line category adds one line of 12 px to the bottom: 32.5 + 12 = 44.5.
  EXPECT_EQ(measure_axis_margins(&column.layout, 400).bottom, 44.5);

  ChartAxisInput axis = value_axis();
  axis.hidden = true;
  axis.title = "";  // present but empty: no room
  column.bind_y(axis);
  column.rebuild();
  const AxisMargins hidden = measure_axis_margins(&column.layout, 400);
  // Hiding the axis frees the room for its labels. The bar chart below has the same 14.1, as its
  // value labels are under the plot.
  EXPECT_EQ(hidden.left, 14.1);
  EXPECT_EQ(hidden.top, 4.6);

  axis.hidden = false;
  axis.title = "Value";
  column.bind_y(axis);
  column.rebuild();
  // The title adds 14 px to the 37.5 that the labels need.
  EXPECT_EQ(measure_axis_margins(&column.layout, 400).left, 14 + 37.5);

  GroupFixture bar("bar", {});
  const AxisMargins bars = measure_axis_margins(&bar.layout, 400);
  EXPECT_EQ(bars.left, 14.1);
  EXPECT_EQ(bars.overhang, 7.5);  // "1.2" at 5 px a character, halved
  EXPECT_EQ(bars.right, 4.6 + 7.5);
  EXPECT_EQ(bars.bottom, 6 + 7 + 9.5 + 10);

  // A null layout is accepted and gives default margins.
  EXPECT_EQ(measure_axis_margins(nullptr, 400), AxisMargins{});
}

TEST(ChartAxes, HorizontalValueScaleOfScatterGroups) {
  const struct {
    const char* name;
    std::vector<double> xs;
    // Unlike the vertical value axis, this one takes a log base without a given minimum: data from
    // 3 to 97 gives a log scale from 3 to 97.
    std::optional<double> min, log_base;
    ValueScale want;
  } cases[] = {
      {"3..97", {3, 50, 97}, {}, {}, {false, 0, 0, 100, 10}},
      {"all 5", {5, 5}, {}, {}, {false, 0, 0, 1, 0.1}},
      {"single -2", {-2}, {}, {}, {false, 0, -2, -1, 0.1}},
      {"min 10", {12, 80}, 10, {}, {false, 0, 10, 80, 10}},
      {"log", {3, 97}, {}, 10, {true, 10, 3, 97, 10}},
  };
  for (const auto& c : cases) {
    // One y value of 1 for each x, so that each x belongs to a point that can be placed.
    GroupFixture f("scatter", {std::vector<double>(c.xs.size(), 1)});
    f.set_x_values(0, c.xs);
    if (c.min || c.log_base) {
      ChartAxisInput axis = value_axis();
      axis.min = c.min;
      axis.logarithmic_base = c.log_base;
      f.bind_x(axis);
    }
    f.rebuild();
    EXPECT_EQ(x_value_axis_scale(f.layout, 400), c.want) << c.name;
  }

  // The last tick label hangs over the right edge by half its width.
  GroupFixture scatter("scatter", {{1, 2, 3}});
  scatter.set_x_values(0, {3, 50, 97});
  scatter.rebuild();
  // The label "100" is 15 px wide, and half of it is 7.5.
  EXPECT_EQ(measure_axis_margins(&scatter.layout, 400).overhang, 7.5);
  RecordingSink sink;
  ChartEmitter emitter(sink);
  paint_x_axis_labels(emitter, scatter.layout, {0, 0, 400, 100}, x_value_axis_scale(scatter.layout, 400));
  const std::vector<ChartTextItem> labels = sink.of<ChartTextItem>();
  ASSERT_EQ(labels.size(), 11u);
  EXPECT_EQ(labels[10].text, "100");
  // As on the bar chart, the 30 px box is centred on the tick at x = 400.
  EXPECT_EQ(labels[10].x, 400 - 15);
  EXPECT_EQ(labels[10].y, 100 + 13 + 7.5);

  // Without a placeable point there are no labels.
  GroupFixture unplaceable("scatter", {{kNaN}});
  unplaceable.set_x_values(0, {3});
  unplaceable.rebuild();
  RecordingSink none;
  ChartEmitter none_emitter(none);
  paint_x_axis_labels(none_emitter, unplaceable.layout, {0, 0, 400, 100}, ValueScale{});
  EXPECT_TRUE(none.items.empty());
}

}  // namespace
}  // namespace qmd::drawingml::chart::chart_axes_test
