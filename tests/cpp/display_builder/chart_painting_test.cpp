// Charts on a display page: the chart's description for the geometry (label settings, markers,
// axis kinds, value-axis bounds), the items turned into primitives (numbers, centred texts, fonts,
// metadata), the accessible label and the base metadata, and the golden charts of every kind.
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

namespace qmd::display_builder {
namespace {

namespace chart = drawingml::chart;
using build_input::ChartAxisIn;
using build_input::ChartBlockIn;
using build_input::ChartDataLabelsIn;
using build_input::ChartFragmentIn;
using build_input::ChartIn;
using build_input::ChartPlotGroupIn;
using build_input::ChartSeriesIn;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every primitive the painter makes reads back from its text and writes the same bytes.
std::string written(const display::Primitive& primitive) {
  const std::string text = json::to_json_text(primitive);
  auto read = json::read_json_text<display::Primitive>(text);
  EXPECT_TRUE(read.ok()) << text;
  if (read.ok()) EXPECT_EQ(json::to_json_text(read.value()), text);
  return text;
}

ChartSeriesIn series(std::vector<double> values, std::vector<std::string> categories = {}) {
  ChartSeriesIn s;
  s.values = std::move(values);
  s.categories = std::move(categories);
  return s;
}

ChartPlotGroupIn group(std::optional<std::string> type, std::vector<ChartSeriesIn> list = {},
                       std::vector<std::string> axis_ids = {}) {
  ChartPlotGroupIn g;
  g.chart_type = std::move(type);
  g.series = std::move(list);
  g.axis_ids = std::move(axis_ids);
  return g;
}

ChartFragmentIn fragment_at(double x, double y, double w, double h, json::Value id = json::Value(7)) {
  ChartFragmentIn fragment;
  fragment.box = build_input::FragmentBoxIn{std::move(id), x, y, w, h};
  return fragment;
}

ChartBlockIn block_of(ChartIn chart, double w = 480, double h = 320) {
  ChartBlockIn block;
  block.chart = std::move(chart);
  block.width = w;
  block.height = h;
  return block;
}

std::vector<display::Primitive> painted(const ChartBlockIn& block, const ChartFragmentIn& fragment) {
  std::vector<display::Primitive> primitives;
  paint_chart(primitives, fragment, block);
  return primitives;
}

std::vector<display::Primitive> painted(const ChartIn& chart) {
  return painted(block_of(chart), fragment_at(0, 0, 480, 320));
}

display::PrimitiveMetadata metadata_of(const display::Primitive& primitive) {
  return primitive.metadata ? primitive.metadata.value() : display::PrimitiveMetadata{};
}

// ---- The accessible label and the base metadata. ----

std::string label_of(const ChartIn& chart) {
  const std::vector<display::Primitive> primitives = painted(chart);
  if (primitives.empty()) return "(nothing painted)";
  const display::PrimitiveMetadata metadata = metadata_of(primitives.front());
  return metadata.chart ? metadata.chart->label : "(no label)";
}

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
         c.series = {series({1, 2, 3, 4}, {"a", "b", "c", "d"}), series({1, 2})};
       },
       "Sales, bar chart, 2 series, 4 categories"},
      {"empty title",
       [](ChartIn& c) {
         c.chart_type = "doughnut";
         c.title = "";
       },
       "Untitled chart, doughnut chart, 0 series, 0 categories"},
      {"series of every group when the chart has none",
       [](ChartIn& c) {
         c.chart_type = "line";
         c.plot_groups = {group("line", {series({1})}), group("area", {series({1}), series({1, 2})})};
       },
       "Untitled chart, combo chart, 3 series, 2 categories"},
      {"the chart's own series only when it has some",
       [](ChartIn& c) {
         c.chart_type = "scatter";
         c.series = {series({1})};
         c.plot_groups = {group(std::nullopt, {series({1, 2, 3}), series({1})})};
       },
       "Untitled chart, scatter chart, 1 series, 1 categories"},
      {"the longest list counts",
       [](ChartIn& c) {
         c.chart_type = "radar";
         c.series = {series({1, 2, 3, 4, 5}, {"a", "b", "c"})};
       },
       "Untitled chart, radar chart, 1 series, 5 categories"},
      {"x values and bubble sizes count too",
       [](ChartIn& c) {
         c.chart_type = "bubble";
         c.series = {series({1})};
         c.series[0].x_values = {1, 2};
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
         f.range.pm_start = 40;
         f.range.pm_end = 44;
         b.range.doc_start = 1;
         b.range.doc_end = 2;
       },
       R"(,"docStart":40,"docEnd":44,"blockId":7,)" + label + "}"},
      {"fragment's docStart first",
       [](auto& b, auto& f) {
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
         b.chart.decorative = true;
       },
       R"(,"blockId":7,"chart":{"label":"Sales, column chart, 0 series, 0 categories"},"decorative":true,)"
       R"("ariaLabel":"Sales","ariaDescription":"Quarterly"})"},
      {"empty title: an empty ariaLabel", [](auto& b, auto&) { b.chart.title = ""; },
       R"(,"blockId":7,)" + label + R"(,"ariaLabel":""})"},
      {"decorative false", [](auto& b, auto&) { b.chart.decorative = false; }, R"(,"blockId":7,)" + label + "}"},
      {"two content controls",
       [](auto& b, auto&) {
         b.sdt_groups = {sdt_group("outer", "richText"), sdt_group("inner", "text")};
         b.sdt_groups[1].tag = "t";
       },
       R"(,"blockId":7,"sdt":{"groupId":"inner","sdtType":"text","depth":2,"tag":"t"},)"
       R"("sdtPath":[{"groupId":"outer","sdtType":"richText","depth":1},)"
       R"({"groupId":"inner","sdtType":"text","depth":2,"tag":"t"}],)" +
           label + "}"},
  };
  for (const Case& c : cases) {
    ChartBlockIn block = block_of(ChartIn{});
    block.chart.chart_type = "column";
    ChartFragmentIn fragment = fragment_at(0, 0, 480, 320);
    c.change(block, fragment);
    const std::vector<display::Primitive> primitives = painted(block, fragment);
    ASSERT_FALSE(primitives.empty()) << c.name;
    const std::string background = R"({"kind":"rect","x":0,"y":0,"w":480,"h":320,"fill":"#FFFFFF")";
    EXPECT_EQ(written(primitives.front()), background + c.expected) << c.name;
  }
}

