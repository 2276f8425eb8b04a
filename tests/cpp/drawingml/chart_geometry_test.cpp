// The whole chart: order of work, frame and title, plot rectangle, legend, dispatch, and the
// item streams of one chart per kind.
#include "drawingml/chart_geometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/chart_fixtures.hpp"
#include "chart_generator.hpp"
#include "support/chart_geometry_fixtures.hpp"
#include "drawingml/chart_legend.hpp"
#include "drawingml/chart_shared.hpp"

namespace qmd::drawingml::chart::chart_geometry_test {
namespace {

using testing::ChartBuilder;
using testing::RecordingSink;

// Serves both as a missing value inside a series and, in DegenerateFrames, as a frame whose
// position and size are not numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The default frame for draw(). The legend tests count on its numbers: 160 is half of the height
// 320, and right-hand positions are measured back from 480.
const ChartRect kFrame{0, 0, 480, 320};

// Runs the whole chart into a fresh sink and hands the recorded items back by value, so results of
// several charts can be held side by side and compared.
RecordingSink draw(const ChartGeometryInput& input, const ChartRect& frame = kFrame) {
  RecordingSink sink;
  chart_geometry(input, frame, sink);
  return sink;
}

// Switches on the value alone; callers add a position or the percentage to the returned copy.
ChartDataLabelSettings show_values() {
  ChartDataLabelSettings labels;
  labels.show_value = true;
  return labels;
}

// ---- Golden charts: one per kind, small enough to read. ----

void value_axes(ChartBuilder& b, std::optional<double> min = {}, std::optional<double> max = {}) {
  // The ids "c" and "v" are what ties these axes to a group, so a chart that calls this helper
  // must give its group the ids {"c", "v"}. Bounds left out stay unset on the value axis instead
  // of becoming 0.
  b.axis("c", ChartAxisKind::kCategory);
  ChartAxisInput& v = b.axis("v", ChartAxisKind::kValue);
  v.min = min;
  v.max = max;
  v.major_gridlines = true;
}

// The string of each pair is also the key into testing::golden_streams(), so renaming a chart here
// without renaming its stored stream makes GoldenStreamPerKind fail. The list is built on the
// first call and shared after that; each function fills a new builder, so no state passes from one
// chart to the next.
const std::vector<std::pair<std::string, std::function<void(ChartBuilder&)>>>& golden_charts() {
  static const std::vector<std::pair<std::string, std::function<void(ChartBuilder&)>>> charts = {
      {"clustered columns",
       [](ChartBuilder& b) {
         value_axes(b);
         b.input.title = "Clustered";
         b.group("column", {"c", "v"}).grouping = "clustered";
         // Categories come with the first series; the second series gives values alone.
         b.series({4, 7, 2}, {"North", "South", "East"}).name = "2025";
         b.series({5, 3, 6}).name = "2026";
       }},
      {"stacked columns",
       [](ChartBuilder& b) {
         value_axes(b);
         b.group("column", {"c", "v"}).grouping = "stacked";
         b.series({4, 7}, {"A", "B"});
         // Category A stacks 4 with -2, which puts both signs in one stack, while B stacks 7 and 3
         // to 10.
         b.series({-2, 3});
       }},
      {"horizontal bars",
       [](ChartBuilder& b) {
         value_axes(b);
         b.group("bar", {"c", "v"});
         b.series({12, 30, 21}, {"Alpha", "Beta", "Gamma"}).data_labels = show_values();
       }},
      {"line with markers and labels",
       [](ChartBuilder& b) {
         value_axes(b);
         b.input.legend = ChartLegendInput{"bottom", std::nullopt, false};
         b.group("line", {"c", "v"});
         // The middle value is missing, so the stored stream pins what the line, the markers and
         // the labels do around a gap.
         ChartSeriesInput& s = b.series({1, kNaN, 3}, {"Q1", "Q2", "Q3"});
         s.name = "Revenue";
         s.data_labels = show_values();
         s.data_labels->position = "t";
         s.marker = ChartMarkerInput{9, kMarkerCircle};
       }},
      {"pie with an exploded slice",
       [](ChartBuilder& b) {
         b.input.chart_type = "pie";
         // The group has no type of its own, so the chart-level "pie" set just before has to
         // supply it. The values 1, 1, 2 are shares of 25, 25 and 50 percent, or 90, 90 and 180
         // degrees.
         b.group(std::nullopt).first_slice_angle = 30;
         ChartSeriesInput& s = b.series({1, 1, 2}, {"Red", "Green", "Blue"});
         ChartPointInput p;
         // Point indexes count from 0, so 2 is the slice named Blue, the largest one.
         p.index = 2;
         p.explosion = 20;
         s.points = b.points({p});
         s.data_labels = show_values();
         s.data_labels->show_percent = true;
       }},
      {"doughnut hole 0",
       [](ChartBuilder& b) {
         // Together with the next chart this covers a ring without a hole and a very thin ring.
         // Both use the values 3 and 1, which are 270 and 90 degrees.
         b.group("doughnut").hole_size = 0;
         b.series({3, 1});
       }},
      {"doughnut hole 95",
       [](ChartBuilder& b) {
         b.group("doughnut").hole_size = 95;
         b.series({3, 1});
       }},
      {"radar",
       [](ChartBuilder& b) {
         // With the axis fixed at 0 to 10 the scale does not depend on the data, whose largest
         // value is 9.
         value_axes(b, 0, 10);
         b.group("radar", {"c", "v"});
         b.series({8, 4, 6, 2}, {"Speed", "Range", "Cost", "Weight"});
         b.series({3, 9, 5, 7});
       }},
      {"area",
       [](ChartBuilder& b) {
         value_axes(b);
         b.input.legend = ChartLegendInput{"top", std::nullopt, false};
         b.group("area", {"c", "v"}).grouping = "stacked";
         // Stacked, the upper edge of the second series runs through 2 + 1 = 3, 4 + 2 = 6 and 3 +
         // 2 = 5.
         b.series({2, 4, 3}).name = "Lower";
         b.series({1, 2, 2}).name = "Upper";
       }},
      {"stock with high-low lines and up-down bars",
       [](ChartBuilder& b) {
         value_axes(b);
         ChartPlotGroupInput& g = b.group("stock", {"c", "v"});
         g.hi_low_lines = true;
         g.up_down_bars = true;
         // The order of the four series is open, high, low, close. Monday opens at 10 and closes
         // at 14, Tuesday opens at 14 and closes at 10, so the chart holds one rising and one
         // falling bar.
         b.series({10, 14}, {"Mon", "Tue"}).name = "Open";
         b.series({16, 15}).name = "High";
         b.series({8, 9}).name = "Low";
         b.series({14, 10}).name = "Close";
       }},
      {"surface on a fixed 0-100 axis",
       [](ChartBuilder& b) {
         value_axes(b, 0, 100);
         b.group("surface", {"c", "v"});
         // The two rows mirror each other, so both ends of the axis and its middle occur in the
         // data, and the surface slopes in opposite directions along its two edges.
         b.series({0, 50, 100}, {"a", "b", "c"}).name = "r1";
         b.series({100, 50, 0}).name = "r2";
       }},
      {"scatter in each style",
       [](ChartBuilder& b) {
         b.axis("x", ChartAxisKind::kValue);
         b.axis("y", ChartAxisKind::kValue);
         // Five groups share one pair of axes, one group per style, so a single stream covers them
         // all.
         for (const char* style : {"lineMarker", "line", "marker", "none", "smooth"}) {
           b.group("scatter", {"x", "y"}).scatter_style = b.keep(style);
           // The second point lacks its y and the fourth its x (set on the next line), which
           // leaves (1, 1) and (3, 3) as the points with both coordinates.
           ChartSeriesInput& s = b.series({1, kNaN, 3, 4});
           s.x_values = b.numbers({1, 2, 3, kNaN});
           s.name = b.keep(style);
         }
       }},
      {"bubbles by area",
       [](ChartBuilder& b) {
         b.axis("x", ChartAxisKind::kValue);
         b.axis("y", ChartAxisKind::kValue);
         b.group("bubble", {"x", "y"});
         ChartSeriesInput& s = b.series({2, 5, 3});
         s.x_values = b.numbers({1, 2, 3});
         // Read as areas, sizes 4 and 1 give diameters in the ratio 2 to 1; the next chart reads
         // the same sizes as widths, which gives 4 to 1. The third size is 0, the edge case of a
         // bubble without extent.
         s.bubble_sizes = b.numbers({4, 1, 0});
       }},
      {"bubbles by width",
       [](ChartBuilder& b) {
         b.axis("x", ChartAxisKind::kValue);
         b.axis("y", ChartAxisKind::kValue);
         b.group("bubble", {"x", "y"}).size_represents = "w";
         ChartSeriesInput& s = b.series({2, 5, 3});
         s.x_values = b.numbers({1, 2, 3});
         s.bubble_sizes = b.numbers({4, 1, 0});
       }},
  };
  return charts;
}

// Every item of a chart: at most 100,000, finite coordinates, texts of at most 120
// characters in a box wider than 0; the background first, the title second, the legend last.
void check_invariants(const ChartGeometryInput& input, const ChartRect& frame, const RecordingSink& sink,
                      const std::string& name) {
  // A failing ASSERT leaves this helper but not the test that called it, so the caller's loop goes
  // on to its next chart. The name in the message tells which chart failed.
  ASSERT_LE(sink.items.size(), kChartItemBudget) << name;
  auto finite = [](std::initializer_list<double> values) {
    for (double v : values)
      if (!std::isfinite(v)) return false;
    return true;
  };
  // SIZE_MAX stands for "no legend text seen" and switches off the order check at the end.
  size_t last_plot_item = 0, first_legend_text = SIZE_MAX;
  for (size_t k = 0; k < sink.items.size(); ++k) {
    const ChartItem& item = sink.items[k];
    // Rectangles do not move last_plot_item: legend swatches are rectangles too, and the swatch of
    // the second entry comes after the text of the first, so counting them would break the order
    // check.
    if (const auto* r = std::get_if<ChartRectItem>(&item)) {
      ASSERT_TRUE(finite({r->x, r->y, r->width, r->height})) << name << " item " << k;
    } else if (const auto* t = std::get_if<ChartTextItem>(&item)) {
      ASSERT_TRUE(finite({t->x, t->y, t->box_width, t->size, t->letter_spacing})) << name << " item " << k;
      ASSERT_GT(t->box_width, 0) << name << " item " << k;
      ASSERT_LE(chart_text_characters(t->text), kChartTextLimit) << name;
      ASSERT_FALSE(t->text.empty()) << name;
      // Legend texts are recognised by this colour, which a chart has to set in legend_style.
      // Without it, first_legend_text stays at SIZE_MAX and the order check is skipped, while the
      // other checks still run.
      if (t->color == "#010203") {
        first_legend_text = std::min(first_legend_text, k);
      } else if (k > 1) {
        // Texts at positions 0 and 1 are left out because the title can stand there; later texts
        // in other colours count as part of the plot.
        last_plot_item = k;
      }
    } else if (const auto* l = std::get_if<ChartLineItem>(&item)) {
      ASSERT_TRUE(finite({l->x1, l->y1, l->x2, l->y2, l->stroke_width})) << name << " item " << k;
      last_plot_item = k;
    } else if (const auto* p = std::get_if<ChartPathItem>(&item)) {
      ASSERT_TRUE(finite({p->x, p->y, p->width, p->height})) << name << " item " << k;
      for (const GeometryPathCommand& c : p->commands) {
        if (const auto* m = std::get_if<docx::PathMoveTo>(&c)) ASSERT_TRUE(finite({m->x, m->y})) << name;
        if (const auto* li = std::get_if<docx::PathLineTo>(&c)) ASSERT_TRUE(finite({li->x, li->y})) << name;
      }
      last_plot_item = k;
    }
  }
  // Brings the size to the range the background check reasons about. A NaN or infinite width
  // counts as 0, so no background is demanded; 1e300 is finite and becomes 1e9, so a background is
  // demanded.
  const double w = std::isfinite(frame.width) ? std::clamp(frame.width, -1e9, 1e9) : 0;
  const double h = std::isfinite(frame.height) ? std::clamp(frame.height, -1e9, 1e9) : 0;
  // The position where the title is expected: 1 after a background, 0 when the frame has no area.
  size_t next = 0;
  if (w > 0 && h > 0) {
    ASSERT_FALSE(sink.items.empty());
    const auto* background = std::get_if<ChartRectItem>(&sink.items[0]);
    ASSERT_TRUE(background && background->fill == "#FFFFFF") << name;
    next = 1;
  }
  // The title box is the frame width less 9.5 px on both sides, so at 19 px or less no width is
  // left, and a text without box width is not drawn.
  if (input.title && !input.title->empty() && w > 19) {
    ASSERT_GT(sink.items.size(), next) << name;
    const auto* title = std::get_if<ChartTextItem>(&sink.items[next]);
    ASSERT_TRUE(title && title->centred && title->weight == 600) << name;
  }
  if (first_legend_text != SIZE_MAX) EXPECT_GT(first_legend_text, last_plot_item) << name;
}

TEST(ChartGeometry, GoldenStreamPerKind) {
  // When set, the variable holds the path of a file to write. The run then records the streams
  // instead of comparing them, though the invariants are still checked.
  const char* write_to = std::getenv("QMD_CHART_GOLDEN_WRITE");
  std::string regenerated;
  for (const auto& [name, make] : golden_charts()) {
    ChartBuilder b;
    make(b);
    const ChartGeometryInput& input = b.build();
    const RecordingSink sink = draw(input);
    check_invariants(input, kFrame, sink, name);
    const std::string got = testing::golden_items(sink.items);
    // Builds one C++ initialiser per chart, name first and the stream as a raw string, ready to go
    // into the table behind golden_streams().
    regenerated += "{" + testing::golden_string(name) + ", R\"json(" + got + ")json\"},\n";
    const auto it = testing::golden_streams().find(name);
    // Must come before the lookup is asserted: a newly added chart has no stored stream yet, and
    // writing is the way to get one.
    if (write_to) continue;
    ASSERT_NE(it, testing::golden_streams().end()) << name;
    EXPECT_EQ(got, it->second) << name;
  }
  if (write_to) std::ofstream(write_to) << regenerated;
}

TEST(ChartGeometry, InvariantsOverGeneratedCharts) {
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    // The second argument runs from 1 to 40: seed 39 gives 40, seed 40 gives 1. The seed also goes
    // into the failure name, so a failing chart can be built again alone.
    const testing::GeneratedChart chart(seed, 1 + seed % 40);
    const RecordingSink sink = draw(chart.input, chart.frame);
    check_invariants(chart.input, chart.frame, sink, "seed " + std::to_string(seed));
  }
}

TEST(ChartGeometry, ItemBudgetHolds) {
  // With 150,000 points the chart has far more to draw than the 100,000 items allowed. The test
  // asks for equality, so stopping well short of the budget fails as well as passing it.
  ChartBuilder b("line");
  std::vector<double> values(150000);
  // The remainder makes neighbouring values differ, so the line has no flat runs; values stay
  // between 0 and 96.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 97);
  b.series(values);
  b.input.title = "Long";
  const RecordingSink sink = draw(b.build());
  EXPECT_EQ(sink.items.size(), kChartItemBudget);
}

// ---- Frame, title and plot rectangle. ----

// The plot rectangle, read off the two axis lines every axis painter draws last.
ChartRect plot_rect(const RecordingSink& sink) {
  std::vector<ChartLineItem> axis_lines;
  for (const ChartLineItem& l : sink.of<ChartLineItem>())
    if (l.stroke == "#666666" && l.stroke_width == 1) axis_lines.push_back(l);
  // Looks for two neighbouring lines where the first is vertical and the second is horizontal and
  // starts at the foot of the first. For example (50, 10)-(50, 300) followed by (50, 300)-(470,
  // 300) gives the rectangle 50, 10, 420, 290. The coordinates are compared exactly, so both lines
  // must be drawn from the same numbers, and the vertical one from top to bottom. Writing k + 1 <
  // size() keeps an empty list from wrapping around below zero.
  for (size_t k = 0; k + 1 < axis_lines.size(); ++k) {
    const ChartLineItem& up = axis_lines[k];
    const ChartLineItem& across = axis_lines[k + 1];
    if (up.x1 == up.x2 && across.y1 == across.y2 && across.x1 == up.x1 && across.y1 == up.y2)
      return {up.x1, up.y1, across.x2 - across.x1, up.y2 - up.y1};
  }
  // Without such a pair the caller gets a default rectangle, not a failure, so a test must check a
  // size or a difference that this result cannot satisfy.
  return {};
}

TEST(ChartGeometry, TitleBlocks) {
  struct Case {
    const char* name;
    std::optional<std::string_view> title;
    double height;
    double want_size;  // 0: no title item
  };
  // The size is capped so that the title block, 21.5 px plus 1.22 times the size, takes at most
  // half of the frame. At 60 px that is (30 - 21.5) / 1.22, about 6.97. At 40 px, 20 - 21.5 is
  // negative and the floor of 1 px applies. At 320 px the cap is far above the default of 13.
  const Case cases[] = {{"no title", std::nullopt, 320, 0},
                        {"empty title", "", 320, 0},
                        {"default size", "Sales", 320, 13},
                        {"40 px high: capped at 1 px", "Sales", 40, 1},
                        {"60 px high: capped between", "Sales", 60, (30 - 21.5) / 1.22}};
  for (const Case& c : cases) {
    ChartBuilder b("column");
    b.input.title = c.title;
    b.input.legend = ChartLegendInput{std::nullopt, false, false};
    b.series({1, 2});
    // The frame starts at (10, 20), so a position that forgets the frame's origin fails: the
    // title's x must be 10 + 9.5 and its box 480 - 19 = 461 wide.
    const RecordingSink sink = draw(b.build(), {10, 20, 480, c.height});
    ASSERT_FALSE(sink.items.empty());
    EXPECT_EQ(std::get<ChartRectItem>(sink.items[0]), (ChartRectItem{"#FFFFFF", 10, 20, 480, c.height}));
    const ChartTextItem* title = std::get_if<ChartTextItem>(&sink.items[1]);
    if (c.want_size == 0) {
      // Without a title the second item may be anything else, even a text; weight 600 is what
      // marks a title.
      EXPECT_TRUE(!title || title->weight != 600) << c.name;
      continue;
    }
    ASSERT_TRUE(title) << c.name;
    EXPECT_NEAR(title->size, c.want_size, 1e-12) << c.name;
    EXPECT_DOUBLE_EQ(title->x, 19.5);
    EXPECT_NEAR(title->y, 20 + 9.5 + 0.95 * c.want_size, 1e-12);
    EXPECT_DOUBLE_EQ(title->box_width, 461);
    EXPECT_TRUE(title->centred);
  }
  // A title moves the plot down by its block less the 9.5 px kept without one.
  ChartBuilder plain("column"), titled("column");
  plain.series({1, 2});
  titled.series({1, 2});
  titled.input.title = "Sales";
  // Both charts have the same default legend, so the difference in y comes from the title alone:
  // 21.5 + 15.86 - 9.5 = 27.86.
  const double moved = plot_rect(draw(titled.build())).y - plot_rect(draw(plain.build())).y;
  EXPECT_NEAR(moved, 21.5 + 1.22 * 13 - 9.5, 1e-9);
}

TEST(ChartGeometry, MinimumPlotHeightLeftByABottomLegend) {
  // One entry per row of 14 px in a 60 x 100 frame; a pie leaves 33.5 px of plot, so three rows
  // fit (100 - 9.5 - 12 - 33.5 = 45); a column chart needs room for its axes as well.
  auto legend_swatches = [](const char* type) {
    ChartBuilder b(type);
    b.input.legend = ChartLegendInput{"bottom", std::nullopt, false};
    b.input.legend_style.color = "#010203";
    // Makes the single column series list its five points; otherwise it would have one entry, and
    // the row limit would not show.
    b.group(type).vary_colors = true;
    b.series({1, 1, 1, 1, 1});
    size_t rows = 0;
    // Counts legend texts rather than swatches. The names are single digits that do not wrap, so
    // one text is one row.
    for (const ChartTextItem& t : draw(b.build(), {0, 0, 60, 100}).of<ChartTextItem>()) rows += t.color == "#010203";
    return rows;
  };
  // Part rows are dropped: 45 / 14 is 3.2, so 3 rows, and for the column chart 17.4 / 14 is 1.2,
  // so 1 row.
  EXPECT_EQ(legend_swatches("pie"), 3u);
  EXPECT_EQ(legend_swatches("column"), 1u);  // P = 24 + 4.6 + 32.5 leaves 17.4 px
}

TEST(ChartGeometry, DegenerateFrames) {
  const double inf = std::numeric_limits<double>::infinity();
  // The first three sizes count as having no area and need neither background nor title. The 18 px
  // frame needs a background but is too narrow for a title, and the last is cut to 1e9 and needs
  // both.
  const ChartRect frames[] = {{0, 0, 0, 0}, {0, 0, -50, 300}, {kNaN, kNaN, kNaN, kNaN}, {0, 0, 18, 18},
                              {-inf, inf, 1e300, 1e300}};
  for (const ChartRect& frame : frames) {
    ChartBuilder b("column");
    b.input.title = "T";
    b.series({1, 2, 3});
    const ChartGeometryInput& input = b.build();
    const RecordingSink sink = draw(input, frame);
    check_invariants(input, frame, sink, "frame");
    const ChartRect rect = plot_rect(sink);
    // The plot keeps at least 24 px of width even in a frame of size 0. As plot_rect() returns a
    // default rectangle when it finds no axis lines, this also shows that the axes were drawn.
    EXPECT_GE(rect.width, 24);
    EXPECT_GE(rect.height, 0);
  }
}

TEST(ChartGeometry, SecondaryValueAxisAndTopInset) {
  auto chart = [](const char* type, const char* second_axis, const char* title) {
    // The builder is returned through a pointer, so it keeps one address for as long as the test
    // uses its input.
    auto b = std::make_unique<ChartBuilder>(type);
    ChartAxisInput& category = b->axis("c", ChartAxisKind::kCategory);
    if (title) category.title = title;
    b->axis("v1", ChartAxisKind::kValue);
    b->axis("v2", ChartAxisKind::kValue);
    b->group(type, {"c", "v1"});
    b->series({1, 2});
    // Both value axes exist in all of these charts; what varies is whether the second group uses
    // v2 or shares v1. The differences measured below therefore come from the binding, not from
    // the number of axes.
    b->group(type, {"c", second_axis});
    b->series({3, 4});
    // A hidden legend takes no room, so the widths depend on the axes alone.
    b->input.legend = ChartLegendInput{std::nullopt, false, false};
    return b;
  };
  // Line groups on two value axes: the plot loses 38 px of width.
  auto same = chart("line", "v1", nullptr), two = chart("line", "v2", nullptr);
  const ChartRect one_axis = plot_rect(draw(same->build())), two_axes = plot_rect(draw(two->build()));
  EXPECT_DOUBLE_EQ(one_axis.width - two_axes.width, 38);
  // Bar groups on two value axes keep their width but start 18 px lower; so does a titled
  // category axis.
  auto bars = chart("bar", "v1", nullptr), bars_two = chart("bar", "v2", nullptr), titled = chart("bar", "v1", "Cat");
  const ChartRect bar_rect = plot_rect(draw(bars->build()));
  const ChartRect bar_two_rect = plot_rect(draw(bars_two->build()));
  EXPECT_DOUBLE_EQ(bar_two_rect.y - bar_rect.y, 18);
  // A lower bound only: the title must push the plot down by at least 18 px, with 1e-9 allowed for
  // rounding.
  EXPECT_GT(plot_rect(draw(titled->build())).y - bar_rect.y, 18 - 1e-9);
}

TEST(ChartGeometry, DispatchByType) {
  // Top-level series are drawn as one group of the chart's type.
  ChartBuilder top("line");
  // No group is opened first, so the series belongs to the chart itself.
  top.series({1, 3, 2});
  const RecordingSink lines = draw(top.build());
  size_t segments = 0;
  // #4472C4 is the first colour of the template, taken by the first series. Three points are
  // joined by two segments.
  for (const ChartLineItem& l : lines.of<ChartLineItem>()) segments += l.stroke == "#4472C4";
  EXPECT_EQ(segments, 2u);

  // "Bar" with a capital is drawn as columns, exactly like "column".
  auto stream = [](const char* type, size_t series) {
    ChartBuilder b(type);
    for (size_t j = 0; j < series; ++j) b.series({1, 2, 3});
    // The whole stream becomes one string, so an equal result means the same items in the same
    // order with the same numbers.
    return testing::golden_items(draw(b.build()).items);
  };
  EXPECT_EQ(stream("Bar", 1), stream("column", 1));
  EXPECT_NE(stream("bar", 1), stream("column", 1));
  // A stock group of two series is a line group; of three it is not.
  EXPECT_EQ(stream("stock", 2), stream("line", 2));
  EXPECT_NE(stream("stock", 3), stream("line", 3));
}

TEST(ChartGeometry, PlotGroupsInOrder) {
  ChartBuilder b("column");
  b.axis("c", ChartAxisKind::kCategory);
  b.axis("v", ChartAxisKind::kValue);
  // The shared start "#0000" separates series items from axes and grid lines in the filter below.
  const char* colours[] = {"#000010", "#000020", "#000030"};
  const char* kinds[] = {"column", "line", "area"};
  for (size_t g = 0; g < 3; ++g) {
    b.group(kinds[g], {"c", "v"});
    b.series({1, 2, 3}).color = colours[g];
  }
  const RecordingSink sink = draw(b.build());
  std::vector<std::string> seen;  // the colours of the series items in drawing order, once each
  for (const ChartItem& item : sink.items) {
    std::string colour;
    if (const auto* r = std::get_if<ChartRectItem>(&item)) colour = r->fill;
    if (const auto* l = std::get_if<ChartLineItem>(&item)) colour = l->stroke;
    if (const auto* p = std::get_if<ChartPathItem>(&item)) colour = p->fill;
    // Drops a colour only when it repeats the one just before it. A colour that returns later is
    // added again, which is how the legend's swatches show up as a second round and how
    // interleaved groups would be noticed.
    if (colour.rfind("#0000", 0) == 0 && (seen.empty() || seen.back() != colour)) seen.push_back(colour);
  }
  // Each group's items, then the legend's swatches in the same order.
  EXPECT_EQ(seen, (std::vector<std::string>{"#000010", "#000020", "#000030", "#000010", "#000020", "#000030"}));
}

// ---- Legend. ----

TEST(ChartLegend, Entries) {
  struct Case {
    const char* name;
    std::function<void(ChartBuilder&)> make;
    std::vector<LegendEntry> want;
  };
  const Case cases[] = {
      {"series names and the template",
       [](ChartBuilder& b) {
         b.group("line");
         b.series({1});
         // An empty name is kept as it is; the "Series N" form replaces a name that was never set,
         // with N the position counted from 1.
         b.series({1}).name = "";
         b.series({1}).name = "Named";
         // A colour without "#" gets one. It replaces the template colour for this series, while
         // its name still counts the position, hence "Series 4".
         b.series({1}).color = "70AD47";
       },
       {{"Series 1", "#4472C4"}, {"", "#ED7D31"}, {"Named", "#A5A5A5"}, {"Series 4", "#70AD47"}}},
      {"a pie lists the points of its first series",
       [](ChartBuilder& b) {
         b.input.chart_type = "pie";
         b.series({1, 2, 3});
         b.series({1, 2, 3, 4});
       },
       {{"1", "#4472C4"}, {"2", "#ED7D31"}, {"3", "#A5A5A5"}}},
      {"one varied column series lists its categories",
       [](ChartBuilder& b) {
         b.group("column").vary_colors = true;
         // The third value has no category, so its entry falls back to its position, "3".
         b.series({1, 2, 3}, {"A", "B"});
       },
       {{"A", "#4472C4"}, {"B", "#ED7D31"}, {"3", "#A5A5A5"}}},
      {"two varied series list the series",
       [](ChartBuilder& b) {
         b.group("column").vary_colors = true;
         b.series({1}).name = "x";
         b.series({1}).name = "y";
       },
       {{"x", "#4472C4"}, {"y", "#ED7D31"}}},
  };
  for (const Case& c : cases) {
    ChartBuilder b;
    c.make(b);
    EXPECT_EQ(legend_entries(b.build()), c.want) << c.name;
  }
  // The list stops at eight entries, for series as well as for the points of a pie, and keeps the
  // first ones.
  ChartBuilder nine("line");
  for (int j = 0; j < 9; ++j) nine.series({1});
  const std::vector<LegendEntry> entries = legend_entries(nine.build());
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries.back().name, "Series 8");
  ChartBuilder many_points("pie");
  many_points.series(std::vector<double>(20, 1));
  EXPECT_EQ(legend_entries(many_points.build()).size(), 8u);
}

