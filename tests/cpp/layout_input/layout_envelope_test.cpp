// The layout input read whole: the envelope and its entries straight from the text, each block and
// measure buffered once and read from that buffer, every refusal with its line and column.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "layout_input/block_extents_io.hpp"
#include "layout_input/layout_envelope_io.hpp"

namespace qmd::layout::layout_envelope_test {
namespace {

// Gives "ok" or the whole error text with its line and column, so a row can pin message and
// position in one comparison.
std::string outcome(std::string_view text) {
  auto r = read_layout_input(text);
  return r.ok() ? "ok" : r.error().to_string();
}

// A failed read is recorded without stopping the test, and a default Input is returned so that the
// caller can go on comparing.
Input input_of(std::string_view text) {
  auto r = read_layout_input(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().to_string());
  return r.ok() ? std::move(r).value() : Input{};
}

// One entry of "measured", written as a caller would.
std::string envelope(std::string_view block, std::string_view measure = R"({"kind":"pageBreak"})") {
  return R"({"measured":[{"block":)" + std::string(block) + R"(,"measure":)" + std::string(measure) + "}]}";
}

// One envelope text and the exact error expected for it; the text is owned because many rows are
// put together at run time.
struct Row {
  std::string text;
  std::string_view message;
};

TEST(LayoutInputRead, EnvelopeRefusals) {
  // The outer object takes one level itself, so 126 brackets make 127 levels, which read, and 127
  // make 128, which do not. The text before the brackets is 19 characters long, so the 127th
  // bracket stands at column 146, where the refusal is reported.
  const std::string nested_126 = std::string(126, '[') + std::string(126, ']');
  const std::string nested_127 = std::string(127, '[') + std::string(127, ']');
  // Blocks made by envelope() start at column 23. What is wrong inside a block is reported where
  // the block ends: for "sdtGroups":[{}] that is column 66, though the empty group closes at 64. A
  // wrong kind is reported at the kind itself, column 31. What is wrong inside a measure is
  // reported one column past it, on the brace that closes the entry: ["image",10] fills columns 61
  // to 72 and the error says 73. Changing the helper's text or the spacing of a row moves these
  // columns.
  const Row rows[] = {
      {R"({"measured":[{"block":{"kind":"pageBreak"},"measure":{"kind":"pageBreak"}}]})",
       "missing field `id` at line 1 column 42"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"null", "invalid type: null, expected struct Input at line 1 column 4"},
      {R"({"measured": NaN})", "expected value at line 1 column 14"},
      {"[]", "invalid length 0, expected struct Input with 2 elements at line 1 column 2"},
      {R"({"measured":[],"options":null})", "invalid type: null, expected struct LayoutOptions at line 1 column 29"},
      {R"({"options":{}})", "missing field `measured` at line 1 column 14"},
      {R"({"measured":[],"measured":[]})", "duplicate field `measured` at line 1 column 25"},
      {R"({"measured":[]} {})", "trailing characters at line 1 column 17"},
      {R"({"measured":[],})", "trailing comma at line 1 column 16"},
      {R"({"measured":[],"x":)" + nested_127 + "}", "recursion limit exceeded at line 1 column 146"},
      {R"({"measured":[{}]})", "missing field `block` at line 1 column 15"},
      {R"({"measured":[[{"kind":"pageBreak","id":1}]]})",
       "invalid length 1, expected struct MeasuredBlock with 2 elements at line 1 column 42"},
      {R"({"measured":[[{"kind":"pageBreak","id":1},{"kind":"pageBreak"},0]]})",
       "trailing characters at line 1 column 64"},
      {envelope(R"({"kind":0,"id":1})"), "invalid type: integer `0`, expected variant identifier at line 1 column 31"},
      {envelope(R"("pageBreak")"),
       "invalid type: string \"pageBreak\", expected internally tagged enum LayoutBlock at line 1 column 33"},
      {envelope(R"({"id":1})"), "missing field `kind` at line 1 column 30"},
      {envelope(R"(["footnote",1])"), "invalid length 1, expected 0 elements in sequence at line 1 column 36"},
      {envelope(R"({"kind":"pageBreak","id":null})"),
       "data did not match any variant of untagged enum BlockId at line 1 column 52"},
      {envelope(R"(["columnBreak",null,"c"])"),
       "invalid length 2, expected struct ColumnBreakBlock with 4 elements at line 1 column 46"},
      {envelope(R"(["columnBreak",null,"c",3,9,0])"),
       "invalid length 5, expected 4 elements in sequence at line 1 column 52"},
      {envelope(R"({"kind":"sectionBreak","id":1,"type":1})"),
       "invalid type: integer `1`, expected string or map at line 1 column 61"},
      {envelope(R"({"kind":"sectionBreak","id":1,"type":{}})"),
       "invalid value: map, expected map with a single key at line 1 column 62"},
      {envelope(R"({"kind":"pageBreak","id":1,"sdtGroups":[{}]})"), "missing field `id` at line 1 column 66"},
      {envelope(R"({"kind":"pageBreak","id":1,"sdtGroups":[{"id":"g","sdtType":"t","controlId":7.0}]})"),
       "invalid type: floating point `7.0`, expected i64 at line 1 column 104"},
      {envelope(R"({"kind":"pageBreak","id":1,"sdtGroups":[{"id":"g","sdtType":"t"},2]})"),
       "invalid type: integer `2`, expected struct SdtGroup at line 1 column 90"},
      // The measure.
      {envelope(R"({"kind":"pageBreak","id":1})", R"(["image",10])"),
       "invalid length 1, expected struct ImageExtent with 2 elements at line 1 column 73"},
      {envelope(R"({"kind":"pageBreak","id":1})", R"(["image",10,20,30])"),
       "invalid length 3, expected 2 elements in sequence at line 1 column 79"},
      {envelope(R"({"kind":"pageBreak","id":1})", R"({"kind":"paragraph"})"),
       "missing field `lines` at line 1 column 81"},
      {envelope(R"({"kind":"pageBreak","id":1})", R"({"kind":"paragraph","lines":[],"totalHeight":1,"lines":[]})"),
       "duplicate field `lines` at line 1 column 119"},
      {envelope(R"({"kind":"pageBreak","id":1})", "null"),
       "invalid type: null, expected internally tagged enum BlockExtent at line 1 column 64"},
      {envelope(R"({"kind":"pageBreak","id":1})", R"("image")"),
       "invalid type: string \"image\", expected internally tagged enum BlockExtent at line 1 column 67"},
      {envelope(R"({"kind":"pageBreak","id":1})", "7"),
       "invalid type: integer `7`, expected internally tagged enum BlockExtent at line 1 column 61"},
      {envelope(R"({"kind":"pageBreak","id":1})", R"({"kind":1,"width":1,"height":2})"),
       "invalid type: integer `1`, expected variant identifier at line 1 column 69"},
      {envelope(R"({"kind":"pageBreak","id":1})", R"({"kind":"textBox","width":1,"height":2,"innerMeasures":null})"),
       "invalid type: null, expected a sequence at line 1 column 121"},
  };
  for (const Row& r : rows) EXPECT_EQ(outcome(r.text), r.message) << r.text;
  // The deepest text that still reads. The nesting sits in an unknown member, so the limit holds
  // for skipped values as well.
  EXPECT_EQ(outcome(R"({"measured":[],"x":)" + nested_126 + "}"), "ok");
}

// Which unpaired surrogate escape gives which message, as the text reader settled it for every
// JSON text the module reads; a pair decodes.
TEST(LayoutInputRead, SurrogateEscapes) {
  const Row rows[] = {
      {R"({"measured":[],"x":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 26"},
      {R"({"measured":[],"x":"\ud800\u0041"})", "lone leading surrogate in hex escape at line 1 column 32"},
      {R"({"measured":[],"x":"\ud800x"})", "unexpected end of hex escape at line 1 column 27"},
      {R"({"measured":[],"x":"\ud800)", "EOF while parsing a string at line 1 column 26"},
  };
  for (const Row& r : rows) EXPECT_EQ(outcome(r.text), r.message) << r.text;
  // The strings belong to an unknown member, so escapes are checked even in values that are then
  // thrown away.
  EXPECT_EQ(outcome(R"({"measured":[],"x":"\ud83d\ude00"})"), "ok");
}

TEST(LayoutInputRead, EnvelopesThatRead) {
  // Options may be left out in both forms, and missing options equal empty ones. An array
  // therefore needs only the measured list, while the wholly empty array is refused above.
  for (std::string_view text : {"[[]]", R"({"measured": []})", R"({"measured": [], "options": {}})",
                                R"( {"x":[{"y":[1,{}]}],"measured":[]} )"}) {
    EXPECT_EQ(input_of(text), Input{}) << text;
  }
  // By position, the second element of the envelope holds the options.
  EXPECT_EQ(input_of(R"([[],{"pageGap":4}])").options.page_gap, 4.0);
}

TEST(LayoutInputRead, BlocksAndIds) {
  // The entries cover objects and arrays, members in different orders, and kinds nobody knows.
  // Kind names match by exact case, so "Paragraph" is an unknown kind, not a paragraph. Unknown
  // kinds keep nothing of their other members, so a "width" that is text does no harm. A page
  // break measure also accepts extra array values, unlike the ["footnote",1] block, which is
  // refused.
  const Input in = input_of(R"({"measured":[
      {"block":{"kind":"Paragraph","x":[1]},"measure":{"kind":"footnote","width":"w"}},
      {"block":{"kind":"unsupported","more":[{"a":[]}]},"measure":["pageBreak",1,2]},
      {"block":["pageBreak",null,"p1",null,null],"measure":{"kind":"pageBreak"}},
      {"measure":{"kind":"columnBreak"},"block":{"id":3,"kind":"columnBreak","pmStart":12}},
      {"block":{"kind":"pageBreak","id":3.0},"measure":["image",10,20]},
      {"block":{"kind":"pageBreak","id":3e0},"measure":{"height":80,"kind":"image","width":120}},
      {"block":{"kind":"pageBreak","id":"3"},"measure":{"kind":"paragraph","lines":[],"totalHeight":0}},
      {"block":{"kind":"sectionBreak","id":4},"measure":{"kind":"shape","width":1,"height":2,"innerMeasures":null}},
      {"block":{"kind":"paragraph","id":5,"runs":[]},"measure":["table",[],[],0,0]}
  ]})");
  ASSERT_EQ(in.measured.size(), 9u);
  EXPECT_TRUE(std::holds_alternative<UnsupportedBlock>(in.measured[0].block));
  EXPECT_TRUE(std::holds_alternative<UnsupportedExtent>(in.measured[0].measure));
  EXPECT_TRUE(std::holds_alternative<UnsupportedBlock>(in.measured[1].block));
  EXPECT_TRUE(std::holds_alternative<PageBreakExtent>(in.measured[1].measure));
  EXPECT_EQ(std::get<PageBreakBlock>(in.measured[2].block).id, BlockId(std::string("p1")));
  const auto& column = std::get<ColumnBreakBlock>(in.measured[3].block);
  // The id is the integer 3 here, 3.0 and 3e0 in later entries, and all must equal the same
  // double, while the quoted "3" stays text.
  EXPECT_EQ(column.id, BlockId(3.0));
  EXPECT_EQ(column.pm_start, 12.0);
  EXPECT_EQ(std::get<PageBreakBlock>(in.measured[4].block).id, BlockId(3.0));
  EXPECT_EQ(std::get<ImageExtent>(in.measured[4].measure), (ImageExtent{10, 20}));
  EXPECT_EQ(std::get<PageBreakBlock>(in.measured[5].block).id, BlockId(3.0));
  // Members are matched by name, so width is 120 although height comes first in the text.
  EXPECT_EQ(std::get<ImageExtent>(in.measured[5].measure), (ImageExtent{120, 80}));
  EXPECT_EQ(std::get<PageBreakBlock>(in.measured[6].block).id, BlockId(std::string("3")));
  // An empty list of lines and a height of 0 are the same as a default paragraph extent.
  EXPECT_EQ(std::get<ParagraphExtent>(in.measured[6].measure), ParagraphExtent{});
  EXPECT_EQ(std::get<SectionBreakBlock>(in.measured[7].block).id, BlockId(4.0));
  // A shape may have null for its inner measures and then has none, where a text box with null is
  // refused.
  EXPECT_FALSE(std::get<ShapeExtent>(in.measured[7].measure).inner_measures);
  EXPECT_EQ(std::get<ParagraphBlock>(in.measured[8].block).id, BlockId(5.0));
  EXPECT_TRUE(std::holds_alternative<TableExtent>(in.measured[8].measure));
}

