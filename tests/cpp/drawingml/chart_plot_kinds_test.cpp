// Area, stock, surface, pie, doughnut, radar, scatter and bubble groups.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/chart_fixtures.hpp"
#include "drawingml/chart_plot_kinds.hpp"
#include "drawingml/chart_shared.hpp"
#include "drawingml/preset_frame.hpp"

namespace qmd::drawingml::chart::chart_plot_kinds_test {
namespace {

using testing::fixed_axis;
using testing::GroupFixture;
using testing::kPlot;
using testing::RecordingSink;

// Stands for a missing value or coordinate in the series data.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Filters the recorded items of one kind by colour, matching lines by stroke and the other kinds
// by fill. The order of sink.of is kept, so tests can index the result by drawing order. Items
// that share a colour come back together: axis lines in #666666 precede the stock lines of the
// same colour.
template <class T>
std::vector<T> with_colour(const RecordingSink& sink, std::string_view colour) {
  std::vector<T> out;
  for (const T& item : sink.of<T>()) {
    if constexpr (std::is_same_v<T, ChartLineItem>) {
      if (item.stroke == colour) out.push_back(item);
    } else {
      if (item.fill == colour) out.push_back(item);
    }
  }
  return out;
}

// Collects the end points of move and line commands in path order. Other commands add nothing, so
// the counts in the tests are corners and do not include a closing command.
std::vector<std::pair<double, double>> vertices(const ChartPathItem& path) {
  std::vector<std::pair<double, double>> out;
  for (const GeometryPathCommand& c : path.commands) {
    if (const auto* m = std::get_if<docx::PathMoveTo>(&c)) out.emplace_back(m->x, m->y);
    if (const auto* l = std::get_if<docx::PathLineTo>(&c)) out.emplace_back(l->x, l->y);
  }
  return out;
}

// Coordinates may differ by rounding noise up to 1e-9, but colour and stroke width must match
// exactly.
void expect_line(const ChartLineItem& got, const ChartLineItem& want) {
  EXPECT_EQ(got.stroke, want.stroke);
  EXPECT_NEAR(got.x1, want.x1, 1e-9);
  EXPECT_NEAR(got.y1, want.y1, 1e-9);
  EXPECT_NEAR(got.x2, want.x2, 1e-9);
  EXPECT_NEAR(got.y2, want.y2, 1e-9);
  EXPECT_EQ(got.stroke_width, want.stroke_width);
}

// Compares the fill and the four geometry fields; a stroke on the rectangle would go unnoticed
// here.
void expect_rect(const ChartRectItem& got, const ChartRectItem& want) {
  EXPECT_EQ(got.fill, want.fill);
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.width, want.width, 1e-9);
  EXPECT_NEAR(got.height, want.height, 1e-9);
}

// Runs a painter with the common three-argument signature on a fresh sink and returns what it
// recorded. The layout is used as it stands, so a test that changes axes or series calls rebuild
// first. The pie and radar painters take a region as well and are called directly.
RecordingSink paint(void (*rule)(ChartEmitter&, const PlotGroupLayout&, const PlotRecord&), GroupFixture& f,
                    uint32_t budget = kChartItemBudget) {
  RecordingSink sink;
  ChartEmitter emitter(sink, budget);
  rule(emitter, f.layout, kPlot);
  return sink;
}

TEST(ChartAreas, CategoryPlacesBasesAndStacking) {
  {  // midCat puts the points on the edges; otherwise in the middle of each category.
    // The plot runs from x 50 to 450 and from y 20 to 220, with y growing downwards. Three points
    // on the edges sit 400 / 2 apart at 50, 250 and 450; otherwise each category is 400 / 3 wide
    // and its point lies half a width in, the first at about 116.7.
    for (const bool mid : {true, false}) {
      GroupFixture f("area", {{1, 2, 3}});
      ChartAxisInput axis = fixed_axis(0, 4);
      if (mid) axis.cross_between = "midCat";
      f.bind_y(axis);
      f.rebuild();
      const RecordingSink sink = paint(paint_area_group, f);
      const std::vector<ChartPathItem> paths = with_colour<ChartPathItem>(sink, "#4472C4");
      ASSERT_EQ(paths.size(), 1u);
      const auto v = vertices(paths[0]);
      // Three corners along the values and three back along the base.
      ASSERT_EQ(v.size(), 6u);
      const std::vector<double> want = mid ? std::vector<double>{50, 250, 450}
                                           : std::vector<double>{50 + 400 / 6.0, 250, 50 + 2000 / 6.0};
      for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(v[i].first, want[i], 1e-9) << mid;
      EXPECT_EQ(paths[0].x, 50);
      EXPECT_EQ(paths[0].width, 400);  // bounds are the plot
      // The outline is made of separate lines between neighbouring points, so three points give
      // two.
      EXPECT_EQ(with_colour<ChartLineItem>(sink, "#4472C4").size(), 2u);
    }
  }
  {  // Unstacked: the polygon closes along 0 when it is on the scale, else along the minimum.
    // On -1 to 3 one unit is 200 / 4 = 50 high, which puts 0 at 220 - 50 = 170. On 1 to 3 zero is
    // off the scale, so the base falls to the minimum at the bottom of the plot, 220.
    const struct {
      double min, max, base_y;
    } cases[] = {{-1, 3, 170}, {1, 3, 220}};
    for (const auto& c : cases) {
      GroupFixture f("area", {{2, -1}});
      f.bind_y(fixed_axis(c.min, c.max));
      f.rebuild();
      const RecordingSink sink = paint(paint_area_group, f);
      const auto v = vertices(with_colour<ChartPathItem>(sink, "#4472C4").at(0));
      // With two categories, corners 0 and 1 follow the values and corners 2 and 3 return along
      // the base.
      EXPECT_DOUBLE_EQ(v[2].second, c.base_y);
      EXPECT_DOUBLE_EQ(v[3].second, c.base_y);
    }
  }
  {  // Stacked: the second polygon lies between the first series' top and its own.
    // One unit is 50 high. The second series adds to the first, so its tops are 1 + 2 = 3 and 1 +
    // 1 = 2, and its lower side follows the first series at 1.
    GroupFixture f("area", {{1, 1}, {2, 1}}, "stacked");
    f.bind_y(fixed_axis(0, 4));
    f.rebuild();
    const RecordingSink sink = paint(paint_area_group, f);
    const auto v = vertices(with_colour<ChartPathItem>(sink, "#ED7D31").at(0));
    EXPECT_DOUBLE_EQ(v[0].second, 220 - 150);  // top 3
    EXPECT_DOUBLE_EQ(v[1].second, 220 - 100);  // top 2
    EXPECT_DOUBLE_EQ(v[2].second, 220 - 50);   // base 1
    EXPECT_DOUBLE_EQ(v[3].second, 220 - 50);
  }
  {  // One category: a polygon of two points and no edge.
    GroupFixture f("area", {{2}});
    f.bind_y(fixed_axis(0, 4));
    f.rebuild();
    const RecordingSink sink = paint(paint_area_group, f);
    // The two corners are the value and the base beneath it; a line needs two neighbouring points,
    // so no edge is drawn.
    EXPECT_EQ(vertices(with_colour<ChartPathItem>(sink, "#4472C4").at(0)).size(), 2u);
    EXPECT_TRUE(with_colour<ChartLineItem>(sink, "#4472C4").empty());
  }
}

TEST(ChartStock, RolesTicksAndBars) {
  {  // Three series: high, low, close; a high-low line and a close tick to the right.
    // One unit is 20 high and the only category is centred at 250. High 8 lies at 220 - 160 = 60,
    // low 2 at 180 and close 5 at 120; the tick reaches 12 to the right. The high-low line appears
    // although this case does not ask for it, unlike the four-series case further down, which gets
    // none.
    GroupFixture f("stock", {{8}, {2}, {5}});
    f.bind_y(fixed_axis(0, 10));
    f.rebuild();
    const RecordingSink sink = paint(paint_stock_group, f);
    const std::vector<ChartLineItem> lines = with_colour<ChartLineItem>(sink, "#666666");
    ASSERT_EQ(lines.size(), 4u);  // two axis lines, then the high-low line and the tick
    expect_line(lines[2], ChartLineItem{"#666666", 250, 60, 250, 180, 1});
    expect_line(lines[3], ChartLineItem{"#666666", 250, 120, 262, 120, 1});
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"1"});
  }
  {  // Four series with up-down bars: white when close >= open (left edge stroked), grey when below.
    // The series are open, high, low and close, in that order. Category 0 opens at 2 and closes at
    // 6, category 1 does the reverse, so both bars span y 100 to 180 and differ in colour alone.
    // Each category is 200 wide, which centres the bars at 150 and 350.
    GroupFixture f("stock", {{2, 6}, {8, 8}, {1, 1}, {6, 2}});
    f.bind_y(fixed_axis(0, 10));
    f.group.up_down_bars = true;
    f.group.hi_low_lines = true;
    f.rebuild();
    const RecordingSink sink = paint(paint_stock_group, f);
    const std::vector<ChartRectItem> white = with_colour<ChartRectItem>(sink, "#FFFFFF");
    const std::vector<ChartRectItem> grey = with_colour<ChartRectItem>(sink, "#666666");
    ASSERT_EQ(white.size(), 1u);
    ASSERT_EQ(grey.size(), 1u);
    expect_rect(white[0], ChartRectItem{"#FFFFFF", 150 - 12, 100, 24, 80});
    expect_rect(grey[0], ChartRectItem{"#666666", 350 - 12, 100, 24, 80});
    // Per category: high-low line, then for the up bar its left edge.
    const std::vector<ChartLineItem> lines = with_colour<ChartLineItem>(sink, "#666666");
    // Two axis lines come first, then the high-low line and left edge of category 0, then the
    // high-low line of category 1. The down bar adds no edge line, which makes index 3 the edge of
    // the white bar.
    ASSERT_EQ(lines.size(), 2u + 3u);
    expect_line(lines[3], ChartLineItem{"#666666", 138, 100, 138, 180, 1});
  }
  {  // Four series without up-down bars or high-low lines: open and close ticks.
    GroupFixture f("stock", {{2}, {8}, {1}, {6}});
    f.bind_y(fixed_axis(0, 10));
    f.rebuild();
    const RecordingSink sink = paint(paint_stock_group, f);
    const std::vector<ChartLineItem> lines = with_colour<ChartLineItem>(sink, "#666666");
    ASSERT_EQ(lines.size(), 4u);
    // Open 2 lies at y 180 with its tick to the left of the centre; close 6 lies at y 100 with its
    // tick to the right.
    expect_line(lines[2], ChartLineItem{"#666666", 238, 180, 250, 180, 1});
    expect_line(lines[3], ChartLineItem{"#666666", 250, 100, 262, 100, 1});
  }
  {  // Six series: only the last four count (open 3 here, close 0).
    // Taking the first four series instead would give open 9 and close 8, a bar at y 40 with
    // height 20, so the expected 160 and 60 tell the two choices apart.
    GroupFixture f("stock", {{9}, {9}, {3}, {8}, {1}, {0}});
    f.bind_y(fixed_axis(0, 10));
    f.group.up_down_bars = true;
    f.rebuild();
    const RecordingSink sink = paint(paint_stock_group, f);
    const std::vector<ChartRectItem> grey = with_colour<ChartRectItem>(sink, "#666666");
    ASSERT_EQ(grey.size(), 1u);  // close 0 below open 3: a down bar (no record: bars drawn)
    EXPECT_DOUBLE_EQ(grey[0].y, 220 - 60);
    EXPECT_DOUBLE_EQ(grey[0].height, 60);
  }
}

