// Table, row and cell attribute maps of a seeded table, the default style lookup of the seeding
// context, and tables nested as deep as the model allows.
#include <gtest/gtest.h>

#include <string>

#include "seeding/seed_context.hpp"
#include "seeding/table_seeding.hpp"
#include "table_test_json.hpp"

namespace qmd::seeding::table_seeding_test {
namespace {

using json::Value;

// Builds the style set that the tests pass to seeded, from a JSON list of styles. An entry needs a
// string styleId, since the result of the lookup is dereferenced unchecked. The default table
// style is a separate argument and isn't derived from the list, so a test that leaves it out has
// no default table style, whatever its entries say.
SeedStyles styles_of(const std::string& styles_json, std::optional<std::string> default_table = std::nullopt) {
  SeedStyles styles;
  styles.has_styles = true;
  // Parsed into a named value so that it outlives the loop over its array below.
  const Value list = parsed(styles_json);
  for (const Value& style : list.as_array()) styles.styles.emplace(style.as_object().find("styleId")->as_string(), style);
  styles.default_table_style = std::move(default_table);
  return styles;
}

// Parses the table and seeds it in one step. The parsed JSON is a temporary that is gone when this
// returns, so the tests can read the result only because it doesn't depend on the input staying
// alive. With the defaults there are no styles, no theme and mode 12.
SeededTable seeded(const std::string& table, const SeedStyles& styles = {}, uint8_t mode = 12,
                   const Value* theme = nullptr) {
  return seed_table(parsed(table), styles, theme, mode);
}

// Gives one cell's attribute map as text, so that a whole map is compared at once and an
// unexpected extra member fails too. The cell index counts the seeded cells, not those of the
// JSON: a vMerge continuation is dropped, so later cells move down by one.
std::string cell_attributes(const SeededTable& t, size_t row, size_t cell) {
  return text_of(t.rows.at(row).cells.at(cell).attributes);
}

// A and B are both default paragraph styles, and A wins by id although B comes first in the list.
// For the character type, the number 0 doesn't count as true but the non-empty text "0" does,
// which gives D. E doesn't match because "Table" differs from "table" in case, and F has no type
// at all.
TEST(SeedContext, DefaultStylesFollowIdOrderAndTruthiness) {
  const SeedStyles styles = styles_of(R"([
    {"styleId":"B","type":"paragraph","default":true},
    {"styleId":"A","type":"paragraph","default":true},
    {"styleId":"C","type":"character","default":0},
    {"styleId":"D","type":"character","default":"0"},
    {"styleId":"E","type":"Table","default":true},
    {"styleId":"F","default":true}])");
  EXPECT_EQ(find_default_style(styles, "paragraph"), "A");
  EXPECT_EQ(find_default_style(styles, "character"), "D");
  EXPECT_EQ(find_default_style(styles, "table"), std::nullopt);

