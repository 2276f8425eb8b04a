// The chart's description for the geometry: label settings, markers, axis kinds and value-axis
// bounds, and the lists an axis borrows.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "display_builder/chart_geometry_input.hpp"
#include "display_builder/chart_item_sink.hpp"
#include "display_builder/chart_painting.hpp"
#include "display_list/primitive.hpp"
#include "display_list/primitive_json.hpp"
#include "drawingml/chart_geometry.hpp"
#include "json/content.hpp"
#include "json/record.hpp"
#include "support/chart_fixtures.hpp"
#include "support/chart_geometry_fixtures.hpp"
#include "chart_painting_helpers.hpp"

namespace qmd::display_builder::chart_geometry_input_test {
namespace {

using namespace chart_testing;
namespace chart = drawingml::chart;

// ---- The description the geometry reads. ----

TEST(ChartGeometryInput, DataLabelMerging) {
  using Settings = std::optional<chart::ChartDataLabelSettings>;
  // The six flags are cleared by hand, so an expected result names only what it switches on and
  // doesn't lean on the struct's own defaults.
  chart::ChartDataLabelSettings all_off;
  all_off.show_value = all_off.show_category_name = all_off.show_series_name = all_off.show_percent =
      all_off.show_legend_key = all_off.show_bubble_size = false;
  // Builds an expected result on a copy of all_off, so one case's changes can't leak into the
  // next.
  auto with = [&](std::function<void(chart::ChartDataLabelSettings&)> set) -> Settings {
    chart::ChartDataLabelSettings s = all_off;
    set(s);
    return s;
  };
  // One merge: the group's labels, the series' labels and what must come out. An empty expected
  // value means no label settings at all, which is not the same as settings with every flag off.
  struct Case {
    const char* name;
    std::optional<ChartDataLabelsIn> group, series;
    Settings expected;
  };
  const std::vector<Case> cases = {
      {"neither", std::nullopt, std::nullopt, std::nullopt},
      {"the series' values over the group's",
       labels([](auto& l) { l.show_value = true; }),
       labels([](auto& l) {
         // An explicit false is a given value, not a missing one, so it beats the group's true;
         // the expected settings carry only the separator.
         l.show_value = false;
         l.separator = "; ";
       }),
       with([](auto& s) { s.separator = "; "; })},
      {"the group's where the series gives none",
       labels([](auto& l) {
         // The merge works field by field: percent, position and number format come from the group
         // while the series adds its name flag, and both flags end up on.
         l.show_percent = true;
         l.position = "outEnd";
         l.number_format = "0%";
       }),
       labels([](auto& l) { l.show_series_name = true; }),
       with([](auto& s) {
         s.show_percent = s.show_series_name = true;
         s.position = "outEnd";
         s.number_format = "0%";
       })},
      {"the group deletes", labels([](auto& l) { l.delete_labels = true; }), std::nullopt, std::nullopt},
      {"the series keeps what the group deletes",
       labels([](auto& l) {
         // The series' delete_labels = false undoes the group's deletion, and the group's
         // show_value, given beside that deletion, is then still inherited. The expected result
         // therefore shows values.
         l.delete_labels = true;
         l.show_value = true;
       }),
       labels([](auto& l) { l.delete_labels = false; }), with([](auto& s) { s.show_value = true; })},
      {"the series deletes", labels([](auto& l) { l.show_value = true; }),
       labels([](auto& l) { l.delete_labels = true; }), std::nullopt},
      {"the nearer text record whole",
       labels([](auto& l) { l.text = build_input::ChartTextIn{.bold = true}; }),
       labels([](auto& l) { l.text = build_input::ChartTextIn{.size_pt = 9}; }),
       with([](auto& s) { s.text = chart::ChartTextStyle{.size_pt = 9}; })},
      {"the group's text when the series has none",
       labels([](auto& l) { l.text = build_input::ChartTextIn{.color = "#FF0000"}; }), ChartDataLabelsIn{},
       with([](auto& s) { s.text = chart::ChartTextStyle{.color = "#FF0000"}; })},
  };
  // Compares two optional settings: empty matches only empty, and two present ones must agree in
  // the nine plain fields and in the text style.
  auto same = [](const Settings& a, const Settings& b) {
    if (!a || !b) return !a && !b;
    // std::tie makes a tuple of references, so the fields are compared by value without copying
    // the strings. A field added to the settings goes unchecked until it is listed here.
    auto t = [](const chart::ChartDataLabelSettings& s) {
      return std::tie(s.show_value, s.show_category_name, s.show_series_name, s.show_percent, s.show_legend_key,
                      s.show_bubble_size, s.separator, s.position, s.number_format);
    };
    // Keeps a missing text style apart from a present one whose fields are unset; the two compare
    // as different.
    auto style = [](const std::optional<chart::ChartTextStyle>& s) {
      return s ? std::make_optional(std::tie(s->size_pt, s->spacing_pt, s->font, s->color, s->bold, s->italic))
               : std::nullopt;
    };
    return t(*a) == t(*b) && style(a->text) == style(b->text);
  };
  for (const Case& c : cases) {
    // An absent side reaches the merge as a null pointer, so the table also covers a missing
    // group, a missing series and both missing.
    EXPECT_TRUE(same(merge_chart_data_labels(c.group ? &*c.group : nullptr, c.series ? &*c.series : nullptr),
                     c.expected))
        << c.name;
    // In a chart: a plot group's series hands its settings to each of its points; the chart's own
    // series merges against no group and leaves its points without any.
    ChartIn chart;
    // The same series goes into the chart's own list and into a plot group, so a single
    // description shows both ways of handling it.
    ChartSeriesIn s = series({1, 2});
    s.data_labels = c.series;
    // Point 0 stays bare and point 1 gets its own text, which separates labels that come from the
    // settings from labels that exist because of the point itself.
    s.points.resize(2);
    s.points[1].label = "own text";
    chart.series = {s};
    chart.plot_groups = {group("bar", {s})};
    chart.plot_groups[0].data_labels = c.group;
    const ChartDescription description = build_chart_geometry_input(chart);
    const chart::ChartSeriesInput& grouped = description.input().plot_groups[0].series[0];
    EXPECT_TRUE(same(grouped.data_labels, c.expected)) << c.name;
    for (const chart::ChartPointInput& p : grouped.points) {
      // Point 0 has a label only if the merged settings exist; point 1 has one either way because
      // of its own text.
      EXPECT_EQ(p.label.has_value(), c.expected || &p == &grouped.points[1]) << c.name;
      if (p.label && c.expected) EXPECT_TRUE(same(p.label->labels, c.expected)) << c.name;
    }
    EXPECT_EQ(grouped.points[1].label->text, "own text");
    const chart::ChartSeriesInput& own = description.input().series[0];
    // The expected value is recomputed with a null group, since c.expected includes the group's
    // share and would be wrong here.
    EXPECT_TRUE(same(own.data_labels, merge_chart_data_labels(nullptr, c.series ? &*c.series : nullptr))) << c.name;
    EXPECT_FALSE(own.points[0].label.has_value()) << c.name;
    ASSERT_TRUE(own.points[1].label.has_value()) << c.name;
    // The label that point 1 owes to its own text carries default settings here, even when the
    // series has settings of its own.
    EXPECT_TRUE(same(own.points[1].label->labels, chart::ChartDataLabelSettings{})) << c.name;
  }
}

TEST(ChartGeometryInput, MarkerReduction) {
  using chart::kMarkerNoSymbol;
  // A marker's JSON text and what its reduction must give: whether there is a marker, its size if
  // that is a number, and its symbol.
  struct Case {
    const char* json;  // nullptr: absent
    bool marker;
    std::optional<double> size;
    uint8_t symbol;
  };
  // Absent and null give no marker, while other JSON, even false or an array, gives one with
  // whatever could be read. Keys and symbol names are case-sensitive: "Size" and "Circle" are not
  // recognised. A size in quotes is dropped, but -2.5 is passed on unclamped.
  const Case cases[] = {
      {nullptr, false, std::nullopt, kMarkerNoSymbol},
      {"null", false, std::nullopt, kMarkerNoSymbol},
      {R"({"symbol":"diamond","size":7})", true, 7, chart::kMarkerDiamond},
      {R"({"symbol":"picture"})", true, std::nullopt, kMarkerNoSymbol},
      {R"({"symbol":"Circle","size":-2.5})", true, -2.5, kMarkerNoSymbol},
      {R"({"symbol":"x","size":"7"})", true, std::nullopt, chart::kMarkerX},
      {R"({"symbol":4,"other":true})", true, std::nullopt, kMarkerNoSymbol},
      {R"({"Size":7,"symbol":"none"})", true, std::nullopt, chart::kMarkerNone},
      {R"({})", true, std::nullopt, kMarkerNoSymbol},
      {R"("circle")", true, std::nullopt, kMarkerNoSymbol},
      {"7", true, std::nullopt, kMarkerNoSymbol},
      {"false", true, std::nullopt, kMarkerNoSymbol},
      {R"([{"symbol":"circle"}])", true, std::nullopt, kMarkerNoSymbol},
  };
  for (const Case& c : cases) {
    std::optional<json::Value> value;
    // A null pointer leaves the optional empty, which tests an absent marker separately from the
    // JSON value null.
    if (c.json) {
      auto parsed = json::parse_value(c.json);
      ASSERT_TRUE(parsed.ok()) << c.json;
      value = parsed.value();
    }
    const std::optional<chart::ChartMarkerInput> marker = reduce_chart_marker(value);
    const char* name = c.json ? c.json : "(absent)";
    ASSERT_EQ(marker.has_value(), c.marker) << name;
    // With no marker expected and none returned there is nothing left to compare, and the lines
    // below would dereference an empty optional.
    if (!marker) continue;
    EXPECT_EQ(marker->size, c.size) << name;
    EXPECT_EQ(marker->symbol, c.symbol) << name;
  }
}

TEST(ChartGeometryInput, AxesAndBorrowedLists) {
  using K = chart::ChartAxisKind;
  // Only a missing type or exactly "value" gives a value axis. A string that isn't recognised
  // falls to category, including "Value" with a capital and the empty string.
  const std::pair<std::optional<std::string>, K> kinds[] = {
      {std::nullopt, K::kValue}, {"value", K::kValue},    {"date", K::kDate},         {"series", K::kSeries},
      {"cat", K::kCategory},     {"category", K::kCategory}, {"Value", K::kCategory}, {"", K::kCategory}};
  for (const auto& [type, kind] : kinds) EXPECT_EQ(chart_axis_kind(type), kind) << type.value_or("(absent)");

  ChartIn chart;
  chart.chart_type = "line";
  ChartAxisIn value;
  value.min = 0;
  value.max = 100;
  value.major_unit = 10;
  value.hidden = true;
  chart.axes = build_input::ChartAxesIn{value};
  // The copy keeps the unit and the hidden flag, which are checked below on the listed axis; the
  // type is then changed to date so that the two axes can be told apart.
  ChartAxisIn listed = value;
  listed.id = "v";
  listed.axis_type = "date";
  // The leading true comes back as none, and it must survive although a colour and a width are
  // given as well.
  listed.major_gridline_line = build_input::ChartLineIn{true, "#FF0000", 9525};
  chart.axis_list = {listed};
  chart.series = {series({1, 2}, {"a", "b"})};
  chart.legend = build_input::ChartLegendIn{"top", false, true, build_input::ChartTextIn{.size_pt = 8}};
  chart.text = build_input::ChartTextIn{.font = "Arial"};
  chart.title_text = build_input::ChartTextIn{.italic = true};

  // The description points into the chart's strings and vectors, so the chart must outlive it and
  // those lists must not be reallocated while it is read.
  const ChartDescription description = build_chart_geometry_input(chart);
  const chart::ChartGeometryInput& input = description.input();
  ASSERT_TRUE(input.value_axis.has_value());
  EXPECT_EQ(input.value_axis->min, 0);
  EXPECT_EQ(input.value_axis->max, 100);
  ASSERT_EQ(input.axes.size(), 1u);
  EXPECT_EQ(input.axes[0].major_unit, 10);
  EXPECT_EQ(input.axes[0].kind, K::kDate);
  EXPECT_TRUE(input.axes[0].hidden);
  ASSERT_TRUE(input.axes[0].major_gridline_line.has_value());
  EXPECT_TRUE(input.axes[0].major_gridline_line->none);
  ASSERT_TRUE(input.legend.has_value());
  EXPECT_EQ(input.legend->position, "top");
  EXPECT_EQ(input.legend->visible, false);
  EXPECT_TRUE(input.legend->overlay);
  EXPECT_EQ(input.legend_style.size_pt, 8);
  EXPECT_EQ(input.text.font, "Arial");
  EXPECT_EQ(input.title_style.italic, true);
  // Lists and texts are the chart's own, not copies.
  EXPECT_EQ(input.series[0].values.data(), chart.series[0].values.data());
  EXPECT_EQ(input.series[0].categories.data(), chart.series[0].categories.data());
  EXPECT_EQ(input.chart_type.data(), chart.chart_type.data());

  // axis_list still holds its axis here, so the empty value_axis below shows that this field is
  // filled from chart.axes and not from the list. The first description isn't read after this
  // change.
  chart.axes = build_input::ChartAxesIn{};
  chart.legend.reset();
  const ChartDescription without = build_chart_geometry_input(chart);
  EXPECT_FALSE(without.input().value_axis.has_value());
  EXPECT_FALSE(without.input().legend.has_value());
}


}  // namespace
}  // namespace qmd::display_builder::chart_geometry_input_test
