// The layout road's builder input, its measured blocks made from their records, against the one
// read back from the whole value: equal inputs, or the same failure text.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "build_input/build_input_wire.hpp"
#include "display_builder/resident_layout.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"

namespace qmd::display_builder {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const std::string kLines =
    R"("lines":[{"headRun":0,"headChar":0,"tailRun":1,"tailChar":3,"width":-0.0,"ascent":8,"descent":2,)"
    R"("lineHeight":12.5,"leftOffset":-0.0,"rightOffset":2.25,"floatSkipBefore":3,"syntheticFallback":true,)"
    R"("segments":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":1,"leftOffset":0,"availableWidth":4,"width":3}]},)"
    R"({"headRun":1,"headChar":3,"tailRun":1,"tailChar":5,"width":9007199254740993,"ascent":8,"descent":2,)"
    R"("lineHeight":12,"runAdvances":[],"bidiSlices":[]}],"totalHeight":24.5)";

const std::string kParagraph =
    R"({"block":{"kind":"paragraph","id":7,"pmStart":0,"pmEnd":9,"runs":[{"kind":"text","text":"abc","bold":true},)"
    R"({"kind":"text","text":"defgh","pmStart":3,"pmEnd":8}]},"measure":{"kind":"paragraph",)" +
    kLines + "}}";

// A line with advances, a shape, a text box and a chart: measures that take the value's road.
const std::string kValueRoad =
    R"({"block":{"kind":"paragraph","id":"a","runs":[{"kind":"text","text":"xy"}]},"measure":{"kind":"paragraph",)"
    R"("lines":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":2,"width":5,"ascent":8,"descent":2,)"
    R"("lineHeight":12,"runAdvances":[{"runIndex":0,"advance":3.5}],"clusterAdvances":[{"xOffset":1}]}],)"
    R"("totalHeight":12}},)"
    R"({"block":{"kind":"shape","id":"s","shapeType":"rect","geometryPath":[],"width":4,"height":4,"children":[]},)"
    R"("measure":{"kind":"shape","width":4,"height":4,"innerMeasures":[]}},)"
    R"({"block":{"kind":"textBox","id":"b","width":40,"height":20,"content":[]},)"
    R"("measure":{"kind":"textBox","width":40,"height":20,"innerMeasures":[]}},)"
    R"({"block":{"kind":"chart","id":"ch","chart":{},"width":30,"height":20},)"
    R"("measure":{"kind":"chart","width":30,"height":20}})";

const std::string kTable =
    R"({"block":{"kind":"table","id":"t","rows":[{"id":"r","cells":[{"id":"c","blocks":[)"
    R"({"kind":"table","id":"u","rows":[{"id":"s","cells":[{"id":"e","blocks":[)"
    R"({"kind":"paragraph","id":"q","runs":[{"kind":"text","text":"x"}]},{"kind":"image","id":"qi","src":"z",)"
    R"("width":3,"height":3}]}]}]}]},{"id":"d","blocks":[]}]}]},)"
    R"("measure":{"kind":"table","rows":[{"cells":[{"blocks":[{"kind":"table","rows":[{"cells":[{"blocks":[)"
    R"({"kind":"paragraph","lines":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":1,"width":2,"ascent":1,)"
    R"("descent":1,"lineHeight":2}],"totalHeight":2},{"kind":"image","width":3,"height":-0.0}],"width":2,)"
    R"("height":2}],"height":2}],"columnWidths":[2.5],"totalWidth":2,"totalHeight":2}],"width":5,"height":5,)"
    R"("colSpan":1},{"blocks":[],"width":5,"height":5,"rowSpan":2.0}],"height":5}],"columnWidths":[5,-0.0],)"
    R"("totalWidth":10,"totalHeight":5}})";

const std::string kRest =
    R"({"block":{"kind":"image","id":"i","src":"a","width":10.5,"height":10},)"
    R"("measure":{"kind":"image","width":10.5,"height":10}},)"
    R"({"block":{"kind":"pageBreak","id":"pb"},"measure":{"kind":"pageBreak"}},)"
    R"({"block":{"kind":"columnBreak","id":"cb"},"measure":{"kind":"columnBreak"}},)"
    R"({"block":{"kind":"sectionBreak","id":"sb","type":"nextPage"},"measure":{"kind":"sectionBreak"}})";

pagination::DocumentLayout laid_out(const std::string& measured) {
  const std::string text = R"({"measured":[)" + measured + "]}";
  auto input = layout::read_layout_input(text);
  EXPECT_TRUE(input.ok()) << text << ": " << (input.ok() ? "" : input.error().to_string());
  if (!input.ok()) return {};
  auto result = pagination::layout_document(std::move(input).value());
  EXPECT_TRUE(result.ok()) << text << ": " << (result.ok() ? "" : result.error().message);
  return result.ok() ? std::move(result).value() : pagination::DocumentLayout{};
}