  // A context made from styles alone starts at mode 12 with no theme and with an empty, already
  // allocated set of field order texts. The pointer is asserted first because the line after it
  // dereferences it. All six styles are kept, including those that are no default for anything.
  const SeedContext context = new_seed_context(styles);
  EXPECT_EQ(context.compatibility_mode, 12);
  EXPECT_FALSE(context.theme);
  ASSERT_NE(context.field_order_texts, nullptr);
  EXPECT_TRUE(context.field_order_texts->empty());
  EXPECT_EQ(context.styles.styles.size(), 6u);
}

// Compares the whole attribute map of the table itself. Each expected text lists its members in
// sorted order, so the order of members in the input doesn't matter.
TEST(TableSeeding, TableAttributeMaps) {
  // T is the default table style and supplies the left margin of 100 seen in most cases. A, B and
  // C form a chain of basedOn links, and X and Y point at each other. The borders of T and A never
  // show up in the expected table maps; they reach the cells instead, as
  // BordersComeWholeFromOnePlace checks.
  const SeedStyles styles = styles_of(R"([
    {"styleId":"T","type":"table","tblPr":{"cellMargins":{"left":{"value":100}},"borders":{"top":"T"}}},
    {"styleId":"A","basedOn":"B","tblPr":{"borders":{"top":"A","bottom":"A"}}},
    {"styleId":"B","basedOn":"C"},
    {"styleId":"C"},
    {"styleId":"X","basedOn":"Y"},
    {"styleId":"Y","basedOn":"X"}])",
                                      "T");
  struct Case {
    const char* name;
    const char* table;
    const char* attributes;
  };
  // The ancestry runs from the farthest style to the nearest and leaves out the selected style, so
  // A yields C, B. In the cycle, the walk from X meets Y and then X again before it stops, which
  // reads X, Y from the far end. Margins that aren't an object still count as the table's own:
  // they give an empty map, not the default style's 100. With a true bidi, start 100 goes to the
  // right and end 200 to the left.
  const Case cases[] = {
      {"no formatting, no default style", R"({"rows":[]})", R"({"_originalFormatting":{"styleCascade":{}}})"},
      {"the default style fills in", R"({"formatting":{"width":{"value":5000,"type":"pct"}}})",
       R"({"_originalFormatting":{"styleCascade":{"defaultStyleId":"T"},"width":{"type":"pct","value":5000}},"cellMargins":{"left":100},"width":5000,"widthType":"pct"})"},
      {"a style id naming no style", R"({"formatting":{"styleId":"Missing"}})",
       R"({"_originalFormatting":{"styleCascade":{"defaultStyleId":"T","selectedStyleId":"Missing"},"styleId":"Missing"},"cellMargins":{"left":100},"styleId":"Missing"})"},
      {"an empty style id", R"({"formatting":{"styleId":""}})",
       R"({"_originalFormatting":{"styleCascade":{"defaultStyleId":"T"},"styleId":""},"cellMargins":{"left":100},"styleId":""})"},
      {"ancestry C then B", R"({"formatting":{"styleId":"A"}})",
       R"({"_originalFormatting":{"styleCascade":{"basedOnStyleIds":["C","B"],"defaultStyleId":"T","selectedStyleId":"A"},"styleId":"A"},"cellMargins":{"left":100},"styleId":"A"})"},
      {"a cycle", R"({"formatting":{"styleId":"X"}})",
       R"({"_originalFormatting":{"styleCascade":{"basedOnStyleIds":["X","Y"],"defaultStyleId":"T","selectedStyleId":"X"},"styleId":"X"},"cellMargins":{"left":100},"styleId":"X"})"},
      {"logical margins, left to right", R"({"formatting":{"cellMargins":{"start":{"value":100},"end":{"value":200}},"bidi":false}})",
       R"({"_originalFormatting":{"bidi":false,"cellMargins":{"end":{"value":200},"start":{"value":100}},"styleCascade":{"defaultStyleId":"T"}},"cellMargins":{"left":100,"right":200}})"},
      {"logical margins, bidi", R"({"formatting":{"cellMargins":{"start":{"value":100},"end":{"value":200}},"bidi":1}})",
       R"({"_originalFormatting":{"bidi":1,"cellMargins":{"end":{"value":200},"start":{"value":100}},"styleCascade":{"defaultStyleId":"T"}},"bidi":true,"cellMargins":{"left":200,"right":100}})"},
      {"margins that are no object, bidi 0 and the empty text",
       R"({"formatting":{"cellMargins":3,"bidi":""},"columnWidths":[1,2],"propertyChanges":[]})",
       R"({"_originalFormatting":{"bidi":"","cellMargins":3,"styleCascade":{"defaultStyleId":"T"}},"cellMargins":{},"columnWidths":[1,2]})"},
      {"copied members lose their nulls, changes keep them",
       R"({"formatting":{"floating":{"a":null,"b":1},"look":{"value":"04A0"},"justification":"center","layout":"fixed"},"propertyChanges":[{"a":null}]})",
       R"({"_originalFormatting":{"floating":{"b":1},"justification":"center","layout":"fixed","look":{"value":"04A0"},"styleCascade":{"defaultStyleId":"T"}},"cellMargins":{"left":100},"floating":{"b":1},"justification":"center","look":{"value":"04A0"},"tableLayout":"fixed","tblPrChange":[{"a":null}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name picks the styles: a name that begins with "no formatting" runs without any,
    // and the rest share the list above. Renaming that first case would bring in default style T
    // and change its result.
    EXPECT_EQ(text_of(seeded(c.table, std::string(c.name).rfind("no formatting", 0) == 0 ? SeedStyles{} : styles)
                          .attributes),
              c.attributes);
  }
  // Mode 15 is written out as a floating number, while the cases above, seeded with mode 12, have
  // no compatibilityMode member. This table has no rows member either, and that is accepted.
  EXPECT_EQ(text_of(seeded("{}", {}, 15).attributes),
            R"({"_originalFormatting":{"styleCascade":{}},"compatibilityMode":15.0})");
  EXPECT_TRUE(seeded(R"({"rows":[]})", styles).rows.empty());
}

// Forty styles each name the next as their base: S0 names S1, and S39 names S40, which isn't in
// the list. Without the limit the walk from S0 would pass S32 and go on to the end of the chain.
TEST(TableSeeding, AncestryStopsAfterThirtyTwoStyles) {
  std::string list = "[";
  for (int i = 0; i < 40; ++i) {
    list += (i ? "," : "") + std::string("{\"styleId\":\"S") + std::to_string(i) + "\",\"basedOn\":\"S" +
            std::to_string(i + 1) + "\"}";
  }
  const SeededTable t = seeded(R"({"formatting":{"styleId":"S0"}})", styles_of(list + "]"));
  // Points into the attributes of t, so t has to stay alive while ids is read.
  const Value* ids = t.attributes.find("_originalFormatting")->as_object().find("styleCascade")->as_object().find(
      "basedOnStyleIds");
  ASSERT_NE(ids, nullptr);
  ASSERT_EQ(ids->as_array().size(), 32u);
  // The 32 ancestors are S1 to S32. The farthest comes first, so the list opens with S32 and
  // closes with S1, the direct base of S0.
  EXPECT_EQ(ids->as_array().front(), Value("S32"));
  EXPECT_EQ(ids->as_array().back(), Value("S1"));
}