TEST(ChartSurface, BandsGridAndLabels) {
  for (const bool reversed : {false, true}) {
    // One series makes one row, and its three categories make three cells, recorded in category
    // order for the values 0, 50 and 100.
    GroupFixture f("surface", {{0, 50, 100}});
    ChartAxisInput axis = fixed_axis(0, 100, 20);
    axis.reversed = reversed;
    f.bind_y(axis);
    f.series(0).name = "Row";
    f.rebuild();
    const RecordingSink sink = paint(paint_surface_group, f);
    ASSERT_GE(sink.items.size(), 2u);
    // The axis lines come first in the recording, so the cells are painted after them.
    expect_line(std::get<ChartLineItem>(sink.items[0]), ChartLineItem{"#666666", 50, 20, 50, 220, 1});
    expect_line(std::get<ChartLineItem>(sink.items[1]), ChartLineItem{"#666666", 50, 220, 450, 220, 1});
    std::vector<std::string> fills;
    for (const ChartRectItem& r : sink.of<ChartRectItem>()) fills.push_back(r.fill);
    // A reversed axis does not flip the colours.
    EXPECT_EQ(fills, (std::vector<std::string>{"#264478", "#A9D18E", "#9E480E"})) << reversed;
    // The series name precedes the category labels, which are plain counts from 1 here.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Row", "1", "2", "3"}));
  }
  {  // More series than the grid holds: the axis lines and the series names only.
    GroupFixture f("surface", {{1, 2}});
    f.series(0).name = "n";
    f.rebuild();
    // Repeats one series index in the finished layout, which gives 20000 rows without building as
    // many series. At two categories a row that would be 40000 cells. The change comes after
    // rebuild, since it is made to the layout itself.
    f.layout.series_indexes.assign(20000, f.layout.series_indexes[0]);
    const RecordingSink sink = paint(paint_surface_group, f);
    EXPECT_EQ(sink.items.size(), 2u + 20000u);
    EXPECT_TRUE(sink.of<ChartRectItem>().empty());
    // Category labels close the list in the ordinary case above, so a name in last place shows
    // that they are left out as well.
    EXPECT_EQ(sink.texts().back(), "n");
  }
  {  // Wireframe: the top and left edges of each cell.
    // Two series by two categories give four cells, each 200 wide and 100 high, with two lines per
    // cell after the two axis lines.
    GroupFixture f("surface", {{1, 2}, {3, 4}});
    f.group.wireframe = true;
    f.rebuild();
    const RecordingSink sink = paint(paint_surface_group, f);
    EXPECT_TRUE(sink.of<ChartRectItem>().empty());
    const std::vector<ChartLineItem> lines = sink.of<ChartLineItem>();
    ASSERT_EQ(lines.size(), 2u + 8u);
    // The first series is the bottom row, y 120 to 220. Its first cell gives a top edge from x 50
    // to 250 and then a left edge down to 220.
    expect_line(lines[2], ChartLineItem{"#666666", 50, 120, 250, 120, 0.5});  // bottom row first
    expect_line(lines[3], ChartLineItem{"#666666", 50, 120, 50, 220, 0.5});
  }
}