// Every primitive but the lines holds the title twice and the description: long ones are cut to
// 2048 characters, as a picture's alternative text is.
TEST(ChartPainting, LongTitlesAndDescriptionsAreCut) {
  std::string long_text;
  for (int i = 0; i < 3000; ++i) long_text += "\xc3\xa9";
  const std::string kept = long_text.substr(0, 2 * 2048);
  ChartIn chart;
  chart.chart_type = "pie";
  chart.title = long_text;
  chart.description = long_text + "!";
  const std::vector<display::Primitive> primitives = painted(chart);
  ASSERT_FALSE(primitives.empty());
  const display::PrimitiveMetadata metadata = metadata_of(primitives.front());
  ASSERT_TRUE(metadata.chart && metadata.ariaLabel && metadata.ariaDescription);
  EXPECT_EQ(metadata.chart->label, kept + ", pie chart, 0 series, 0 categories");
  EXPECT_EQ(*metadata.ariaLabel, kept);
  EXPECT_EQ(*metadata.ariaDescription, kept);
}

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
  chart.plot_groups = {group("bar", {series({3, 5}, {"a", "b"})}, {"c", "v"}),
                       group("pie", {series({1, 2})})};
  chart.plot_groups[1].series[0].marker = json::make_object({{"symbol", "square"}});
  return chart;
}

TEST(ChartPainting, EveryPrimitiveButLinesCarriesTheChartsMetadata) {
  ChartBlockIn block = block_of(every_item_kind());
  block.chart.decorative = true;
  block.sdt_groups = {sdt_group("outer", "group"), sdt_group("inner", "text")};
  const std::vector<display::Primitive> primitives = painted(block, fragment_at(0, 0, 480, 320));
  size_t seen[4] = {};
  display::PrimitiveMetadata base = metadata_of(primitives.front());
  ASSERT_TRUE(base.sdt && base.chart && base.decorative);
  EXPECT_EQ(base.sdt->depth, 2u);
  EXPECT_EQ(base.sdtPath.size(), 2u);
  display::PrimitiveMetadata shape_metadata = base;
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
  for (size_t count : seen) EXPECT_GT(count, 0u);
}

TEST(ChartPainting, ItemBudgetIsTheOnlyCap) {
  ChartIn chart;
  chart.chart_type = "line";
  chart.title = "Long";
  std::vector<double> values(150000);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 97);
  chart.series = {series(std::move(values))};
  EXPECT_EQ(painted(chart).size(), chart::kChartItemBudget);
}