// A table's own borders replace those of its style as a whole; the two aren't merged side by side.
// With top F on the table and top and bottom A on the style, the cell gets no bottom border. Only
// a table without borders of its own takes both sides from the style. One cell in one row touches
// every outer edge, so nothing is hidden by an inside border.
TEST(TableSeeding, BordersComeWholeFromOnePlace) {
  const SeedStyles styles = styles_of(R"([{"styleId":"A","tblPr":{"borders":{"top":"A","bottom":"A"}}}])");
  EXPECT_EQ(cell_attributes(seeded(R"({"formatting":{"styleId":"A","borders":{"top":"F"}},"rows":[{"cells":[{}]}]})", styles), 0, 0),
            R"({"borders":{"top":"F"},"colspan":1.0,"noWrap":false,"rowspan":1})");
  EXPECT_EQ(cell_attributes(seeded(R"({"formatting":{"styleId":"A"},"rows":[{"cells":[{}]}]})", styles), 0, 0),
            R"({"borders":{"bottom":"A","top":"A"},"colspan":1.0,"noWrap":false,"rowspan":1})");
}

// The lastCol format serves as a probe for the column count: it shows up on a cell only if that
// cell ends the grid.
TEST(TableSeeding, ColumnCountCountsGridBeforeAndAfterAndColumnWidths) {
  const SeedStyles styles = styles_of(
      R"([{"styleId":"S","tblPr":{"look":{"value":"0100"}},"tblStylePr":[{"type":"lastCol","pPr":{"last":1}}]}])");
  // Row 0 takes 1 column before, 2 for the span, 1 for the plain cell and 1 after, 5 in all. Row 1
  // has five plain cells, so its cell 4 is on the last of five columns.
  const std::string rows =
      R"("rows":[{"formatting":{"gridBefore":1,"gridAfter":1},"cells":[{"formatting":{"gridSpan":2}},{}]},{"cells":[{},{},{},{},{}]}])";
  const SeededTable five = seeded(R"({"formatting":{"styleId":"S"},)" + rows + "}", styles);
  EXPECT_EQ(text_of(five.rows[1].cells[4].conditional_format), R"({"last":1})");
  // Six column widths raise the count to 6. Cell 4 of row 1 is then on the fifth of six columns
  // and loses the lastCol format.
  const SeededTable six = seeded(R"({"formatting":{"styleId":"S"},"columnWidths":[1,1,1,1,1,1],)" + rows + "}", styles);
  EXPECT_EQ(text_of(six.rows[1].cells[4].conditional_format), "absent");
}

// Row maps carry isHeader in every case, false unless the formatting says otherwise, where a
// header of 1 counts as true.
TEST(TableSeeding, RowAttributeMaps) {
  struct Case {
    const char* row;
    const char* attributes;
  };
  // A row insertion or deletion becomes trIns or trDel, with id renamed to revisionId and null
  // members dropped; a missing info gives an empty map. A cell insertion on a row has no effect
  // here. In property changes, a null member is removed but a null inside an array stays, so
  // "b":[null] survives. Formatting that isn't an object is still kept as the original and
  // supplies nothing else.
  const Case cases[] = {
      {R"({"cells":[{}]})", R"({"isHeader":false})"},
      {R"({"formatting":{"height":{"value":400},"heightRule":"exact","header":1},"cells":[{}]})",
       R"({"_originalFormatting":{"header":1,"height":{"value":400},"heightRule":"exact"},"height":400,"heightRule":"exact","isHeader":true})"},
      {R"({"structuralChange":{"type":"tableRowInsertion","info":{"id":3,"author":"A","date":null}}})",
       R"({"isHeader":false,"trIns":{"author":"A","revisionId":3}})"},
      {R"({"structuralChange":{"type":"tableRowInsertion"}})", R"({"isHeader":false,"trIns":{}})"},
      {R"({"structuralChange":{"type":"tableRowDeletion","info":{"date":"d"}}})",
       R"({"isHeader":false,"trDel":{"date":"d"}})"},
      {R"({"structuralChange":{"type":"tableCellInsertion","info":{}},"propertyChanges":[]})", R"({"isHeader":false})"},
      {R"({"propertyChanges":[{"a":null,"b":[null]}]})", R"({"isHeader":false,"trPrChange":[{"b":[null]}]})"},
      {R"({"formatting":7})", R"({"_originalFormatting":7,"isHeader":false})"},
  };
  for (const Case& c : cases) {
    const SeededTable t = seeded(std::string("{\"rows\":[") + c.row + "]}");
    EXPECT_EQ(text_of(t.rows.at(0).attributes), c.attributes) << c.row;
  }
}

