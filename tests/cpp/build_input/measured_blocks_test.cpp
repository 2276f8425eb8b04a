// The measured blocks of the builder's input: the block and measure unions, the measured block
// in its object and array forms, the lists of them, and tables nesting in cells to the reader's
// depth bound.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "build_input/measured_blocks_json.hpp"
#include "json/content.hpp"
#include "json/json_error.hpp"
#include "read_rows.hpp"

namespace qmd::build_input::measured_blocks_test {
namespace {

using testing::expect_rows;
using testing::normalised;
using testing::shown;

// These four wrappers put the readers into the shape a row table needs, text in and text out.
// Normalising comes first because the readers take a value and not a text; the result is then "ok"
// with the JSON written back, or "error:" with the message.
std::string measured_list(std::string_view text) { return shown(read_measured_block_list(normalised(text))); }
std::string block_list(std::string_view text) { return shown(read_block_list(normalised(text))); }
std::string measure_list(std::string_view text) { return shown(read_measure_list(normalised(text))); }
// Reads one pair by itself, so the envelope's errors can be seen without a list around it.
std::string measured_block(std::string_view text) { return shown(read_measured_block_in(normalised(text))); }

// The smallest paragraph that reads. Beside it stands what comes back once the empty lists have
// been filled in, so the rows can build input and expectation from the same pieces.
const char* const kParagraph = R"({"kind":"paragraph","id":"p1"})";
const char* const kParagraphRead = R"({"kind":"paragraph","sdtGroups":[],"id":"p1","runs":[]})";
// The height goes in as 14 and is written as 14.0, since the record holds it as a real number.
const char* const kMeasure = R"({"kind":"paragraph","totalHeight":14})";
const char* const kMeasureRead = R"({"kind":"paragraph","lines":[],"totalHeight":14.0})";

// A pair is an object with `block` and `measure` or an array of the two in that order. Neither has
// a default, so nothing shorter reads.
TEST(MeasuredBlocks, EnvelopeForms) {
  // The expected form has the block first even for the row that gives the measure first, because
  // writing follows the record's order and not the input's. Unknown keys such as `extra` are gone
  // from it.
  const std::string pair = std::string(R"({"block":)") + kParagraphRead + R"(,"measure":)" + kMeasureRead + "}";
  // Array elements are read in order, and the length is judged only afterwards. With three
  // elements of which the second is faulty, the error is therefore the measure's and not the
  // length's. When both keys of an object are missing, `block` is the one named.
  expect_rows(measured_block, {
      {std::string(R"({"measure":)") + kMeasure + R"(,"block":)" + kParagraph + R"(,"extra":[1,{"kind":5}]})", "ok " + pair},
      {std::string("[") + kParagraph + "," + kMeasure + "]", "ok " + pair},
      {std::string(R"({"block":)") + kParagraph + "}", "error: missing field `measure`"},
      {"{}", "error: missing field `block`"},
      {std::string(R"({"measure":)") + kMeasure + "}", "error: missing field `block`"},
      {std::string("[") + kParagraph + "]", "error: invalid length 1, expected struct MeasuredBlockIn with 2 elements"},
      {"[]", "error: invalid length 0, expected struct MeasuredBlockIn with 2 elements"},
      // A lone block is read before its length is refused.
      {R"([{"kind":"paragraph"}])", "error: missing field `id`"},
      {std::string("[") + kParagraph + "," + kMeasure + ",3]", "error: invalid length 3, expected fewer elements in array"},
      {std::string("[") + kParagraph + R"(,{"kind":"table","rows":3},3])", "error: invalid type: integer `3`, expected a sequence"},
      {"5", "error: invalid type: integer `5`, expected struct MeasuredBlockIn"},
      {R"({"block":"p","measure":{}})", R"(error: invalid type: string "p", expected internally tagged enum BlockIn)"},
      {std::string(R"({"block":)") + kParagraph + R"(,"measure":null})", "error: invalid type: null, expected internally tagged enum MeasureIn"},
      // Kinds are not compared.
      {std::string(R"({"block":)") + kParagraph + R"(,"measure":{"kind":"table"}})",
       std::string(R"(ok {"block":)") + kParagraphRead +
           R"(,"measure":{"kind":"table","rows":[],"columnWidths":[],"totalWidth":0.0,"totalHeight":0.0}})"},
  });
  // This text is read from parsed content and skips the wrappers above. The content still has both
  // `block` keys, so the record reader meets the second one and refuses it. The absent `measure`
  // is not reported, because the repeated key ends the read first.
  auto content = json::parse_content(R"([{"block":{"kind":"paragraph","id":1},"block":{"kind":"paragraph","id":1}}])");
  // The parser itself accepts the repeated key; the refusal below belongs to the record reader.
  ASSERT_TRUE(content.ok());
  auto read = json::read_json_content<std::vector<MeasuredBlockIn>>(*content);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "duplicate field `block`");
}

// An empty list is a valid result, but null is not a way to write one.
TEST(MeasuredBlocks, Lists) {
  expect_rows(measured_list, {
      {"[]", "ok []"},
      {"null", "error: invalid type: null, expected a sequence"},
      {"{}", "error: invalid type: map, expected a sequence"},
  });
  expect_rows(block_list, {
      {"[]", "ok []"},
      {"null", "error: invalid type: null, expected a sequence"},
  });
  // An entry's error comes out as the list's error, with nothing added about its place in the
  // list.
  expect_rows(measure_list, {
      {"[]", "ok []"},
      {"[null]", "error: invalid type: null, expected internally tagged enum MeasureIn"},
  });
}

// The union rows, on the list roads: every kind, unsupported kinds whatever they carry, and the
// refusals of the tag.
TEST(MeasuredBlocks, BlockAndMeasureUnions) {
  // The tag may stand anywhere in an object but must come first in an array, where `sdtGroups` and
  // the id follow. A string tag that names no supported kind gives an unsupported block, case
  // differences and the empty string included, and the other keys are not looked at: `"id":[]` and
  // `"runs":"x"` do no harm there. An unsupported array may still hold nothing after its tag. A
  // tag that is no string is refused, integers too, since these lists are read from a value.
  expect_rows(block_list, {
      {std::string("[") + kParagraph + "]", std::string("ok [") + kParagraphRead + "]"},
      {R"([{"id":2,"kind":"table"}])", R"(ok [{"kind":"table","sdtGroups":[],"id":2,"rows":[]}])"},
      {R"([{"kind":"image","id":3}])", R"(ok [{"kind":"image","sdtGroups":[],"id":3,"src":"","width":0.0,"height":0.0,"effects":[]}])"},
      {R"([["chart",[],4]])",
       R"(ok [{"kind":"chart","sdtGroups":[],"id":4,"chart":{"chartType":"","series":[],"plotGroups":[],"axisList":[]},"width":0.0,"height":0.0}])"},
      {R"([{"kind":"textBox","id":5}])", R"(ok [{"kind":"textBox","sdtGroups":[],"id":5,"content":[]}])"},
      // The picture's look stands at its places of the array form.
      {R"([["image",[],3,"a.png",10,20,"alt",null,null,0.5,90,true,false,[1,2,3,4],"h"]])",
       R"(ok [{"kind":"image","sdtGroups":[],"id":3,"src":"a.png","width":10.0,"height":20.0,"alt":"alt","opacity":0.5,)"
       R"("rotationDeg":90.0,"flipH":true,"flipV":false,"rotationBounds":{"width":1.0,"height":2.0,"offsetX":3.0,"offsetY":4.0},)"
       R"("hlinkHref":"h","effects":[]}])"},
      {R"([{"kind":"sectionBreak","id":[],"runs":"x"},{"kind":"pageBreak"},{"kind":"columnBreak"},{"kind":"unsupported"},{"kind":"Paragraph","id":1},{"kind":""}])",
       R"(ok [{"kind":"unsupported"},{"kind":"unsupported"},{"kind":"unsupported"},{"kind":"unsupported"},{"kind":"unsupported"},{"kind":"unsupported"}])"},
      {R"([["pageBreak"]])", R"(ok [{"kind":"unsupported"}])"},
      {R"([["pageBreak",1]])", "error: invalid length 1, expected 0 elements in sequence"},
      {R"([{"id":1}])", "error: missing field `kind`"},
      {"[[]]", "error: missing field `kind`"},
      {R"([{"kind":null}])", "error: invalid type: null, expected variant identifier"},
      {R"([{"kind":true}])", "error: invalid type: boolean `true`, expected variant identifier"},
      {R"([{"kind":1.5}])", "error: invalid type: floating point `1.5`, expected variant identifier"},
      {R"([{"kind":1}])", "error: invalid type: integer `1`, expected variant identifier"},
      {R"([{"kind":{}}])", "error: invalid type: map, expected variant identifier"},
      {R"([{"kind":["table"]}])", "error: invalid type: sequence, expected variant identifier"},
      {R"(["table"])", R"(error: invalid type: string "table", expected internally tagged enum BlockIn)"},
      {"[null]", "error: invalid type: null, expected internally tagged enum BlockIn"},
      {"[7]", "error: invalid type: integer `7`, expected internally tagged enum BlockIn"},
      // The variant's refusal comes back unchanged.
      {R"([{"kind":"chart"}])", "error: missing field `id`"},
      {R"([{"kind":"table","id":1,"rows":[{"cells":[{"colSpan":-2}]}]}])", "error: invalid value: integer `-2`, expected u32"},
  });
  // The same rules hold for measures: `"lines":7` beside `pageBreak` is never read, but a
  // paragraph with null lines is refused.
  expect_rows(measure_list, {
      {R"([{"kind":"shape","width":3,"height":4},{"kind":"chart","width":3,"height":4}])",
       R"(ok [{"kind":"shape","width":3.0,"height":4.0},{"kind":"chart","width":3.0,"height":4.0}])"},
      {R"([{"kind":"image"},{"kind":"textBox"},{"kind":"pageBreak","lines":7},["sectionBreak"]])",
       R"(ok [{"kind":"image","width":0.0,"height":0.0},{"kind":"textBox","width":0.0,"height":0.0,"innerMeasures":[]},{"kind":"unsupported"},{"kind":"unsupported"}])"},
      {R"([{"lines":[]}])", "error: missing field `kind`"},
      {R"(["shape"])", R"(error: invalid type: string "shape", expected internally tagged enum MeasureIn)"},
      {R"([{"kind":"paragraph","lines":null}])", "error: invalid type: null, expected a sequence"},
  });
  // Equal sizes, different kinds: two alternatives of one record.
  auto read = read_measure_list(normalised(R"([{"kind":"shape","width":3,"height":4},{"kind":"chart","width":3,"height":4}])"));
  // The entries are indexed below, so the list must have been read.
  ASSERT_TRUE(read.ok());
  EXPECT_EQ((*read)[0].kind(), MeasureKind::shape);
  EXPECT_EQ((*read)[1].kind(), MeasureKind::chart);
  // The alternatives are fetched by index, 4 for the shape and 5 for the chart, because both have
  // the same record type and fetching by type would not compile. Their contents are equal.
  EXPECT_EQ(std::get<4>((*read)[0]), std::get<5>((*read)[1]));
  // The lists' entries still differ, as the comparison of variants takes the chosen alternative
  // into account before the contents.
  EXPECT_NE((*read)[0], (*read)[1]);
}

// A cell whose blocks hold a table whose cells hold a table; the measures nest alike and stay
// paired by position, an unsupported block and its measure included.
TEST(MeasuredBlocks, NestedTablesPairWithTheirMeasures) {
  // The innermost table holds one paragraph named "deep", and its measure below has a single
  // paragraph measure of height 9 at the same path. These values occur nowhere else in the input,
  // so finding them proves which table was reached.
  const std::string inner_block = R"({"kind":"table","id":"inner","rows":[{"cells":[{"blocks":[{"kind":"paragraph","id":"deep"}]}]}]})";
  const std::string inner_measure =
      R"({"kind":"table","rows":[{"cells":[{"blocks":[{"kind":"paragraph","totalHeight":9}],"width":40}],"height":9}],"totalWidth":40})";
  // The outer cell lists a paragraph, a page break and the inner table, and its measure lists
  // three entries in the same order. The page break stands in the middle, so leaving it out on
  // either side would shift the table after it.
  const std::string text =
      R"([{"block":{"kind":"table","id":"outer","rows":[{"cells":[{"blocks":[{"kind":"paragraph","id":"p"},{"kind":"pageBreak"},)" +
      inner_block + R"(]}]}]},"measure":{"kind":"table","rows":[{"cells":[{"blocks":[{"kind":"paragraph","totalHeight":14},{"kind":"pageBreak"},)" +
      inner_measure + R"(]}]}]}}])";
  auto read = read_measured_block_list(normalised(text));
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  ASSERT_EQ(read->size(), 1u);
  // Table and paragraph blocks sit in a box inside the block union, hence the extra dereference,
  // while a table measure sits in its union directly.
  const auto& outer = *std::get<json::Boxed<TableBlockIn>>((*read)[0].block);
  const auto& outer_measure = std::get<TableExtentIn>((*read)[0].measure);
  // Access through at() makes a missing row or cell throw, which fails the test instead of reading
  // past the end.
  const auto& blocks = outer.rows.at(0).cells.at(0).blocks;
  const auto& measures = outer_measure.rows.at(0).cells.at(0).blocks;
  // Both sizes must be 3 before positions 1 and 2 are used. Nothing but the position ties a nested
  // block to its measure, so the unsupported entries have to keep their places.
  ASSERT_EQ(blocks.size(), 3u);
  ASSERT_EQ(measures.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<UnsupportedBlockIn>(blocks[1]));
  EXPECT_EQ(measures[1].kind(), MeasureKind::unsupported);
  const auto& inner = *std::get<json::Boxed<TableBlockIn>>(blocks[2]);
  const auto& inner_extent = std::get<TableExtentIn>(measures[2]);
  // Ids are kept as JSON values, so they are compared with one and not with a plain string.
  EXPECT_EQ(inner.id, json::Value("inner"));
  EXPECT_EQ(std::get<json::Boxed<ParagraphBlockIn>>(inner.rows.at(0).cells.at(0).blocks.at(0))->id, json::Value("deep"));
  EXPECT_EQ(std::get<ParagraphExtentIn>(inner_extent.rows.at(0).cells.at(0).blocks.at(0)).total_height, 9.0);
  EXPECT_EQ(inner_extent.total_width, 40.0);
  // Read back from what it writes, it is the same list.
  auto again = read_measured_block_list(normalised(json::to_json_text(*read)));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *read);
}

