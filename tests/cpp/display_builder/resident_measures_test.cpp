// The layout road's builder input, its measured blocks made from their records, against the one
// read back from the whole value: equal inputs, or the same failure text.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "build_input/build_input_wire.hpp"
#include "display_builder/resident_layout.hpp"
#include "display_builder/resident_measures.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"
#include "support/laid_out.hpp"

namespace qmd::display_builder::resident_measures_test {
namespace {

// JSON text has no form for NaN or infinity, so the tests below set them in the records after
// these have been read and paginated.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The first line has negative zeros and optional offsets, the second has advance and slice lists
// that are present but empty. The second width, 9007199254740993, is 2^53 + 1, which a double
// cannot hold exactly, so both roads must agree on the rounded number.
const std::string kLines =
    R"("lines":[{"headRun":0,"headChar":0,"tailRun":1,"tailChar":3,"width":-0.0,"ascent":8,"descent":2,)"
    R"("lineHeight":12.5,"leftOffset":-0.0,"rightOffset":2.25,"floatSkipBefore":3,"syntheticFallback":true,)"
    R"("segments":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":1,"leftOffset":0,"availableWidth":4,"width":3}]},)"
    R"({"headRun":1,"headChar":3,"tailRun":1,"tailChar":5,"width":9007199254740993,"ascent":8,"descent":2,)"
    R"("lineHeight":12,"runAdvances":[],"bidiSlices":[]}],"totalHeight":24.5)";

// The lines break inside the second run: the first ends at run 1, character 3, after "abc" and
// "def", and the second takes characters 3 to 5, "gh". The first run has no positions, so absent
// optional members are compared as well.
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

// The outer row has two cells. The first holds a nested table whose only cell holds a paragraph
// and then a picture; the second is empty. The measure repeats that nesting, and later tests reach
// into it by index, so moving a cell or block here means changing those paths. The 2.0 span and
// the -0.0 sizes try the number forms at different depths.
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

// Four entries, so a block appended after this list has index 4. The order test at the end of the
// file relies on that, and on the picture being first.
const std::string kRest =
    R"({"block":{"kind":"image","id":"i","src":"a","width":10.5,"height":10},)"
    R"("measure":{"kind":"image","width":10.5,"height":10}},)"
    R"({"block":{"kind":"pageBreak","id":"pb"},"measure":{"kind":"pageBreak"}},)"
    R"({"block":{"kind":"columnBreak","id":"cb"},"measure":{"kind":"columnBreak"}},)"
    R"({"block":{"kind":"sectionBreak","id":"sb","type":"nextPage"},"measure":{"kind":"sectionBreak"}})";

// Paragraphs and tables made from their records, and those that take the value's road: each
// block with a measure of one line.
const std::string kOneLine =
    R"("measure":{"kind":"paragraph","lines":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":1,"width":2,)"
    R"("ascent":1,"descent":1,"lineHeight":2}],"totalHeight":2}})";

// The members are pasted in as raw JSON, and the same one-line measure follows whatever the runs
// are, even none. Blocks built here thus differ only in the block itself, which is what the
// comparison is meant to see.
std::string paragraph(const std::string& members) {
  return R"({"block":{"kind":"paragraph",)" + members + "}," + kOneLine;
}