// Follows the column cursor along a row: each cell starts where the previous one ended, and its
// width is the sum of the columns it covers as a share of the total.
TEST(TableSeeding, RowCellsGetWidthsSpansAndEdges) {
  // Widths: a share of 1000, 2000, 1000; the missing fourth width adds nothing.
  const SeededTable widths = seeded(
      R"({"columnWidths":[1000,2000,1000],"rows":[{"cells":[{},{"formatting":{"gridSpan":2}}]},{"cells":[{},{},{"formatting":{"gridSpan":2}}]}]})");
  // This cell starts at column 1 and covers 2000 and 1000 of 4000, hence 75. The cell checked next
  // starts at column 2 and covers 1000 and a column that isn't there, hence 25.
  EXPECT_EQ(cell_attributes(widths, 0, 1), R"({"_originalFormatting":{"gridSpan":2},"colspan":2.0,"noWrap":false,"rowspan":1,"width":75.0,"widthType":"pct"})");
  EXPECT_EQ(cell_attributes(widths, 1, 2), R"({"_originalFormatting":{"gridSpan":2},"colspan":2.0,"noWrap":false,"rowspan":1,"width":25.0,"widthType":"pct"})");
  // Widths of no positive total give no width; a cell's own width wins, its type separately.
  const SeededTable zero = seeded(R"({"columnWidths":[0,0],"rows":[{"cells":[{},{}]}]})");
  EXPECT_EQ(cell_attributes(zero, 0, 0), R"({"colspan":1.0,"noWrap":false,"rowspan":1})");
  const SeededTable own = seeded(
      R"({"columnWidths":[1,3],"rows":[{"cells":[{"formatting":{"width":{"value":9}}},{"formatting":{"width":{"type":"dxa"}}}]}]})");
  // The cell's width of 9 stands, and the type it doesn't give is filled in as pct. The second
  // cell is the reverse: its own type dxa stands next to the computed share, 3 of 4 or 75.
  EXPECT_EQ(cell_attributes(own, 0, 0),
            R"({"_originalFormatting":{"width":{"value":9}},"colspan":1.0,"noWrap":false,"rowspan":1,"width":9,"widthType":"pct"})");
  EXPECT_EQ(cell_attributes(own, 0, 1),
            R"({"_originalFormatting":{"width":{"type":"dxa"}},"colspan":1.0,"noWrap":false,"rowspan":1,"width":75.0,"widthType":"dxa"})");
  // Half a percent rounds away from zero.
  const SeededTable half = seeded(R"({"columnWidths":[1,199],"rows":[{"cells":[{},{}]}]})");
  EXPECT_EQ(*half.rows[0].cells[0].attributes.find("width"), Value::floating(1.0));
  // Widths that are not whole numbers: a span's width is its true sum, even where running sums
  // lose the small widths next to a huge one.
  const SeededTable fractional = seeded(R"({"columnWidths":[0.1,0.2,0.7],"rows":[{"cells":[{"formatting":{"gridSpan":2}},{}]}]})");
  // Compared with exactly 30.0, although 0.1 + 0.2 isn't exactly 0.3 in binary floating point;
  // rounding to whole percents absorbs the difference.
  EXPECT_EQ(*fractional.rows[0].cells[0].attributes.find("width"), Value::floating(30.0));
  EXPECT_EQ(*fractional.rows[0].cells[1].attributes.find("width"), Value::floating(70.0));
  // Added from left to right, both 1s vanish next to 1e16, so the total comes to 2 and not 4. Cell
  // 1 is then 1 of 2, or 50, and cell 4 is 2 of 2, or 100. Taking a width as the difference of two
  // running sums would give 0 for cell 1.
  const SeededTable huge = seeded(R"({"columnWidths":[1e16,1,1,-1e16,2],"rows":[{"cells":[{},{},{},{},{}]}]})");
  EXPECT_EQ(*huge.rows[0].cells[1].attributes.find("width"), Value::floating(50.0));
  EXPECT_EQ(*huge.rows[0].cells[4].attributes.find("width"), Value::floating(100.0));
  // A span of 0 shares its start column with the next cell.
  const SeededTable zero_span = seeded(
      R"({"columnWidths":[1000,3000],"rows":[{"cells":[{"formatting":{"gridSpan":0}},{},{}]}]})");
  // A cell that covers no column still gets a width member, with the value 0. The next one starts
  // at column 0 as well and takes 1000 of 4000; the last takes 3000.
  EXPECT_EQ(*zero_span.rows[0].cells[0].attributes.find("width"), Value::floating(0.0));
  EXPECT_EQ(*zero_span.rows[0].cells[1].attributes.find("width"), Value::floating(25.0));
  EXPECT_EQ(*zero_span.rows[0].cells[2].attributes.find("width"), Value::floating(75.0));

  // A continuation gets no cell; the cell after it keeps its column, so its width and edge.
  const SeededTable merged = seeded(
      R"({"columnWidths":[1,1,2],"formatting":{"borders":{"right":"R","insideV":"V"}},"rows":[{"cells":[{"formatting":{"vMerge":"restart"}},{},{}]},{"cells":[{"formatting":{"vMerge":"continue"}},{},{"content":[{"type":"paragraph","id":7}]}]}]})");
  // Row 1 has three cells in the JSON and two after seeding, so index 1 below is the third one. It
  // is still on column 2: its width is 2 of 4, or 50, its right border is the outer R, and its
  // left one is the inner V.
  ASSERT_EQ(merged.rows[1].cells.size(), 2u);
  EXPECT_EQ(*merged.rows[0].cells[0].attributes.find("rowspan"), Value(2));
  EXPECT_EQ(cell_attributes(merged, 1, 1),
            R"({"borders":{"left":"V","right":"R"},"colspan":1.0,"noWrap":false,"rowspan":1,"width":50.0,"widthType":"pct"})");
  EXPECT_EQ(json::value_to_text(Value(json::Array(merged.rows[1].cells[1].content))), R"([{"id":7,"type":"paragraph"}])");

  // With four grid columns, gridBefore 1 and three cells, no cell is on the last column here.
  const SeededTable before = seeded(
      R"({"columnWidths":[1,1,1,1],"formatting":{"borders":{"right":"R","insideV":"V"}},"rows":[{"formatting":{"gridBefore":1},"cells":[{},{},{}]}]})");
  // The third cell is the one that matters: it takes the inner V on its right as well, since R is
  // reserved for a cell counted on the fourth column.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(*before.rows[0].cells[i].attributes.find("borders")->as_object().find("right"), Value("V")) << i;
  }
}