// The cases of the records' second description, where it agrees with the first: unions, rows
// and cells, paragraph and table measures.
TEST(MeasuredBlocks, SecondDescriptionCases) {
  // A cell's `width` is dropped on the block side and is a member only of the measure's cell. Rows
  // have no short form: a string or a number in their place is refused.
  expect_rows(block_list, {
      {R"([{"kind":"paragraph","id":"p1"}])", R"(ok [{"kind":"paragraph","sdtGroups":[],"id":"p1","runs":[]}])"},
      {R"([{"kind":"unsupported","id":[],"runs":"x"},{"kind":"Paragraph","runs":{}}])", R"(ok [{"kind":"unsupported"},{"kind":"unsupported"}])"},
      {R"([{"kind":1.5,"id":[]}])", "error: invalid type: floating point `1.5`, expected variant identifier"},
      {"[true]", "error: invalid type: boolean `true`, expected internally tagged enum BlockIn"},
      {R"([{"kind":"table","id":1,"rows":["r"]}])", R"(error: invalid type: string "r", expected struct TableRowIn)"},
      {R"([{"kind":"table","id":1,"rows":[7]}])", "error: invalid type: integer `7`, expected struct TableRowIn"},
      {R"([{"kind":"table","id":1,"rows":[{"cells":[{"blocks":[{"kind":"pageBreak"}],"width":9}]}]}])",
       R"(ok [{"kind":"table","sdtGroups":[],"id":1,"rows":[{"cells":[{"blocks":[{"kind":"unsupported"}]}]}]}])"},
  });
  // Measures fill in zeros where blocks leave members out, so the cell around a page break is
  // written with a width and a height of 0.0. The inner measures of a text box are no union: the
  // kind "other" is ignored and the entry is read as lines and a height.
  expect_rows(measure_list, {
      {R"([{"kind":"paragraph"},{"kind":"table"}])",
       R"(ok [{"kind":"paragraph","lines":[],"totalHeight":0.0},{"kind":"table","rows":[],"columnWidths":[],"totalWidth":0.0,"totalHeight":0.0}])"},
      {R"([{"kind":"paragraph","totalHeight":null}])", "error: invalid type: null, expected f64"},
      {R"([{"kind":"paragraph","totalHeight":12}])", R"(ok [{"kind":"paragraph","lines":[],"totalHeight":12.0}])"},
      {R"([{"kind":"paragraph","lines":null}])", "error: invalid type: null, expected a sequence"},
      {R"([{"kind":"table","rows":[{"cells":null}]}])", "error: invalid type: null, expected a sequence"},
      {R"([{"kind":"table","rows":[{"cells":[{"blocks":[{"kind":"pageBreak"}]}]}]}])",
       R"(ok [{"kind":"table","rows":[{"cells":[{"blocks":[{"kind":"unsupported"}],"width":0.0,"height":0.0}],"height":0.0}],"columnWidths":[],"totalWidth":0.0,"totalHeight":0.0}])"},
      {R"([{"kind":"textBox","innerMeasures":[{"kind":"other","totalHeight":3}]}])",
       R"(ok [{"kind":"textBox","width":0.0,"height":0.0,"innerMeasures":[{"lines":[],"totalHeight":3.0}]}])"},
  });
}

