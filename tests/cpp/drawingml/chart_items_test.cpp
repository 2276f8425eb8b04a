/*
 * Checks the pieces that chart drawing is built from, without drawing a whole chart. Items go
 * through an emitter that counts them against a fixed budget and passes nothing on once it is
 * spent; texts are cut or skipped before they get there. Further tests cover wrapping by estimated
 * width and the matching of a group's axis ids to axis records. The last one looks up point
 * records by index under a budget that is reduced as records are read. Expected axes and points
 * are compared by address, so the results must point into the arrays each test owns.
 */
#include "drawingml/chart_items.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/chart_fixtures.hpp"
#include "drawingml/chart_layout.hpp"
#include "drawingml/chart_shared.hpp"

namespace qmd::drawingml::chart::chart_items_test {
namespace {

using testing::RecordingSink;

// Everything but weight and size comes from the resolver's defaults, which is where the font and
// the colour #222222 expected below come from.
ResolvedTextStyle plain_style() { return resolve_chart_text_style({}, 400, 10); }

TEST(ChartItems, TextItemsAreCutAndSkipped) {
  RecordingSink sink;
  ChartEmitter emitter(sink);
  std::string long_text;
  for (int i = 0; i < 200; ++i) long_text += (i % 2 ? "é" : "a");  // two-byte characters count once
  // The one call that yields an item. The cut keeps 120 characters, 60 of one byte and 60 of two,
  // which is why the expected text is the first 180 bytes.
  emit_chart_text(emitter, long_text, plain_style(), true, 1, 2, 50);
  emit_chart_text(emitter, "", plain_style(), false, 0, 0, 50);
  emit_chart_text(emitter, "x", plain_style(), false, 0, 0, 0);
  emit_chart_text(emitter, "x", plain_style(), false, 0, 0, -1);
  ASSERT_EQ(sink.items.size(), 1u);
  // The three skipped texts, one empty and two without box width, use up nothing of the budget.
  EXPECT_EQ(emitter.remaining(), kChartItemBudget - 1);
  const ChartTextItem& t = std::get<ChartTextItem>(sink.items[0]);
  EXPECT_EQ(chart_text_characters(t.text), 120u);
  EXPECT_EQ(t.text, long_text.substr(0, 180));
  EXPECT_EQ(t.font, "Calibri, sans-serif");
  EXPECT_EQ(t.color, "#222222");
  EXPECT_EQ(t.size, 10);
  EXPECT_EQ(t.weight, 400);
  EXPECT_TRUE(t.centred);
  EXPECT_EQ(t.box_width, 50);
}

TEST(ChartItems, NothingReachesTheSinkOnceTheBudgetIsSpent) {
  RecordingSink sink;
  ChartEmitter emitter(sink);
  // Five more than the budget of 100,000, so the last five are dropped, as are the text and the
  // path sent after them.
  for (int i = 0; i < 100005; ++i) emitter.send(ChartLineItem{"#000000", 0, 0, 1, 1, 1});
  emit_chart_text(emitter, "late", plain_style(), false, 0, 0, 10);
  emit_chart_path(emitter, {}, regular_polygon_path(3, 0, 0, 1, 0), "#FFFFFF", std::nullopt);
  EXPECT_EQ(sink.items.size(), 100000u);
  EXPECT_TRUE(emitter.spent());
}

TEST(ChartItems, WrapBreaksAfterWhiteSpaceOrInsideAWord) {
  // Size 10: five px a character. "ab cd" fits "ab " (15 px) but not "ab c" (20 px).
  EXPECT_EQ(wrap_chart_text("ab cd", 15, 10, 0), (std::vector<std::string>{"ab ", "cd"}));
  EXPECT_EQ(wrap_chart_text("abcdef", 10, 10, 0), (std::vector<std::string>{"ab", "cd", "ef"}));
  // The wide space U+3000 counts as white space, and like a plain space it stays at the end of the
  // line it closes.
  EXPECT_EQ(wrap_chart_text("a\u3000bc", 10, 10, 0), (std::vector<std::string>{"a\u3000", "bc"}));
  EXPECT_EQ(wrap_chart_text("short", 100, 10, 0), (std::vector<std::string>{"short"}));
  // Empty text gives one empty line, not an empty list.
  EXPECT_EQ(wrap_chart_text("", 100, 10, 0), (std::vector<std::string>{""}));
  // Letter spacing counts between characters only.
  EXPECT_EQ(wrap_chart_text("abc", 10, 5, 2), (std::vector<std::string>{"ab", "c"}));
  // Nothing fits: one character a line, and no endless loop.
  EXPECT_EQ(wrap_chart_text("ab", -1, 10, 0).size(), 3u);
  // One character fits per line, yet 300 characters give 120 lines, the same number at which a
  // text item is cut.
  EXPECT_EQ(wrap_chart_text(std::string(300, 'x'), 5, 10, 0).size(), 120u);
}

ChartAxisInput axis(const char* id, ChartAxisKind kind) {
  ChartAxisInput a;
  a.id = id;
  a.kind = kind;
  return a;
}

TEST(ChartItems, AxisBindingNeedsExactlyOneAxisPerId) {
  const ChartAxisInput axes[] = {axis("c", ChartAxisKind::kCategory), axis("v1", ChartAxisKind::kValue),
                                 axis("v2", ChartAxisKind::kValue), axis("dup", ChartAxisKind::kValue),
                                 axis("dup", ChartAxisKind::kValue)};
  ChartGeometryInput input;
  // The expected pointers below are addresses in this array, so the input has to refer to it and
  // not to a copy.
  input.axes = axes;
  input.chart_type = "column";
  const struct {
    const char* type;
    std::vector<std::string> ids;
    const ChartAxisInput* x;
    const ChartAxisInput* y;
    const ChartAxisInput* category;
  } cases[] = {
      {"column", {"c", "v1"}, nullptr, &axes[1], &axes[0]},
      {"column", {"c", "v1", "v2"}, nullptr, nullptr, &axes[0]},  // two value axes: none
      {"column", {"c", "dup"}, nullptr, nullptr, &axes[0]},       // an id on two axes names none
      {"column", {"v2", "missing"}, nullptr, &axes[2], nullptr},
      {"scatter", {"v1", "v2"}, &axes[1], &axes[2], nullptr},
      {"scatter", {"v1", "v1"}, nullptr, nullptr, nullptr},  // equal ids: neither
      {"scatter", {"c", "v2"}, nullptr, &axes[2], &axes[0]},
      {"bubble", {"v1"}, &axes[1], nullptr, nullptr},
  };
  // In a column group an unknown id is ignored and the other id still binds. Scatter and bubble
  // groups go by position, first id for x and second for y, so a category axis in first place
  // leaves x empty while y still binds.
  for (const auto& c : cases) {
    ChartPlotGroupInput group;
    group.chart_type = c.type;
    group.axis_ids = c.ids;
    const BoundValueAxes bound = bind_group_axes(input, group);
    EXPECT_EQ(bound.x, c.x) << c.type << " " << c.ids.size();
    EXPECT_EQ(bound.y, c.y) << c.type << " " << c.ids.size();
    EXPECT_EQ(find_category_axis(input.axes, group.axis_ids), c.category) << c.type << " " << c.ids.size();
  }
}

TEST(ChartItems, SecondaryAxesAndLayouts) {
  const ChartAxisInput axes[] = {axis("c", ChartAxisKind::kCategory), axis("v1", ChartAxisKind::kValue),
                                 axis("v2", ChartAxisKind::kValue)};
  const std::vector<std::string> first_ids{"c", "v1"}, second_ids{"c", "v2"};
  ChartPlotGroupInput groups[2];
  groups[0].chart_type = "bar";
  groups[0].axis_ids = first_ids;
  groups[1].chart_type = "line";
  groups[1].axis_ids = second_ids;
  ChartGeometryInput input;
  input.axes = axes;
  input.plot_groups = groups;
  // The first group uses v1, so v2, first used by the second group, is the secondary axis.
  EXPECT_EQ(find_secondary_value_axis(input, false), &axes[2]);
  EXPECT_EQ(find_secondary_value_axis(input, true), nullptr);

  const ResolvedTextStyle style = plain_style();
  SeriesBudget budget;
  // The fourth argument is the primary value axis. The first group is bound to that same axis; the
  // second is bound to v2 and is therefore marked as secondary.
  const PlotGroupLayout first = plot_group_layout(input, groups[0], style, &axes[1], budget);
  const PlotGroupLayout second = plot_group_layout(input, groups[1], style, &axes[1], budget);
  EXPECT_FALSE(first.on_secondary_axis);
  EXPECT_TRUE(second.on_secondary_axis);
  EXPECT_EQ(second.y_value_axis, &axes[2]);
  EXPECT_EQ(second.category_axis, &axes[0]);
  EXPECT_EQ(second.chart_type, "line");
}

TEST(ChartItems, SeriesIndexesKeepTheFirstRecordPerIndexUnderTheBudget) {
  ChartPointInput points[6];
  points[0].index = 3;
  points[1].index = 1;
  points[2].index = 3;  // a repeat: the first record wins
  points[3].index = std::numeric_limits<double>::quiet_NaN();
  points[4].value = 9;  // no index: it answers every index not named before it
  points[5].index = 0;
  ChartSeriesInput series;
  series.points = points;
  SeriesBudget budget;
  const SeriesPointIndex index = index_series_points(series, budget);
  // Pairs of index and position in the list, sorted by index. The repeat at position 2, the NaN at
  // 3 and the record without index at 4 get no pair.
  EXPECT_EQ(index.indexed, (std::vector<std::pair<double, uint32_t>>{{0, 5}, {1, 1}, {3, 0}}));
  EXPECT_TRUE(index.has_unindexed);
  EXPECT_EQ(index.first_unindexed, 4u);
  // The record for index 1 stands at position 1, before the unindexed one at 4, and so wins. The
  // record for index 0 stands at 5, after it, and loses.
  EXPECT_EQ(index.point(1), &points[1]);
  EXPECT_EQ(index.point(3), &points[0]);
  EXPECT_EQ(index.point(0), &points[4]);  // the unindexed record comes first in list order
  EXPECT_EQ(index.point(7), &points[4]);
  // All six records are charged, including the repeat and the NaN that got no pair.
  EXPECT_EQ(budget.points, kChartPointAllowance - 6);

  // The budgets cut series and points silently.
  SeriesBudget small{1, 2};
  const ChartSeriesInput two[] = {series, series};
  const std::vector<SeriesPointIndex> kept = collect_series_point_indexes(two, small);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].kept_points, 2u);
  EXPECT_FALSE(kept[0].has_unindexed);
  // With no unindexed record among those kept, the field equals the number of kept points. The
  // records that could answer index 0 stand at 4 and 5, beyond the cut, so the lookup gives null.
  EXPECT_EQ(kept[0].first_unindexed, 2u);
  EXPECT_EQ(kept[0].point(0), nullptr);
}

}  // namespace
}  // namespace qmd::drawingml::chart::chart_items_test