// A seeded row has at least one cell, so a row that has none in the JSON, isn't an object, or
// loses all its cells to merging gets a made-up one.
TEST(TableSeeding, RowsWithoutCellsGetOneSyntheticCell) {
  struct Case {
    const char* table;
    const char* attributes;
  };
  // The made-up cell spans the column count, 3 in the first case, and carries that gridSpan as its
  // original formatting. With a single column there is no such formatting, and the one width of 5
  // is the whole total, so the share is 100.
  const Case cases[] = {
      {R"({"rows":[{"cells":[]},{"cells":[{},{},{}]}]})",
       R"({"_originalFormatting":{"gridSpan":3},"colspan":3.0,"noWrap":false,"rowspan":1})"},
      {R"({"columnWidths":[5],"rows":[7]})", R"({"colspan":1.0,"noWrap":false,"rowspan":1,"width":100.0,"widthType":"pct"})"},
  };
  for (const Case& c : cases) {
    const SeededTable t = seeded(c.table);
    ASSERT_EQ(t.rows.at(0).cells.size(), 1u) << c.table;
    EXPECT_EQ(cell_attributes(t, 0, 0), c.attributes) << c.table;
    // The made-up cell isn't left bare: it holds one empty paragraph, as does an ordinary cell
    // without usable content.
    EXPECT_EQ(json::value_to_text(Value(json::Array(t.rows[0].cells[0].content))), R"([{"content":[],"type":"paragraph"}])");
  }
  // A restart of no width and two continuations all land on continuation entries, so the row
  // keeps no cell of its own.
  const SeededTable skipped = seeded(
      R"({"rows":[{"cells":[{"formatting":{"vMerge":"restart"}},{"formatting":{"vMerge":"restart"}}]},{"cells":[{"formatting":{"vMerge":"restart","gridSpan":0}},{"formatting":{"vMerge":"continue"}},{"formatting":{"vMerge":"continue"}}]}]})");
  // Row 0 opens merges at columns 0 and 1. In row 1 the first cell spans 0 columns, so it and the
  // first continuation both start at column 0, and the second continuation falls on column 1. All
  // three are dropped, and the made-up cell spans the 2 columns.
  ASSERT_EQ(skipped.rows[1].cells.size(), 1u);
  EXPECT_EQ(cell_attributes(skipped, 1, 0), R"({"_originalFormatting":{"gridSpan":2},"colspan":2.0,"noWrap":false,"rowspan":1})");
  // A synthetic cell spans the whole grid and takes every outer edge.
  const SeededTable bordered = seeded(
      R"({"formatting":{"borders":{"top":"T","bottom":"B","left":"L","right":"R","insideH":"H","insideV":"V"}},"rows":[{"cells":[{},{}]},{},{"cells":[{},{}]}]})");
  // This is the middle of three rows, so its top and bottom are both the inside border H. Covering
  // both columns gives it L and R, and no side is left for V.
  EXPECT_EQ(cell_attributes(bordered, 1, 0),
            R"({"_originalFormatting":{"gridSpan":2},"borders":{"bottom":"H","left":"L","right":"R","top":"H"},"colspan":2.0,"noWrap":false,"rowspan":1})");
}