TEST(ChartPies, SliceAnglesAndSegments) {
  // Values 1, 1, 2 from 12 o'clock: -90° to 0°, 0° to 90°, 90° to 270°.
  GroupFixture f("pie", {{1, 1, 2}});
  RecordingSink sink;
  ChartEmitter emitter(sink);
  paint_pie_group(emitter, f.layout, ChartRect{0, 0, 400, 300});
  const std::vector<ChartPathItem> slices = sink.of<ChartPathItem>();
  ASSERT_EQ(slices.size(), 3u);
  // The radius is 0.45 of the shorter side, 0.45 × 300 = 135, around the centre of the region at
  // 200, 150.
  const double r = 135;
  const auto third = vertices(slices[2]);
  // A full turn has 48 segments, so the half turn of value 2 takes 24 and a quarter takes 12.
  // Angles grow clockwise on screen because y points down, which puts the start of the third
  // slice, 90°, at the bottom and its end at the top.
  ASSERT_EQ(third.size(), 2u + 24u);  // centre, start, 24 segments
  EXPECT_NEAR(third[1].first, 200, 1e-9);
  EXPECT_NEAR(third[1].second, 150 + r, 1e-9);
  EXPECT_NEAR(third.back().second, 150 - r, 1e-9);
  EXPECT_EQ(vertices(slices[0]).size(), 2u + 12u);
  EXPECT_NEAR(vertices(slices[0])[1].second, 150 - r, 1e-9);
  EXPECT_EQ(slices[0].fill, "#4472C4");  // slice colours run through the palette
  EXPECT_EQ(slices[2].fill, "#A5A5A5");
  EXPECT_EQ(slices[0].stroke, (ChartStroke{"#FFFFFF", 1}));
  // The bounds of a slice are the square around the whole disc and not around the slice, here 65,
  // 15 with sides of 270.
  EXPECT_EQ((ChartRect{slices[0].x, slices[0].y, slices[0].width, slices[0].height}),
            (ChartRect{200 - r, 150 - r, 2 * r, 2 * r}));
}

