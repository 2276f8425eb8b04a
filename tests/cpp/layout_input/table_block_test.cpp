// Tables and their extents, text boxes and charts: the records read from buffered values with
// everything nested in a cell, the key matchers, and the deepest nesting the text admits.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/content.hpp"
#include "json/record.hpp"
#include "layout_input/block_extents_io.hpp"
#include "layout_input/image_block_io.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/paragraph_block_io.hpp"
#include "layout_input/table_block_io.hpp"
#include "support/layout_reading.hpp"

namespace qmd::layout::table_block_test {
namespace {

TEST(TableBlockRead, RowsCellsAndTheirBlocks) {
  // The text mixes the forms a table may take: unknown keys, arrays in place of objects, numeric
  // and named kinds, and nested held values. In the second cell's array the id is the second value
  // and the blocks the third, because `textDirection` comes first in field order.
  const auto table = read_table_block(buffered(R"({"id":"t","rows":[
      {"id":1,"kind":"x","isHeader":true,"gridBefore":2,"widthAfter":[50],"trackedIns":{"b":1,"a":[null]},"cells":[
        {"id":"c1","colSpan":2.5,"rowSpan":-1,"borders":{"top":{"width":1},"left":null},"padding":[1,2,3,4],
         "blocks":[{"kind":1,"id":2,"rows":[]},{"kind":"Table","rows":0},{"kind":"pageBreak","id":"p"}]},
        [null,"c2",[],null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]]}],
      "styleCascade":{"z":1,"a":[true,null],"z":2},"compatibilityMode":255,"floating":{}})"));
  ASSERT_TRUE(table.ok()) << outcome(table);
  EXPECT_EQ(table->id, BlockId(std::string("t")));
  ASSERT_EQ(table->rows.size(), 1u);
  const TableRow& row = table->rows[0];
  EXPECT_EQ(row.is_header, true);
  EXPECT_EQ(row.grid_before, 2u);
  EXPECT_FALSE(row.grid_after.has_value());
  // `[50]` is an array that stops after the width's value, so its type stays empty.
  EXPECT_EQ(row.width_after, (PreferredWidth{50.0, {}}));
  // Held values come out with their members in key order: `b` was given first, yet `a` is written
  // first.
  EXPECT_EQ(json::to_json_text(*row.tracked_ins), R"({"a":[null],"b":1})");
  ASSERT_EQ(row.cells.size(), 2u);
  const TableCell& first = row.cells[0];
  // Spans are doubles and are taken as given: 2.5 is not rounded and -1 is not refused or clamped
  // at this stage.
  EXPECT_EQ(first.col_span, 2.5);
  EXPECT_EQ(first.row_span, -1.0);
  EXPECT_EQ(first.borders->top, (CellBorderSpec{1.0, {}, {}}));
  // A null side reads as absent, just as a side whose key is missing.
  EXPECT_FALSE(first.borders->left.has_value());
  EXPECT_EQ(first.padding, (BoxEdges{1, 2, 3, 4}));
  ASSERT_EQ(first.blocks.size(), 3u);
  // The numeric kind 1 selects a table. A table can contain tables through its cells, so the block
  // variant holds it in a box that has to be dereferenced first.
  EXPECT_TRUE(std::get<json::Boxed<TableBlock>>(first.blocks[0])->rows.empty());
  // Kind names are matched with their case, so `Table` is an unsupported block. Its `"rows":0`
  // raises no error because the fields of an unsupported block are not read as a table's.
  EXPECT_TRUE(std::holds_alternative<UnsupportedBlock>(first.blocks[1]));
  EXPECT_EQ(std::get<PageBreakBlock>(first.blocks[2]).id, BlockId(std::string("p")));
  // The array form reads as the object with only "id" and "blocks" would.
  TableCell second;
  second.id = BlockId(std::string("c2"));
  EXPECT_EQ(row.cells[1], second);
  // A repeated key inside a held value keeps its last value; members in key order.
  EXPECT_EQ(json::to_json_text(*table->style_cascade), R"({"a":[true,null],"z":2})");
  EXPECT_EQ(table->compatibility_mode, 255);
  // An empty object gives a position that is present with nothing set, unlike `grid_widths`, whose
  // key is missing and which is therefore absent.
  EXPECT_EQ(*table->floating, FloatingTablePosition{});
  EXPECT_FALSE(table->grid_widths.has_value());
}

TEST(TableBlockRead, KeyMatchers) {
  // Pairs a matcher with a key and the index it must give. For an unknown key that index is the
  // record's field count: 20 for a table, 12 for a row and 18 for a cell.
  struct Row {
    size_t (*match)(std::string_view);
    std::string_view key;
    size_t index;
  };
  // Matching is exact, so `Rows` and `blocks ` with its trailing space are unknown. `kind` is
  // unknown to all three matchers: it is not a field of the table record itself.
  const Row rows[] = {
      {match_table_block_field, "sdtGroups", 0}, {match_table_block_field, "rows", 2},
      {match_table_block_field, "pmEnd", 19},    {match_table_block_field, "Rows", 20},
      {match_table_block_field, "kind", 20},     {match_table_row_field, "id", 0},
      {match_table_row_field, "trackedDel", 11}, {match_table_row_field, "kind", 12},
      {match_table_cell_field, "textDirection", 0}, {match_table_cell_field, "trackedMarker", 17},
      {match_table_cell_field, "kind", 18},      {match_table_cell_field, "blocks ", 18},
  };
  for (const Row& r : rows) EXPECT_EQ(r.match(r.key), r.index) << r.key;
}

TEST(TableBlockRead, ListsRefuseWhatIsNoRowOrCell) {
  // The first row is valid, so the error has to come from the second element. One bad element
  // refuses the whole list.
  EXPECT_EQ(read_table_row_list(buffered(R"([{"id":1,"cells":[]},"r"])")).error().message,
            R"(invalid type: string "r", expected struct TableRow)");
  EXPECT_EQ(read_table_cell_list(buffered("null")).error().message, "invalid type: null, expected a sequence");
  // Kind 1 makes the nested block a table, which needs `rows`. Its error comes up through the
  // block and cell lists unchanged, with no path added.
  EXPECT_EQ(read_table_cell_list(buffered(R"([{"id":1,"blocks":[{"kind":1,"id":2}]}])")).error().message,
            "missing field `rows`");
}

TEST(TableExtentRead, RowsCellsAndNestedExtents) {
  // The first cell holds one extent of each sort: kind 0 for a paragraph, an array whose first
  // value names a table, and the unknown kind 12. Unknown keys such as `x` are skipped whatever
  // they hold.
  const auto extent = read_table_extent(buffered(R"({"rows":[
      {"cells":[{"blocks":[{"kind":0,"lines":[],"totalHeight":4},["table",[],[7],7,0],{"kind":12,"x":"y"}],
                 "width":10,"height":4,"colSpan":2.0,"x":[{}]},
                [[],5,6,null,null]],"height":4}],
      "columnWidths":[10,5],"totalWidth":15,"totalHeight":4})"));
  ASSERT_TRUE(extent.ok()) << outcome(extent);
  EXPECT_EQ(extent->column_widths, (std::vector<double>{10, 5}));
  ASSERT_EQ(extent->rows.size(), 1u);
  const std::vector<TableCellExtent>& cells = extent->rows[0].cells;
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].col_span, 2.0);
  EXPECT_FALSE(cells[0].row_span.has_value());
  ASSERT_EQ(cells[0].blocks.size(), 3u);
  EXPECT_EQ(std::get<ParagraphExtent>(cells[0].blocks[0]).total_height, 4.0);
  // In the array form the fields follow the kind: rows `[]`, column widths `[7]`, total width 7
  // and total height 0.
  EXPECT_EQ(std::get<TableExtent>(cells[0].blocks[1]).column_widths, std::vector<double>{7});
  EXPECT_TRUE(std::holds_alternative<UnsupportedExtent>(cells[0].blocks[2]));
  // The second cell was given as an array in the order blocks, width, height, column span, row
  // span, with both spans null.
  EXPECT_EQ(cells[1], (TableCellExtent{{}, 5, 6, {}, {}}));
  EXPECT_EQ(read_table_row_extent_list(buffered(R"([{"cells":[]}])")).error().message, "missing field `height`");
  EXPECT_EQ(read_table_cell_extent_list(buffered(R"([{"width":1,"height":1}])")).error().message,
            "missing field `blocks`");
}

