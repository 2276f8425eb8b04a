// The golden charts of every kind, painted: each item of the geometry's golden output becomes the
// primitive the painter makes of it.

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

namespace qmd::display_builder::chart_golden_test {
namespace {

using namespace chart_testing;
namespace chart = drawingml::chart;

// An axis with only its id and type set. Passing std::nullopt as the type makes it a value axis,
// because an absent type is read that way.
ChartAxisIn axis(std::string id, std::optional<std::string> type) {
  ChartAxisIn a;
  a.id = std::move(id);
  a.axis_type = std::move(type);
  return a;
}

// Gives the chart a category axis "c" and a value axis "v" with gridlines. Plot groups refer to
// these two ids by name, so they must stay in step with the {"c", "v"} lists below. Bounds left
// out stay unset.
void value_axes(ChartIn& c, std::optional<double> min = {}, std::optional<double> max = {}) {
  ChartAxisIn v = axis("v", std::nullopt);
  v.min = min;
  v.max = max;
  v.major_gridlines = true;
  c.axis_list = {axis("c", "cat"), v};
}

// Both are value axes, one by its type and one by having none, so scatter and bubble charts have
// numbers in both directions.
void xy_axes(ChartIn& c) { c.axis_list = {axis("x", "value"), axis("y", std::nullopt)}; }

ChartSeriesIn named(ChartSeriesIn s, std::string name) {
  s.name = std::move(name);
  return s;
}

ChartDataLabelsIn show_values() {
  ChartDataLabelsIn l;
  l.show_value = true;
  return l;
}

// Pairs a name with the function that fills in the chart. The name is also the key into the golden
// streams, so a renamed or added entry needs a stream of the same name or the test stops there.
// The list is built on the first call and shared by reference afterwards.
const std::vector<std::pair<std::string, std::function<void(ChartIn&)>>>& golden_charts() {
  static const std::vector<std::pair<std::string, std::function<void(ChartIn&)>>> charts = {
      {"clustered columns",
       [](ChartIn& c) {
         value_axes(c);
         c.title = "Clustered";
         c.plot_groups = {group("column",
                                {named(series({4, 7, 2}, {"North", "South", "East"}), "2025"),
                                 named(series({5, 3, 6}), "2026")},
                                {"c", "v"})};
         c.plot_groups[0].grouping = "clustered";
       }},
      {"stacked columns",
       [](ChartIn& c) {
         value_axes(c);
         c.plot_groups = {group("column", {series({4, 7}, {"A", "B"}), series({-2, 3})}, {"c", "v"})};
         c.plot_groups[0].grouping = "stacked";
       }},
      {"horizontal bars",
       [](ChartIn& c) {
         value_axes(c);
         c.plot_groups = {group("bar", {series({12, 30, 21}, {"Alpha", "Beta", "Gamma"})}, {"c", "v"})};
         c.plot_groups[0].series[0].data_labels = show_values();
       }},
      {"line with markers and labels",
       [](ChartIn& c) {
         value_axes(c);
         c.legend = build_input::ChartLegendIn{"bottom", std::nullopt, false, std::nullopt};
         // The NaN puts a gap between two real values, so the line, its markers and its labels are
         // all drawn from a series with a missing middle.
         ChartSeriesIn s = named(series({1, kNaN, 3}, {"Q1", "Q2", "Q3"}), "Revenue");
         s.data_labels = show_values();
         s.data_labels->position = "t";
         s.marker = json::make_object({{"size", 9}, {"symbol", "circle"}});
         c.plot_groups = {group("line", {s}, {"c", "v"})};
       }},
      {"pie with an exploded slice",
       [](ChartIn& c) {
         // The plot group below has no type of its own, so the chart's type is the only place that
         // says pie.
         c.chart_type = "pie";
         ChartSeriesIn s = series({1, 1, 2}, {"Red", "Green", "Blue"});
         s.points.resize(1);
         // The list has a single entry in slot 0 whose index is 2, so the slot and the index
         // deliberately differ.
         s.points[0].index = json::Usize(2);
         s.points[0].explosion = 20;
         s.data_labels = show_values();
         s.data_labels->show_percent = true;
         c.plot_groups = {group(std::nullopt, {s})};
         c.plot_groups[0].first_slice_angle = 30;
       }},
      {"doughnut hole 0",
       [](ChartIn& c) {
         c.plot_groups = {group("doughnut", {series({3, 1})})};
         c.plot_groups[0].hole_size = 0;
       }},
      {"doughnut hole 95",
       [](ChartIn& c) {
         c.plot_groups = {group("doughnut", {series({3, 1})})};
         c.plot_groups[0].hole_size = 95;
       }},
      {"radar",
       [](ChartIn& c) {
         // Bounds are fixed at 0 and 10, so the scale doesn't depend on the largest value, 9.
         value_axes(c, 0, 10);
         c.plot_groups = {group(
             "radar", {series({8, 4, 6, 2}, {"Speed", "Range", "Cost", "Weight"}), series({3, 9, 5, 7})}, {"c", "v"})};
       }},
      {"area",
       [](ChartIn& c) {
         value_axes(c);
         c.legend = build_input::ChartLegendIn{"top", std::nullopt, false, std::nullopt};
         c.plot_groups = {group("area", {named(series({2, 4, 3}), "Lower"), named(series({1, 2, 2}), "Upper")},
                                {"c", "v"})};
         c.plot_groups[0].grouping = "stacked";
       }},
      {"stock with high-low lines and up-down bars",
       [](ChartIn& c) {
         value_axes(c);
         c.plot_groups = {group("stock",
                                {named(series({10, 14}, {"Mon", "Tue"}), "Open"), named(series({16, 15}), "High"),
                                 named(series({8, 9}), "Low"), named(series({14, 10}), "Close")},
                                {"c", "v"})};
         c.plot_groups[0].hi_low_lines = true;
         c.plot_groups[0].up_down_bars = true;
       }},
      {"surface on a fixed 0-100 axis",
       [](ChartIn& c) {
         value_axes(c, 0, 100);
         c.plot_groups = {group("surface", {named(series({0, 50, 100}, {"a", "b", "c"}), "r1"),
                                            named(series({100, 50, 0}), "r2")},
                                {"c", "v"})};
       }},
      {"scatter in each style",
       [](ChartIn& c) {
         xy_axes(c);
         for (const char* style : {"lineMarker", "line", "marker", "none", "smooth"}) {
           // One y value and one x value are NaN, at different places. Of the four points only (1,
           // 1) and (3, 3) have both coordinates.
           ChartSeriesIn s = named(series({1, kNaN, 3, 4}), style);
           s.x_values = {1, 2, 3, kNaN};
           // The loop adds five groups on the same pair of axes, so one golden stream covers the
           // five styles.
           c.plot_groups.push_back(group("scatter", {s}, {"x", "y"}));
           c.plot_groups.back().scatter_style = style;
         }
       }},
      {"bubbles by area",
       [](ChartIn& c) {
         xy_axes(c);
         ChartSeriesIn s = series({2, 5, 3});
         s.x_values = {1, 2, 3};
         // The sizes include a zero; the next chart repeats this data and differs only in
         // size_represents.
         s.bubble_sizes = {4, 1, 0};
         c.plot_groups = {group("bubble", {s}, {"x", "y"})};
       }},
      {"bubbles by width",
       [](ChartIn& c) {
         xy_axes(c);
         ChartSeriesIn s = series({2, 5, 3});
         s.x_values = {1, 2, 3};
         s.bubble_sizes = {4, 1, 0};
         c.plot_groups = {group("bubble", {s}, {"x", "y"})};
         c.plot_groups[0].size_represents = "w";
       }},
  };
  return charts;
}

// One item in a form both sides reach: its kind letter, its texts compared exactly and its numbers
// to 0.001 px (with room for the golden text's own rounding of what a centred text is placed from).
struct ComparableItem {
  // One of R, T, L or P. The order of texts and numbers depends on it and must be the same in
  // expected_primitive and comparable, since they are matched by position.
  std::string kind;
  std::vector<std::string> texts;
  std::vector<double> numbers;
};

// The golden item turned into the primitive the sink must make of it.
ComparableItem expected_primitive(const json::Value& golden) {
  const json::Array& a = golden.as_array();
  auto num = [&](size_t i) { return a[i].to_double(); };
  auto str = [&](size_t i) { return a[i].as_string(); };
  ComparableItem out;
  out.kind = str(0);
  if (out.kind == "R") {
    out.texts = {str(1)};
    out.numbers = {num(2), num(3), num(4), num(5)};
  } else if (out.kind == "T") {
    const std::string text = str(1);
    // For centred text the golden item gives the box it is centred in, and both values are
    // recomputed below; otherwise they are used as they stand.
    double x = num(2), width = num(4);
    if (a[5].as_bool()) {
      size_t n = 0;
      // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top two bits and
      // are skipped, so a two-byte "é" adds one.
      for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
      // Width is estimated as half the font size per character plus the spacing between
      // neighbours. Four characters at size 10 and spacing 1 give 20 + 3 = 23. The n > 0 test
      // keeps n - 1 from wrapping round for empty text, and the maximum stops a negative spacing
      // from giving a negative width.
      width = std::max(0.0, num(6) * 0.5 * static_cast<double>(n) + num(7) * static_cast<double>(n > 0 ? n - 1 : 0));
      // Uses the box width from the golden item, not the new one: in a box of 100, a text 23 wide
      // moves right by 38.5.
      x += (num(4) - width) / 2;
    }
    // The weight goes through int because std::to_string on a double would add six decimals, and
    // comparable cuts the weight out of the font string as plain text.
    out.texts = {text, a[9].as_bool() ? "italic" : "", std::to_string(static_cast<int>(num(8))), str(11), str(10)};
    out.numbers = {x, num(3), width, num(6), num(7)};
  } else if (out.kind == "L") {
    out.texts = {str(1)};
    out.numbers = {num(2), num(3), num(4), num(5), num(6)};
  } else if (out.kind == "P") {
    out.texts = {str(1), a[2].is_null() ? "" : str(2)};
    // A null stroke colour means no stroke, written as an empty colour and width 0; comparable
    // does the same for a shape without one.
    out.numbers = {a[2].is_null() ? 0 : num(3), num(4), num(5), num(6), num(7)};
    std::string commands;
    const std::string path = str(8);
    size_t at = 0;
    // Splits the path at spaces, with letters going to commands and the rest to numbers. "M 0 0 L
    // 10 5 Z" gives "MLZ" and 0, 0, 10, 5. Other words reach std::stod, which throws if they
    // aren't numbers.
    while (at < path.size()) {
      // For the last word find returns npos, which the minimum turns into the path's length; end +
      // 1 then ends the loop.
      const size_t end = std::min(path.find(' ', at), path.size());
      const std::string word = path.substr(at, end - at);
      if (word == "M" || word == "L" || word == "Z") {
        commands += word;
      } else {
        out.numbers.push_back(std::stod(word));
      }
      at = end + 1;
    }
    out.texts.push_back(commands);
  }
  return out;
}

// Brings a painted primitive into the same form as expected_primitive. A kind not handled here
// leaves the result empty, and the test then fails on the kind instead of passing it over.
ComparableItem comparable(const display::Primitive& p) {
  ComparableItem out;
  auto n = [](const display::DisplayNumber& v) { return v.to_double(); };
  if (const auto* r = std::get_if<display::OutOfLine<display::RectPrimitive>>(&p.kind)) {
    out = {"R", {std::string((*r)->fill)}, {n((*r)->x), n((*r)->y), n((*r)->w), n((*r)->h)}};
  } else if (const auto* t = std::get_if<display::OutOfLine<display::TextRunPrimitive>>(&p.kind)) {
    // "[italic ]<weight> <size>px <family>"
    std::string font((*t)->font);
    std::string italic;
    if (font.rfind("italic ", 0) == 0) {
      italic = "italic";
      font.erase(0, 7);
    }
    // Once "italic " is gone, "700 12px Arial" has its space at 3 and "px " at 6, which gives
    // weight "700", size 12 and, from position 9, the family "Arial". Family names may contain
    // spaces because only the first space is looked for.
    const size_t space = font.find(' ');
    const size_t px = font.find("px ");
    const std::string weight = font.substr(0, space);
    const double size = std::stod(font.substr(space + 1, px - space - 1));
    // A missing letterSpacing counts as 0, since the golden item states its spacing as a number.
    const double spacing = (*t)->letterSpacing ? n(*(*t)->letterSpacing) : 0;
    out = {"T",
           {std::string((*t)->text), italic, weight, font.substr(px + 3), std::string((*t)->color)},
           {n((*t)->x), n((*t)->baselineY), n((*t)->width), size, spacing}};
  } else if (const auto* l = std::get_if<display::OutOfLine<display::LinePrimitive>>(&p.kind)) {
    out = {"L", {std::string((*l)->color)}, {n((*l)->x1), n((*l)->y1), n((*l)->x2), n((*l)->y2), n((*l)->strokeWidth)}};
  } else if (const auto* s = std::get_if<display::OutOfLine<display::ShapePrimitive>>(&p.kind)) {
    const display::ShapePrimitive& shape = **s;
    out.kind = "P";
    out.texts = {shape.fill ? *shape.fill : "", shape.stroke ? shape.stroke->color : ""};
    out.numbers = {shape.stroke ? n(shape.stroke->width) : 0, n(shape.x), n(shape.y), n(shape.w), n(shape.h)};
    std::string commands;
    for (const display::ShapePathCommand& c : shape.geometryPath) {
      if (const auto* m = std::get_if<display::ShapeMove>(&c)) {
        commands += "M";
        out.numbers.insert(out.numbers.end(), {n(m->x), n(m->y)});
      } else if (const auto* li = std::get_if<display::ShapeLine>(&c)) {
        commands += "L";
        out.numbers.insert(out.numbers.end(), {n(li->x), n(li->y)});
      } else if (std::holds_alternative<display::ShapeClose>(c)) {
        commands += "Z";
      } else {
        // Expected command strings hold only M, L and Z, so the question mark makes another kind
        // of command show up as a mismatch.
        commands += "?";
      }
    }
    out.texts.push_back(commands);
  }
  return out;
}

TEST(ChartPainting, GoldenChartsOfEveryKind) {
  // The same rectangle as the fragment painted below. If the two differed, the golden items and
  // the primitives would be placed differently.
  const chart::ChartRect frame{0, 0, 480, 320};
  for (const auto& [name, make] : golden_charts()) {
    ChartIn chart;
    // Set before make runs, so that a chart can replace it, as the pie does.
    chart.chart_type = "column";
    make(chart);
    const auto golden = chart::testing::golden_streams().find(name);
    ASSERT_NE(golden, chart::testing::golden_streams().end()) << name;

    // The description draws exactly the geometry's golden stream.
    const ChartDescription description = build_chart_geometry_input(chart);
    chart::testing::RecordingSink sink;
    chart::chart_geometry(description.input(), frame, sink);
    // Compared as whole text, so the geometry is held to the stream exactly; the tolerance further
    // down applies only to the primitives.
    EXPECT_EQ(chart::testing::golden_items(sink.items), golden->second) << name;

    // The painter turns each of those items into its primitive, in order.
    auto items = json::parse_value(golden->second);
    ASSERT_TRUE(items.ok()) << name;
    const json::Array& expected = items.value().as_array();
    const std::vector<display::Primitive> primitives = painted(block_of(chart), fragment_at(0, 0, 480, 320, "g"));
    // Stops here on a different count, because the loop below indexes primitives by the length of
    // expected.
    ASSERT_EQ(primitives.size(), expected.size()) << name;
    for (size_t k = 0; k < expected.size(); ++k) {
      const ComparableItem want = expected_primitive(expected[k]);
      const ComparableItem got = comparable(primitives[k]);
      ASSERT_EQ(got.kind, want.kind) << name << " item " << k;
      EXPECT_EQ(got.texts, want.texts) << name << " item " << k;
      // Must hold before the numbers are compared, since got.numbers is indexed by the length of
      // want.numbers.
      ASSERT_EQ(got.numbers.size(), want.numbers.size()) << name << " item " << k;
      for (size_t i = 0; i < want.numbers.size(); ++i)
        EXPECT_NEAR(got.numbers[i], want.numbers[i], 0.0015) << name << " item " << k << " number " << i;
      written(primitives[k]);
    }
  }
}


}  // namespace
}  // namespace qmd::display_builder::chart_golden_test