TEST(ChartPies, EdgeCases) {
  // One pie or doughnut and the geometry expected of its first slice. Rows without a hole size or
  // first angle leave the optionals empty, so the painter's defaults apply: 50 % for a doughnut
  // and 12 o'clock for the start.
  struct Case {
    const char* name;
    const char* type;
    std::vector<double> values;
    std::optional<double> hole, first_angle;
    ChartRect region;
    // Limits the number of items the emitter may draw. With room for two, the third value of 1, 1,
    // 2 drops out and the total becomes 2, so the first slice sweeps 180° where the full data
    // would give it 90°.
    uint32_t budget;
    size_t slices;
    // 0.45 of the shorter side, but at least 10: a region 20 wide would give 9 and is raised to
    // 10.
    double radius;
    // The hole is a percentage of the radius, held between 1 and 90: 95 counts as 90 and gives 135
    // × 0.9 = 121.5.
    double inner;        // of the first slice, 0 for a pie
    // firstSliceAngle counts from 12 o'clock, so 90° is taken off: 450 is 90 after a full turn and
    // starts at 0, and -90 gives -180, the same direction as 180.
    double start_angle;  // degrees, of the first slice, screen clockwise from +x
    double first_sweep;  // degrees
  };
  const ChartRect wide{0, 0, 400, 300};
  const Case cases[] = {
      {"one value: a full disc", "pie", {5}, {}, {}, wide, kChartItemBudget, 1, 135, 0, -90, 360},
      {"zero, missing and negative leave no gap", "pie", {0, kNaN, 1, -4, 1}, {}, {}, wide, kChartItemBudget, 2, 135,
       0, -90, 180},
      {"firstSliceAngle -90 starts at 9 o'clock", "pie", {1, 1}, {}, -90, wide, kChartItemBudget, 2, 135, 0, 180, 180},
      {"firstSliceAngle 450 is 90", "pie", {1, 1}, {}, 450, wide, kChartItemBudget, 2, 135, 0, 0, 180},
      {"doughnut hole 0 becomes 1 %", "doughnut", {1}, 0, {}, wide, kChartItemBudget, 1, 135, 1.35, -90, 360},
      {"doughnut hole 95 becomes 90 %", "doughnut", {1}, 95, {}, wide, kChartItemBudget, 1, 135, 121.5, -90, 360},
      {"doughnut without a hole size: 50 %", "doughnut", {1}, {}, {}, wide, kChartItemBudget, 1, 135, 67.5, -90, 360},
      {"ofPie has no hole", "ofPie", {1}, 50, {}, wide, kChartItemBudget, 1, 135, 0, -90, 360},
      {"a narrow region: radius 10", "pie", {1}, {}, {}, {0, 0, 20, 300}, kChartItemBudget, 1, 10, 0, -90, 360},
      {"room for two items: two slices share the turn", "pie", {1, 1, 2}, {}, {}, wide, 2, 2, 135, 0, -90, 180},
  };
  for (const Case& c : cases) {
    GroupFixture f(c.type, {c.values});
    f.group.hole_size = c.hole;
    f.group.first_slice_angle = c.first_angle;
    RecordingSink sink;
    ChartEmitter emitter(sink, c.budget);
    paint_pie_group(emitter, f.layout, c.region);
    const std::vector<ChartPathItem> slices = sink.of<ChartPathItem>();
    ASSERT_EQ(slices.size(), c.slices) << c.name;
    const double cx = c.region.x + c.region.width / 2, cy = c.region.y + c.region.height / 2;
    EXPECT_NEAR(slices[0].width, 2 * c.radius, 1e-9) << c.name;
    const auto v = vertices(slices[0]);
    // Repeats the painter's rule of 48 segments a turn, rounded up and never fewer than two: a
    // sweep of 180 gives 24, a full disc 48.
    const size_t segments = static_cast<size_t>(std::max(2.0, std::ceil(c.first_sweep / 360 * 48)));
    const double a0 = c.start_angle * kPi / 180;
    const double a1 = (c.start_angle + c.first_sweep) * kPi / 180;
    if (c.inner == 0) {
      // The centre, the start of the arc and one point for each segment.
      ASSERT_EQ(v.size(), segments + 2) << c.name;
      EXPECT_NEAR(v[0].first, cx, 1e-9);
      EXPECT_NEAR(v[1].first, cx + c.radius * std::cos(a0), 1e-9) << c.name;
      EXPECT_NEAR(v[1].second, cy + c.radius * std::sin(a0), 1e-9) << c.name;
      EXPECT_NEAR(v.back().first, cx + c.radius * std::cos(a1), 1e-9) << c.name;
    } else {
      // A ring slice has no centre corner. It follows the outer arc forwards and the inner arc
      // backwards, each with segments + 1 points, so index segments + 1 is the inner point at the
      // end angle and the last corner is the inner point at the start angle.
      ASSERT_EQ(v.size(), 2 * (segments + 1)) << c.name;
      EXPECT_NEAR(v[segments + 1].second, cy + c.inner * std::sin(a1), 1e-9) << c.name;
      EXPECT_NEAR(std::hypot(v.back().first - cx, v.back().second - cy), c.inner, 1e-9) << c.name;
    }
  }
}