// Two results hang on the first row flag and read it differently: the header attribute looks only
// at the table's own formatting, while the conditional format can also come from the look of the
// style.
TEST(TableSeeding, HeaderCellsComeFromTheTablesOwnLook) {
  const SeedStyles styles = styles_of(
      R"([{"styleId":"S","tblPr":{"look":{"firstRow":true}},"tblStylePr":[{"type":"firstRow","pPr":{"bold":1}}]}])");
  const SeededTable by_style = seeded(R"({"formatting":{"styleId":"S"},"rows":[{"cells":[{}]},{"cells":[{}]}]})", styles);
  EXPECT_EQ(by_style.rows[0].cells[0].attributes.find("header"), nullptr);
  EXPECT_EQ(text_of(by_style.rows[0].cells[0].conditional_format), R"({"bold":1})");

  const SeededTable own = seeded(
      R"({"formatting":{"styleId":"S","look":{"firstRow":1}},"rows":[{"cells":[{},{}]},{"cells":[{}]}]})", styles);
  // For the header attribute a firstRow of 1 is as good as true. It marks every cell of row 0 and
  // none of row 1.
  EXPECT_EQ(*own.rows[0].cells[1].attributes.find("header"), Value(true));
  EXPECT_EQ(own.rows[1].cells[0].attributes.find("header"), nullptr);
  // The look's firstRow 1 is no boolean, so its bits decide: 0, no header region.
  EXPECT_EQ(text_of(own.rows[0].cells[0].conditional_format), "absent");
}

// Makes a cell context from its position in the table. It stores the borders pointer as it is, so
// the value behind it must outlive the context. The remaining fields keep their defaults, and
// callers set what else they need afterwards.
CellSeedContext edge_context(bool first_row, bool last_row, bool first_column, bool last_column, const Value* borders) {
  CellSeedContext c;
  c.table_borders = borders;
  c.first_row = first_row;
  c.last_row = last_row;
  c.first_column = first_column;
  c.last_column = last_column;
  return c;
}