TEST(TextBoxAndChartRead, HeldValues) {
  // The content is a list of paragraphs rather than of general blocks, so its entries need no
  // `kind`. The null height reads as absent.
  const auto box = read_text_box_block(buffered(
      R"({"id":1,"width":200,"height":null,"content":[{"id":"p","runs":[]}],"margins":[1,2,3,4],"rotation":4})"));
  ASSERT_TRUE(box.ok()) << outcome(box);
  EXPECT_EQ(box->width, 200.0);
  EXPECT_FALSE(box->height.has_value());
  ASSERT_EQ(box->content.size(), 1u);
  EXPECT_EQ(box->content[0].id, BlockId(std::string("p")));
  EXPECT_EQ(box->margins, (BoxEdges{1, 2, 3, 4}));

  const auto chart = read_chart_block(buffered(R"({"id":1,"chart":null,"width":1,"height":2})"));
  ASSERT_TRUE(chart.ok()) << outcome(chart);
  // Null is a value for the held chart, not an absence: the key is present, so the read succeeds
  // and keeps a JSON null.
  EXPECT_TRUE(chart->chart.is_null());
  const auto held = read_chart_block(buffered(R"([null,7,{"t":"bar","a":1,"t":"line"},1,2,{},null,null,3,)"
                                              R"(null,null,null,null,null])"));
  ASSERT_TRUE(held.ok()) << outcome(held);
  // The repeated `t` keeps its last value, and the members come out in key order.
  EXPECT_EQ(json::to_json_text(held->chart), R"({"a":1,"t":"line"})");
  EXPECT_EQ(held->position, ImageRunPosition{});
  EXPECT_EQ(held->relative_height, 3u);
}