// A cell's extents come from buffered content, where a kind may also be a position in the
// extent union's own order.
TEST(BlockExtentRead, CellExtentsTakeIntegerKinds) {
  // Goes through buffered content as cells do. The texts must be valid JSON, since value() is
  // taken without a check, and errors are compared by message alone.
  auto list = [](std::string_view text) { return read_buffered_block_extent_list(json::parse_content(text).value()); };
  // Kind 1 reads as an image, kind 4 as a table, and 12 as an unsupported extent whose extra value
  // is ignored. The measures inside a text box carry no kind, because they are read as paragraph
  // extents directly.
  auto read = list(R"([{"kind":1,"width":1,"height":2},{"kind":4,"rows":[],"columnWidths":[1],"totalWidth":1,)"
                   R"("totalHeight":0},[12,"x"],{"kind":"textBox","width":1,)"
                   R"("height":2,"innerMeasures":[{"lines":[],"totalHeight":5}]}])");
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  ASSERT_EQ(read->size(), 4u);
  EXPECT_EQ(std::get<ImageExtent>((*read)[0]), (ImageExtent{1, 2}));
  EXPECT_EQ(std::get<TableExtent>((*read)[1]).column_widths, std::vector<double>{1});
  EXPECT_TRUE(std::holds_alternative<UnsupportedExtent>((*read)[2]));
  EXPECT_EQ(std::get<TextBoxExtent>((*read)[3]).inner_measures, (std::vector<ParagraphExtent>{{{}, 5}}));
  // An integer kind must not be negative and a fraction is no kind at all, so both fail by type
  // instead of falling back to an unsupported extent.
  EXPECT_EQ(list(R"([{"kind":-1}])").error().message, "invalid type: integer `-1`, expected variant identifier");
  EXPECT_EQ(list(R"([{"kind":1.5}])").error().message, "invalid type: floating point `1.5`, expected variant identifier");
  EXPECT_EQ(list("null").error().message, "invalid type: null, expected a sequence");
  // The returned numbers are the same positions that integer kinds use: "image" gives 1 and
  // "table" gives 4. Names that match no kind give 9, the unsupported one, and so does the word
  // "unsupported".
  EXPECT_EQ(match_block_extent_kind("image"), 1u);
  EXPECT_EQ(match_block_extent_kind("table"), 4u);
  EXPECT_EQ(match_block_extent_kind("Paragraph"), 9u);
  EXPECT_EQ(match_block_extent_kind("unsupported"), 9u);
}