// A table `levels` deep: each cell holds the next table.
json::Value nested_tables(int levels) {
  // The innermost cell gets an empty list of blocks. With zero levels that empty list is the whole
  // result.
  json::Value block = json::Value(json::Array{});
  // The value grows from the inside out: the list made so far goes into a cell, the cell into a
  // row, the row into a table, and the table into a new list of one. The id 0 therefore belongs to
  // the innermost table.
  for (int i = 0; i < levels; ++i) {
    json::Object cell;
    // The list is moved into the cell and stays unused until the last line of the pass gives it a
    // new value.
    cell.put("blocks", std::move(block));
    json::Object row;
    row.put("cells", json::Value(json::Array{json::Value(std::move(cell))}));
    json::Object table;
    table.put("id", json::Value(i));
    table.put("kind", json::Value("table"));
    table.put("rows", json::Value(json::Array{json::Value(std::move(row))}));
    block = json::Value(json::Array{json::Value(std::move(table))});
  }
  return block;
}

// The depth bound holds whatever limit the caller's value has: each table takes six levels (its
// object, rows, row, cells, cell, blocks) of the reader's 1,024 beside the outer list, so 170 read,
// are copied and destroyed with the default stack, and one level more is refused.
TEST(MeasuredBlocks, NestingStopsAtTheDepthBound) {
  // Integer division of 1,023 by 6 gives 170 with 3 left over. In numbers, 170 tables need 1,021
  // levels with the outer list and fit, while 171 need 1,027 and do not.
  constexpr int kDeepest = (json::kMaxModelNestingDepth - 1) / 6;
  // Stops the build if the bound is changed so far that another depth results, so the figure in
  // the description above cannot go stale unnoticed.
  static_assert(kDeepest == 170);
  auto read = read_block_list(nested_tables(kDeepest));
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  // The copy and the comparison run through the full depth, and both lists are destroyed at the
  // end of the test.
  const std::vector<BlockIn> copy = *read;
  EXPECT_EQ(copy, *read);
  // One table more than the deepest that reads, so together with the read above this fixes the
  // limit to a single table.
  auto refused = read_block_list(nested_tables(kDeepest + 1));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().to_string(), "recursion limit exceeded");
}

}  // namespace
}  // namespace qmd::build_input::measured_blocks_test
