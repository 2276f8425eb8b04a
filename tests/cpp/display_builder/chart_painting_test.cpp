// Charts on a display page: the items turned into primitives (numbers, centred texts, fonts,
// metadata), the accessible label and the base metadata.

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

namespace qmd::display_builder::chart_painting_test {
namespace {

using namespace chart_testing;
namespace chart = drawingml::chart;

// ---- The accessible label and the base metadata. ----

std::string label_of(const ChartIn& chart) {
  // The chart is painted in full and the label is read off the first primitive, the background.
  // The two bracketed texts stand for a chart that painted nothing and for metadata without a
  // chart entry, so a failing row shows a readable mismatch and the rows after it still run.
  const std::vector<display::Primitive> primitives = painted(chart);
  if (primitives.empty()) return "(nothing painted)";
  const display::PrimitiveMetadata metadata = metadata_of(primitives.front());
  return metadata.chart ? metadata.chart->label : "(no label)";
}

// The label reads "title, type chart, N series, M categories". With two plot groups the type is
// "combo"; a single group gives its own type; a single untyped group, or none, leaves it to the
// chart's type, where "combo" and the unmatched "Bar" both end as "column". N counts the chart's
// own series, or those of its groups when it has none, and M is the length of the longest list
// among the counted series.
TEST(ChartPainting, AccessibleLabels) {
  struct Case {
    const char* name;
    std::function<void(ChartIn&)> make;
    std::string label;
  };
  const std::vector<Case> cases = {
      {"column without groups", [](ChartIn& c) { c.chart_type = "column"; },
       "Untitled chart, column chart, 0 series, 0 categories"},
      {"combo with one untyped group",
       [](ChartIn& c) {
         // The group has no type of its own, so the chart's "combo" is looked at, and with fewer
         // than two groups that reads as column.
         c.chart_type = "combo";
         c.plot_groups.push_back(group(std::nullopt));
       },
       "Untitled chart, column chart, 0 series, 0 categories"},
      {"one group's own type wins",
       [](ChartIn& c) {
         c.chart_type = "bar";
         c.plot_groups.push_back(group("line"));
       },
       "Untitled chart, line chart, 0 series, 0 categories"},
      {"two groups whatever their types",
       [](ChartIn& c) {
         c.chart_type = "pie";
         // Equal types still make a combo: the number of groups decides, and neither their "pie"
         // nor the chart's is used.
         c.plot_groups = {group("pie"), group("pie")};
       },
       "Untitled chart, combo chart, 0 series, 0 categories"},
      {"ofPie", [](ChartIn& c) { c.chart_type = "ofPie"; }, "Untitled chart, pie chart, 0 series, 0 categories"},
      {"types compare case and all", [](ChartIn& c) { c.chart_type = "Bar"; },
       "Untitled chart, column chart, 0 series, 0 categories"},
      {"title, two series of four categories",
       [](ChartIn& c) {
         c.chart_type = "bar";
         c.title = "Sales";
         // The lists hold 4 values, 4 categories and 2 values. The longest gives 4 categories; the
         // lists are not added up.
         c.series = {series({1, 2, 3, 4}, {"a", "b", "c", "d"}), series({1, 2})};
       },
       "Sales, bar chart, 2 series, 4 categories"},
      {"empty title",
       [](ChartIn& c) {
         c.chart_type = "doughnut";
         // An empty title counts as no title in the label, although the metadata still writes it
         // as an empty ariaLabel, as a row of BaseMetadataRows shows.
         c.title = "";
       },
       "Untitled chart, doughnut chart, 0 series, 0 categories"},
      {"series of every group when the chart has none",
       [](ChartIn& c) {
         c.chart_type = "line";
         // The chart has no series, so the groups' are counted: 1 + 2 = 3 series, the longest with
         // 2 values.
         c.plot_groups = {group("line", {series({1})}), group("area", {series({1}), series({1, 2})})};
       },
       "Untitled chart, combo chart, 3 series, 2 categories"},
      {"the chart's own series only when it has some",
       [](ChartIn& c) {
         c.chart_type = "scatter";
         c.series = {series({1})};
         // Added up, these would give 3 series and 3 categories. The chart's one series shuts them
         // out, so both counts stay 1, and the untyped group leaves the type to the chart's
         // "scatter".
         c.plot_groups = {group(std::nullopt, {series({1, 2, 3}), series({1})})};
       },
       "Untitled chart, scatter chart, 1 series, 1 categories"},
      {"the longest list counts",
       [](ChartIn& c) {
         c.chart_type = "radar";
         // Five values against three category names: the names do not limit the count.
         c.series = {series({1, 2, 3, 4, 5}, {"a", "b", "c"})};
       },
       "Untitled chart, radar chart, 1 series, 5 categories"},
      {"x values and bubble sizes count too",
       [](ChartIn& c) {
         c.chart_type = "bubble";
         c.series = {series({1})};
         c.series[0].x_values = {1, 2};
         // The lists hold 1 value, 2 x values and 6 sizes, so the sizes set the count of 6.
         c.series[0].bubble_sizes = {1, 2, 3, 4, 5, 6};
       },
       "Untitled chart, bubble chart, 1 series, 6 categories"},
  };
  for (const Case& c : cases) {
    ChartIn chart;
    c.make(chart);
    EXPECT_EQ(label_of(chart), c.label) << c.name;
  }
}

// Only the id and the type are set. A member such as the tag stays absent, and leaves no key in
// the written text, unless a row adds it.
build_input::SdtGroupIn sdt_group(std::string id, std::string type) {
  build_input::SdtGroupIn g;
  g.id = std::move(id);
  g.sdt_type = std::move(type);
  return g;
}

// The chart's metadata, read off its background: the first primitive, at the fragment's box.
TEST(ChartPainting, BaseMetadataRows) {
  struct Case {
    const char* name;
    // Both inputs are passed because the metadata is merged from both: the block id comes from the
    // fragment's box, the document range from the fragment or else the block, and the title,
    // description and content controls from the block.
    std::function<void(ChartBlockIn&, ChartFragmentIn&)> change;
    std::string expected;  // the background's JSON after "fill":"#FFFFFF"
  };
  const std::string label = R"("chart":{"label":"Untitled chart, column chart, 0 series, 0 categories"})";
  const std::vector<Case> cases = {
      {"bare", [](auto&, auto&) {}, R"(,"blockId":7,)" + label + "}"},
      {"blockId a text", [](auto&, auto& f) { f.box.block_id = json::Value("b7"); },
       R"(,"blockKey":"b7",)" + label + "}"},
      {"blockId a float", [](auto&, auto& f) { f.box.block_id = json::Value::floating(7.5); },
       R"(,"blockId":7.5,)" + label + "}"},
      {"blockId true", [](auto&, auto& f) { f.box.block_id = json::Value(true); }, "," + label + "}"},
      {"blockId null", [](auto&, auto& f) { f.box.block_id = json::Value(); }, "," + label + "}"},
      {"fragment's pmStart before the block's docStart",
       [](auto& b, auto& f) {
         // The fragment is asked for all its positions before the block is asked for any, so even
         // its pm values win: 40 and 44 are written, not the block's 1 and 2.
         f.range.pm_start = 40;
         f.range.pm_end = 44;
         b.range.doc_start = 1;
         b.range.doc_end = 2;
       },
       R"(,"docStart":40,"docEnd":44,"blockId":7,)" + label + "}"},
      {"fragment's docStart first",
       [](auto& b, auto& f) {
         // Within one range the doc value goes before the pm value, so 3 beats 40. Start and end
         // are looked up apart: the fragment has no end, so the 9 comes from the block's pm_end.
         f.range.doc_start = 3;
         f.range.pm_start = 40;
         b.range.pm_end = 9;
       },
       R"(,"docStart":3,"docEnd":9,"blockId":7,)" + label + "}"},
      {"the block's pmStart last", [](auto& b, auto&) { b.range.pm_start = 12; },
       R"(,"docStart":12,"blockId":7,)" + label + "}"},
      {"title, description and decorative",
       [](auto& b, auto&) {
         b.chart.title = "Sales";
         b.chart.description = "Quarterly";
         // The key is written only for true; the row below with false leaves it out just as an
         // unset value does.
         b.chart.decorative = true;
       },
       R"(,"blockId":7,"chart":{"label":"Sales, column chart, 0 series, 0 categories"},"decorative":true,)"
       R"("ariaLabel":"Sales","ariaDescription":"Quarterly"})"},
      {"empty title: an empty ariaLabel", [](auto& b, auto&) { b.chart.title = ""; },
       R"(,"blockId":7,)" + label + R"(,"ariaLabel":""})"},
      {"decorative false", [](auto& b, auto&) { b.chart.decorative = false; }, R"(,"blockId":7,)" + label + "}"},
      {"two content controls",
       [](auto& b, auto&) {
         // The groups run from the outermost inwards and the depth is the position counted from 1,
         // so "inner" has depth 2. The last group is written twice, as "sdt" and as the end of
         // "sdtPath", and its tag appears in both places.
         b.sdt_groups = {sdt_group("outer", "richText"), sdt_group("inner", "text")};
         b.sdt_groups[1].tag = "t";
       },
       R"(,"blockId":7,"sdt":{"groupId":"inner","sdtType":"text","depth":2,"tag":"t"},)"
       R"("sdtPath":[{"groupId":"outer","sdtType":"richText","depth":1},)"
       R"({"groupId":"inner","sdtType":"text","depth":2,"tag":"t"}],)" +
           label + "}"},
  };
  for (const Case& c : cases) {
    // The block and the fragment are built anew for each row, so no row sees another's changes.
    // The defaults are set before the row's change runs, which lets a row replace them.
    ChartBlockIn block = block_of(ChartIn{});
    block.chart.chart_type = "column";
    ChartFragmentIn fragment = fragment_at(0, 0, 480, 320);
    c.change(block, fragment);
    const std::vector<display::Primitive> primitives = painted(block, fragment);
    // The assertion has to end the test here, because front() on an empty vector is undefined
    // behaviour.
    ASSERT_FALSE(primitives.empty()) << c.name;
    const std::string background = R"({"kind":"rect","x":0,"y":0,"w":480,"h":320,"fill":"#FFFFFF")";
    // The whole text is compared, so an extra key, a missing key or another key order fails the
    // row.
    EXPECT_EQ(written(primitives.front()), background + c.expected) << c.name;
  }
}

// Every primitive but the lines holds the title twice and the description: long ones are cut to
// 2048 characters, as a picture's alternative text is.
TEST(ChartPainting, LongTitlesAndDescriptionsAreCut) {
  std::string long_text;
  // The letter takes two bytes in UTF-8, so the text has 3000 characters in 6000 bytes, and a
  // limit counted in bytes gives a different result from one counted in characters.
  for (int i = 0; i < 3000; ++i) long_text += "\xc3\xa9";
  // 2048 characters of two bytes are the first 4096 bytes. A limit of 2048 bytes would keep only
  // 1024 letters.
  const std::string kept = long_text.substr(0, 2 * 2048);
  ChartIn chart;
  chart.chart_type = "pie";
  chart.title = long_text;
  // The "!" is character 3001, past the cut, so the description must come out equal to the cut
  // title.
  chart.description = long_text + "!";
  const std::vector<display::Primitive> primitives = painted(chart);
  ASSERT_FALSE(primitives.empty());
  const display::PrimitiveMetadata metadata = metadata_of(primitives.front());
  ASSERT_TRUE(metadata.chart && metadata.ariaLabel && metadata.ariaDescription);
  // The title is cut before the label is put together, so the type and the counts still follow it.
  EXPECT_EQ(metadata.chart->label, kept + ", pie chart, 0 series, 0 categories");
  EXPECT_EQ(*metadata.ariaLabel, kept);
  EXPECT_EQ(*metadata.ariaDescription, kept);
}

// Width and height are chosen separately: a height of -1 takes 320 from the block while the width
// of 300 stays the fragment's. The NaN row matters because ordered comparisons with NaN are false,
// so a check written as "w <= 0" would let it through.
TEST(ChartPainting, BoxFromTheFragmentElseTheBlock) {
  struct Case {
    const char* name;
    double w, h;
    std::string box;  // the background's x, y, w, h
  };
  const Case cases[] = {
      {"the fragment's own", 300, 200, R"("x":10.5,"y":20,"w":300,"h":200)"},
      {"width 0", 0, 120, R"("x":10.5,"y":20,"w":480,"h":120)"},
      {"negative height", 300, -1, R"("x":10.5,"y":20,"w":300,"h":320)"},
      {"NaN width", kNaN, 100, R"("x":10.5,"y":20,"w":480,"h":100)"},
  };
  for (const Case& c : cases) {
    ChartIn chart;
    chart.chart_type = "column";
    const std::vector<display::Primitive> primitives = painted(block_of(chart), fragment_at(10.5, 20, c.w, c.h));
    ASSERT_FALSE(primitives.empty()) << c.name;
    const std::string text = written(primitives.front());
    // Only the box is searched for, since the metadata after it has its own test; the full text
    // goes into the message.
    EXPECT_NE(text.find(c.box), std::string::npos) << c.name << ": " << text;
  }
}

// A chart that draws every kind of item: rectangles, texts, lines and (pie slices, markers) shapes.
ChartIn every_item_kind() {
  ChartIn chart;
  chart.chart_type = "bar";
  chart.title = "Mixed";
  chart.legend = build_input::ChartLegendIn{};
  ChartAxisIn category;
  category.id = "c";
  category.axis_type = "cat";
  ChartAxisIn value;
  value.id = "v";
  value.major_gridlines = true;
  chart.axis_list = {category, value};
  // The bar group refers to its axes by the ids given above, so a changed id has to change here
  // too. The pie group names no axes.
  chart.plot_groups = {group("bar", {series({3, 5}, {"a", "b"})}, {"c", "v"}),
                       group("pie", {series({1, 2})})};
  chart.plot_groups[1].series[0].marker = json::make_object({{"symbol", "square"}});
  return chart;
}

TEST(ChartPainting, EveryPrimitiveButLinesCarriesTheChartsMetadata) {
  ChartBlockIn block = block_of(every_item_kind());
  // With the decorative flag and the content controls set, the comparisons below also cover these
  // optional members; on a bare block, losing them would go unnoticed.
  block.chart.decorative = true;
  block.sdt_groups = {sdt_group("outer", "group"), sdt_group("inner", "text")};
  const std::vector<display::Primitive> primitives = painted(block, fragment_at(0, 0, 480, 320));
  // Counts of what was met: lines at 0, shapes at 1, rectangles at 2 and the remaining kind,
  // texts, at 3.
  size_t seen[4] = {};
  // The background's metadata is the measure for the other primitives.
  display::PrimitiveMetadata base = metadata_of(primitives.front());
  ASSERT_TRUE(base.sdt && base.chart && base.decorative);
  EXPECT_EQ(base.sdt->depth, 2u);
  EXPECT_EQ(base.sdtPath.size(), 2u);
  display::PrimitiveMetadata shape_metadata = base;
  // A shape's metadata is expected without this member because the shape primitive has a field of
  // its own for it; the rest must equal the background's.
  shape_metadata.decorative.reset();
  for (const display::Primitive& p : primitives) {
    written(p);
    const size_t kind = p.kind.index();
    if (std::holds_alternative<display::OutOfLine<display::LinePrimitive>>(p.kind)) {
      EXPECT_FALSE(p.metadata.has_value());
      ++seen[0];
    } else if (const auto* shape = std::get_if<display::OutOfLine<display::ShapePrimitive>>(&p.kind)) {
      // The shape kind holds "decorative" itself: the key once, where it reads back.
      EXPECT_TRUE((*shape)->decorative);
      EXPECT_EQ(metadata_of(p), shape_metadata);
      ++seen[1];
    } else {
      EXPECT_EQ(metadata_of(p), base) << kind;
      ++seen[std::holds_alternative<display::OutOfLine<display::RectPrimitive>>(p.kind) ? 2 : 3];
    }
  }
  // The checks in the loop hold trivially for a kind that was not painted, so each kind must have
  // been met at least once.
  for (size_t count : seen) EXPECT_GT(count, 0u);
}

TEST(ChartPainting, ItemBudgetIsTheOnlyCap) {
  ChartIn chart;
  chart.chart_type = "line";
  chart.title = "Long";
  // There must be enough points to use up the budget. If kChartItemBudget is raised beyond what
  // 150000 points paint, this number has to grow with it.
  std::vector<double> values(150000);
  // The values climb from 0 to 96 and start again, so neighbouring points always differ.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 97);
  chart.series = {series(std::move(values))};
  // Equality checks both sides: painting stops at the budget, and no smaller limit stops it
  // earlier. The background is part of the count.
  EXPECT_EQ(painted(chart).size(), chart::kChartItemBudget);
}

// ---- The sink: one item, one primitive. ----

display::Primitive sunk(chart::ChartItem item, const display::PrimitiveMetadata& base = {}) {
  // The default base is empty metadata, so tests that pass none see only the keys that come from
  // the item itself.
  std::vector<display::Primitive> primitives;
  ChartItemSink sink(primitives, base);
  sink.chart_item(std::move(item));
  EXPECT_EQ(primitives.size(), 1u);
  // EXPECT_EQ does not stop the function, so an empty result gives a default primitive instead of
  // a read past the end of the vector.
  return primitives.empty() ? display::Primitive{} : std::move(primitives.front());
}

TEST(ChartItemSink, NumbersToTheThousandth) {
  struct Case {
    double x;
    std::string written;
  };
  // 10.0004 rounds down to 10 and 10.0005 up to 10.001. -0.0001 becomes plain 0, without a minus
  // sign, and infinities and NaN, which JSON cannot express, become 0. Whole values such as -7 are
  // written as integers, but 9.5e15 lies above 2^53, where doubles no longer hold every integer,
  // and keeps its ".0".
  const Case cases[] = {{10.0004, "10"},    {10.0005, "10.001"}, {-0.0001, "0"},   {-2.5, "-2.5"},
                        {9.5e15, "9500000000000000.0"}, {kInf, "0"},         {-kInf, "0"},      {kNaN, "0"},
                        {1e300, "1e300"},   {-7, "-7"}};
  for (const Case& c : cases) {
    const std::string text = written(sunk(chart::ChartRectItem{"#123456", c.x, 1, 2, 3}));
    EXPECT_EQ(text, R"({"kind":"rect","x":)" + c.written + R"(,"y":1,"w":2,"h":3,"fill":"#123456"})") << c.x;
  }
  // 9.5e15 is held (and written) as a float, not as an integer.
  const display::Primitive big = sunk(chart::ChartRectItem{"#000000", 9.5e15, 0, 0, 0});
  EXPECT_EQ(std::get<display::OutOfLine<display::RectPrimitive>>(big.kind)->x.form(),
            display::DisplayNumber::Form::floating);
}

chart::ChartTextItem text_item(std::string text, double size, double spacing, bool centred, double x, double box) {
  chart::ChartTextItem item;
  item.text = std::move(text);
  item.font = "Calibri, sans-serif";
  item.size = size;
  item.letter_spacing = spacing;
  item.color = "#222222";
  item.x = x;
  // One height serves all the text rows: 12.3456 rounds to the baselineY of 12.346 they expect.
  item.y = 12.3456;
  item.box_width = box;
  item.centred = centred;
  return item;
}

TEST(ChartItemSink, Texts) {
  struct Case {
    const char* name;
    chart::ChartTextItem item;
    std::string written;
  };
  chart::ChartTextItem italic = text_item("Q1", 9.75, 0, false, 3, 40);
  italic.italic = true;
  chart::ChartTextItem bold = text_item("Q1", 13, 0, false, 3, 40);
  bold.weight = 700;
  // A centred text's width is estimated as half the size per character plus the spacing between
  // characters. "Total" at size 10 with spacing 1 gives 5 * 5 + 4 * 1 = 29, and x is 20 + (100 -
  // 29) / 2 = 55.5. The two-byte letter counts once: width 5, x 7.5. "Wide text" is 45 wide in a
  // box of 20, so x is 10 + (20 - 45) / 2 = -2.5: it sticks out equally on both sides and is not
  // held at the box's edge.
  const Case cases[] = {
      {"centred in its box", text_item("Total", 10, 1, true, 20, 100),
       R"({"kind":"text","text":"Total","x":55.5,"baselineY":12.346,"width":29,"font":"400 10px Calibri, sans-serif",)"
       R"("color":"#222222","letterSpacing":1})"},
      {"one code point of two bytes", text_item("\xc3\xa9", 10, 0, true, 0, 20),
       R"({"kind":"text","text":"é","x":7.5,"baselineY":12.346,"width":5,"font":"400 10px Calibri, sans-serif",)"
       R"("color":"#222222"})"},
      {"wider than its box", text_item("Wide text", 10, 0, true, 10, 20),
       R"({"kind":"text","text":"Wide text","x":-2.5,"baselineY":12.346,"width":45,)"
       R"("font":"400 10px Calibri, sans-serif","color":"#222222"})"},
      {"not centred: x and width as given", text_item("Total", 10, 0.5, false, 20.00049, 100),
       R"({"kind":"text","text":"Total","x":20,"baselineY":12.346,"width":100,)"
       R"("font":"400 10px Calibri, sans-serif","color":"#222222","letterSpacing":0.5})"},
      {"italic, fractional size", italic,
       R"({"kind":"text","text":"Q1","x":3,"baselineY":12.346,"width":40,)"
       R"("font":"italic 400 9.75px Calibri, sans-serif","color":"#222222"})"},
      {"bold", bold,
       R"({"kind":"text","text":"Q1","x":3,"baselineY":12.346,"width":40,)"
       R"("font":"700 13px Calibri, sans-serif","color":"#222222"})"},
  };
  // The spacing key appears only in the rows with a spacing other than 0.
  for (const Case& c : cases) EXPECT_EQ(written(sunk(c.item)), c.written) << c.name;
}

TEST(ChartItemSink, FontTexts) {
  // The weight is written as a number even when it is the normal 400, while an upright style is
  // not written at all.
  EXPECT_EQ(chart_font_text(false, 400, 10.5, "Arial"), "400 10.5px Arial");
  EXPECT_EQ(chart_font_text(true, 700, 13, "Calibri, sans-serif"), "italic 700 13px Calibri, sans-serif");
  // No exponent, and the size unrounded.
  EXPECT_EQ(chart_font_text(false, 400, 1e21, "A"), "400 1000000000000000000000px A");
  EXPECT_EQ(chart_font_text(false, 400, 0.00000123, "A"), "400 0.00000123px A");
  // As a coordinate this number would be written as 9.123; the font keeps all its decimals.
  EXPECT_EQ(chart_font_text(false, 400, 9.1234567, "A"), "400 9.1234567px A");
}

TEST(ChartItemSink, LinesAndShapes) {
  display::PrimitiveMetadata base;
  base.blockId = display::DisplayNumber::from_unsigned(7);
  base.chart = display::ChartA11yAttrs{"L"};

  // The base is passed in, yet neither its blockId nor its chart may appear, since a line carries
  // no metadata.
  EXPECT_EQ(written(sunk(chart::ChartLineItem{"#666666", 1, 2.0004, 3, 4, 0.5}, base)),
            R"({"kind":"line","x1":1,"y1":2,"x2":3,"y2":4,"strokeWidth":0.5,"color":"#666666"})");

  chart::ChartPathItem bare;
  // Path points are rounded like other coordinates: 1.00049 becomes 1. Without a fill or a stroke
  // those keys are left out, but the unset y and height are still written as 0.
  bare.commands = {docx::PathMoveTo{1.00049, 2}, docx::PathLineTo{3, 4}, docx::PathClose{}};
  bare.x = 1;
  bare.width = 2;
  EXPECT_EQ(written(sunk(bare, base)),
            R"({"kind":"shape","x":1,"y":0,"w":2,"h":0,"geometryPath":[{"type":"move","x":1,"y":2},)"
            R"({"type":"line","x":3,"y":4},{"type":"close"}],"blockId":7,"chart":{"label":"L"}})");

  // The copy keeps x and width, while the commands are replaced to cover the two curves. Their
  // control points come before the end point, and the cubic's last number, 6.0006, rounds to
  // 6.001.
  chart::ChartPathItem full = bare;
  full.fill = "#4472C4";
  full.stroke = chart::ChartStroke{"#FFFFFF", 1.25};
  full.commands = {docx::PathQuadTo{1, 2, 3, 4}, docx::PathCubicTo{1, 2, 3, 4, 5, 6.0006}};
  EXPECT_EQ(written(sunk(full)),
            R"({"kind":"shape","x":1,"y":0,"w":2,"h":0,"geometryPath":[{"type":"quad","cpx":1,"cpy":2,"x":3,"y":4},)"
            R"({"type":"cubic","cp1x":1,"cp1y":2,"cp2x":3,"cp2y":4,"x":5,"y":6.001}],"fill":"#4472C4",)"
            R"("stroke":{"color":"#FFFFFF","width":1.25}})");
}

}  // namespace
}  // namespace qmd::display_builder::chart_painting_test