// Each table adds six levels (block, rows, row, cells, cell, blocks) below the four around the
// first block, and so does each table extent below the measure: 21 tables are read, a cell in the
// 21st is the 128th level.
TEST(LayoutInputRead, TablesNestToTheTextLimit) {
  // `count` includes the innermost block passed in, so the loop wraps `count - 1` times and a
  // count of 1 returns the block as it is.
  auto nested_block = [](int count, std::string block) {
    for (int level = 1; level < count; ++level) {
      block = R"({"kind":"table","id":1,"rows":[{"id":1,"cells":[{"id":1,"blocks":[)" + block + "]}]}]}";
    }
    return block;
  };
  // Must nest in step with `nested_block`, one extent per table, so that the walk below can go
  // down both together.
  auto nested_extent = [](int count, std::string extent) {
    for (int level = 1; level < count; ++level) {
      extent = R"({"kind":"table","rows":[{"cells":[{"blocks":[)" + extent +
               R"(],"width":1,"height":1}],"height":1}],"columnWidths":[],"totalWidth":1,"totalHeight":1})";
    }
    return extent;
  };
  auto envelope = [](const std::string& block, const std::string& extent) {
    return R"({"measured":[{"block":)" + block + R"(,"measure":)" + extent + "}]}";
  };
  // The innermost table has a row without cells. Table n opens at level 6n - 2, so the 21st opens
  // at 124 and its empty `cells` list at 127, just within the limit.
  const std::string table = R"({"kind":"table","id":1,"rows":[{"id":1,"cells":[]}]})";
  const std::string extent = R"({"kind":"table","rows":[{"cells":[],"height":1}],"columnWidths":[],)"
                             R"("totalWidth":1,"totalHeight":1})";
  auto read = read_layout_input(envelope(nested_block(21, table), nested_extent(21, extent)));
  ASSERT_TRUE(read.ok()) << outcome(read);
  const LayoutBlock* block = &read->measured[0].block;
  const BlockExtent* measure = &read->measured[0].measure;
  int depth = 1;
  // Goes down block and measure in the same step until it meets the table without cells. The
  // pointers refer into `read`, which has to stay alive and unchanged meanwhile. A level of
  // another kind would make `std::get` throw.
  while (!std::get<json::Boxed<TableBlock>>(*block)->rows[0].cells.empty()) {
    block = &std::get<json::Boxed<TableBlock>>(*block)->rows[0].cells[0].blocks[0];
    measure = &std::get<TableExtent>(*measure).rows[0].cells[0].blocks[0];
    ++depth;
  }
  EXPECT_EQ(depth, 21);
  EXPECT_TRUE(std::get<TableExtent>(*measure).rows[0].cells.empty());

  // One more table: the 21st one's cell stands at the 128th level, refused at its brace.
  const std::string deeper_block = envelope(nested_block(22, table), extent);
  // The last match is the innermost wrapping cell, which belongs to the 21st table, since the 22nd
  // has no cells. `rfind` counts from 0 and columns from 1, hence the `+ 1`; the text has no line
  // breaks, so the line stays 1.
  const size_t cell = deeper_block.rfind(R"({"id":1,"blocks":[)");
  EXPECT_EQ(outcome(read_layout_input(deeper_block)),
            "recursion limit exceeded at line 1 column " + std::to_string(cell + 1));
  const std::string deeper_extent = envelope(table, nested_extent(22, extent));
  // Extent cells carry no id and start directly with `blocks`, so the search text differs from the
  // one used for blocks.
  const size_t cell_extent = deeper_extent.rfind(R"({"blocks":[)");
  EXPECT_EQ(outcome(read_layout_input(deeper_extent)),
            "recursion limit exceeded at line 1 column " + std::to_string(cell_extent + 1));
}

}  // namespace
}  // namespace qmd::layout::table_block_test