// Seeds single cells with hand-made contexts, so that position, defaults, theme and direction can
// be varied without building a table around them.
TEST(TableSeeding, CellAttributeMaps) {
  const Value six_sides = parsed(R"({"top":"T","bottom":"B","left":"L","right":"R","insideH":"H","insideV":"V"})");
  const Value no_inside_v = parsed(R"({"top":"T","bottom":"B","left":"L","right":"R","insideH":"H"})");
  const Value margins = parsed(R"({"left":5})");
  const Value theme = parsed(R"({"colorScheme":{"accent1":"4472C4"}})");

  // First row and last column, but neither last row nor first column. That gives T on top and R on
  // the right from the outer edges, and H at the bottom and V on the left from the inside ones.
  // The span, width and margins set below should appear in the results unless the cell has its
  // own.
  CellSeedContext defaults = edge_context(true, false, false, true, &six_sides);
  defaults.row_span = 2;
  defaults.width_percentage = 50;
  defaults.default_cell_margins = &margins;
  CellSeedContext interior = edge_context(false, false, false, false, &six_sides);
  CellSeedContext lone = edge_context(true, true, true, true, &six_sides);
  // With no insideV, an interior cell gets no left or right border at all; the outer L and R
  // aren't used in its place.
  CellSeedContext without_v = edge_context(false, false, false, false, &no_inside_v);
  // Read right to left, the start margin of 100 maps to the right side, where the explicit right
  // margin of 50 wins, so no left margin results. The theme is there to resolve accent1: 4472C4
  // darkened by BF, 191 of 255, takes 68, 114 and 196 to 51, 85 and 147, which is 335593.
  CellSeedContext bidi;
  bidi.bidi = true;
  bidi.theme = &theme;
  CellSeedContext header;
  header.header = true;

  struct Case {
    const char* cell;
    const CellSeedContext* context;
    const char* attributes;
  };
  // Types count strictly here: a gridSpan of text "2" gives colspan 1, and only a boolean true
  // sets noWrap, not 1. A cell's own borders are merged over the table's side by side. Margins
  // that aren't an object give an empty map and still keep the defaults out. A merge marker
  // without vMerge falls back to "cont", and an empty vMergeOrig is left out. A row insertion on a
  // cell adds no marker.
  const Case cases[] = {
      {"7", &defaults,
       R"({"borders":{"bottom":"H","left":"V","right":"R","top":"T"},"colspan":1.0,"margins":{"left":5},"noWrap":false,"rowspan":2,"width":50.0,"widthType":"pct"})"},
      {R"({"content":[]})", &header, R"({"colspan":1.0,"header":true,"noWrap":false,"rowspan":1})"},
      // A null width is still the cell's own: the row's share does not stand in for it.
      {R"({"formatting":{"width":{"value":null,"type":null},"verticalAlign":null}})", &defaults,
       R"({"_originalFormatting":{"width":{}},"borders":{"bottom":"H","left":"V","right":"R","top":"T"},"colspan":1.0,"margins":{"left":5},"noWrap":false,"rowspan":2})"},
      {R"({"formatting":{"gridSpan":2,"noWrap":1}})", &interior,
       R"({"_originalFormatting":{"gridSpan":2,"noWrap":1},"borders":{"bottom":"H","left":"V","right":"V","top":"H"},"colspan":2.0,"noWrap":false,"rowspan":1})"},
      {R"({"formatting":{"gridSpan":"2","noWrap":true}})", &lone,
       R"({"_originalFormatting":{"gridSpan":"2","noWrap":true},"borders":{"bottom":"B","left":"L","right":"R","top":"T"},"colspan":1.0,"noWrap":true,"rowspan":1})"},
      {"{}", &without_v, R"({"borders":{"bottom":"H","top":"H"},"colspan":1.0,"noWrap":false,"rowspan":1})"},
      {R"({"formatting":{"borders":{"bottom":"b","tl2br":"d"}}})", &interior,
       R"({"_originalFormatting":{"borders":{"bottom":"b","tl2br":"d"}},"borders":{"bottom":"b","left":"V","right":"V","tl2br":"d","top":"H"},"colspan":1.0,"noWrap":false,"rowspan":1})"},
      {R"({"formatting":{"borders":{"bottom":"b"}}})", &header,
       R"({"_originalFormatting":{"borders":{"bottom":"b"}},"borders":{"bottom":"b"},"colspan":1.0,"header":true,"noWrap":false,"rowspan":1})"},
      {R"({"formatting":{"margins":{"start":{"value":100},"right":{"value":50}}}})", &interior,
       R"({"_originalFormatting":{"margins":{"right":{"value":50},"start":{"value":100}}},"borders":{"bottom":"H","left":"V","right":"V","top":"H"},"colspan":1.0,"margins":{"left":100,"right":50},"noWrap":false,"rowspan":1})"},
      {R"({"formatting":{"margins":{"start":{"value":100},"right":{"value":50}},"shading":{"fill":{"themeColor":"accent1","themeShade":"BF"}}}})",
       &bidi,
       R"({"_originalFormatting":{"margins":{"right":{"value":50},"start":{"value":100}},"shading":{"fill":{"themeColor":"accent1","themeShade":"BF"}}},"_originalResolvedFill":"335593","backgroundColor":"335593","colspan":1.0,"margins":{"right":50},"noWrap":false,"rowspan":1})"},
      {R"({"formatting":{"margins":"wide","verticalAlign":"center","textDirection":"btLr"}})", &defaults,
       R"({"_originalFormatting":{"margins":"wide","textDirection":"btLr","verticalAlign":"center"},"borders":{"bottom":"H","left":"V","right":"R","top":"T"},"colspan":1.0,"margins":{},"noWrap":false,"rowspan":2,"textDirection":"btLr","verticalAlign":"center","width":50.0,"widthType":"pct"})"},
      {R"({"formatting":[1],"structuralChange":{"type":"tableCellMerge","vMergeOrig":""},"propertyChanges":[]})", &header,
       R"({"_originalFormatting":[1],"cellMarker":{"info":{},"kind":"merge","vMerge":"cont"},"colspan":1.0,"header":true,"noWrap":false,"rowspan":1})"},
      {R"({"structuralChange":{"type":"tableCellMerge","vMerge":"rest","vMergeOrig":"cont","info":{"id":"4"}}})", &header,
       R"({"cellMarker":{"info":{"revisionId":"4"},"kind":"merge","vMerge":"rest","vMergeOrig":"cont"},"colspan":1.0,"header":true,"noWrap":false,"rowspan":1})"},
      {R"({"structuralChange":{"type":"tableCellInsertion","info":{"author":"A","date":null}}})", &header,
       R"({"cellMarker":{"info":{"author":"A"},"kind":"ins"},"colspan":1.0,"header":true,"noWrap":false,"rowspan":1})"},
      {R"({"structuralChange":{"type":"tableCellDeletion","info":5},"propertyChanges":[{"x":null}]})", &header,
       R"({"cellMarker":{"info":{},"kind":"del"},"colspan":1.0,"header":true,"noWrap":false,"rowspan":1,"tcPrChange":[{}]})"},
      {R"({"structuralChange":{"type":"tableRowInsertion"}})", &header, R"({"colspan":1.0,"header":true,"noWrap":false,"rowspan":1})"},
  };
  for (const Case& c : cases) {
    const SeededCell cell = seed_table_cell(parsed(c.cell), *c.context);
    EXPECT_EQ(text_of(cell.attributes), c.attributes) << c.cell;
    EXPECT_FALSE(cell.conditional_format);
  }
  // An empty array, a content that isn't an array and a missing one all end in the same single
  // empty paragraph, so a cell isn't left without a block when content is copied.
  for (const char* content : {R"({"content":[]})", R"({"content":{}})", "{}"}) {
    EXPECT_EQ(json::value_to_text(Value(json::Array(seed_table_cell(parsed(content), header).content))),
              R"([{"content":[],"type":"paragraph"}])");
  }
}