TEST(ChartPies, OnlyTheFirstSeriesIsDrawn) {
  GroupFixture f("pie", {{1, 1}, {5, 5, 5}});
  RecordingSink sink;
  ChartEmitter emitter(sink);
  paint_pie_group(emitter, f.layout, ChartRect{0, 0, 400, 300});
  // Two slices are the first series; drawing both series would give five.
  EXPECT_EQ(sink.of<ChartPathItem>().size(), 2u);
}

TEST(ChartPies, ExplosionMovesSliceAndLabel) {
  GroupFixture f("pie", {{1, 1}});
  ChartPointInput point;
  point.index = 1;
  point.explosion = 25;
  // The span refers to the local point without owning it, so the point must stay alive until
  // painting is done.
  f.series(0).points = std::span<const ChartPointInput>(&point, 1);
  ChartDataLabelSettings labels;
  labels.show_value = true;
  f.series(0).data_labels = labels;
  f.rebuild();
  RecordingSink sink;
  ChartEmitter emitter(sink);
  // 0.45 × 222.22 is a radius of 100, so an explosion of 25 percent moves the slice by 25.
  paint_pie_group(emitter, f.layout, ChartRect{0, 0, 500, 222.22222222222223});  // r = 100
  const std::vector<ChartPathItem> slices = sink.of<ChartPathItem>();
  ASSERT_EQ(slices.size(), 2u);
  EXPECT_NEAR(slices[0].x, 250 - 100, 1e-9);
  // The second slice runs from 6 o'clock to 12 o'clock through 9: its middle points left.
  EXPECT_NEAR(slices[1].x, 250 - 25 - 100, 1e-9);
  // The second slice is pushed straight left, so the centre of its bounds keeps its height at half
  // the region, 111.11, while x changes.
  EXPECT_NEAR(slices[1].y + 100, 111.11111111111111, 1e-9);
  const std::vector<ChartTextItem> texts = sink.of<ChartTextItem>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NEAR(texts[1].x, 250 - 25 - 62, 1e-9);  // 0.62 r from the moved centre
}

