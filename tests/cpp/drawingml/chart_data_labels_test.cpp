/*
 * Checks what a data label says and where it is placed. label_of() emits one label of the first
 * series into a recording sink and sorts the result into texts, key squares and full text items,
 * which the tests compare with expected strings and positions. The labels come from series
 * settings, from rich text runs or from a literal text on a single point. One test calls
 * label_field_text() directly to cover the fields that a run can name.
 */
#include "drawingml/chart_data_labels.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/chart_fixtures.hpp"

namespace qmd::drawingml::chart::chart_data_labels_test {
namespace {

using testing::GroupFixture;
using testing::RecordingSink;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One emitted label taken apart: the plain strings, the rectangles (legend key squares) and the
// text items with their positions and styles.
struct Labelled {
  std::vector<std::string> texts;
  std::vector<ChartRectItem> keys;
  std::vector<ChartTextItem> items;
};

// The layout is used as it stands, so callers run rebuild() first when they have changed which
// points carry labels. The total is what percentages are measured against, and 48 is the width of
// the text box.
Labelled label_of(GroupFixture& f, size_t point, double total, double x = 100, double y = 50) {
  RecordingSink sink;
  ChartEmitter emitter(sink);
  emit_data_label(emitter, f.layout, f.layout.series_indexes[0], 0, point, false, x, y, 48, total);
  return {sink.texts(), sink.of<ChartRectItem>(), sink.of<ChartTextItem>()};
}

// Parts appear in the order series name, category name, value, percentage or bubble size, joined
// by the separator or by ", " if none is set. A value of 50 against the total of 200 gives "50,
// 25%".
TEST(ChartDataLabels, ComposedFromTheSettings) {
  struct Case {
    const char* name;
    ChartDataLabelSettings settings;
    double value;
    std::vector<std::string> want;
  };
  ChartDataLabelSettings value_percent;
  value_percent.show_value = true;
  value_percent.show_percent = true;
  ChartDataLabelSettings formatted = value_percent;
  // Leaves the value alone, so that the number format is the only thing under test.
  formatted.show_percent.reset();
  formatted.number_format = "0.0%";
  ChartDataLabelSettings general = formatted;
  general.number_format = "General";
  ChartDataLabelSettings everything;
  everything.show_series_name = true;
  everything.show_category_name = true;
  everything.show_value = true;
  everything.show_bubble_size = true;
  everything.separator = "; ";
  ChartDataLabelSettings unnamed;
  unnamed.show_series_name = true;
  unnamed.show_legend_key = true;
  ChartDataLabelSettings key_only;
  // In these settings a key without any text draws nothing, not even its square; the rich text
  // test below shows the opposite case.
  key_only.show_legend_key = true;
  const Case cases[] = {
      {"value and percent", value_percent, 50, {"50, 25%"}},
      {"0.0%", formatted, 0.256, {"25.6%"}},
      {"General", general, 0.256, {"0.3"}},
      {"everything", everything, 50, {"Sales; North; 50; 0"}},  // a bubble size of -3 shows 0
      {"unnamed series", unnamed, 1, {}},
      {"key alone", key_only, 1, {}},
  };
  for (const Case& c : cases) {
    static const double sizes[] = {-3};
    GroupFixture f("column", {{c.value}});
    f.set_categories(0, {"North"});
    // Only the case that asks for both name and value gets a series name. The unnamed case asks
    // for the name too but finds none, and so ends up without text.
    f.series(0).name = c.settings.show_series_name && c.settings.show_value ? std::optional<std::string_view>("Sales")
                                                                            : std::nullopt;
    f.series(0).bubble_sizes = sizes;
    f.series(0).data_labels = c.settings;
    f.rebuild();
    const Labelled l = label_of(f, 0, 200);
    EXPECT_EQ(l.texts, c.want) << c.name;
    EXPECT_TRUE(l.keys.empty()) << c.name;
  }
}

TEST(ChartDataLabels, RichTextRunsAndLiteralText) {
  // The flag marks a run as a field to be filled in; a run without it is copied literally, with
  // its leading blank.
  const ChartLabelRunInput runs[] = {{true, "VALUE"}, {false, " units"}};
  ChartPointInput point;
  point.index = 0;
  point.label = ChartPointLabelInput{"ignored", std::span<const ChartLabelRunInput>(runs), {}};
  // The runs win over both the plain text "ignored" and this switch, so the series name does not
  // show up.
  point.label->labels.show_series_name = true;
  GroupFixture f("column", {{12, 7}});
  f.series(0).points = {&point, 1};
  f.rebuild();
  EXPECT_EQ(label_of(f, 0, 0).texts, (std::vector<std::string>{"12 units"}));

  // A literal text without runs; a point without a value gets nothing at all.
  ChartPointInput literal;
  literal.index = 1;
  literal.label = ChartPointLabelInput{"Peak", std::nullopt, {}};
  GroupFixture g("column", {{1, kNaN}});
  g.series(0).points = {&literal, 1};
  g.rebuild();
  EXPECT_TRUE(label_of(g, 1, 0).texts.empty());
  literal.index = 0;
  // The record now belongs to point 0, which has a value, so the same text appears.
  g.rebuild();
  EXPECT_EQ(label_of(g, 0, 0).texts, (std::vector<std::string>{"Peak"}));

  // An empty run list gives an empty text: no text item, only the key square.
  ChartPointInput keyed;
  keyed.index = 0;
  // An empty list of runs is not the same as no list: it counts as rich text with nothing in it,
  // and the key is still drawn.
  keyed.label = ChartPointLabelInput{std::nullopt, std::span<const ChartLabelRunInput>(), {}};
  keyed.label->labels.show_legend_key = true;
  GroupFixture k("column", {{3}});
  k.series(0).points = {&keyed, 1};
  k.rebuild();
  const Labelled l = label_of(k, 0, 0, 100, 50);
  EXPECT_TRUE(l.texts.empty());
  ASSERT_EQ(l.keys.size(), 1u);
  // The 7 px square ends 3 px to the left of x 100 and stands on y 50.
  EXPECT_EQ(l.keys[0], (ChartRectItem{"#4472C4", 90, 43, 7, 7}));
}

TEST(ChartDataLabels, FieldTexts) {
  GroupFixture f("column", {{12}});
  f.set_categories(0, {"North"});
  f.series(0).name = "Sales";
  f.rebuild();
  const SeriesPointIndex& s = f.layout.series_indexes[0];
  // Percentages are value / total: 12 of 48 is 25%, and with the format "0.00" the bare fraction
  // 0.25 is shown. A total of 0 gives 0% and no division. Field names are case-sensitive, and a
  // name that is not handled gives an empty text.
  const struct {
    const char* field;
    std::optional<std::string_view> format;
    double total;
    const char* want;
  } cases[] = {
      {"VALUE", {}, 0, "12"},           {"VALUE", "0.00", 0, "12.00"},
      {"SERIESNAME", {}, 0, "Sales"},   {"CATEGORYNAME", {}, 0, "North"},
      {"PERCENTAGE", {}, 48, "25%"},    {"PERCENTAGE", "0.00", 48, "0.25"},
      {"PERCENTAGE", {}, 0, "0%"},      {"value", {}, 0, ""},
      {"CELLRANGE", {}, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(label_field_text(c.field, f.layout.series_indexes, s, 0, c.total, c.format), c.want) << c.field;
}

// The lines are spread evenly around y 50: with a distance of 12 px between two lines, they lie 6
// px above and 6 px below it.
TEST(ChartDataLabels, LinesAreCentredOnTheAnchor) {
  ChartPointInput point;
  point.index = 0;
  point.label = ChartPointLabelInput{" two \nlines", std::nullopt, {}};
  GroupFixture f("column", {{1}});
  f.series(0).points = {&point, 1};
  f.rebuild();
  const Labelled l = label_of(f, 0, 0, 100, 50);
  ASSERT_EQ(l.items.size(), 2u);
  EXPECT_EQ(l.items[0].text, "two");
  EXPECT_EQ(l.items[0].y, 44);
  EXPECT_EQ(l.items[1].y, 56);
  EXPECT_EQ(l.items[1].x, 100);
  EXPECT_EQ(l.items[1].box_width, 48);

  // The settings' text style is merged over the chart's.
  point.label->labels.text = ChartTextStyle{};
  // 15 pt are 20 px, so the line distance grows to 1.2 * 20 = 24 px and the first line moves up by
  // 12.
  point.label->labels.text->size_pt = 15;
  // The label's own style sets only the size, so the bold weight has to come through from the
  // chart's style.
  f.layout.text.bold = true;
  const Labelled styled = label_of(f, 0, 0, 100, 50);
  EXPECT_EQ(styled.items[0].size, 20);
  EXPECT_EQ(styled.items[0].weight, 700);
  EXPECT_EQ(styled.items[0].y, 50 - 12);
}

}  // namespace
}  // namespace qmd::drawingml::chart::chart_data_labels_test
