// Whole charts read through each path, as run content and as the package's chart entries, and
// generated charts round-tripped.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "docx_model/chart_json.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "json/canonical_record.hpp"
#include "json/value_writer.hpp"
#include "support/property_record_helpers.hpp"
#include "support/record_rows.hpp"

namespace qmd::docx::chart_records_test {

namespace {

using testing::expect_round_trip;
using testing::FieldGenerator;
using ModelRun = docx::Run;  // gtest's fixtures have a member named Run
using testing::Case;
using testing::expect_reads;
using From = testing::ReadFrom;

// Checks that a chart keeps its content when read from and written to JSON, on its own, inside a
// run, and among a package's entries. Fixed cases pin down the accepted shapes, the error wording
// and the two key orders: declaration order in compact text, sorted order in the value form. A
// builder test then follows charts into the package's ordered list, where a later chart takes the
// place of an earlier one under the same key. Last, a seeded generator fills chart records member
// by member and sends them through the same forms.
const char* const kMinimalChart = R"({"type":"chart","chartType":"bar","series":[],"plotGroups":[]})";

TEST(ChartJson, Readers) {
  // A chart may also come as an array whose elements stand for the members in declaration order.
  // Seventeen are needed, with null for absent ones: type and chartType, four nulls from rId to
  // legend, series, four nulls from axes to position, plotGroups, and five nulls from axisList to
  // drawingXml.
  const std::string chart17 = R"(["chart","line",null,null,null,null,[],null,null,null,null,[],null,null,null,null,null])";
  const std::string chart16 = R"(["chart","line",null,null,null,null,[],null,null,null,null,[],null,null,null,null])";
  // Dropping the closing bracket of the 16-element text and adding two nulls gives 18 elements,
  // one too many, while chart16 is one too few.
  const std::string chart18 = chart16.substr(0, chart16.size() - 1) + ",null,null]";
  // Each case gives the input, the expected outcome and, for a successful read, the form with
  // sorted keys. Numbers are doubles, so 251658240 is rewritten as 251658240.0. A null legend
  // vanishes while an empty axisList stays. The 18-element chart appears three times because its
  // error wording depends on the source it is read from. The first case points into a temporary
  // string that lives until this call ends; moving the list into a named variable would leave that
  // pointer dangling.
  expect_reads<Chart>({
      {kMinimalChart, std::string("ok ").append(kMinimalChart).c_str(),
       R"({"chartType":"bar","plotGroups":[],"series":[],"type":"chart"})"},
      {R"({"series":[],"plotGroups":[]})", "missing field `type`"},
      {R"({"type":"chart","chartType":"bar","series":[]})", "missing field `plotGroups`"},
      {R"({"type":"chart","chartType":"bar","series":[],"plotGroups":[],"decorative":"1"})",
       R"(invalid type: string "1", expected a boolean)"},
      {R"({"type":"chart","chartType":"bar","series":{},"plotGroups":[]})", "invalid type: map, expected a sequence"},
      {R"({"type":"chart","chartType":"x","series":[],"plotGroups":[],"axisList":[],"decorative":false,)"
       R"("legend":null,"axes":null,"relativeHeight":251658240,"extra":{"a":[1,2]}})",
       R"(ok {"type":"chart","chartType":"x","series":[],"plotGroups":[],"axisList":[],"decorative":false,)"
       R"("relativeHeight":251658240.0})",
       R"({"axisList":[],"chartType":"x","decorative":false,"plotGroups":[],"relativeHeight":251658240.0,)"
       R"("series":[],"type":"chart"})"},
      // The placement of the drawing, and unknown keys skipped at every depth.
      {R"({"type":"chart","chartType":"pie","rId":"rId4","path":"word/charts/chart1.xml","title":"Sales",)"
       R"("legend":{"visible":true,"q":1},"series":[{"categories":["Q1"],"values":[5],"color":"#4472C4","q":1}],)"
       R"("size":{"width":5486400,"height":3200400,"q":1},"wrap":{"type":"inline","q":1},)"
       R"("position":{"horizontal":{"relativeTo":"column","q":1},"vertical":{"relativeTo":"paragraph","posOffset":0}},)"
       R"("plotGroups":[{"chartType":"pie","axisIds":[],"series":[],"varyColors":true,"showDataLabels":false,"q":1}],)"
       R"("axes":{"q":1},"description":"d","drawingXml":"<w:drawing/>"})",
       R"(ok {"type":"chart","chartType":"pie","rId":"rId4","path":"word/charts/chart1.xml","title":"Sales",)"
       R"("legend":{"visible":true},"series":[{"categories":["Q1"],"values":[5.0],"color":"#4472C4"}],"axes":{},)"
       R"("size":{"width":5486400.0,"height":3200400.0},"wrap":{"type":"inline"},)"
       R"("position":{"horizontal":{"relativeTo":"column"},"vertical":{"relativeTo":"paragraph","posOffset":0.0}},)"
       R"("plotGroups":[{"chartType":"pie","axisIds":[],"series":[],"varyColors":true,"showDataLabels":false,)"
       R"("hiLowLines":false,"upDownBars":false}],"description":"d","drawingXml":"<w:drawing/>"})",
       R"({"axes":{},"chartType":"pie","description":"d","drawingXml":"<w:drawing/>","legend":{"visible":true},)"
       R"("path":"word/charts/chart1.xml","plotGroups":[{"axisIds":[],"chartType":"pie","hiLowLines":false,)"
       R"("series":[],"showDataLabels":false,"upDownBars":false,"varyColors":true}],)"
       R"("position":{"horizontal":{"relativeTo":"column"},"vertical":{"posOffset":0.0,"relativeTo":"paragraph"}},)"
       R"("rId":"rId4","series":[{"categories":["Q1"],"color":"#4472C4","values":[5.0]}],)"
       R"("size":{"height":3200400.0,"width":5486400.0},"title":"Sales","type":"chart","wrap":{"type":"inline"}})"},
      {R"({"type":"chart","chartType":"bar","series":[],"plotGroups":[],"size":{"width":1}})", "missing field `height`"},
      {R"({"type":"chart","chartType":"bar","series":[],"plotGroups":[],"wrap":{}})", "missing field `type`"},
      {chart17.c_str(), R"(ok {"type":"chart","chartType":"line","series":[],"plotGroups":[]})",
       R"({"chartType":"line","plotGroups":[],"series":[],"type":"chart"})"},
      {chart16.c_str(), "invalid length 16, expected struct Chart with 17 elements"},
      {chart18.c_str(), "invalid length 18, expected fewer elements in array"},
      {chart18.c_str(), "trailing characters", "", From::text},
      {chart18.c_str(), "invalid length 18, expected 17 elements in sequence", "", From::content},
      {"1.5", "invalid type: floating point `1.5`, expected struct Chart"},
  });

  Chart nan_height;
  nan_height.type = "chart";
  nan_height.chart_type = "bar";
  nan_height.relative_height = std::numeric_limits<double>::quiet_NaN();
  // NaN has no JSON spelling, so the writer puts null in its place and does not leave the member
  // out.
  EXPECT_EQ(json::to_json_text(nan_height),
            R"({"type":"chart","chartType":"bar","series":[],"plotGroups":[],"relativeHeight":null})");
  // Null reads as absent, so the height is lost on the way: a chart whose relative_height is NaN
  // does not come back equal. Generated heights must therefore not be NaN.
  EXPECT_FALSE(json::read_json_text<Chart>(json::to_json_text(nan_height))->relative_height.has_value());
}

// A chart placed in the text is the payload of the run content kind "chart".
TEST(ChartJson, RunContentHoldsAChart) {
  Chart chart;
  chart.type = "chart";
  chart.chart_type = "column";
  chart.r_id = "rId5";
  chart.path = "word/charts/chart2.xml";
  // Designated initializers must follow the order in which the members are declared. Members not
  // named, such as series, keep their defaults.
  chart.plot_groups.push_back(ChartPlotGroup{.chart_type = "column", .axis_ids = {"1", "2"}, .vary_colors = false});
  chart.plot_groups[0].series.push_back([&] {
    ChartSeries built;
    built.categories = {"a"};
    built.values = {2};
    built.color = "#ED7D31";
    return built;
  }());
  // The same series stands in the group and in the chart's own list, so the round trip covers both
  // places with real content.
  chart.series = chart.plot_groups[0].series;
  chart.drawing_xml = "<w:drawing><wp:inline/></w:drawing>";

  Paragraph paragraph;
  ModelRun run;
  // The text item ahead of the chart checks that different kinds can stand in one run and keep
  // their order.
  run.content = {TextItem{"Figure: "}, ChartRunItem(chart)};
  paragraph.content.push_back(ParagraphContentItem(InlineNode(std::move(run))));
  expect_round_trip(paragraph);
  const std::string text = json::to_json_text(paragraph);
  // The two type members differ in role: the outer one picks the run content kind, the inner one
  // is the chart's own first member.
  EXPECT_NE(text.find(R"({"type":"chart","chart":{"type":"chart","chartType":"column","rId":"rId5",)"), std::string::npos)
      << text;

  // The first three cases show that the payload must be present, not null and complete, so a chart
  // in a run has the same required fields as a chart alone. The last case is accepted: the payload
  // stands before the type, so it has to be held back until the kind is known, and the output puts
  // type first again.
  const std::vector<Case> refusals = {
      {R"({"type":"chart","chart":null})", "invalid type: null, expected struct Chart"},
      {R"({"type":"chart"})", "missing field `chart`"},
      {R"({"type":"chart","chart":{"type":"chart"}})", "missing field `chartType`"},
      // Inside the union a too-long chart is worded as buffered content, whatever the source.
      {R"({"type":"chart","chart":["chart","bar",null,null,null,null,[],null,null,null,null,[],null,null,null,null,)"
       R"(null,null]})",
       "invalid length 18, expected 17 elements in sequence", "", From::text},
      {R"({"chart":{"type":"chart","chartType":"bar","series":[],"plotGroups":[]},"type":"chart"})",
       R"(ok {"type":"chart","chart":{"type":"chart","chartType":"bar","series":[],"plotGroups":[]}})",
       R"({"chart":{"chartType":"bar","plotGroups":[],"series":[],"type":"chart"},"type":"chart"})"},
  };
  expect_reads<RunContent>(refusals);
}

// Each chart part is kept under its path and under the path without "word/", in that order.
TEST(ChartEntries, TwoKeysPerChartInInsertionOrder) {
  // The path inside a chart is independent of the key it is filed under: second keeps
  // word/charts/chart2.xml even when it is added below as Word/charts/chart3.xml.
  const auto chart = [](std::string kind, std::string path) {
    Chart built;
    built.type = "chart";
    built.chart_type = std::move(kind);
    built.path = std::move(path);
    return built;
  };
  const Chart first = chart("bar", "word/charts/chart1.xml");
  const Chart second = chart("pie", "word/charts/chart2.xml");
  // Same path as first but another chart type, so an entry shows by its chart whether it was
  // replaced.
  const Chart replaced = chart("line", "word/charts/chart1.xml");
  DocumentPackage package;
  // The builder works on the package's own list, so its results are read straight from
  // package.chart_entries below, with no finishing call.
  ChartEntriesBuilder builder(package.chart_entries);
  builder.add_part("word/charts/chart1.xml", first);
  builder.add_part("word/charts/chart2.xml", second);
  // Both keys exist already, so their charts change in place at positions 0 and 1 and no entry
  // moves.
  builder.add_part("word/charts/chart1.xml", replaced);  // two relationships to one part
  builder.add_part("Word/charts/chart3.xml", second);    // only a lower-case "word/" is cut
  builder.put("charts/chart2.xml", first);

  std::vector<std::string> keys;
  for (const auto& [key, chart] : package.chart_entries) keys.push_back(key);
  // Two keys from each of the first two parts, none from the repeated part, one from the
  // capitalised path and none from put make five.
  EXPECT_EQ(keys, (std::vector<std::string>{"word/charts/chart1.xml", "charts/chart1.xml", "word/charts/chart2.xml",
                                            "charts/chart2.xml", "Word/charts/chart3.xml"}));
  EXPECT_EQ(package.chart_entries[0].second, replaced);
  EXPECT_EQ(package.chart_entries[1].second, replaced);
  EXPECT_EQ(package.chart_entries[3].second, first);
  // A missing key yields a null pointer, so this check must stop the test before the next line
  // dereferences it.
  ASSERT_NE(builder.find("charts/chart2.xml"), nullptr);
  EXPECT_EQ(*builder.find("charts/chart2.xml"), first);
  EXPECT_EQ(builder.find("CHARTS/chart2.xml"), nullptr);

  // A builder over entries already held finds and replaces them in place.
  ChartEntriesBuilder again(package.chart_entries);
  again.put("word/charts/chart2.xml", first);
  // Still five: a builder that did not see the entries it was given would have appended a sixth.
  EXPECT_EQ(package.chart_entries.size(), 5u);
  EXPECT_EQ(package.chart_entries[2].second, first);

  const std::string text = json::to_json_text(package);
  // Positions 0 and 1 both hold replaced, so one text with chartType "line" is expected under both
  // keys.
  const std::string bar = R"({"type":"chart","chartType":"line","path":"word/charts/chart1.xml","series":[],"plotGroups":[]})";
  // Entries are written as an array of key and chart pairs, which keeps their order. As members of
  // an object they would be sorted in the value form.
  EXPECT_NE(text.find(R"("chartEntries":[["word/charts/chart1.xml",)" + bar + R"(],["charts/chart1.xml",)" + bar + "],"),
            std::string::npos)
      << text;
  const json::Value value = json::to_json_value(package);
  const json::Value* entries = value.as_object().find("chartEntries");
  ASSERT_TRUE(entries && entries->is_array());
  EXPECT_EQ(entries->as_array().size(), 5u);
  // The chart's keys are sorted here, chartType first and type last, yet the entries around it
  // keep their insertion order.
  EXPECT_EQ(json::value_to_text(entries->as_array()[1]),
            R"(["charts/chart1.xml",{"chartType":"line","path":"word/charts/chart1.xml","plotGroups":[],)"
            R"("series":[],"type":"chart"}])");
  ASSERT_TRUE(json::to_canonical_value(package).ok());

  // An empty list is still written, and the closing brace in the search text pins it as the last
  // member.
  EXPECT_NE(json::to_json_text(DocumentPackage{}).find(R"("chartEntries":[]})"), std::string::npos);
  // The pointer from find reaches into a temporary value that lives until the end of this full
  // expression. Keeping the pointer for a later statement would leave it dangling.
  EXPECT_EQ(json::value_to_text(*json::to_json_value(DocumentPackage{}).as_object().find("chartEntries")), "[]");
}

// --- Generated charts through every form ----------------------------------------------------

struct ChartGenerator : FieldGenerator {
  using FieldGenerator::FieldGenerator;