TEST(ChartRadar, RingsSpokesAndSeries) {
  {  // 5 categories on 0 … 100 with ticks every 20: five rings of five lines (0 is skipped).
    GroupFixture f("radar", {{10, 20, 30, 40, 50}});
    // Ticks fall at 0, 20, 40, 60, 80 and 100. The ring at 0 would have no radius, which leaves
    // five rings, each with one line per category.
    ChartAxisInput axis = fixed_axis(0, 100, 20);
    f.bind_y(axis);
    f.rebuild();
    RecordingSink sink;
    ChartEmitter emitter(sink);
    paint_radar_group(emitter, f.layout, kPlot, ChartRect{0, 0, 400, 300});
    const std::vector<ChartLineItem> rings = with_colour<ChartLineItem>(sink, "#D9D9D9");
    EXPECT_EQ(rings.size(), 25u);
    const std::vector<ChartLineItem> spokes = with_colour<ChartLineItem>(sink, "#666666");
    ASSERT_EQ(spokes.size(), 5u);
    const double r = 102;  // 0.34 × 300
    expect_line(spokes[0], ChartLineItem{"#666666", 152, 150, 152, 150 - r, 0.5});  // first spoke up
    EXPECT_EQ(sink.texts().size(), 5u);
    // Five points joined in a loop need five lines, the last one leading back to the first point.
    EXPECT_EQ(with_colour<ChartLineItem>(sink, "#4472C4").size(), 5u);  // a closed loop
    EXPECT_EQ(sink.of<ChartPathItem>().size(), 5u);                       // markers
    // Order: every ring, then spoke and label pairs, then the series.
    EXPECT_TRUE(std::holds_alternative<ChartLineItem>(sink.items[25]));
    EXPECT_TRUE(std::holds_alternative<ChartTextItem>(sink.items[26]));
  }
  {  // Rings are drawn without a majorGridlines switch, and not when its line is switched off.
    for (const bool off : {false, true}) {
      GroupFixture f("radar", {{1, 2, 3}});
      ChartAxisInput axis = fixed_axis(0, 4, 1);
      // The two switches are separate: clearing this flag keeps the rings, while the line setting
      // below removes them. Ticks 1 to 4 over three categories make the 12 lines expected.
      axis.major_gridlines = false;
      if (off) axis.major_gridline_line = ChartLineSettings{true};
      f.bind_y(axis);
      f.rebuild();
      RecordingSink sink;
      ChartEmitter emitter(sink);
      paint_radar_group(emitter, f.layout, kPlot, ChartRect{0, 0, 400, 300});
      EXPECT_EQ(with_colour<ChartLineItem>(sink, "#D9D9D9").size(), off ? 0u : 12u);
    }
  }
  {  // Two categories: each ring and the series are one segment.
    // A loop through two points would draw the same segment twice, so one is enough. The ticks at
    // 50 and 100 give two rings, hence two grid lines.
    GroupFixture f("radar", {{10, 20}});
    f.bind_y(fixed_axis(0, 100, 50));
    f.group.radar_style = "standard";
    f.rebuild();
    RecordingSink sink;
    ChartEmitter emitter(sink);
    paint_radar_group(emitter, f.layout, kPlot, ChartRect{0, 0, 400, 300});
    EXPECT_EQ(with_colour<ChartLineItem>(sink, "#D9D9D9").size(), 2u);
    EXPECT_EQ(with_colour<ChartLineItem>(sink, "#4472C4").size(), 1u);
    EXPECT_TRUE(sink.of<ChartPathItem>().empty());  // "standard" draws no markers
  }
  {  // A reversed value axis: zero-length spokes, mirrored radii; "filled" draws one polygon.
    // On the reversed axis the maximum, 100, sits at the centre and 0 at the rim. A spoke runs
    // from the centre to the place of the maximum, so both of its ends coincide.
    GroupFixture f("radar", {{100, 0, 50}});
    ChartAxisInput axis = fixed_axis(0, 100, 50);
    axis.reversed = true;
    f.bind_y(axis);
    f.group.radar_style = "filled";
    f.rebuild();
    RecordingSink sink;
    ChartEmitter emitter(sink);
    paint_radar_group(emitter, f.layout, kPlot, ChartRect{0, 0, 400, 300});
    for (const ChartLineItem& spoke : with_colour<ChartLineItem>(sink, "#666666")) {
      EXPECT_EQ(spoke.x1, spoke.x2);
      EXPECT_EQ(spoke.y1, spoke.y2);
    }
    const std::vector<ChartPathItem> polygons = with_colour<ChartPathItem>(sink, "#4472C4");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_TRUE(with_colour<ChartLineItem>(sink, "#4472C4").empty());
    const auto v = vertices(polygons[0]);
    EXPECT_NEAR(v[0].second, 150, 1e-9);        // 100 sits at the centre
    // The second of three categories lies a third of a turn clockwise from the top, at 120° - 90°
    // = 30°.
    EXPECT_NEAR(v[1].first, 152 + 102 * std::cos(2 * kPi / 3 - kPi / 2), 1e-9);  // 0 at the rim
    EXPECT_EQ(polygons[0].x, kPlot.plot.x);      // bounds are the plot rectangle
  }
}