// ---- The sink: one item, one primitive. ----

display::Primitive sunk(chart::ChartItem item, const display::PrimitiveMetadata& base = {}) {
  std::vector<display::Primitive> primitives;
  ChartItemSink sink(primitives, base);
  sink.chart_item(std::move(item));
  EXPECT_EQ(primitives.size(), 1u);
  return primitives.empty() ? display::Primitive{} : std::move(primitives.front());
}

TEST(ChartItemSink, NumbersToTheThousandth) {
  struct Case {
    double x;
    std::string written;
  };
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
  for (const Case& c : cases) EXPECT_EQ(written(sunk(c.item)), c.written) << c.name;
}

TEST(ChartItemSink, FontTexts) {
  EXPECT_EQ(chart_font_text(false, 400, 10.5, "Arial"), "400 10.5px Arial");
  EXPECT_EQ(chart_font_text(true, 700, 13, "Calibri, sans-serif"), "italic 700 13px Calibri, sans-serif");
  // No exponent, and the size unrounded.
  EXPECT_EQ(chart_font_text(false, 400, 1e21, "A"), "400 1000000000000000000000px A");
  EXPECT_EQ(chart_font_text(false, 400, 0.00000123, "A"), "400 0.00000123px A");
  EXPECT_EQ(chart_font_text(false, 400, 9.1234567, "A"), "400 9.1234567px A");
}

