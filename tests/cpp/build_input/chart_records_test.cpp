// The chart of a chart block in the builder's input: text, line and legend styles, axes, series,
// points and data labels, plot groups, the chart and its block, read from the content a block
// union took apart; and charts the document model writes in its own form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "build_input/chart_records_json.hpp"
#include "docx_model/chart_json.hpp"
#include "json/content.hpp"
#include "read_rows.hpp"

namespace qmd::build_input::chart_records_test {
namespace {

using testing::direct;
using testing::expect_rows;
using testing::in_union;

TEST(ChartStyles, TextLineAndLegend) {
  // An accepted row shows the record written back as JSON, so the expected text also fixes how it
  // is written: unset members are left out and an f64 gets a decimal point, 9 becoming 9.0. An
  // array may stop early, leaving the rest unset, but a seventh value is refused even when it is
  // null.
  expect_rows(in_union<ChartTextIn>, {
      {"{}", "ok {}"},
      {"[]", "ok {}"},
      {R"(["Calibri",10.5,true])", R"(ok {"font":"Calibri","sizePt":10.5,"bold":true})"},
      {R"({"sizePt":9})", R"(ok {"sizePt":9.0})"},
      {R"({"sizePt":"9"})", R"(error: invalid type: string "9", expected f64)"},
      // A colour under another key is skipped.
      {R"({"colour":"#FF0000","Color":"#00FF00"})", "ok {}"},
      {R"({"italic":1})", "error: invalid type: integer `1`, expected a boolean"},
      {"[null,null,null,null,null,null,null]", "error: invalid length 7, expected 6 elements in sequence"},
      {R"("Calibri")", R"(error: invalid type: string "Calibri", expected struct ChartTextIn)"},
  });
  // `none` is a plain flag with a default: leaving it out gives false, but an explicit null is an
  // error. `color` is optional, so null there just means unset. A negative width is passed on as
  // given, without a range check.
  expect_rows(in_union<ChartLineIn>, {
      {"{}", R"(ok {"none":false})"},
      {"[]", R"(ok {"none":false})"},
      {R"({"none":null})", "error: invalid type: null, expected a boolean"},
      {R"([true,"#404040",9525])", R"(ok {"none":true,"color":"#404040","widthEmu":9525.0})"},
      {R"({"widthEmu":-1,"color":null})", R"(ok {"none":false,"widthEmu":-1.0})"},
  });
  // The two flags differ: a null `visible` is dropped because it is optional, while a null
  // `overlay` is refused. `position` is free text, so unknown words pass. For `text`, null means
  // no style at all, whereas `{}` is a style that is present with nothing set, and the written
  // form keeps that difference.
  expect_rows(in_union<ChartLegendIn>, {
      {"{}", R"(ok {"overlay":false})"},
      {"[]", R"(ok {"overlay":false})"},
      {R"({"visible":null})", R"(ok {"overlay":false})"},
      {R"({"overlay":null})", "error: invalid type: null, expected a boolean"},
      {R"({"position":"middle-ish","visible":true})", R"(ok {"position":"middle-ish","visible":true,"overlay":false})"},
      {R"({"text":null})", R"(ok {"overlay":false})"},
      {R"({"text":{}})", R"(ok {"overlay":false,"text":{}})"},
      {R"({"text":3})", "error: invalid type: integer `3`, expected struct ChartTextIn"},
      {R"({"text":{"bold":"yes"}})", R"(error: invalid type: string "yes", expected a boolean)"},
      // The model's compact form leaves `overlay` out while it is false.
      {R"({"position":"b","visible":true})", R"(ok {"position":"b","visible":true,"overlay":false})"},
  });
}

TEST(ChartStyles, RepeatedKeyNamesIt) {
  // Equal values too; content handed over member by member may repeat a key.
  auto content = json::parse_content(R"({"font":"Calibri","font":"Calibri"})");
  // Parsing to content succeeds with both members kept. The refusal has to come from the step
  // below, which reads the content into the record.
  ASSERT_TRUE(content.ok());
  auto read = json::read_json_content<ChartTextIn>(*content);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "duplicate field `font`");
}

TEST(ChartAxes, AxisAndValueAxis) {
  // What an axis with nothing set is written as: its four plain flags appear even when false,
  // while the optional members are left out.
  const std::string empty_axis = R"({"reversed":false,"majorGridlines":false,"minorGridlines":false,"hidden":false})";
  // The overlong row puts false at the places of the four plain flags (indexes 5, 10, 11 and 16),
  // because a null there would be refused for its type before the length could be. With every
  // place valid, the 21st value is the one fault left. An empty array under `text` reads as a
  // style with nothing set, the same as `{}`.
  expect_rows(in_union<ChartAxisIn>, {
      {"{}", "ok " + empty_axis},
      {"[]", "ok " + empty_axis},
      {R"(["a1",0,100])",
       R"(ok {"id":"a1","min":0.0,"max":100.0,"reversed":false,"majorGridlines":false,"minorGridlines":false,"hidden":false})"},
      {R"({"hidden":null})", "error: invalid type: null, expected a boolean"},
      {R"({"title":null,"axisType":"sideways"})",
       R"(ok {"axisType":"sideways","reversed":false,"majorGridlines":false,"minorGridlines":false,"hidden":false})"},
      // Read as given: the chart geometry bounds its own tick loop.
      {R"({"majorUnit":0,"logarithmicBase":1})",
       R"(ok {"logarithmicBase":1.0,"reversed":false,"majorUnit":0.0,"majorGridlines":false,"minorGridlines":false,"hidden":false})"},
      {R"({"min":"0"})", R"(error: invalid type: string "0", expected f64)"},
      {R"({"majorGridlineLine":{"none":null}})", "error: invalid type: null, expected a boolean"},
      {R"({"text":[]})",
       R"(ok {"reversed":false,"majorGridlines":false,"minorGridlines":false,"hidden":false,"text":{}})"},
      {"[null,null,null,null,null,false,null,null,null,null,false,false,null,null,null,null,false,null,null,null,null]",
       "error: invalid length 21, expected 20 elements in sequence"},
      {"7", "error: invalid type: integer `7`, expected struct ChartAxisIn"},
  });
  // The record holds just the value axis. A `category` key is skipped like any unknown key, and in
  // the array form a second axis is one value too many.
  expect_rows(in_union<ChartAxesIn>, {
      {"{}", "ok {}"},
      {R"({"category":{"id":"c"}})", "ok {}"},
      {R"({"category":{"id":"c"},"value":{"id":"v"}})",
       R"(ok {"value":{"id":"v","reversed":false,"majorGridlines":false,"minorGridlines":false,"hidden":false}})"},
      {R"({"value":null})", "ok {}"},
      {R"({"value":"v"})", R"(error: invalid type: string "v", expected struct ChartAxisIn)"},
      {"[{},{}]", "error: invalid length 2, expected 1 element in sequence"},
  });
}

// The 26 keys the model writes for an axis, six of them skipped here.
TEST(ChartAxes, ModelAxisReadsItsTwentyKeys) {
  // Members that the reader skips are filled in on purpose, such as `labels`, `crosses` and
  // `crosses_at`. Their absence from the expected text then shows that they were dropped, not that
  // they were empty to begin with.
  docx::ChartAxis axis;
  axis.id = "500";
  axis.title = "Sales";
  // A zero bound must survive as 0.0 in the result, so that it is not mistaken for an unset one.
  axis.min = 0;
  axis.max = 10;
  axis.labels = std::vector<std::string>{"a", "b"};
  axis.axis_type = "value";
  axis.position = "left";
  axis.cross_axis_id = "400";
  axis.crosses = "autoZero";
  axis.crosses_at = 1;
  axis.cross_between = "between";
  axis.major_unit = 2;
  axis.minor_unit = 0.5;
  axis.logarithmic_base = 10;
  axis.number_format = "0%";
  axis.major_tick_mark = "out";
  axis.minor_tick_mark = "none";
  axis.tick_label_position = "nextTo";
  axis.major_gridlines = true;
  axis.major_gridline_line = docx::ChartLine{false, "#D9D9D9", 9525};
  axis.text = docx::ChartTextProperties{"Calibri", 9, std::nullopt, std::nullopt, "#595959", std::nullopt};
  // The axis's own line is skipped by the reader, whereas the gridline's line set above is kept.
  // Giving the two different contents makes a mix-up show in the result.
  axis.line = docx::ChartLine{true, std::nullopt, std::nullopt};
  // The members come out in the order of the reading record, not of the model: `title` is set
  // second above but stands after `position` here. The array form follows that same order, so
  // moving a member in the record changes what an array input means.
  EXPECT_EQ(in_union<ChartAxisIn>(json::to_json_text(axis)),
            R"(ok {"id":"500","min":0.0,"max":10.0,"axisType":"value","logarithmicBase":10.0,"reversed":false,)"
            R"("majorUnit":2.0,"minorUnit":0.5,"majorTickMark":"out","minorTickMark":"none","majorGridlines":true,)"
            R"("minorGridlines":false,"crossBetween":"between","numberFormat":"0%","position":"left","title":"Sales",)"
            R"("hidden":false,"text":{"font":"Calibri","sizePt":9.0,"color":"#595959"},)"
            R"("majorGridlineLine":{"none":false,"color":"#D9D9D9","widthEmu":9525.0}})");
}

TEST(ChartSeries, SeriesPointsAndLabels) {
  // The five lists are written even when empty, and so is the plain flag `smooth`; everything else
  // in a series appears only when it was given.
  const std::string empty_series = R"({"categories":[],"values":[],"points":[],"xValues":[],"bubbleSizes":[],"smooth":false})";
  // A null is refused both in place of a list and inside one, so a gap in the numbers stops the
  // whole read instead of turning into zero or being skipped. `marker` is held as plain JSON of
  // any shape: the string "dash" and an object both pass, and the object comes back with its keys
  // sorted. Inside `dataLabels` the model's `points` key is skipped, which leaves an empty but
  // present record.
  expect_rows(in_union<ChartSeriesIn>, {
      {"{}", "ok " + empty_series},
      {"[]", "ok " + empty_series},
      {R"(["Q",["a","b"],[1,2]])",
       R"(ok {"name":"Q","categories":["a","b"],"values":[1.0,2.0],"points":[],"xValues":[],"bubbleSizes":[],"smooth":false})"},
      {R"({"values":[1,2.5,3]})",
       R"(ok {"categories":[],"values":[1.0,2.5,3.0],"points":[],"xValues":[],"bubbleSizes":[],"smooth":false})"},
      // The model's gap.
      {R"({"values":[1,null,3]})", "error: invalid type: null, expected f64"},
      {R"({"values":[1,null]})", "error: invalid type: null, expected f64"},
      {R"({"xValues":[null]})", "error: invalid type: null, expected f64"},
      {R"({"bubbleSizes":[true]})", "error: invalid type: boolean `true`, expected f64"},
      {R"({"values":null})", "error: invalid type: null, expected a sequence"},
      {R"({"categories":[2019,2020]})", "error: invalid type: integer `2019`, expected a string"},
      {R"({"smooth":null})", "error: invalid type: null, expected a boolean"},
      {R"({"marker":null})", "ok " + empty_series},
      {R"({"marker":"dash"})",
       R"(ok {"categories":[],"values":[],"points":[],"marker":"dash","xValues":[],"bubbleSizes":[],"smooth":false})"},
      {R"({"marker":{"symbol":"circle","size":7,"color":"#FF0000"}})",
       R"(ok {"categories":[],"values":[],"points":[],"marker":{"color":"#FF0000","size":7,"symbol":"circle"},"xValues":[],"bubbleSizes":[],"smooth":false})"},
      // The model's own keys, and its array order: the fifth value is `points`.
      {R"({"index":0,"order":1,"categoryFormula":"A","valueFormula":"B","valueFormat":"0","axisIds":["1"],"line":{"none":true},"dataLabels":{"points":[{"idx":0}]}})",
       R"(ok {"categories":[],"values":[],"points":[],"xValues":[],"bubbleSizes":[],"smooth":false,"dataLabels":{}})"},
      {R"(["S",["a"],[1],"#4472C4",0])", "error: invalid type: integer `0`, expected a sequence"},
      {R"({"dataLabels":null})", "ok " + empty_series},
      {R"({"dataLabels":{"showValue":null}})",
       R"(ok {"categories":[],"values":[],"points":[],"xValues":[],"bubbleSizes":[],"smooth":false,"dataLabels":{}})"},
      {R"({"dataLabels":"on"})", R"(error: invalid type: string "on", expected struct ChartDataLabelsIn)"},
      {"[null,[],[],null,[],null,null,[],[],false,null,null]", "error: invalid length 12, expected 11 elements in sequence"},
  });
  // The array order is index, value, color, marker, label, explosion, so `[2,null,"#4472C4"]` sets
  // the colour and leaves the value unset. The two bad indexes fail differently: -1 is an integer
  // out of range, an invalid value, while 1.5 is not an integer at all, an invalid type.
  expect_rows(in_union<ChartPointIn>, {
      {R"({"index":3})", R"(ok {"index":3})"},
      {R"([2,null,"#4472C4"])", R"(ok {"index":2,"color":"#4472C4"})"},
      {R"({"index":-1})", "error: invalid value: integer `-1`, expected usize"},
      {R"({"index":1.5})", "error: invalid type: floating point `1.5`, expected usize"},
      {R"({"index":0,"explosion":25,"color":"#FF0000","marker":[1],"label":"x","value":4})",
       R"(ok {"index":0,"value":4.0,"color":"#FF0000","marker":[1],"label":"x","explosion":25.0})"},
      {"[0,0,null,null,null,0,0]", "error: invalid length 7, expected 6 elements in sequence"},
  });
  // The layout input writes a whole index as 3.0; the encoder's normalising makes it 3.
  EXPECT_EQ(in_union<ChartPointIn>(R"({"index":3.0})"), R"(ok {"index":3})");
  // Elements of `points` are not optional, so a null in the list is an error and not an empty
  // point.
  expect_rows(in_union<ChartSeriesIn>, {
      {R"({"points":[null]})", "error: invalid type: null, expected struct ChartPointIn"},
      {R"({"points":{}})", "error: invalid type: map, expected a sequence"},
  });
  // All the flags here are optional and have three states. The row with eleven values shows it:
  // `showCategoryName` is given as false and is written as false, while the four nulls after it
  // leave no key behind.
  expect_rows(in_union<ChartDataLabelsIn>, {
      {"{}", "ok {}"},
      {R"([true,true,false,null,null,null,null,"; ","outEnd","0.0",{"bold":true}])",
       R"(ok {"delete":true,"showValue":true,"showCategoryName":false,"separator":"; ","position":"outEnd","numberFormat":"0.0","text":{"bold":true}})"},
      {R"({"showPercent":"yes"})", R"(error: invalid type: string "yes", expected a boolean)"},
      {R"({"text":"big"})", R"(error: invalid type: string "big", expected struct ChartTextIn)"},
  });
}

TEST(ChartPlotGroups, Groups) {
  // A group with nothing set still writes its two lists and three plain flags.
  const std::string empty_group =
      R"({"series":[],"varyColors":false,"hiLowLines":false,"upDownBars":false,"axisIds":[]})";
  // `varyColors` and `hiLowLines` refuse null, but `wireframe` and `marker` are optional and treat
  // it as unset. Axis ids are strings, so the numbers 1 and 2 are refused and not converted. An
  // error deep inside, such as the null in a series' values, comes out with its plain text and no
  // path to the place. As with the axis, the row of 19 values fills each list and plain flag
  // properly so that just the length is wrong.
  expect_rows(in_union<ChartPlotGroupIn>, {
      {"{}", "ok " + empty_group},
      {"[]", "ok " + empty_group},
      {R"(["bar","clustered",[]])",
       R"(ok {"chartType":"bar","grouping":"clustered","series":[],"varyColors":false,"hiLowLines":false,"upDownBars":false,"axisIds":[]})"},
      // The model's array order puts the overlap third, where `series` stands here.
      {R"(["bar","clustered",-20])", "error: invalid type: integer `-20`, expected a sequence"},
      {R"({"gapWidth":150,"firstSliceAngle":90})",
       R"(ok {"series":[],"gapWidth":150.0,"firstSliceAngle":90.0,"varyColors":false,"hiLowLines":false,"upDownBars":false,"axisIds":[]})"},
      {R"({"holeSize":"50"})", R"(error: invalid type: string "50", expected f64)"},
      {R"({"varyColors":null})", "error: invalid type: null, expected a boolean"},
      {R"({"hiLowLines":null})", "error: invalid type: null, expected a boolean"},
      {R"({"wireframe":null,"marker":null})", "ok " + empty_group},
      {R"({"marker":"yes"})", R"(error: invalid type: string "yes", expected a boolean)"},
      {R"({"axisIds":["1","2"]})",
       R"(ok {"series":[],"varyColors":false,"hiLowLines":false,"upDownBars":false,"axisIds":["1","2"]})"},
      {R"({"axisIds":[1,2]})", "error: invalid type: integer `1`, expected a string"},
      {R"({"axisIds":null})", "error: invalid type: null, expected a sequence"},
      {R"({"showDataLabels":true,"chartType":"spiral"})",
       R"(ok {"chartType":"spiral","series":[],"varyColors":false,"hiLowLines":false,"upDownBars":false,"axisIds":[]})"},
      {R"({"dataLabels":null})", "ok " + empty_group},
      {R"({"dataLabels":{}})",
       R"(ok {"series":[],"varyColors":false,"hiLowLines":false,"upDownBars":false,"axisIds":[],"dataLabels":{}})"},
      {R"({"dataLabels":5})", "error: invalid type: integer `5`, expected struct ChartDataLabelsIn"},
      {R"({"series":[{"values":[1,null]}]})", "error: invalid type: null, expected f64"},
      {"[null,null,[],null,null,null,null,false,null,null,null,null,null,false,false,null,[],null,null]",
       "error: invalid length 19, expected 18 elements in sequence"},
  });
}

TEST(ChartBlocks, ChartAndBlock) {
  // The chart type falls back to an empty string and is written even so, unlike a group's chart
  // type, which is left out when unset.
  const std::string empty_chart = R"({"chartType":"","series":[],"plotGroups":[],"axisList":[]})";
  // The chart type is free text, so an unknown word passes through to whoever uses it. The model's
  // own keys, such as `rId` and `size`, are skipped whatever they hold. `axisList` keeps its
  // entries in the order given, and its three axes need no matching `axes` member.
  expect_rows(in_union<ChartIn>, {
      {"{}", "ok " + empty_chart},
      {"[]", "ok " + empty_chart},
      {R"(["pie"])", R"(ok {"chartType":"pie","series":[],"plotGroups":[],"axisList":[]})"},
      {R"({"chartType":"sunburst-ish"})", R"(ok {"chartType":"sunburst-ish","series":[],"plotGroups":[],"axisList":[]})"},
      {R"({"series":null})", "error: invalid type: null, expected a sequence"},
      {R"({"legend":null,"axes":null,"text":null,"titleText":null})", "ok " + empty_chart},
      {R"({"type":"chart","rId":"rId5","path":"word/charts/chart1.xml","size":{"width":1,"height":2},"wrap":{},"position":{},"relativeHeight":3,"drawingXml":"<w:drawing/>"})",
       "ok " + empty_chart},
      {R"({"plotGroups":[null]})", "error: invalid type: null, expected struct ChartPlotGroupIn"},
      {R"({"series":[null]})", "error: invalid type: null, expected struct ChartSeriesIn"},
      {R"({"series":[[null,[],[],null,[],null,null,[],[],false,null,null]]})",
       "error: invalid length 12, expected 11 elements in sequence"},
      {R"({"axisList":null})", "error: invalid type: null, expected a sequence"},
      {R"({"axisList":[{"id":"1"},{"id":"2"},{"id":"3"}]})",
       R"(ok {"chartType":"","series":[],"plotGroups":[],"axisList":[)"
       R"({"id":"1","reversed":false,"majorGridlines":false,"minorGridlines":false,"hidden":false},)"
       R"({"id":"2","reversed":false,"majorGridlines":false,"minorGridlines":false,"hidden":false},)"
       R"({"id":"3","reversed":false,"majorGridlines":false,"minorGridlines":false,"hidden":false}]})"},
      {R"({"title":5})", "error: invalid type: integer `5`, expected a string"},
      {R"({"decorative":"no"})", R"(error: invalid type: string "no", expected a boolean)"},
      {R"(["",null,[],null,null,null,null,[],[],null,null,null])", "error: invalid length 12, expected 11 elements in sequence"},
  });
  // The end of a written block in which only the id was given. It includes the closing brace, so a
  // row supplies just the opening part up to and including the id.
  const std::string block_tail = R"("chart":)" + empty_chart + R"(,"width":0.0,"height":0.0})";
  // The id must be given but may be any JSON, so null and an object both count as an id. It stands
  // second in the array form, after the groups, which may be left out: that is why `[]` and `[[]]`
  // both report length 1. A missing chart becomes an empty one, while a null chart is refused.
  // 9223372036854775808 is 2^63, one above the largest i64.
  expect_rows(in_union<ChartBlockIn>, {
      {R"({"id":"c1"})", R"(ok {"sdtGroups":[],"id":"c1",)" + block_tail},
      {"{}", "error: missing field `id`"},
      {R"({"id":null})", R"(ok {"sdtGroups":[],"id":null,)" + block_tail},
      {R"({"id":{"n":1}})", R"(ok {"sdtGroups":[],"id":{"n":1},)" + block_tail},
      {R"({"id":1,"chart":null})", "error: invalid type: null, expected struct ChartIn"},
      {R"({"id":1,"chart":{}})", R"(ok {"sdtGroups":[],"id":1,)" + block_tail},
      {R"({"id":1,"width":null})", "error: invalid type: null, expected f64"},
      {R"({"id":1,"width":300})", R"(ok {"sdtGroups":[],"id":1,"chart":)" + empty_chart + R"(,"width":300.0,"height":0.0})"},
      {R"({"id":1,"docStart":12,"docEnd":null})",
       R"(ok {"sdtGroups":[],"id":1,"chart":)" + empty_chart + R"(,"width":0.0,"height":0.0,"docStart":12})"},
      {R"({"id":1,"docStart":12.5})", "error: invalid type: floating point `12.5`, expected i64"},
      {R"({"id":1,"pmEnd":9223372036854775808})", "error: invalid value: integer `9223372036854775808`, expected i64"},
      {"[[],7]", R"(ok {"sdtGroups":[],"id":7,)" + block_tail},
      {"[[],7,{},300,200,1,2,3,4]",
       R"(ok {"sdtGroups":[],"id":7,"chart":)" + empty_chart + R"(,"width":300.0,"height":200.0,"docStart":1,"docEnd":2,"pmStart":3,"pmEnd":4})"},
      {"[]", "error: invalid length 1, expected struct ChartBlockIn with 9 elements"},
      {"[[]]", "error: invalid length 1, expected struct ChartBlockIn with 9 elements"},
      {"[[],1,{},0,0,null,null,null,null,null]", "error: invalid length 10, expected 9 elements in sequence"},
      {R"({"id":1,"sdtGroups":null})", "error: invalid type: null, expected a sequence"},
      // The encoder's placement keys are skipped: the fragment carries where a chart stands.
      {R"({"id":1,"position":{"horizontal":5},"wrapType":"square","wrapText":"both","relativeHeight":-3,"behindDoc":"x"})",
       R"(ok {"sdtGroups":[],"id":1,)" + block_tail},
      {R"({"id":1,"chart":{"legend":{"text":{"font":7}}}})", "error: invalid type: integer `7`, expected a string"},
      {R"("chart")", R"(error: invalid type: string "chart", expected struct ChartBlockIn)"},
  });
  // Read straight from a value, an overlong array gives the direct road's text.
  EXPECT_EQ(direct<ChartIn>(R"(["",null,[],null,null,null,null,[],[],null,null,null])"),
            "error: invalid length 12, expected fewer elements in array");
}

// Charts the document model writes in its own form: four kinds, then one with a gap.
docx::Chart model_chart(std::string_view kind) {
  // The four kinds share most of their content and differ where the test looks for a difference: x
  // values for scatter, smoothing for line, the gap width for bar, and the slice angle, varied
  // colours and missing axes for pie.
  docx::Chart chart;
  chart.type = "chart";
  chart.chart_type = std::string(kind);
  chart.r_id = "rId7";
  chart.path = "word/charts/chart1.xml";
  chart.title = "Quarterly";
  chart.legend = docx::ChartLegend{"right", true, false, docx::ChartTextProperties{"Calibri", 9, {}, {}, {}, {}}};
  docx::ChartSeries series;
  series.name = "North";
  series.categories = {"Q1", "Q2", "Q3"};
  series.values = {1, 2.5, 4};
  series.color = "#4472C4";
  // The index, order, value formula and axis ids of a series have no counterpart in the reading
  // record. They are set so that the test can see them disappear.
  series.index = 0;
  series.order = 0;
  series.value_formula = "Sheet1!$B$2:$B$4";
  series.axis_ids = std::vector<std::string>{"10", "20"};
  // The values are the point's index, its explosion and its colour. The reading record orders a
  // point differently, but the model is written with keys, so the order does not matter here.
  series.points = std::vector<docx::ChartPoint>{{1, 25, "#ED7D31"}};
  series.marker = docx::ChartMarker{"circle", 5, "#4472C4"};
  if (kind == "scatter") series.x_values = docx::ChartNumbers{0.5, 1, 1.5};
  if (kind == "line") series.smooth = true;
  series.line = docx::ChartLine{false, "#4472C4", 28575};
  chart.series = {series};
  docx::ChartPlotGroup group;
  group.chart_type = std::string(kind);
  group.grouping = kind == "bar" ? "clustered" : "standard";
  if (kind == "bar") group.gap_width = 150;
  if (kind == "pie") group.first_slice_angle = 0;
  group.axis_ids = {"10", "20"};
  // The group holds its own copy of the series, equal to the chart's. The test relies on this
  // twice: it compares the two after reading, and the gap made later in the chart's series leaves
  // the group's copy whole.
  group.series = {series};
  group.vary_colors = kind == "pie";
  group.show_data_labels = true;
  // The labels must be created before the next line reaches into them, since following an empty
  // optional is undefined behaviour.
  group.data_labels = docx::ChartDataLabels{};
  group.data_labels->show_value = true;
  chart.plot_groups = {group};
  // A pie gets neither `axes` nor `axis_list`, so both keys stay unset and the reader has to
  // supply the empty axis list itself.
  if (kind != "pie") {
    docx::ChartAxis category;
    category.id = "10";
    category.axis_type = "category";
    docx::ChartAxis value;
    value.id = "20";
    value.axis_type = "value";
    value.major_gridlines = true;
    // The category axis given here is dropped on reading, but its copy in the axis list on the
    // next line survives. That is why the test expects two list entries and checks `axes` for its
    // value axis alone.
    chart.axes = docx::ChartAxes{category, value};
    chart.axis_list = std::vector<docx::ChartAxis>{category, value};
  }
  chart.size = docx::ImageSize{400, 300};
  chart.description = "Sales by quarter";
  chart.relative_height = 251658240;
  chart.drawing_xml = "<w:drawing/>";
  return chart;
}

TEST(ChartBlocks, ModelFormChartsRead) {
  for (std::string_view kind : {"bar", "line", "pie", "scatter"}) {
    // Adds the kind to each failure message inside the loop; without it the same line failing for
    // "bar" or "pie" would look alike.
    SCOPED_TRACE(kind);
    const docx::Chart model = model_chart(kind);
    // This is the full route of a model chart: written to JSON by the model, placed in a block,
    // normalised, then read. Width and height are given on the block, because the chart's own
    // `size` is not read.
    auto read = json::read_json_value<ChartBlockIn>(
        testing::normalised(R"({"id":1,"width":400,"height":300,"chart":)" + json::to_json_text(model) + "}"));
    ASSERT_TRUE(read.ok()) << read.error().to_string();
    // A reference into the read result, valid until the end of this round of the loop.
    const ChartIn& chart = read->chart;
    EXPECT_EQ(chart.chart_type, kind);
    EXPECT_EQ(chart.title, "Quarterly");
    EXPECT_EQ(chart.description, "Sales by quarter");
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_EQ(chart.series[0].values, (std::vector<double>{1, 2.5, 4}));
    EXPECT_EQ(chart.series[0].categories, (std::vector<std::string>{"Q1", "Q2", "Q3"}));
    ASSERT_EQ(chart.series[0].points.size(), 1u);
    EXPECT_EQ(chart.series[0].points[0].index, json::Usize{1});
    EXPECT_EQ(chart.series[0].points[0].explosion, 25.0);
    EXPECT_EQ(chart.series[0].smooth, kind == "line");
    EXPECT_EQ(chart.series[0].x_values.size(), kind == "scatter" ? 3u : 0u);
    ASSERT_EQ(chart.plot_groups.size(), 1u);
    // Compares whole series, so a member read differently at the two places would show even if no
    // other check names it.
    EXPECT_EQ(chart.plot_groups[0].series, chart.series);
    EXPECT_EQ(chart.plot_groups[0].axis_ids, (std::vector<std::string>{"10", "20"}));
    EXPECT_EQ(chart.plot_groups[0].vary_colors, kind == "pie");
    ASSERT_TRUE(chart.legend.has_value());
    EXPECT_EQ(chart.legend->visible, true);
    EXPECT_EQ(chart.axis_list.size(), kind == "pie" ? 0u : 2u);
    // For a pie the first half is already false, and the short circuit keeps the test from
    // reaching into axes that are not there.
    EXPECT_EQ(chart.axes.has_value() && chart.axes->value.has_value(), kind != "pie");
    EXPECT_FALSE(chart.text || chart.title_text);
    // The model's own keys leave no trace in what is read.
    const std::string written = json::to_json_text(chart);
    // Each search includes both quotes and the colon, so it finds whole keys only. For the line
    // chart, `"chartType":"line"` contains the word as a value, with no colon after it, and
    // `"axisType":"value"` has no quote directly before `Type`; neither counts as a leftover
    // `line` or `type` key.
    for (std::string_view key : {"rId", "path", "drawingXml", "relativeHeight", "showDataLabels", "order",
                                 "valueFormula", "line", "category", "type"}) {
      EXPECT_EQ(written.find("\"" + std::string(key) + "\":"), std::string::npos) << key << " in " << written;
    }
    // The chart's own size would be written as an object holding 400 by 300, so the search
    // includes the opening brace and passes over the marker's plain number 5.
    EXPECT_EQ(written.find(R"("size":{)"), std::string::npos) << written;  // a marker's size is its own
  }
  // One missing point: the model writes it as null, which the builder's input refuses.
  docx::Chart gap = model_chart("line");
  // JSON has no NaN, and the model writes the missing point as null. Of the three values 1, 2.5
  // and 4 the middle one is replaced, which gives `[1.0,null,4.0]`.
  gap.series[0].values[1] = std::numeric_limits<double>::quiet_NaN();
  const std::string text = json::to_json_text(gap);
  // Makes sure the gap really reached the text. Without this check, the refusal below could not be
  // tied to the missing point.
  ASSERT_NE(text.find("[1.0,null,4.0]"), std::string::npos) << text;
  auto read = json::read_json_value<ChartBlockIn>(testing::normalised(R"({"id":1,"chart":)" + text + "}"));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().to_string(), "invalid type: null, expected f64");
}

}  // namespace
}  // namespace qmd::build_input::chart_records_test