TEST(ChartScatter, StylesGapsAndNaN) {
  struct Case {
    std::optional<std::string_view> style;
    size_t segments, markers;
  };
  const Case cases[] = {{std::nullopt, 1, 3}, {"lineMarker", 1, 3}, {"smoothMarker", 1, 3}, {"odd", 1, 3},
                        {"line", 1, 0},       {"smooth", 1, 0},     {"marker", 0, 3},       {"none", 0, 0}};
  for (const Case& c : cases) {
    // The missing y removes point 1 and the missing x below removes point 4. Points 0, 2 and 3
    // remain, and since a line joins direct neighbours only, 2 to 3 is the single segment.
    GroupFixture f("scatter", {{1, kNaN, 3, 4, 5}});
    f.set_x_values(0, {1, 2, 3, 4, kNaN});
    f.bind_y(fixed_axis(0, 10));
    ChartAxisInput x = fixed_axis(0, 10);
    // Gives the horizontal axis an id of its own, since both axes come from the same helper.
    x.id = "x";
    f.bind_x(x);
    // No style and an unknown one such as "odd" behave like lineMarker. The smooth styles give the
    // same segment count as their straight counterparts.
    f.group.scatter_style = c.style;
    ChartDataLabelSettings labels;
    labels.show_value = true;
    f.series(0).data_labels = labels;
    f.rebuild();
    const RecordingSink sink = paint(paint_scatter_group, f);
    const std::vector<ChartLineItem> segments = with_colour<ChartLineItem>(sink, "#4472C4");
    ASSERT_EQ(segments.size(), c.segments) << c.style.value_or("none");
    // One unit is 400 / 10 = 40 wide and 20 high, so (3, 3) lands at 170, 160 and (4, 4) at 210,
    // 140.
    if (!segments.empty()) EXPECT_EQ(segments[0], (ChartLineItem{"#4472C4", 170, 160, 210, 140, 2}));
    EXPECT_EQ(sink.of<ChartPathItem>().size(), c.markers) << c.style.value_or("none");
    // Points 0, 2 and 3 are labelled in every style; the NaN x of point 4 is a gap.
    std::vector<std::string> labels_seen;  // the x axis labels are centred, the point labels not
    for (const ChartTextItem& t : sink.of<ChartTextItem>())
      if (!t.centred) labels_seen.push_back(t.text);
    EXPECT_EQ(labels_seen, (std::vector<std::string>{"1", "3", "4"})) << c.style.value_or("none");
  }
}