// Omitting the cells' content changes nothing but the content: every cell, synthetic ones too,
// is left without any, with the same attributes and conditional formatting.
TEST(TableSeeding, OmittedCellContentLeavesEverythingElse) {
  const SeedStyles styles = styles_of(
      R"([{"styleId":"S","tblPr":{"look":{"firstRow":true}},"tblStylePr":[{"type":"firstRow","pPr":{"bold":1}},{"type":"lastCol","pPr":{"italic":1}}]}])");
  // The four rows cover the ways a cell can arise: a merge start with its own width beside a
  // nested table, a dropped continuation beside content that isn't an array, and two rows, {} and
  // 7, that get a made-up cell.
  const Value table = parsed(
      R"({"columnWidths":[2,3],"formatting":{"styleId":"S","look":{"firstRow":true,"lastColumn":true},"borders":{"top":"T","insideV":"V"}},"rows":[{"cells":[{"content":[{"type":"paragraph","id":1}],"formatting":{"vMerge":"restart","width":{"value":9}}},{"content":[{"type":"table","rows":[{"cells":[{"content":[{"type":"paragraph"}]}]}]}]}]},{"cells":[{"formatting":{"vMerge":"continue"},"content":[{"type":"paragraph","id":2}]},{"content":7}]},{},7]})");
  const SeededTable copied = seed_table(table, styles, nullptr, 12);
  const SeededTable omitted = seed_table(table, styles, nullptr, 12, CellContent::omitted);
  // Makes sure the first run does copy content, since otherwise the comparison would prove little.
  // The nested table comes over as plain JSON with its members sorted and isn't seeded itself.
  EXPECT_EQ(json::value_to_text(Value(json::Array(copied.rows[0].cells[1].content))),
            R"([{"rows":[{"cells":[{"content":[{"type":"paragraph"}]}]}],"type":"table"}])");
  EXPECT_EQ(text_of(copied.attributes), text_of(omitted.attributes));
  ASSERT_EQ(copied.rows.size(), 4u);
  ASSERT_EQ(omitted.rows.size(), 4u);
  for (size_t r = 0; r < copied.rows.size(); ++r) {
    EXPECT_EQ(text_of(copied.rows[r].attributes), text_of(omitted.rows[r].attributes)) << r;
    // Has to be an assertion that ends the test: the loop below uses the copied row's cell count
    // to index both rows.
    ASSERT_EQ(copied.rows[r].cells.size(), omitted.rows[r].cells.size()) << r;
    for (size_t c = 0; c < copied.rows[r].cells.size(); ++c) {
      const SeededCell& a = copied.rows[r].cells[c];
      const SeededCell& b = omitted.rows[r].cells[c];
      EXPECT_EQ(text_of(a.attributes), text_of(b.attributes)) << r << ',' << c;
      EXPECT_EQ(a.conditional_format, b.conditional_format) << r << ',' << c;
      // Stricter than equal attributes: even the empty paragraph that stands in for missing
      // content is left out in this mode.
      EXPECT_TRUE(b.content.empty()) << r << ',' << c;
    }
  }
}

// Tables nested as deep as the model allows, in the cell's formatting and content: copies and
// null stripping finish without exhausting the stack.
TEST(TableSeeding, DeeplyNestedCellContent) {
  // Each turn wraps the value one level deeper, in an array on even turns and an object on odd
  // ones, with a null beside it each time. Stripping therefore has to work at every level and
  // through both kinds of container.
  Value nested("leaf");
  for (int i = 0; i < json::kMaxModelNestingDepth; ++i) {
    nested = i % 2 == 0 ? Value(json::Array{std::move(nested), Value()}) : Value(json::make_object({{"a", std::move(nested)}, {"n", Value()}}));
  }
  json::Object cell;
  // The same value is copied into every place that gets copied or stripped: content, formatting
  // and property changes here, and the row's and table's formatting below. It must not be moved
  // from before the last of these.
  cell.put("content", Value(json::Array{nested}));
  cell.put("formatting", Value(json::make_object({{"deep", nested}})));
  cell.put("propertyChanges", Value(json::Array{nested}));
  json::Object row;
  // The cell is moved into the row here and the row into the table below, so each must have all
  // its members before that point.
  row.put("cells", Value(json::Array{Value(std::move(cell))}));
  row.put("formatting", Value(json::make_object({{"deep", nested}})));
  json::Object table;
  table.put("rows", Value(json::Array{Value(std::move(row))}));
  table.put("formatting", Value(json::make_object({{"floating", nested}})));
  const SeededTable t = seed_table(Value(std::move(table)), {}, nullptr, 12);
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].cells.at(0).content.size(), 1u);
  // Every object level began with a null member n, so a single level that stripping missed would
  // leave "n" in the text. The nulls in the arrays aren't looked for, because stripping keeps
  // those.
  EXPECT_EQ(json::value_to_text(*t.rows[0].cells[0].attributes.find("tcPrChange")).find("\"n\""), std::string::npos);
}

}  // namespace
}  // namespace qmd::seeding::table_seeding_test