TEST(ChartItemSink, LinesAndShapes) {
  display::PrimitiveMetadata base;
  base.blockId = display::DisplayNumber::from_unsigned(7);
  base.chart = display::ChartA11yAttrs{"L"};

  EXPECT_EQ(written(sunk(chart::ChartLineItem{"#666666", 1, 2.0004, 3, 4, 0.5}, base)),
            R"({"kind":"line","x1":1,"y1":2,"x2":3,"y2":4,"strokeWidth":0.5,"color":"#666666"})");

  chart::ChartPathItem bare;
  bare.commands = {docx::PathMoveTo{1.00049, 2}, docx::PathLineTo{3, 4}, docx::PathClose{}};
  bare.x = 1;
  bare.width = 2;
  EXPECT_EQ(written(sunk(bare, base)),
            R"({"kind":"shape","x":1,"y":0,"w":2,"h":0,"geometryPath":[{"type":"move","x":1,"y":2},)"
            R"({"type":"line","x":3,"y":4},{"type":"close"}],"blockId":7,"chart":{"label":"L"}})");

  chart::ChartPathItem full = bare;
  full.fill = "#4472C4";
  full.stroke = chart::ChartStroke{"#FFFFFF", 1.25};
  full.commands = {docx::PathQuadTo{1, 2, 3, 4}, docx::PathCubicTo{1, 2, 3, 4, 5, 6.0006}};
  EXPECT_EQ(written(sunk(full)),
            R"({"kind":"shape","x":1,"y":0,"w":2,"h":0,"geometryPath":[{"type":"quad","cpx":1,"cpy":2,"x":3,"y":4},)"
            R"({"type":"cubic","cp1x":1,"cp1y":2,"cp2x":3,"cp2y":4,"x":5,"y":6.001}],"fill":"#4472C4",)"
            R"("stroke":{"color":"#FFFFFF","width":1.25}})");
}

// ---- The description the geometry reads. ----

ChartDataLabelsIn labels(std::function<void(ChartDataLabelsIn&)> set) {
  ChartDataLabelsIn l;
  set(l);
  return l;
}

TEST(ChartGeometryInput, DataLabelMerging) {
  using Settings = std::optional<chart::ChartDataLabelSettings>;
  chart::ChartDataLabelSettings all_off;
  all_off.show_value = all_off.show_category_name = all_off.show_series_name = all_off.show_percent =
      all_off.show_legend_key = all_off.show_bubble_size = false;
  auto with = [&](std::function<void(chart::ChartDataLabelSettings&)> set) -> Settings {
    chart::ChartDataLabelSettings s = all_off;
    set(s);
    return s;
  };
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
         l.show_value = false;
         l.separator = "; ";
       }),
       with([](auto& s) { s.separator = "; "; })},
      {"the group's where the series gives none",
       labels([](auto& l) {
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
  auto same = [](const Settings& a, const Settings& b) {
    if (!a || !b) return !a && !b;
    auto t = [](const chart::ChartDataLabelSettings& s) {
      return std::tie(s.show_value, s.show_category_name, s.show_series_name, s.show_percent, s.show_legend_key,
                      s.show_bubble_size, s.separator, s.position, s.number_format);
    };
    auto style = [](const std::optional<chart::ChartTextStyle>& s) {
      return s ? std::make_optional(std::tie(s->size_pt, s->spacing_pt, s->font, s->color, s->bold, s->italic))
               : std::nullopt;
    };
    return t(*a) == t(*b) && style(a->text) == style(b->text);
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(same(merge_chart_data_labels(c.group ? &*c.group : nullptr, c.series ? &*c.series : nullptr),
                     c.expected))
        << c.name;
    // In a chart: a plot group's series hands its settings to each of its points; the chart's own
    // series merges against no group and leaves its points without any.
    ChartIn chart;
    ChartSeriesIn s = series({1, 2});
    s.data_labels = c.series;
    s.points.resize(2);
    s.points[1].label = "own text";
    chart.series = {s};
    chart.plot_groups = {group("bar", {s})};
    chart.plot_groups[0].data_labels = c.group;
    const ChartDescription description = build_chart_geometry_input(chart);
    const chart::ChartSeriesInput& grouped = description.input().plot_groups[0].series[0];
    EXPECT_TRUE(same(grouped.data_labels, c.expected)) << c.name;
    for (const chart::ChartPointInput& p : grouped.points) {
      EXPECT_EQ(p.label.has_value(), c.expected || &p == &grouped.points[1]) << c.name;
      if (p.label && c.expected) EXPECT_TRUE(same(p.label->labels, c.expected)) << c.name;
    }
    EXPECT_EQ(grouped.points[1].label->text, "own text");
    const chart::ChartSeriesInput& own = description.input().series[0];
    EXPECT_TRUE(same(own.data_labels, merge_chart_data_labels(nullptr, c.series ? &*c.series : nullptr))) << c.name;
    EXPECT_FALSE(own.points[0].label.has_value()) << c.name;
    ASSERT_TRUE(own.points[1].label.has_value()) << c.name;
    EXPECT_TRUE(same(own.points[1].label->labels, chart::ChartDataLabelSettings{})) << c.name;
  }
}

TEST(ChartGeometryInput, MarkerReduction) {
  using chart::kMarkerNoSymbol;
  struct Case {
    const char* json;  // nullptr: absent
    bool marker;
    std::optional<double> size;
    uint8_t symbol;
  };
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
    if (c.json) {
      auto parsed = json::parse_value(c.json);
      ASSERT_TRUE(parsed.ok()) << c.json;
      value = parsed.value();
    }
    const std::optional<chart::ChartMarkerInput> marker = reduce_chart_marker(value);
    const char* name = c.json ? c.json : "(absent)";
    ASSERT_EQ(marker.has_value(), c.marker) << name;
    if (!marker) continue;
    EXPECT_EQ(marker->size, c.size) << name;
    EXPECT_EQ(marker->symbol, c.symbol) << name;
  }
}

TEST(ChartGeometryInput, AxesAndBorrowedLists) {
  using K = chart::ChartAxisKind;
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
  ChartAxisIn listed = value;
  listed.id = "v";
  listed.axis_type = "date";
  listed.major_gridline_line = build_input::ChartLineIn{true, "#FF0000", 9525};
  chart.axis_list = {listed};
  chart.series = {series({1, 2}, {"a", "b"})};
  chart.legend = build_input::ChartLegendIn{"top", false, true, build_input::ChartTextIn{.size_pt = 8}};
  chart.text = build_input::ChartTextIn{.font = "Arial"};
  chart.title_text = build_input::ChartTextIn{.italic = true};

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

  chart.axes = build_input::ChartAxesIn{};
  chart.legend.reset();
  const ChartDescription without = build_chart_geometry_input(chart);
  EXPECT_FALSE(without.input().value_axis.has_value());
  EXPECT_FALSE(without.input().legend.has_value());
}

// ---- The golden charts of the geometry, as the build input carries them. ----

ChartAxisIn axis(std::string id, std::optional<std::string> type) {
  ChartAxisIn a;
  a.id = std::move(id);
  a.axis_type = std::move(type);
  return a;
}

void value_axes(ChartIn& c, std::optional<double> min = {}, std::optional<double> max = {}) {
  ChartAxisIn v = axis("v", std::nullopt);
  v.min = min;
  v.max = max;
  v.major_gridlines = true;
  c.axis_list = {axis("c", "cat"), v};
}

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
         ChartSeriesIn s = named(series({1, kNaN, 3}, {"Q1", "Q2", "Q3"}), "Revenue");
         s.data_labels = show_values();
         s.data_labels->position = "t";
         s.marker = json::make_object({{"size", 9}, {"symbol", "circle"}});
         c.plot_groups = {group("line", {s}, {"c", "v"})};
       }},
      {"pie with an exploded slice",
       [](ChartIn& c) {
         c.chart_type = "pie";
         ChartSeriesIn s = series({1, 1, 2}, {"Red", "Green", "Blue"});
         s.points.resize(1);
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
           ChartSeriesIn s = named(series({1, kNaN, 3, 4}), style);
           s.x_values = {1, 2, 3, kNaN};
           c.plot_groups.push_back(group("scatter", {s}, {"x", "y"}));
           c.plot_groups.back().scatter_style = style;
         }
       }},
      {"bubbles by area",
       [](ChartIn& c) {
         xy_axes(c);
         ChartSeriesIn s = series({2, 5, 3});
         s.x_values = {1, 2, 3};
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
    double x = num(2), width = num(4);
    if (a[5].as_bool()) {
      size_t n = 0;
      for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
      width = std::max(0.0, num(6) * 0.5 * static_cast<double>(n) + num(7) * static_cast<double>(n > 0 ? n - 1 : 0));
      x += (num(4) - width) / 2;
    }
    out.texts = {text, a[9].as_bool() ? "italic" : "", std::to_string(static_cast<int>(num(8))), str(11), str(10)};
    out.numbers = {x, num(3), width, num(6), num(7)};
  } else if (out.kind == "L") {
    out.texts = {str(1)};
    out.numbers = {num(2), num(3), num(4), num(5), num(6)};
  } else if (out.kind == "P") {
    out.texts = {str(1), a[2].is_null() ? "" : str(2)};
    out.numbers = {a[2].is_null() ? 0 : num(3), num(4), num(5), num(6), num(7)};
    std::string commands;
    const std::string path = str(8);
    size_t at = 0;
    while (at < path.size()) {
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
    const size_t space = font.find(' ');
    const size_t px = font.find("px ");
    const std::string weight = font.substr(0, space);
    const double size = std::stod(font.substr(space + 1, px - space - 1));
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
        commands += "?";
      }
    }
    out.texts.push_back(commands);
  }
  return out;
}