TEST(ChartBubbles, RadiiScalesAndSkippedSizes) {
  // Expected radii for one set of sizes. By default the area follows the size, so size 1 beside 4
  // has half the radius, 25 × √(1/4) = 12.5; with "w" the width follows it, 25 / 4 = 6.25. A scale
  // of 0 still leaves a radius of 1, and 300 percent triples 25 to 75.
  struct Case {
    const char* name;
    std::optional<double> scale;
    std::optional<std::string_view> represents;
    std::vector<double> sizes;
    std::vector<double> radii;
  };
  const Case cases[] = {
      {"area", {}, {}, {4, 1}, {25, 12.5}},
      {"width", {}, "w", {4, 1}, {25, 6.25}},
      {"bubbleScale 0", 0, {}, {4, 1}, {1, 1}},
      {"bubbleScale 500 counts as 300", 500, {}, {4, 1}, {75, 37.5}},
      {"zero and negative sizes", {}, {}, {0, -3, 4, 1}, {25, 12.5}},
  };
  for (const Case& c : cases) {
    // The points all share the position 5, 5, so the radii are what sets the bubbles apart.
    GroupFixture f("bubble", {std::vector<double>(c.sizes.size(), 5)});
    f.set_x_values(0, std::vector<double>(c.sizes.size(), 5));
    f.group.bubble_scale = c.scale;
    f.group.size_represents = c.represents;
    ChartSeriesInput& s = f.series(0);
    // Growing a deque at its end leaves the earlier vectors in place, and being static it outlives
    // the fixture, so a view held by bubble_sizes stays valid while painting.
    static std::deque<std::vector<double>> keep;
    s.bubble_sizes = keep.emplace_back(c.sizes);
    f.rebuild();
    RecordingSink sink;
    ChartEmitter emitter(sink);
    paint_bubble_group(emitter, f.layout, PlotRecord{{0, 0, 400, 200}, 0});
    const std::vector<ChartPathItem> bubbles = sink.of<ChartPathItem>();
    // Sizes of zero or less draw no bubble, so four sizes with two positive ones leave two radii
    // to compare.
    ASSERT_EQ(bubbles.size(), c.radii.size()) << c.name;
    for (size_t k = 0; k < bubbles.size(); ++k) {
      EXPECT_NEAR(bubbles[k].width / 2, c.radii[k], 1e-9) << c.name;
      // The circle is a polygon of 24 corners whatever its radius, from 1 up to 75.
      EXPECT_EQ(vertices(bubbles[k]).size(), 24u);
      EXPECT_EQ(bubbles[k].stroke, (ChartStroke{"#FFFFFF", 1}));
    }
  }
  {  // No positive size: the axes and nothing else.
    // bubble_sizes is left unset here, so there is no largest size to scale by and the points are
    // skipped even though x and y are present.
    GroupFixture f("bubble", {{1, 2}});
    f.set_x_values(0, {1, 2});
    const RecordingSink sink = paint(paint_bubble_group, f);
    EXPECT_TRUE(sink.of<ChartPathItem>().empty());
    EXPECT_FALSE(sink.items.empty());
  }
}

}  // namespace
}  // namespace qmd::drawingml::chart::chart_plot_kinds_test