// The order is part of the contract: a table of flags in BlocksReadAsThroughTheValue runs parallel
// to this array, and BlockNumbersReadAsThroughTheValue takes entry 0 as its text paragraph and
// entry 12 as its table. A new block needs its flag at the same index, and one inserted before
// entry 12 also moves the table.
const std::string kBlocks[] = {
    // Every formatting and attribute member the builder reads, numbers integral and not, zeros
    // negative, keys the builder skips, numeric and text ids.
    paragraph(R"("id":7,"paraId":"1A","pmStart":-0.0,"pmEnd":12,"runs":[{"kind":"text","text":"a","bold":true,)"
              R"("italic":false,"strike":true,"color":"FF0000","highlight":"yellow","fontFamily":"Calibri",)"
              R"("fontSize":11.5,"letterSpacing":-0.0,"superscript":true,"subscript":false,"allCaps":true,)"
              R"("smallCaps":false,"positionPx":2,"horizontalScale":90,"kerningMinPt":8,"imprint":true,)"
              R"("emboss":false,"textShadow":true,"textOutline":false,"emphasisMark":"dot","hidden":false,)"
              R"("rtl":true,"textEffect":"blink","footnoteRefId":3,"endnoteRefId":-4,"commentIds":[1,2],)"
              R"("isInsertion":true,"isDeletion":false,"changeAuthor":"me","changeDate":"2020","changeRevisionId":5,)"
              R"("logicalOrder":2,"bidiLevel":1,"fontSizeCs":12,"boldCs":true,"italicCs":true,"complexScript":true,)"
              R"("snapToGrid":false,"fontSlots":{"ascii":"Arial"},"pmStart":0,"pmEnd":1},)"
              R"({"kind":"lineBreak","pmStart":1,"pmEnd":2},{"kind":"text","text":"b","commentIds":[]}],)"
              R"("attrs":{"alignment":"center","spacing":{"before":4,"after":6.5,"line":1.15,"lineRule":"auto"},)"
              R"("bidi":false,"shading":"EEEEEE","indent":{"left":10,"right":-0.0,"firstLine":5,"hanging":2},)"
              R"("listMarker":"1.","listMarkerHidden":false,"listMarkerFontFamily":"Arial","listMarkerFontSize":9,)"
              R"("listMarkerBold":true,"listMarkerItalic":false,"listMarkerColor":"00FF00","defaultFontFamily":"X",)"
              R"("defaultFontSize":10.5,"autoSpaceDE":true,"autoSpaceDN":false,"keepNext":true,"styleId":"H1",)"
              R"("numPr":{"numId":1,"ilvl":0},"listIsBullet":false,"contextualSpacing":false,"snapToGrid":true})"),
    paragraph(R"("id":7.5,"runs":[],"attrs":{})"),
    paragraph(R"("id":"-0","runs":[{"kind":"text","text":""}],"attrs":{"spacing":{}})"),
    // What the builder reads as records of its own, and content controls.
    paragraph(R"("id":"u","runs":[{"kind":"text","text":"a","underline":{"style":"double"}}])"),
    paragraph(R"("id":"h","runs":[{"kind":"text","text":"a","hyperlink":{"href":"https://a"}}])"),
    paragraph(R"("id":"l","runs":[{"kind":"text","text":"a","language":{"latin":"en-GB"}}])"),
    paragraph(R"("id":"t","runs":[{"kind":"tab","width":20},{"kind":"field","fieldType":"PAGE"}])"),
    paragraph(R"("id":"i","runs":[{"kind":"image","src":"img","width":12,"height":8}])"),
    paragraph(R"("id":"s","sdtGroups":[{"id":"1","sdtType":"richText"}],"runs":[])"),
    paragraph(R"("id":"g","sdtGroups":[],"runs":[],"attrs":{"tabs":[{"val":"left","pos":72}]})"),
    paragraph(R"("id":"b","runs":[],"attrs":{"borders":{"top":{"style":"single"}},"listMarkerRevision":"ins"})"),
    paragraph(R"("id":"r","runs":[],"attrs":{"horizontalRules":[{"height":1,"alignment":"center","noShade":false,"color":"auto",)"
              R"("pmStart":0,"pmEnd":1}]})"),
    // A table of such cells, nested, with spans, padding and the keys the builder skips.
    R"({"block":{"kind":"table","id":3,"sdtGroups":[],"columnWidths":[5,5],"width":10,"widthType":"dxa",)"
    R"("justification":"center","bidi":false,"indent":-0.0,"compatibilityMode":15,"cellMarginLeft":5.5,)"
    R"("pmStart":1.5,"rows":[{"id":"r","height":4,"cantSplit":true,"isHeader":true,"cells":[{"id":"c",)"
    R"("textDirection":"btLr","colSpan":2.0,"rowSpan":-0.0,"width":5,"background":"FF0000","verticalAlign":"center",)"
    R"("noWrap":true,"padding":{"top":1,"right":-0.0,"bottom":2.5,"left":0},"blocks":[)"
    R"({"kind":"table","id":"u","rows":[{"id":"s","cells":[{"id":"e","blocks":[)"
    R"({"kind":"paragraph","id":"q","runs":[{"kind":"text","text":"x"}]},{"kind":"pageBreak","id":"pb"}]}]}]}]},)"
    R"({"id":"d","blocks":[]}]}]},)"
    R"("measure":{"kind":"table","rows":[],"columnWidths":[],"totalWidth":10,"totalHeight":5}})",
    R"({"block":{"kind":"table","id":"f","rows":[{"id":"r","cells":[{"id":"c","blocks":[]}]}],)"
    R"("floating":{"tblpY":10,"vertAnchor":"text"}},"measure":{"kind":"table","rows":[{"cells":[{"blocks":[],)"
    R"("width":5,"height":5}],"height":5}],"columnWidths":[5],"totalWidth":5,"totalHeight":5}})",
    R"({"block":{"kind":"table","id":"m","rows":[{"id":"r","trackedIns":{"author":"a"},"cells":[]},)"
    R"({"id":"s","cells":[{"id":"c","blocks":[],"borders":{"top":{"style":"single"}}}]}]},)"
    R"("measure":{"kind":"table","rows":[],"columnWidths":[],"totalWidth":10,"totalHeight":5}})",
    // Pictures plain, with an anchor the builder skips, and with looks and a crop.
    R"({"block":{"kind":"image","id":-0.0,"src":"a","width":10.5,"height":-0.0,"alt":"pic","shapeType":"rect",)"
    R"("transform":"rotate(90deg) x","hlinkHref":"https://a","hlinkTitle":"t","decorative":false,"effects":[],)"
    R"("pmStart":3,"pmEnd":4,"anchor":{"isAnchored":true,"offsetH":3,"relativeHeight":5}},)"
    R"("measure":{"kind":"image","width":10.5,"height":10}})",
    R"({"block":{"kind":"image","id":"o","src":"a","width":1,"height":1,"opacity":0.5,"flipH":true},)"
    R"("measure":{"kind":"image","width":1,"height":1}})",
    R"({"block":{"kind":"image","id":"c","src":"a","width":1,"height":1,"crop":{"top":0.1}},)"
    R"("measure":{"kind":"image","width":1,"height":1}})",
    R"({"block":{"kind":"table","id":"n","rows":[{"id":"r","cells":[{"id":"c","blocks":[{"kind":"paragraph",)"
    R"("id":"q","runs":[{"kind":"tab"}]}]}]}]},)"
    R"("measure":{"kind":"table","rows":[],"columnWidths":[],"totalWidth":10,"totalHeight":5}})",
};

// The measured blocks `measured` (a list's members), paginated.
pagination::DocumentLayout laid_out(const std::string& measured) {
  return qmd::testing::laid_out(R"({"measured":[)" + measured + "]}");
}

// The builder's input read from the whole value, as the extras "{}" gave it before.
Result<build_input::BuildInputWire, std::string> through_the_value(const ResidentLayout& resident) {
  // This is the long way round: the records become one JSON value, and the builder's reader takes
  // its input from that value. It serves as the reference for the road under test.
  auto value = encode_resident_value(resident, "{}");
  if (!value.ok()) return Err{value.error()};
  auto read = build_input::read_build_input(std::move(value).value());
  // The reader's own error lacks the prefix that encode_resident_layout puts before it, so it is
  // added here; without it the two failure texts could not be compared for equality.
  if (!read.ok()) return Err{std::string(messages::kParseResident) + read.error().to_string()};
  return std::move(read).value();
}

// The road's input and the value's, after `change` has been made to copies of the records.
void expect_same_input(const std::string& measured,
                       const std::function<void(std::vector<layout::MeasuredBlock>&, layout::LayoutResult&)>& change,
                       const std::string& failure = "") {
  // Pagination runs on the records as given, before any change. The odd numbers a test puts in are
  // therefore met by the two roads and not by the paginator.
  const pagination::DocumentLayout l = laid_out(measured);
  ASSERT_TRUE(l.measured);
  // The layout is const, so the change works on copies of the blocks and the result. Both roads
  // are then given the same changed records.
  std::vector<layout::MeasuredBlock> blocks = *l.measured;
  layout::LayoutResult result = l.result;
  change(blocks, result);
  const ResidentLayout resident{blocks, l.options, result};
  auto road = encode_resident_layout(resident, "{}");
  auto value = through_the_value(resident);
  // The roads must first agree on success or failure. If they do not, the message shows the error
  // of the one that failed.
  ASSERT_EQ(road.ok(), value.ok()) << (road.ok() ? value.error() : road.error());
  if (!road.ok()) {
    // Comparing the two texts alone would accept any shared failure, so the text is also held
    // against the one the caller expects.
    EXPECT_EQ(road.error(), value.error());
    EXPECT_EQ(road.error(), failure);
    return;
  }
  // Reaching this line means both roads succeeded, so a caller that named a failure must not pass.
  EXPECT_TRUE(failure.empty());
  // The count is checked against the records, because two inputs that had both lost the same block
  // would still be equal to each other.
  EXPECT_EQ(road->measured.size(), blocks.size());
  EXPECT_TRUE(*road == *value);
}

void unchanged(std::vector<layout::MeasuredBlock>&, layout::LayoutResult&) {}

// The first block must be a paragraph with at least one line; std::get throws for another kind.
// The reference lets a test change the record in place.
layout::TypesetRow& first_line(std::vector<layout::MeasuredBlock>& blocks) {
  return std::get<layout::ParagraphExtent>(blocks[0].measure).lines[0];
}

TEST(ResidentMeasures, EveryKindReadsAsThroughTheValue) {
  // Each list is tried alone, then all of them joined, so that measures made from records and
  // measures that take the value's road also meet in one input and have to keep their places.
  for (const std::string& measured : {kParagraph, kValueRoad, kTable, kRest,
                                      kParagraph + "," + kTable + "," + kValueRoad + "," + kRest}) {
    SCOPED_TRACE(measured);
    expect_same_input(measured, unchanged);
  }
  build_input::MeasureIn read;
  // The return value tells whether the measure could be made straight from its record. The nested
  // table can be, while the paragraph with advances cannot and must take the value's road.
  // Comparing inputs would not reveal which road was used.
  EXPECT_TRUE(measure_from_record(laid_out(kTable).measured->at(0).measure, read));
  EXPECT_FALSE(measure_from_record(laid_out(kValueRoad).measured->at(0).measure, read));
  // Negative zeros read back as zeros, through the value and straight from the records.
  const pagination::DocumentLayout l = laid_out(kParagraph);
  auto road = encode_resident_layout({*l.measured, l.options, l.result}, "{}");
  ASSERT_TRUE(road.ok()) << road.error();
  const auto& line = std::get<build_input::ParagraphExtentIn>(road->measured[0].measure).lines[0];
  // Negative zero compares equal to zero, so the equality of the inputs says nothing about the
  // sign. The sign bit has to be read directly.
  EXPECT_FALSE(std::signbit(line.width));
  EXPECT_FALSE(std::signbit(*line.left_offset));
  EXPECT_TRUE(line.synthetic_fallback);
}

TEST(ResidentMeasures, BlocksReadAsThroughTheValue) {
  // Which blocks are made from their records: the first three, the first table and picture.
  const bool from_records[std::size(kBlocks)] = {true, true, true, false, false, false, false,
                                                 false, false, false, false, false, true, false,
                                                 false, true,  false, false, false};
  // Gathers the blocks into one comma-separated list for the last check, where neighbours take
  // different roads within one input.
  std::string all;
  for (size_t i = 0; i < std::size(kBlocks); ++i) {
    const std::string& block = kBlocks[i];
    SCOPED_TRACE(block);
    expect_same_input(block, unchanged);
    all += (all.empty() ? "" : ",") + block;
    const pagination::DocumentLayout l = laid_out(block);
    ASSERT_TRUE(l.measured);
    build_input::BlockIn read;
    // The comparison above holds whichever road a block takes. This pins the choice itself, so a
    // block that quietly falls back to the value's road, or stops doing so, is noticed.
    EXPECT_EQ(block_from_record((*l.measured)[0].block, read), from_records[i]);
  }
  // In the joined list, blocks made from records stand between blocks read from the value, and
  // each must land at its own index.
  expect_same_input(all, unchanged);
}

TEST(ResidentMeasures, BlockNumbersReadAsThroughTheValue) {
  using Change = std::function<void(std::vector<layout::MeasuredBlock>&, layout::LayoutResult&)>;
  // Expects a paragraph first in the list, with a text run first in it. Formatting is optional on
  // a run, so it is created when absent and the caller can set a member without checking.
  const auto first_run = [](std::vector<layout::MeasuredBlock>& b) -> layout::RunFormatting& {
    auto& run = std::get<layout::TextRun>(std::get<layout::ParagraphBlock>(b[0].block).runs[0]);
    if (!run.formatting) run.formatting.emplace();
    return *run.formatting;
  };
  // Expects a table first in the list, with at least one row and cell. The table is boxed in the
  // variant, hence the arrow after std::get.
  const auto first_cell = [](std::vector<layout::MeasuredBlock>& b) -> layout::TableCell& {
    return std::get<json::Boxed<layout::TableBlock>>(b[0].block)->rows[0].cells[0];
  };
  const std::string kPrefix = "parse resident display input: ";
  // This paragraph and the table below are both marked as made from their records, so the changed
  // numbers go through the direct conversion and not merely through the value on both sides.
  const std::string& text = kBlocks[0];
  const std::string& table = kBlocks[12];
  // Optional numbers set to NaN or infinity read as absent, but one inside the comment id list has
  // no absent form and is refused. A position of 2^63 becomes the largest signed integer and is
  // accepted, while 1e19 stays a float and is refused. A block id takes even 1e300. Spans are
  // unsigned 32-bit: 1.5 has the wrong type, while -1 and 4294967296, one past the largest, are
  // integers out of range and get the other wording.
  const struct {
    const std::string& measured;
    Change change;
    std::string failure;
  } cases[] = {
      {text, [](auto& b, auto&) { std::get<layout::ParagraphBlock>(b[0].block).id = kNaN; }, ""},
      {text, [](auto& b, auto&) { std::get<layout::ParagraphBlock>(b[0].block).id = -9223372036854775808.0; }, ""},
      {text, [](auto& b, auto&) { std::get<layout::ParagraphBlock>(b[0].block).id = 1e300; }, ""},
      {text, [](auto& b, auto&) { std::get<layout::ParagraphBlock>(b[0].block).pm_end = kInf; }, ""},
      {text, [](auto& b, auto&) { std::get<layout::ParagraphBlock>(b[0].block).pm_end = 9223372036854775808.0; }, ""},
      {text, [](auto& b, auto&) { std::get<layout::ParagraphBlock>(b[0].block).pm_end = -9223372036854775808.0; }, ""},
      {text, [](auto& b, auto&) { std::get<layout::ParagraphBlock>(b[0].block).pm_end = 1e19; },
       kPrefix + "invalid type: floating point `1e19`, expected i64"},
      {text, [&](auto& b, auto&) { first_run(b).font_size = kNaN; }, ""},
      {text, [&](auto& b, auto&) { first_run(b).footnote_ref_id = 0.5; },
       kPrefix + "invalid type: floating point `0.5`, expected i64"},
      {text, [&](auto& b, auto&) { first_run(b).comment_ids->push_back(kNaN); },
       kPrefix + "invalid type: null, expected i64"},
      {text, [&](auto& b, auto&) { first_run(b).comment_ids->push_back(-2.0); }, ""},
      {text, [&](auto& b, auto&) { first_run(b).change_revision_id = 1e300; },
       kPrefix + "invalid type: floating point `1e300`, expected i64"},
      {table, [&](auto& b, auto&) { first_cell(b).col_span = 1.5; },
       kPrefix + "invalid type: floating point `1.5`, expected u32"},
      {table, [&](auto& b, auto&) { first_cell(b).col_span = -1.0; },
       kPrefix + "invalid value: integer `-1`, expected u32"},
      {table, [&](auto& b, auto&) { first_cell(b).row_span = 4294967296.0; },
       kPrefix + "invalid value: integer `4294967296`, expected u32"},
      {table, [&](auto& b, auto&) { first_cell(b).row_span = kNaN; }, ""},
      {table, [&](auto& b, auto&) { first_cell(b).padding->left = kInf; }, ""},
  };
  for (const auto& c : cases) {
    // The trace shows the failure expected, and is blank for the cases that should be read without
    // one.
    SCOPED_TRACE(c.failure);
    expect_same_input(c.measured, c.change, c.failure);
  }
}

TEST(ResidentMeasures, NumbersWithoutAFormReadAsThroughTheValue) {
  // The text does not say which member was null, so the same string serves for a line width, a
  // column width, a nested picture and a page size.
  const std::string kRefused = "parse resident display input: invalid type: null, expected f64";
  // Optional numbers read as absent; required ones refuse the input, in every nesting.
  expect_same_input(kParagraph, [](auto& b, auto&) { first_line(b).left_offset = kNaN; });
  // Negative infinity is treated like NaN: written as null, and absent once read, because the
  // member is optional.
  expect_same_input(kParagraph, [](auto& b, auto&) { first_line(b).float_skip_before = -kInf; });
  // The width of a line is required, so the null it is written as refuses the whole input.
  expect_same_input(kParagraph, [](auto& b, auto&) { first_line(b).width = kInf; }, kRefused);
  expect_same_input(kParagraph, [](auto& b, auto&) {
    std::get<layout::ParagraphExtent>(b[0].measure).total_height = kNaN;
  }, kRefused);
  expect_same_input(kTable, [](auto& b, auto&) {
    // An element of a list cannot be left out the way an optional member can, so one bad column
    // width is enough to refuse the table.
    std::get<layout::TableExtent>(b[0].measure).column_widths[1] = kNaN;
  }, kRefused);
  expect_same_input(kTable, [](auto& b, auto&) {
    // The path goes through the outer table's first cell to the nested table, then to the second
    // block of its only cell, the picture. It shows that a bad number two tables down still fails
    // with the same text.
    auto& inner = std::get<layout::TableExtent>(std::get<layout::TableExtent>(b[0].measure).rows[0].cells[0].blocks[0]);
    std::get<layout::ImageExtent>(inner.rows[0].cells[0].blocks[1]).width = kNaN;
  }, kRefused);
  // The first block refused is reported, its block before its measure, and the pages before any.
  const std::string kHalf = "parse resident display input: invalid type: floating point `2.5`, expected i64";
  // A start of 2.5 fails with a different text from the null of a NaN. When two numbers are bad at
  // once, the text therefore tells which was met first.
  const auto half_start = [](std::vector<layout::MeasuredBlock>& b, size_t i) {
    std::get<layout::ParagraphBlock>(b[i].block).pm_start = 2.5;
  };
  // Both faults are in one entry. The block's text is expected although the measure was changed
  // first, since the order of reading decides and not the order of the changes.
  expect_same_input(kParagraph, [&](auto& b, auto&) {
    first_line(b).width = kNaN;
    half_start(b, 0);
  }, kHalf);
  // Here the measure at index 0 and the block at index 4 are bad. The earlier entry wins even
  // though its fault is in the measure, so blocks cannot all be read ahead of the measures.
  expect_same_input(kRest + "," + kParagraph, [&](auto& b, auto&) {
    std::get<layout::ImageExtent>(b[0].measure).height = kNaN;
    half_start(b, 4);
  }, kRefused);
  // The page height is null and the first block has a bad start. The text for the null is
  // expected, so a road that converts the blocks first must still report the pages' failure ahead
  // of theirs.
  expect_same_input(kParagraph, [&](auto& b, auto& result) {
    half_start(b, 0);
    result.pages[0].size.h = kNaN;
  }, kRefused);
}

}  // namespace
}  // namespace qmd::display_builder::resident_measures_test