TEST(ChartLegend, WidthEstimates) {
  // Widths go by character, not by byte: the three-byte character measures a full 10 and the
  // two-byte one 5. A lone byte that is not valid UTF-8 still measures 5. Strong negative spacing
  // ends at 0, not below, and empty text is 0 whatever its spacing.
  const struct {
    const char* text;
    double size, spacing, want;
  } cases[] = {{"Ab", 10, 0, 11.04}, {"i", 10, 0, 5}, {"\xE4\xB8\xAD", 10, 0, 10}, {"\xC3\xA9", 10, 0, 5},
               {"WW", 10, 2, 19.8},  {"", 10, 3, 0},  {"ab", 10, -100, 0},        {"\xFF", 10, 0, 5}};
  for (const auto& c : cases)
    EXPECT_NEAR(estimate_text_width(c.text, c.size, c.spacing), c.want, 1e-12) << c.text;
}

TEST(ChartLegend, PlacesRoomAndDrawing) {
  auto chart = [](std::optional<ChartLegendInput> legend, size_t series = 2, const char* grouping = "clustered") {
    auto b = std::make_unique<ChartBuilder>("column");
    b->group("column").grouping = b->keep(grouping);
    // The name is a temporary string that ends with this statement, so keep() has to hold its text
    // for the later drawing.
    for (size_t j = 0; j < series; ++j) b->series({1, 2}).name = b->keep("S" + std::to_string(j));
    b->input.legend = legend;
    // The colour by which legend_texts() tells legend texts from axis and title texts.
    b->input.legend_style.color = "#010203";
    return b;
  };
  auto legend_texts = [](const RecordingSink& sink) {
    std::vector<ChartTextItem> out;
    for (const ChartTextItem& t : sink.of<ChartTextItem>())
      if (t.color == "#010203") out.push_back(t);
    return out;
  };
  // The three fields are position, visible and overlay. Visible left unset still shows the legend,
  // as the overlay chart below relies on.
  auto none = chart(ChartLegendInput{std::nullopt, false, false});
  auto absent = chart(std::nullopt);
  auto overlay = chart(ChartLegendInput{std::nullopt, std::nullopt, true});
  const RecordingSink none_sink = draw(none->build());
  const RecordingSink absent_sink = draw(absent->build());
  const RecordingSink overlay_sink = draw(overlay->build());
  // No legend record: a legend at the right, taking room; visible false: none and no room.
  EXPECT_TRUE(legend_texts(none_sink).empty());
  const std::vector<ChartTextItem> right = legend_texts(absent_sink);
  ASSERT_EQ(right.size(), 2u);
  EXPECT_GT(right[0].x, 400);
  EXPECT_LT(plot_rect(absent_sink).width, plot_rect(none_sink).width);
  // Overlay: drawn, but the plot keeps the width it has without a legend.
  EXPECT_EQ(legend_texts(overlay_sink).size(), 2u);
  EXPECT_DOUBLE_EQ(plot_rect(overlay_sink).width, plot_rect(none_sink).width);
  // The legend comes last: its swatch, then its text, per entry.
  ASSERT_GE(absent_sink.items.size(), 4u);
  // The last four items are swatch S0, text S0, swatch S1, text S1, so the fourth from the end is
  // the first swatch.
  EXPECT_TRUE(std::holds_alternative<ChartRectItem>(absent_sink.items[absent_sink.items.size() - 4]));
  EXPECT_EQ(std::get<ChartTextItem>(absent_sink.items.back()).text, "S1");

  // A stacked column chart lists its series last first in a side legend.
  auto stacked = chart(std::nullopt, 3, "stacked");
  const std::vector<ChartTextItem> reversed = legend_texts(draw(stacked->build()));
  ASSERT_EQ(reversed.size(), 3u);
  EXPECT_EQ(reversed[0].text, "S2");
  EXPECT_EQ(reversed[2].text, "S0");

  // Column layout numbers: s = 10, one line per entry of 1.53 × s, centred on the free height.
  const std::vector<LegendEntry> entries = legend_entries(absent->build());
  const ResolvedTextStyle style = resolve_chart_text_style({}, 400, 10);
  // The argument 9.5 is the top edge and 33.5 the height to be left for the plot. The free height
  // runs from 9.5 to 310.5, whose middle is 160.
  const LegendLayout layout = measure_legend(absent->build(), style, kFrame, 9.5, 0, 33.5);
  const double widest = estimate_text_width("S0", 10, 0) + 8.5;
  EXPECT_DOUBLE_EQ(layout.box.width, widest);
  EXPECT_DOUBLE_EQ(layout.box.x, 480 - 13 - widest);
  // Two lines of 15.3. Half of that above the middle puts the box at 144.7, and the first text
  // sits half a line plus 2.4 lower, at 154.75.
  EXPECT_DOUBLE_EQ(layout.box.height, 30.6);
  EXPECT_DOUBLE_EQ(layout.box.y, 160 - 15.3);
  EXPECT_DOUBLE_EQ(layout.right, 10 + 13 + widest);
  EXPECT_DOUBLE_EQ(right[0].y, 160 - 15.3 + 7.65 + 2.4);
}