// The builder's input read from the whole value, as the extras "{}" gave it before.
Result<build_input::BuildInputWire, std::string> through_the_value(const ResidentLayout& resident) {
  auto value = encode_resident_value(resident, "{}");
  if (!value.ok()) return Err{value.error()};
  auto read = build_input::read_build_input(std::move(value).value());
  if (!read.ok()) return Err{std::string(messages::kParseResident) + read.error().to_string()};
  return std::move(read).value();
}

// The road's input and the value's, after `change` has been made to copies of the records.
void expect_same_input(const std::string& measured,
                       const std::function<void(std::vector<layout::MeasuredBlock>&, layout::LayoutResult&)>& change,
                       const std::string& failure = "") {
  const pagination::DocumentLayout l = laid_out(measured);
  ASSERT_TRUE(l.measured);
  std::vector<layout::MeasuredBlock> blocks = *l.measured;
  layout::LayoutResult result = l.result;
  change(blocks, result);
  const ResidentLayout resident{blocks, l.options, result};
  auto road = encode_resident_layout(resident, "{}");
  auto value = through_the_value(resident);
  ASSERT_EQ(road.ok(), value.ok()) << (road.ok() ? value.error() : road.error());
  if (!road.ok()) {
    EXPECT_EQ(road.error(), value.error());
    EXPECT_EQ(road.error(), failure);
    return;
  }
  EXPECT_TRUE(failure.empty());
  EXPECT_EQ(road->measured.size(), blocks.size());
  EXPECT_TRUE(*road == *value);
}

void unchanged(std::vector<layout::MeasuredBlock>&, layout::LayoutResult&) {}

layout::TypesetRow& first_line(std::vector<layout::MeasuredBlock>& blocks) {
  return std::get<layout::ParagraphExtent>(blocks[0].measure).lines[0];
}

TEST(ResidentMeasures, EveryKindReadsAsThroughTheValue) {
  for (const std::string& measured : {kParagraph, kValueRoad, kTable, kRest,
                                      kParagraph + "," + kTable + "," + kValueRoad + "," + kRest}) {
    SCOPED_TRACE(measured);
    expect_same_input(measured, unchanged);
  }
  // Negative zeros read back as zeros, through the value and straight from the records.
  const pagination::DocumentLayout l = laid_out(kParagraph);
  auto road = encode_resident_layout({*l.measured, l.options, l.result}, "{}");
  ASSERT_TRUE(road.ok()) << road.error();
  const auto& line = std::get<build_input::ParagraphExtentIn>(road->measured[0].measure).lines[0];
  EXPECT_FALSE(std::signbit(line.width));
  EXPECT_FALSE(std::signbit(*line.left_offset));
  EXPECT_TRUE(line.synthetic_fallback);
}

TEST(ResidentMeasures, NumbersWithoutAFormReadAsThroughTheValue) {
  const std::string kRefused = "parse resident display input: invalid type: null, expected f64";
  // Optional numbers read as absent; required ones refuse the input, in every nesting.
  expect_same_input(kParagraph, [](auto& b, auto&) { first_line(b).left_offset = kNaN; });
  expect_same_input(kParagraph, [](auto& b, auto&) { first_line(b).float_skip_before = -kInf; });
  expect_same_input(kParagraph, [](auto& b, auto&) { first_line(b).width = kInf; }, kRefused);
  expect_same_input(kParagraph, [](auto& b, auto&) {
    std::get<layout::ParagraphExtent>(b[0].measure).total_height = kNaN;
  }, kRefused);
  expect_same_input(kTable, [](auto& b, auto&) {
    std::get<layout::TableExtent>(b[0].measure).column_widths[1] = kNaN;
  }, kRefused);
  expect_same_input(kTable, [](auto& b, auto&) {
    auto& inner = std::get<layout::TableExtent>(std::get<layout::TableExtent>(b[0].measure).rows[0].cells[0].blocks[0]);
    std::get<layout::ImageExtent>(inner.rows[0].cells[0].blocks[1]).width = kNaN;
  }, kRefused);
  // The first block refused is reported, its block before its measure, and the pages before any.
  const std::string kHalf = "parse resident display input: invalid type: floating point `2.5`, expected i64";
  const auto half_start = [](std::vector<layout::MeasuredBlock>& b, size_t i) {
    std::get<layout::ParagraphBlock>(b[i].block).pm_start = 2.5;
  };
  expect_same_input(kParagraph, [&](auto& b, auto&) {
    first_line(b).width = kNaN;
    half_start(b, 0);
  }, kHalf);
  expect_same_input(kRest + "," + kParagraph, [&](auto& b, auto&) {
    std::get<layout::ImageExtent>(b[0].measure).height = kNaN;
    half_start(b, 4);
  }, kRefused);
  expect_same_input(kParagraph, [&](auto& b, auto& result) {
    half_start(b, 0);
    result.pages[0].size.h = kNaN;
  }, kRefused);
}

}  // namespace
}  // namespace qmd::display_builder