TEST(ChartPainting, GoldenChartsOfEveryKind) {
  const chart::ChartRect frame{0, 0, 480, 320};
  for (const auto& [name, make] : golden_charts()) {
    ChartIn chart;
    chart.chart_type = "column";
    make(chart);
    const auto golden = chart::testing::golden_streams().find(name);
    ASSERT_NE(golden, chart::testing::golden_streams().end()) << name;

    // The description draws exactly the geometry's golden stream.
    const ChartDescription description = build_chart_geometry_input(chart);
    chart::testing::RecordingSink sink;
    chart::chart_geometry(description.input(), frame, sink);
    EXPECT_EQ(chart::testing::golden_items(sink.items), golden->second) << name;

    // The painter turns each of those items into its primitive, in order.
    auto items = json::parse_value(golden->second);
    ASSERT_TRUE(items.ok()) << name;
    const json::Array& expected = items.value().as_array();
    const std::vector<display::Primitive> primitives = painted(block_of(chart), fragment_at(0, 0, 480, 320, "g"));
    ASSERT_EQ(primitives.size(), expected.size()) << name;
    for (size_t k = 0; k < expected.size(); ++k) {
      const ComparableItem want = expected_primitive(expected[k]);
      const ComparableItem got = comparable(primitives[k]);
      ASSERT_EQ(got.kind, want.kind) << name << " item " << k;
      EXPECT_EQ(got.texts, want.texts) << name << " item " << k;
      ASSERT_EQ(got.numbers.size(), want.numbers.size()) << name << " item " << k;
      for (size_t i = 0; i < want.numbers.size(); ++i)
        EXPECT_NEAR(got.numbers[i], want.numbers[i], 0.0015) << name << " item " << k << " number " << i;
      written(primitives[k]);
    }
  }
}

}  // namespace
}  // namespace qmd::display_builder