  // A coin decides for each entry between NaN and a number, so NaN can stand at any place in the
  // list.
  ChartNumbers numbers() {
    ChartNumbers out(below(4));
    for (double& d : out) d = coin() ? std::numeric_limits<double>::quiet_NaN() : any_number();
    return out;
  }
  // Absence is drawn separately from the length, since an absent list and an empty one are
  // different records.
  std::optional<ChartNumbers> maybe_numbers() { return maybe<ChartNumbers>([&] { return numbers(); }); }
  std::vector<std::string> texts() { return list<std::string>([&] { return any_text(); }); }
  // Braced initializers are evaluated left to right, so the draws happen in a fixed order.
  // Arguments in call parentheses would not promise that.
  std::optional<ChartLine> line() { return maybe<ChartLine>([&] { return ChartLine{coin(), text(), number()}; }); }
  std::optional<ChartTextProperties> text_properties() {
    return maybe<ChartTextProperties>([&] { return ChartTextProperties{text(), number(), flag(), flag(), text(), number()}; });
  }
  ChartLabelRun run() { return coin() ? ChartLabelRun::text(any_text()) : ChartLabelRun::field(any_text()); }
  // Labels hold point labels, which hold labels again, so depth bounds the recursion. labels(2)
  // may add points built with labels(1), whose own points use labels(0); there the depth test
  // fails before coin is called, and points stays empty.
  ChartDataLabels labels(int depth) {
    // Values go by position, and the seven flags in a row have one type, so a mix-up between two
    // of them would still compile.
    ChartDataLabels l{flag(), flag(), flag(), flag(), flag(), flag(), flag(), text(), text(), text(), text_properties(), {}};
    if (depth > 0 && coin()) {
      l.points = list<ChartPointLabel>([&] {
        return ChartPointLabel{number(), text(), maybe<std::vector<ChartLabelRun>>([&] {
                                 return list<ChartLabelRun>([&] { return run(); });
                               }),
                               labels(depth - 1)};
      });
    }
    return l;
  }
  std::optional<ChartDataLabels> maybe_labels() { return maybe<ChartDataLabels>([&] { return labels(2); }); }
  // Each member drawn in declaration order, as the generator's sequence has always given them.
  ChartSeries series() {
    // The record starts from its defaults, so a member that is not assigned here goes through the
    // round trip untested.
    ChartSeries s;
    s.name = text();
    s.categories = texts();
    s.values = numbers();
    s.color = any_text();
    s.index = number();
    s.order = number();
    s.category_formula = text();
    s.value_formula = text();
    s.value_format = text();
    s.axis_ids = maybe<std::vector<std::string>>([&] { return texts(); });
    s.points = maybe<std::vector<ChartPoint>>([&] {
      return list<ChartPoint>([&] { return ChartPoint{number(), number(), any_text()}; });
    });
    s.grouping = text();
    s.marker = maybe<ChartMarker>([&] { return ChartMarker{text(), number(), text()}; });
    s.smooth = flag();
    s.x_values = maybe_numbers();
    s.bubble_sizes = maybe_numbers();
    s.data_labels = maybe_labels();
    s.line = line();
    return s;
  }
  ChartAxis axis() {
    ChartAxis a;
    a.id = text();
    a.title = text();
    a.min = number();
    a.max = number();
    a.labels = maybe<std::vector<std::string>>([&] { return texts(); });
    a.axis_type = any_text();
    a.position = text();
    a.cross_axis_id = text();
    a.crosses = text();
    a.crosses_at = number();
    a.cross_between = text();
    a.major_unit = number();
    a.minor_unit = number();
    a.logarithmic_base = number();
    a.reversed = coin();
    a.number_format = text();
    a.major_tick_mark = text();
    a.minor_tick_mark = text();
    a.tick_label_position = text();
    a.hidden = coin();
    a.major_gridlines = coin();
    a.minor_gridlines = coin();
    a.major_gridline_line = line();
    a.minor_gridline_line = line();
    a.text = text_properties();
    a.line = line();
    return a;
  }
  ChartPlotGroup plot_group() {
    // Filled by position, so the draws must match the declared order of the members. A member
    // appended to the type would keep its default here until a draw is added.
    return ChartPlotGroup{text(), text(), number(), number(), texts(), list<ChartSeries>([&] { return series(); }),
                          coin(), number(), number(), coin(), text(), text(), number(), text(), flag(), coin(),
                          coin(), flag(), maybe_labels()};
  }
  Chart chart() {
    // Required members such as type draw from any_text, while members that may be missing, such as
    // r_id and decorative, draw from text, number or flag.
    Chart c;
    c.type = any_text();
    c.chart_type = any_text();
    c.r_id = text();
    c.path = text();
    c.title = text();
    c.legend = maybe<ChartLegend>([&] { return ChartLegend{text(), coin(), coin(), text_properties()}; });
    c.series = list<ChartSeries>([&] { return series(); });
    // Either axis may be missing on its own, so axes can be present with nothing inside, which is
    // not the same as having no axes.
    c.axes = maybe<ChartAxes>([&] {
      return ChartAxes{maybe<ChartAxis>([&] { return axis(); }), maybe<ChartAxis>([&] { return axis(); })};
    });
    c.size = maybe<ImageSize>([&] { return ImageSize{any_number(), any_number()}; });
    c.wrap = maybe<ImageWrap>([&] {
      return ImageWrap{any_text(), text(), number(), number(), number(), number(),
                       maybe<std::vector<ImageWrapPoint>>([&] {
                         return list<ImageWrapPoint>([&] { return ImageWrapPoint{number(), number()}; });
                       })};
    });
    c.position = maybe<ImagePosition>([&] {
      return ImagePosition{flag(), maybe<OptionalPoint>([&] { return OptionalPoint{number(), number()}; }),
                           number(), flag(), flag(), flag(), PositionAxis{any_text(), text(), number(), number()},
                           PositionAxis{any_text(), text(), number(), number()}};
    });
    c.plot_groups = list<ChartPlotGroup>([&] { return plot_group(); });
    // Unlike plot_groups, this list is optional, so it can be absent as well as empty.
    c.axis_list = maybe<std::vector<ChartAxis>>([&] { return list<ChartAxis>([&] { return axis(); }); });
    c.description = text();
    c.decorative = flag();
    c.relative_height = number();
    c.drawing_xml = text();
    return c;
  }
};

TEST(ChartJson, GeneratedChartsRoundTripThroughEveryForm) {
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    // A fresh generator in each round makes a chart depend on its own seed and not on earlier
    // rounds, so a failing seed can be run alone.
    ChartGenerator gen(seed);
    const Chart chart = gen.chart();
    expect_round_trip(chart);
    const std::string text = json::to_json_text(chart);
    auto read = json::read_json_text<Chart>(text);
    ASSERT_TRUE(read.ok());
    // Comparing text with text also catches a change in member order or number format that equal
    // records would hide.
    EXPECT_EQ(json::to_json_text(*read), text) << seed;  // idempotent
    ASSERT_TRUE(json::to_canonical_value(chart).ok()) << seed;

    // The wrapped chart takes the union's path, where its payload is buffered before it is read as
    // a chart.
    const RunContent item = ChartRunItem(chart);
    expect_round_trip(item);
  }
}

}  // namespace
}  // namespace qmd::docx::chart_records_test
