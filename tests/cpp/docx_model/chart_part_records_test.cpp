// Chart records read through each path: styles, labels, series, axes, plot groups and legends.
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

namespace qmd::docx::chart_part_records_test {

namespace {

using testing::expect_round_trip;
using testing::FieldGenerator;
using ModelRun = docx::Run;  // gtest's fixtures have a member named Run
using testing::Case;
using testing::expect_reads;
using From = testing::ReadFrom;

// An array of `n` elements, each `element`, between `head` and `tail`.
std::string array_of(size_t n, std::string_view head = "", std::string_view element = "null",
                     std::string_view tail = "") {
  // `n` counts only the repeated elements, so array_of(9, ...) with a head of four gives 13 in
  // total. The head goes in as it stands and may hold several elements; whether there is one
  // decides if the first repeated element needs a comma.
  std::string out = "[" + std::string(head);
  for (size_t i = 0; i < n; ++i) {
    if (i || !head.empty()) out += ",";
    out += element;
  }
  // The comma is written without a look at what came before, so a tail needs a head or at least
  // one repeated element in front of it.
  if (!tail.empty()) out += "," + std::string(tail);
  return out + "]";
}

TEST(ChartStyleJson, LinesMarkersAndTextProperties) {
  // A named string keeps its c_str() pointer valid until the later expect_reads call. The
  // temporaries that array_of returns inside a call further down live only to the end of that full
  // expression, which is enough there because the table is read within it.
  const std::string line_too_long = "[true,null,null,1]";
  // A case gives the input, then "ok" with the text written back or else the error, then the text
  // with its keys sorted where that order differs, and last the source when the message depends on
  // it. The array with four elements is listed three times because its failure is worded
  // differently by source.
  const std::vector<Case> lines = {
      {R"({"none":false})", R"(ok {"none":false})"},
      {R"({"color":"#4472C4","widthEmu":12700})", "missing field `none`"},
      {R"({"none":true,"color":null,"widthEmu":12700,"other":[1,{"a":null}]})", R"(ok {"none":true,"widthEmu":12700.0})"},
      {R"({"none":null})", "invalid type: null, expected a boolean"},
      {R"({"none":true,"color":5})", "invalid type: integer `5`, expected a string"},
      {R"(["x"])", R"(invalid type: string "x", expected a boolean)"},
      {R"([true])", R"(ok {"none":true})"},
      {"[]", "invalid length 0, expected struct ChartLine with 3 elements"},
      {line_too_long.c_str(), "invalid length 4, expected fewer elements in array"},
      {line_too_long.c_str(), "trailing characters", "", From::text},
      {line_too_long.c_str(), "invalid length 4, expected 3 elements in sequence", "", From::content},
      {R"("none")", R"(invalid type: string "none", expected struct ChartLine)"},
      {R"({"none":true,"none":false})", "duplicate field `none`", "", From::text},
      {R"({"color":null,"none":true,"color":"#000000"})", "duplicate field `color`", "", From::content},
  };
  // `none` is the one required field and comes first in the array form, so [true] is enough and []
  // fails at length 0. A null color counts as absent while a null `none` is an error, unknown
  // fields are skipped, and the integer 12700 is written back as 12700.0.
  expect_reads<ChartLine>(lines);

  // The object and array forms differ in what may be left out. An empty object is accepted, but an
  // array must reach its second element: ["circle",7] reads, and ["circle"] fails at length 1.
  // Only the color at the end can be dropped.
  expect_reads<ChartMarker>({
      {R"(["circle",7])", R"(ok {"symbol":"circle","size":7.0})", R"({"size":7.0,"symbol":"circle"})"},
      {R"(["circle",7,"#FF0000"])", R"(ok {"symbol":"circle","size":7.0,"color":"#FF0000"})",
       R"({"color":"#FF0000","size":7.0,"symbol":"circle"})"},
      {R"(["circle"])", "invalid length 1, expected struct ChartMarker with 3 elements"},
      {"[]", "invalid length 0, expected struct ChartMarker with 3 elements"},
      {"{}", "ok {}"},
      {R"({"size":"7"})", R"(invalid type: string "7", expected f64)"},
  });

  // Here no element is needed in either form, so {} and [] both read as empty properties. Types
  // are still strict: "12" is not taken as a number, nor "yes" as a boolean.
  expect_reads<ChartTextProperties>({
      {"{}", "ok {}"},
      {"[]", "ok {}"},
      {R"(["Arial",10,true])", R"(ok {"font":"Arial","sizePt":10.0,"bold":true})",
       R"({"bold":true,"font":"Arial","sizePt":10.0})"},
      {R"({"bold":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
      {R"({"sizePt":"12"})", R"(invalid type: string "12", expected f64)"},
      {"[null,null,null,null,null,-5,null]", "invalid length 7, expected 6 elements in sequence", "", From::content},
  });

  // A float that is not finite is written as null, which reads back as absent.
  const ChartTextProperties nan_size{.size_pt = std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(json::to_json_text(nan_size), R"({"sizePt":null})");
  // Writing straight to text and writing through a value are separate routes, and both must turn
  // the NaN into null.
  EXPECT_EQ(json::value_to_text(json::to_json_value(nan_size)), R"({"sizePt":null})");
  // size_pt has a value in nan_size and none after the round trip, so the result is compared with
  // empty properties rather than with its source.
  EXPECT_EQ(*json::read_json_text<ChartTextProperties>(json::to_json_text(nan_size)), ChartTextProperties{});
}

TEST(ChartLabelJson, DataLabelsPointsAndPointLabels) {
  // An empty list and an absent one are kept apart: "points":[] is written back as it came, while
  // "points":null disappears. False is likewise kept where null is dropped. In the array form the
  // first two elements are `delete` and `showValue`, so [true,false] sets both and the rest stays
  // absent. array_of(13) is one element over the twelve the record has.
  expect_reads<ChartDataLabels>({
      {"{}", "ok {}"},
      {"[]", "ok {}"},
      {R"({"showValue":true,"separator":", ","position":"outEnd","other":{"x":[]}})",
       R"(ok {"showValue":true,"separator":", ","position":"outEnd"})",
       R"({"position":"outEnd","separator":", ","showValue":true})"},
      {R"({"delete":null,"showPercent":false})", R"(ok {"showPercent":false})"},
      {"[true,false]", R"(ok {"delete":true,"showValue":false})"},
      {array_of(13).c_str(), "invalid length 13, expected 12 elements in sequence", "", From::content},
      {array_of(13).c_str(), "invalid length 13, expected fewer elements in array"},
      {R"({"showValue":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"points":[]})", R"(ok {"points":[]})"},
      {R"({"points":null})", "ok {}"},
      {R"({"points":{}})", "invalid type: map, expected a sequence"},
      {R"({"showLegendKey":true,"showLegendKey":true})", "duplicate field `showLegendKey`", "", From::text},
      {"7", "invalid type: integer `7`, expected struct ChartDataLabels"},
      // Point labels nest through their own settings as deep as they are given.
      {R"({"points":[{"labels":{"points":[{"index":1,"labels":{"showValue":true}}]}}]})",
       R"(ok {"points":[{"labels":{"points":[{"index":1.0,"labels":{"showValue":true}}]}}]})"},
  });

  // The color is the only required field and is checked for type, not content, so an empty string
  // passes and null does not. It is the last of the three elements, so an array cannot be
  // shortened: [1,2] stops at length 2, just before it.
  expect_reads<ChartPoint>({
      {R"({"color":"#4472C4"})", R"(ok {"color":"#4472C4"})"},
      {R"({"index":2,"explosion":25,"color":"#4472C4"})", R"(ok {"index":2.0,"explosion":25.0,"color":"#4472C4"})",
       R"({"color":"#4472C4","explosion":25.0,"index":2.0})"},
      {R"({"index":2})", "missing field `color`"},
      {R"({"index":2,"color":null})", "invalid type: null, expected a string"},
      {R"([3,null,"#ED7D31"])", R"(ok {"index":3.0,"color":"#ED7D31"})", R"({"color":"#ED7D31","index":3.0})"},
      {R"([null,null,""])", R"(ok {"color":""})"},
      {"[1,2]", "invalid length 2, expected struct ChartPoint with 3 elements"},
      {R"([1,2,"",4])", "invalid length 4, expected 3 elements in sequence", "", From::content},
      {"true", "invalid type: boolean `true`, expected struct ChartPoint"},
  });

  // `labels` is required and stands fourth in the array form. The reported length is the place
  // where reading stopped, not the number of elements given: for [] the first three count as
  // absent and the failure comes at `labels`, which gives 3, the same as for [1,"t",[]]. The
  // settings inside may themselves be an array, so "labels":[] reads as empty settings and is
  // written back as {}.
  expect_reads<ChartPointLabel>({
      {R"({"runs":[{"text":"Total: "},{"field":"VALUE"}],"labels":{}})",
       R"(ok {"runs":[{"text":"Total: "},{"field":"VALUE"}],"labels":{}})",
       R"({"labels":{},"runs":[{"text":"Total: "},{"field":"VALUE"}]})"},
      {R"({"runs":[],"labels":[]})", R"(ok {"runs":[],"labels":{}})", R"({"labels":{},"runs":[]})"},
      {R"({"runs":[{"text":"\n"}],"labels":{}})", R"(ok {"runs":[{"text":"\n"}],"labels":{}})",
       R"({"labels":{},"runs":[{"text":"\n"}]})"},
      {R"({"index":0,"text":"t","runs":[]})", "missing field `labels`"},
      {R"({"labels":null})", "invalid type: null, expected struct ChartDataLabels"},
      {R"([1,"t",[]])", "invalid length 3, expected struct ChartPointLabel with 4 elements"},
      {"[]", "invalid length 3, expected struct ChartPointLabel with 4 elements"},
      {R"([null,null,null,{},null])", "invalid length 5, expected 4 elements in sequence", "", From::content},
      {"null", "invalid type: null, expected struct ChartPointLabel"},
      // The label runs: an object with exactly one of the two keys, holding a string.
      {R"({"runs":[{"text":"a","field":"b"}],"labels":{}})", "invalid value: map, expected map with a single key"},
      {R"({"runs":[{}],"labels":{}})", "invalid value: map, expected map with a single key"},
      {R"({"runs":[{"value":"x"}],"labels":{}})", "unknown variant `value`, expected `text` or `field`"},
      {R"({"runs":["text"],"labels":{}})", "invalid type: unit variant, expected newtype variant"},
      {R"({"runs":[5],"labels":{}})", "invalid type: integer `5`, expected string or map"},
      {R"({"runs":[{"field":5}],"labels":{}})", "invalid type: integer `5`, expected a string"},
  });
}

TEST(ChartSeriesJson, Readers) {
  // With a head of four, array_of(10, ...) makes 14 elements, the fewest accepted, and array_of(9,
  // ...) makes 13, which fails at length 13. array_of(4, ...) makes 8 but the message says 9: the
  // ninth element may be absent, so reading gets past it and stops at the tenth. array_of(15, ...)
  // makes 19, one over the 18 there are. In the object form `categories`, `values` and `color` are
  // required, and null is refused for all three.
  expect_reads<ChartSeries>({
      {R"({"categories":[],"values":[],"color":"#4472C4"})", R"(ok {"categories":[],"values":[],"color":"#4472C4"})",
       R"({"categories":[],"color":"#4472C4","values":[]})"},
      // Null in the number lists is a slot without a value, kept through every form.
      {R"({"categories":["a","b","c"],"values":[1,null,3],"color":"","xValues":[null,2],"bubbleSizes":[],"index":null})",
       R"(ok {"categories":["a","b","c"],"values":[1.0,null,3.0],"color":"","xValues":[null,2.0],"bubbleSizes":[]})",
       R"({"bubbleSizes":[],"categories":["a","b","c"],"color":"","values":[1.0,null,3.0],"xValues":[null,2.0]})"},
      {R"({"categories":[],"values":[],"color":"","smooth":false,"grouping":"STACKED","more":1})",
       R"(ok {"categories":[],"values":[],"color":"","grouping":"STACKED","smooth":false})",
       R"({"categories":[],"color":"","grouping":"STACKED","smooth":false,"values":[]})"},
      {R"({"categories":[],"values":[]})", "missing field `color`"},
      {R"({"color":""})", "missing field `categories`"},
      {R"({"categories":null,"values":[],"color":""})", "invalid type: null, expected a sequence"},
      {R"({"categories":[],"values":null,"color":""})", "invalid type: null, expected a sequence"},
      {R"({"categories":[],"values":[],"color":null})", "invalid type: null, expected a string"},
      {R"({"categories":[],"values":["1"],"color":""})", R"(invalid type: string "1", expected f64)"},
      {R"({"categories":[1],"values":[],"color":""})", "invalid type: integer `1`, expected a string"},
      {R"({"categories":[],"values":[],"color":"","values":[]})", "duplicate field `values`", "", From::text},
      {"[]", "invalid length 0, expected struct ChartSeries with 18 elements"},
      // The array form: elements 1 to 8 and 10 to 14; valueFormat may be left off with the tail.
      {array_of(10, R"(null,[],[1],"#4472C4")").c_str(), R"(ok {"categories":[],"values":[1.0],"color":"#4472C4"})",
       R"({"categories":[],"color":"#4472C4","values":[1.0]})"},
      {array_of(9, R"(null,[],[],"")").c_str(), "invalid length 13, expected struct ChartSeries with 18 elements"},
      {array_of(4, R"(null,[],[],"")").c_str(), "invalid length 9, expected struct ChartSeries with 18 elements"},
      {array_of(15, R"(null,[],[],"")").c_str(), "invalid length 19, expected fewer elements in array"},
      {array_of(15, R"(null,[],[],"")").c_str(), "trailing characters", "", From::text},
      {array_of(15, R"(null,[],[],"")").c_str(), "invalid length 19, expected 18 elements in sequence", "", From::content},
      {"\"series\"", R"(invalid type: string "series", expected struct ChartSeries)"},
  });

  // A slot without a value survives the compact text, the value and the canonical value.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ChartSeries series;
  // NaN stands for a slot without a value in a plain list of doubles, so the list keeps its length
  // and the 3 keeps its place.
  series.values = {1, nan, 3};
  series.color = "#4472C4";
  series.index = nan;
  series.x_values = ChartNumbers{nan};
  // Both the lists and the optional index write NaN as null, but only the lists can give it back:
  // null inside a list is an empty slot, while null for an optional number means there is none.
  EXPECT_EQ(json::to_json_text(series),
            R"({"categories":[],"values":[1.0,null,3.0],"color":"#4472C4","index":null,"xValues":[null]})");
  // Only success is asked for here: a NaN in a list or in the index must not make the canonical
  // form fail.
  auto canonical = json::to_canonical_value(series);
  ASSERT_TRUE(canonical.ok()) << canonical.error().message();
  auto back = json::read_json_text<ChartSeries>(json::to_json_text(series));
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(std::isnan(back->values[1]));
  EXPECT_FALSE(back->index.has_value());  // an index that was not finite reads back absent
  // Clearing the index matches what was read back. The NaN slots remain on both sides, so the
  // comparison below holds only if series equality takes two empty slots as equal, which comparing
  // the doubles with == would not do.
  series.index.reset();
  EXPECT_EQ(*back, series);
}

TEST(ChartAxisJson, Readers) {
  // Element 20 is `hidden`: 5 leading nulls, axisType, 8 nulls, reversed, 4 nulls, hidden.
  const std::string axis20 = R"([null,null,null,null,null,"value",null,null,null,null,null,null,null,null,true,)"
                             R"(null,null,null,null,false])";
  // One element short of axis20. The missing one is `hidden`, which is required, so reading stops
  // at length 19.
  const std::string axis19 = R"([null,null,null,null,null,"value",null,null,null,null,null,null,null,null,true,)"
                             R"(null,null,null,null])";
  // Cuts off the closing bracket of axis20 and adds seven elements: 20 and 7 make 27, one more
  // than the 26 the record has.
  const std::string axis27 = axis20.substr(0, axis20.size() - 1) + ",false,false,null,null,null,null,null]";
  // `axisType`, `reversed` and `hidden` are required, and with all of them missing the first one
  // is named. The two gridline flags may be left out, by name or by ending the array after element
  // 20; they then become false and are written out even so, but an explicit null is an error.
  // Contents are not judged: the position "sideways" and a minimum of 10 above a maximum of 0 come
  // through unchanged. An empty label list is kept, a null one is dropped.
  expect_reads<ChartAxis>({
      {R"({"axisType":"value","reversed":false,"hidden":false})",
       R"(ok {"axisType":"value","reversed":false,"hidden":false,"majorGridlines":false,"minorGridlines":false})",
       R"({"axisType":"value","hidden":false,"majorGridlines":false,"minorGridlines":false,"reversed":false})"},
      {R"({"reversed":false,"hidden":false})", "missing field `axisType`"},
      {R"({"axisType":"category","hidden":false})", "missing field `reversed`"},
      {R"({"axisType":"category","reversed":true})", "missing field `hidden`"},
      {"{}", "missing field `axisType`"},
      {R"({"axisType":"v","reversed":null,"hidden":false})", "invalid type: null, expected a boolean"},
      {R"({"axisType":"v","reversed":true,"hidden":false,"majorGridlines":null})",
       "invalid type: null, expected a boolean"},
      {R"({"axisType":"v","reversed":true,"hidden":false,"position":"sideways","crosses":"often","min":10,"max":0,)"
       R"("labels":[],"majorGridlines":true,"majorGridlineLine":{"none":false},"text":{},"unknown":{"deep":[{}]}})",
       R"(ok {"min":10.0,"max":0.0,"labels":[],"axisType":"v","position":"sideways","crosses":"often","reversed":true,)"
       R"("hidden":false,"majorGridlines":true,"minorGridlines":false,"majorGridlineLine":{"none":false},"text":{}})",
       R"({"axisType":"v","crosses":"often","hidden":false,"labels":[],"majorGridlineLine":{"none":false},)"
       R"("majorGridlines":true,"max":0.0,"min":10.0,"minorGridlines":false,"position":"sideways","reversed":true,"text":{}})"},
      {R"({"axisType":"v","reversed":true,"hidden":false,"labels":null})",
       R"(ok {"axisType":"v","reversed":true,"hidden":false,"majorGridlines":false,"minorGridlines":false})",
       R"({"axisType":"v","hidden":false,"majorGridlines":false,"minorGridlines":false,"reversed":true})"},
      {R"({"axisType":"v","reversed":true,"hidden":false,"majorGridlineLine":{}})", "missing field `none`"},
      {axis20.c_str(),
       R"(ok {"axisType":"value","reversed":true,"hidden":false,"majorGridlines":false,"minorGridlines":false})",
       R"({"axisType":"value","hidden":false,"majorGridlines":false,"minorGridlines":false,"reversed":true})"},
      {axis19.c_str(), "invalid length 19, expected struct ChartAxis with 26 elements"},
      {axis27.c_str(), "invalid length 27, expected fewer elements in array"},
      {axis27.c_str(), "trailing characters", "", From::text},
      {axis27.c_str(), "invalid length 27, expected 26 elements in sequence", "", From::content},
      {"false", "invalid type: boolean `false`, expected struct ChartAxis"},
  });

  // The lambda runs on the spot, which lets the axis be filled in field by field and still be
  // const. `reversed` and `hidden` keep their defaults, which the expected text shows to be false.
  const ChartAxis nan_unit = [&] {
    ChartAxis built;
    built.axis_type = "value";
    built.major_unit = std::numeric_limits<double>::quiet_NaN();
    return built;
  }();
  EXPECT_EQ(json::to_json_text(nan_unit), R"({"axisType":"value","majorUnit":null,"reversed":false,"hidden":false,)"
                                          R"("majorGridlines":false,"minorGridlines":false})");
  // The null unit reads back as absent, so the expected axis is built again without `major_unit`.
  EXPECT_EQ(*json::read_json_value<ChartAxis>(json::to_json_value(nan_unit)), [&] {
    ChartAxis built;
    built.axis_type = "value";
    return built;
  }());
}

TEST(ChartPlotGroupJson, PlotGroupsAxisPairsAndLegends) {
  // The shortest array that reads: its tenth and last element is `showDataLabels`, the final
  // required field. group9 leaves off just that element and fails at length 9.
  const std::string group10 = R"([null,null,null,null,[],[],true,null,null,false])";
  const std::string group9 = R"([null,null,null,null,[],[],true,null,null])";
  // The ten elements of group10 followed by ten more, one over the 19 the record has.
  const std::string group20 = R"([null,null,null,null,[],[],true,null,null,false,)"
                              R"(null,null,null,null,null,false,false,null,null,null])";
  // `hiLowLines` and `upDownBars` act like defaulted flags: left out they become false and are
  // still written, and null is refused. Optional fields such as `wireframe` and `marker` vanish
  // when null. With both lists missing the message names `axisIds`, the first in order. Axis ids
  // must be strings, so the integer 1 is an error and not converted.
  expect_reads<ChartPlotGroup>({
      {R"({"axisIds":[],"series":[],"varyColors":true,"showDataLabels":false})",
       R"(ok {"axisIds":[],"series":[],"varyColors":true,"showDataLabels":false,"hiLowLines":false,"upDownBars":false})",
       R"({"axisIds":[],"hiLowLines":false,"series":[],"showDataLabels":false,"upDownBars":false,"varyColors":true})"},
      {R"({"chartType":"bar","grouping":"STACKED","gapWidth":150,"axisIds":["1","2"],"series":[],"varyColors":false,)"
       R"("showDataLabels":true,"wireframe":null,"marker":null,"hiLowLines":true,"dataLabels":{},"x":null})",
       R"(ok {"chartType":"bar","grouping":"STACKED","gapWidth":150.0,"axisIds":["1","2"],"series":[],)"
       R"("varyColors":false,"showDataLabels":true,"hiLowLines":true,"upDownBars":false,"dataLabels":{}})",
       R"({"axisIds":["1","2"],"chartType":"bar","dataLabels":{},"gapWidth":150.0,"grouping":"STACKED",)"
       R"("hiLowLines":true,"series":[],"showDataLabels":true,"upDownBars":false,"varyColors":false})"},
      {R"({"varyColors":true,"showDataLabels":false})", "missing field `axisIds`"},
      {R"({"axisIds":[],"series":[],"showDataLabels":false})", "missing field `varyColors`"},
      {R"({"axisIds":[],"series":[],"varyColors":null,"showDataLabels":false})", "invalid type: null, expected a boolean"},
      {R"({"axisIds":[],"series":[],"varyColors":true,"showDataLabels":false,"upDownBars":null})",
       "invalid type: null, expected a boolean"},
      {R"({"axisIds":[1],"series":[],"varyColors":true,"showDataLabels":false})",
       "invalid type: integer `1`, expected a string"},
      {group10.c_str(),
       R"(ok {"axisIds":[],"series":[],"varyColors":true,"showDataLabels":false,"hiLowLines":false,"upDownBars":false})",
       R"({"axisIds":[],"hiLowLines":false,"series":[],"showDataLabels":false,"upDownBars":false,"varyColors":true})"},
      {group9.c_str(), "invalid length 9, expected struct ChartPlotGroup with 19 elements"},
      {group20.c_str(), "invalid length 20, expected fewer elements in array"},
      {group20.c_str(), "trailing characters", "", From::text},
      {group20.c_str(), "invalid length 20, expected 19 elements in sequence", "", From::content},
  });

  // Both axes are optional by name, so {} reads, yet the array form wants both places filled, if
  // only with null: [null,null] reads and [null] fails at length 1. An axis inside is read by its
  // own rules and gains its two false gridline flags when written.
  expect_reads<ChartAxes>({
      {"{}", "ok {}"},
      {"[null,null]", "ok {}"},
      {"[null]", "invalid length 1, expected struct ChartAxes with 2 elements"},
      {"[null,null,null]", "invalid length 3, expected 2 elements in sequence", "", From::content},
      {R"({"category":null,"value":{"axisType":"value","reversed":false,"hidden":true}})",
       R"(ok {"value":{"axisType":"value","reversed":false,"hidden":true,"majorGridlines":false,"minorGridlines":false}})",
       R"({"value":{"axisType":"value","hidden":true,"majorGridlines":false,"minorGridlines":false,"reversed":false}})"},
      {R"({"value":"x"})", R"(invalid type: string "x", expected struct ChartAxis)"},
  });

  // The overlay flag is written only while it is true.
  expect_reads<ChartLegend>({
      {R"({"visible":false})", R"(ok {"visible":false})"},
      {R"({"visible":true,"overlay":false})", R"(ok {"visible":true})"},
      {R"({"position":"topRight","visible":true,"overlay":true,"text":{"bold":true}})",
       R"(ok {"position":"topRight","visible":true,"overlay":true,"text":{"bold":true}})",
       R"({"overlay":true,"position":"topRight","text":{"bold":true},"visible":true})"},
      {R"({"position":"bottom"})", "missing field `visible`"},
      {R"({"visible":null})", "invalid type: null, expected a boolean"},
      {R"({"visible":true,"overlay":null})", "invalid type: null, expected a boolean"},
      {R"({"visible":true,"position":null,"text":null})", R"(ok {"visible":true})"},
      {R"(["bottom",true])", R"(ok {"position":"bottom","visible":true})", R"({"position":"bottom","visible":true})"},
      {R"(["bottom"])", "invalid length 1, expected struct ChartLegend with 4 elements"},
      {R"([null,true,false,null,null])", "invalid length 5, expected 4 elements in sequence", "", From::content},
      {R"({"visible":true,"visible":true})", "duplicate field `visible`", "", From::text},
  });
  // The unset position and text leave no key behind, so only the two flags appear, in the record's
  // own order and not sorted.
  EXPECT_EQ(json::to_json_text(ChartLegend{.visible = true, .overlay = true}), R"({"visible":true,"overlay":true})");
  // With the overlay flag at its default of false its key is left out on the route through a value
  // too, while `visible` is written whether true or false.
  EXPECT_EQ(json::value_to_text(json::to_json_value(ChartLegend{.visible = true})), R"({"visible":true})");
}

}  // namespace
}  // namespace qmd::docx::chart_part_records_test