TEST(ChartLegend, RowsAndWrapping) {
  const ResolvedTextStyle style = resolve_chart_text_style({}, 400, 10);
  {  // A bottom legend keeps only the rows that leave the plot its minimum height.
    ChartBuilder b("pie");
    b.input.legend = ChartLegendInput{"bottom", std::nullopt, false};
    b.series({1, 1, 1, 1, 1});
    const ChartRect frame{0, 0, 60, 100};  // one entry per row, rows of 14 px
    const LegendLayout pie = measure_legend(b.build(), style, frame, 9.5, 0, 33.5);
    EXPECT_EQ(pie.rows.size(), 3u);  // 100 - 9.5 - 12 - 33.5 = 45
    EXPECT_DOUBLE_EQ(pie.height, 42);
    EXPECT_DOUBLE_EQ(pie.box.y, 100 - 9.5 - 42);
    // Asking for 60 px of plot leaves 100 - 9.5 - 12 - 60 = 18.5 px, room for one row of 14.
    const LegendLayout tall = measure_legend(b.build(), style, frame, 9.5, 0, 60);
    EXPECT_EQ(tall.rows.size(), 1u);
    // The same builder is changed and built again, so the next layout differs from the last in the
    // overlay flag alone.
    b.input.legend->overlay = true;
    const LegendLayout over = measure_legend(b.build(), style, frame, 9.5, 0, 60);
    // An overlay ignores the plot's minimum height: 81 px hold five rows of 14, which is 70 px.
    EXPECT_EQ(over.rows.size(), 5u);  // within 100 - 9.5 - 9.5
    EXPECT_DOUBLE_EQ(over.height, 0);  // no room taken
  }
  {  // Rows fill from the left and are centred; a top legend sits under the title.
    ChartBuilder b("line");
    b.input.legend = ChartLegendInput{"top", std::nullopt, false};
    b.series({1}).name = "One";
    b.series({1}).name = "Two";
    const LegendLayout top = measure_legend(b.build(), style, kFrame, 30, 30, 33.5);
    ASSERT_EQ(top.rows.size(), 1u);
    EXPECT_EQ(top.rows[0].items.size(), 2u);
    EXPECT_DOUBLE_EQ(top.box.y, 30);
    EXPECT_DOUBLE_EQ(top.box.width, 461);
    EXPECT_DOUBLE_EQ(top.height, 14);
  }
  {  // A side legend wraps names longer than a third of the chart, inside a word if it must.
    ChartBuilder b("line");
    b.series({1}).name = "Northern region total";
    b.series({1}).name = std::string_view("Supercalifragilistic");
    const LegendLayout side = measure_legend(b.build(), style, {0, 0, 120, 300}, 9.5, 0, 33.5);
    ASSERT_EQ(side.rows.size(), 2u);
    // Limit 40 - 8.5 = 31.5 px: six characters of 5 px a line (wrapping uses the plain estimate).
    EXPECT_EQ(side.rows[0].items[0].lines, (std::vector<std::string>{"Northe", "rn ", "region", " total"}));
    EXPECT_EQ(side.rows[1].items[0].lines,
              (std::vector<std::string>{"Superc", "alifra", "gilist", "ic"}));
    // Four lines: three steps of 12.2, which is 1.22 times the size, and one full entry line of
    // 15.3.
    EXPECT_DOUBLE_EQ(side.rows[1].height, 3 * 12.2 + 15.3);
  }
}

}  // namespace
}  // namespace qmd::drawingml::chart::chart_geometry_test