// Integer kinds are taken only from buffered content like this; the same {"kind":0} directly in
// the envelope is refused.
TEST(LayoutBlockRead, CellBlocksTakeIntegerKinds) {
  auto block = [](std::string_view text) { return read_buffered_layout_block(json::parse_content(text).value()); };
  EXPECT_TRUE(std::holds_alternative<ParagraphBlock>(*block(R"({"kind":0,"id":1,"runs":[]})")));
  // The integer 0 picks the paragraph reader, so its required fields are still demanded.
  EXPECT_EQ(block(R"({"kind":0,"runs":[]})").error().message, "missing field `id`");
  // Position 7 is the page break, and the values after the kind follow its usual order of groups,
  // id, pmStart and pmEnd.
  EXPECT_EQ(std::get<PageBreakBlock>(*block(R"([7,null,"p",null,null])")).id, BlockId(std::string("p")));
  EXPECT_TRUE(std::holds_alternative<UnsupportedBlock>(*block(R"({"kind":9})")));
  // The largest unsigned 64-bit number must also come out as unsupported, so a kind may not be
  // narrowed to a smaller type before it is compared.
  EXPECT_TRUE(std::holds_alternative<UnsupportedBlock>(*block(R"({"kind":18446744073709551615,"x":1})")));
  // An unsupported block in array form may hold nothing after its kind, though an unsupported
  // extent such as [12,"x"] is accepted above.
  EXPECT_EQ(block(R"([12,1])").error().message, "invalid length 1, expected 0 elements in sequence");
  EXPECT_EQ(block(R"({"kind":-1})").error().message, "invalid type: integer `-1`, expected variant identifier");
  // With no first element there is no kind to read, so the empty array is reported like an object
  // without one.
  EXPECT_EQ(block("[]").error().message, "missing field `kind`");
}

}  // namespace
}  // namespace qmd::layout::layout_envelope_test
