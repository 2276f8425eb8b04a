// Tables on a display page: cells placed on the grid, rows and header rows of continuation
// fragments, cell ids, header ids, ownership flags, backgrounds, clips, change bars, border sides
// and the lines along cut edges, and the table metadata of nested tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_input/table_records_json.hpp"
#include "display_builder/fragment_painters.hpp"
#include "display_builder/paint_numbers.hpp"
#include "display_builder/table_borders.hpp"
#include "display_builder/table_grid.hpp"
#include "display_list/primitive_json.hpp"
#include "paint_fixtures.hpp"

namespace qmd::display_builder::table_painting_test {
namespace {

using testing::pick;
using testing::pick_all;
using testing::read_input;
using Strings = std::vector<std::string>;

struct Painted {
  std::vector<display::Primitive> primitives;
  Strings picked(std::initializer_list<std::string_view> keys) const { return pick_all(primitives, keys); }
  // The chosen keys of the primitives of one kind.
  Strings of_kind(std::string_view kind, std::initializer_list<std::string_view> keys) const {
    Strings out;
    for (const auto& p : primitives) {
      if (pick(p, {"kind"}) == "kind=\"" + std::string(kind) + "\"") out.push_back(pick(p, keys));
    }
    return out;
  }
};

struct Table {
  std::string block;
  std::string measure;
  std::string fragment = R"({"blockId":"t","x":0,"y":0,"width":100,"height":100,"rowStart":0,"rowEnd":3})";

  Painted run() const {
    const auto b = read_input<build_input::TableBlockIn>(block);
    const auto m = read_input<build_input::TableExtentIn>(measure);
    const auto f = read_input<build_input::TableFragmentIn>(fragment);
    Painted out;
    paint_table_fragment(out.primitives, f, b, m, PagePaintContext{});
    return out;
  }
};

// `rows` rows of `columns` plain cells each with the given cell JSON members; rows 10 high, columns
// 20 wide; every cell measured empty.
Table grid_table(int rows, int columns, const std::string& cell = R"("background":"#eee")") {
  std::string block = R"({"id":"t","rows":[)", measure = R"({"rows":[)";
  for (int r = 0; r < rows; ++r) {
    block += std::string(r ? "," : "") + R"({"cells":[)";
    measure += std::string(r ? "," : "") + R"({"height":10,"cells":[)";
    for (int c = 0; c < columns; ++c) {
      block += std::string(c ? "," : "") + "{" + cell + "}";
      measure += std::string(c ? "," : "") + "{}";
    }
    block += "]}";
    measure += "]}";
  }
  measure += R"(],"columnWidths":[)";
  for (int c = 0; c < columns; ++c) measure += std::string(c ? "," : "") + "20";
  Table t{block + "]}", measure + "]}"};
  t.fragment = R"({"blockId":"t","rowStart":0,"rowEnd":)" + std::to_string(rows) + "}";
  return t;
}

std::string placed_text(const PlacedCell& c) {
  return std::to_string(c.row) + "." + std::to_string(c.cell) + "@" + std::to_string(c.column) + " span " +
         std::to_string(c.col_span) + "x" + std::to_string(c.row_span) + " x " + display_number_text(display::rounded_display_number(c.x)) + " w " +
         display_number_text(display::rounded_display_number(c.width));
}

TEST(TableGrid, CellsTakeTheColumnsSpansAboveLeaveFree) {
  struct Row {
    std::string rows;
    bool bidi;
    Strings placed;
  };
  const std::vector<Row> rows = {
      // A row span of 3 from row 1 pushes the first cells of rows 2 and 3 to column 1; a span of 0 is 1.
      {R"([{"cells":[{},{}]},{"cells":[{"rowSpan":3},{"colSpan":0}]},{"cells":[{}]},{"cells":[{}]},{"cells":[{}]}])",
       false,
       {"0.0@0 span 1x1 x 0 w 10", "0.1@1 span 1x1 x 10 w 20", "1.0@0 span 1x3 x 0 w 10", "1.1@1 span 1x1 x 10 w 20",
        "2.0@1 span 1x1 x 10 w 20", "3.0@1 span 1x1 x 10 w 20", "4.0@0 span 1x1 x 0 w 10"}},
      // Mirrored: the first cell stands at the right edge of the grid.
      {R"([{"cells":[{},{"colSpan":2}]}])", true, {"0.0@0 span 1x1 x 60 w 10", "0.1@1 span 2x1 x 0 w 60"}},
      // Spans the size of the whole unsigned range cost what the cells are: columns past the
      // widths are 0 wide, and rows past the block hold nothing.
      {R"([{"cells":[{"colSpan":4294967295,"rowSpan":4294967295},{}]},{"cells":[{}]}])", false,
       {"0.0@0 span 4294967295x4294967295 x 0 w 70", "0.1@4294967295 span 1x1 x 70 w 0",
        "1.0@4294967295 span 1x1 x 70 w 0"}},
  };
  const std::vector<double> widths = {10, 20, 40};
  for (const Row& row : rows) {
    const auto block = read_input<build_input::TableBlockIn>(R"({"id":1,"bidi":)" + std::string(row.bidi ? "true" : "false") +
                                                             R"(,"rows":)" + row.rows + "}");
    const TableGrid grid = place_table_grid(block, widths);
    Strings placed;
    for (const PlacedCell& c : grid.cells) placed.push_back(placed_text(c));
    EXPECT_EQ(placed, row.placed) << row.rows;
  }
}

TEST(TableGrid, RowPositionsAreWholePixelsOfTheRunningSum) {
  const auto measure = read_input<build_input::TableExtentIn>(R"({"rows":[{"height":10.4},{"height":10.4}]})");
  const RowPositions positions(measure.rows);
  EXPECT_EQ((std::vector<double>{positions.at(0), positions.at(1), positions.at(2), positions.at(3)}),
            (std::vector<double>{0, 10, 21, 0}));
}

TEST(TablePainting, CellsCarryTheirIdsClipsAndFlags) {
  Table t = grid_table(4, 3, R"("background":"#eee","borders":{"right":{},"bottom":{}})");
  t.fragment = R"({"blockId":"t7","x":0,"y":0,"width":60,"height":40,"rowStart":0,"rowEnd":4})";
  const Painted out = t.run();
  const Strings rects = out.of_kind("rect", {"cell", "clipGroup"});
  ASSERT_EQ(rects.size(), 12u);
  EXPECT_EQ(rects[11],
            R"(cell={"cellId":"t7-r3-c2","col":2,"colSpan":1,"ownsBottomBorder":true,"ownsRightBorder":true,"row":3,"rowSpan":1} )"
            R"(clipGroup={"clip":{"h":10,"w":20,"x":40,"y":30},"id":"clip-t7-r3-c2"})");
}


TEST(TablePainting, HeaderIdsAndOwnership) {
  // Row 0: one header cell over columns 0 to 2; row 1: a header row of its own; row 2: body.
  Table t;
  t.block = R"({"id":"t7","rows":[{"isHeader":true,"cells":[{"colSpan":3}]},)"
            R"({"isHeader":true,"cells":[{"borders":{"top":{},"left":{}}},{"noWrap":false},{"noWrap":true}]},)"
            R"({"cells":[{"borders":{"right":{}}},{"borders":{}},{"borders":{"left":{},"top":{}}}]}]})";
  t.measure = R"({"rows":[{"height":10},{"height":10},{"height":10}],"columnWidths":[20,20,20]})";
  const auto block = read_input<build_input::TableBlockIn>(t.block);
  std::vector<display::Primitive> primitives;
  // Every cell gets a background so that its reference shows.
  auto with_fill = block;
  for (auto& row : with_fill.rows) {
    for (auto& cell : row.cells) cell.background = "#eee";
  }
  paint_table_fragment(primitives, read_input<build_input::TableFragmentIn>(R"({"blockId":"t7","rowEnd":3})"), with_fill,
                       read_input<build_input::TableExtentIn>(t.measure), PagePaintContext{});
  Painted out{std::move(primitives)};
  EXPECT_EQ(out.of_kind("rect", {"cell"}),
            (Strings{R"(cell={"cellId":"t7-r0-c0","col":0,"colSpan":3,"isHeader":true,"row":0,"rowSpan":1})",
                     R"(cell={"cellId":"t7-r1-c0","col":0,"colSpan":1,"isHeader":true,"ownsLeftBorder":true,"row":1,"rowSpan":1})",
                     R"(cell={"cellId":"t7-r1-c1","col":1,"colSpan":1,"isHeader":true,"row":1,"rowSpan":1})",
                     R"(cell={"cellId":"t7-r1-c2","col":2,"colSpan":1,"isHeader":true,"noWrap":true,"row":1,"rowSpan":1})",
                     R"(cell={"cellId":"t7-r2-c0","col":0,"colSpan":1,"headerIds":["t7-r0-c0","t7-r1-c0"],"ownsRightBorder":true,"row":2,"rowSpan":1})",
                     R"(cell={"cellId":"t7-r2-c1","col":1,"colSpan":1,"headerIds":["t7-r0-c0","t7-r1-c1"],"row":2,"rowSpan":1})",
                     R"(cell={"cellId":"t7-r2-c2","col":2,"colSpan":1,"headerIds":["t7-r0-c0","t7-r1-c2"],"row":2,"rowSpan":1})"}));
}

TEST(TablePainting, BidiTablesDrawTheLeftSideOfTheLastColumn) {
  Table t = grid_table(1, 2, R"("borders":{"left":{},"right":{}})");
  t.block.insert(1, R"("bidi":true,)");
  EXPECT_EQ(t.run().of_kind("line", {"x1", "y1", "x2", "y2", "cell"}),
            (Strings{R"(x1=40 y1=0 x2=40 y2=10 cell={"cellId":"t-r0-c0","col":0,"colSpan":1,"ownsRightBorder":true,"row":0,"rowSpan":1})",
                     R"(x1=20 y1=0 x2=20 y2=10 cell={"cellId":"t-r0-c1","col":1,"colSpan":1,"ownsLeftBorder":true,"ownsRightBorder":true,"row":0,"rowSpan":1})",
                     R"(x1=0 y1=0 x2=0 y2=10 cell={"cellId":"t-r0-c1","col":1,"colSpan":1,"ownsLeftBorder":true,"ownsRightBorder":true,"row":0,"rowSpan":1})"}));
}

TEST(TablePainting, RowsOfFragments) {
  struct Row {
    std::string fragment;
    Strings rects;  // y, h of each cell background in paint order, with its cell id
  };
  // Four rows of 10 with one cell each; row 1 holds a second cell spanning rows 1 and 2.
  Table t;
  t.block = R"({"id":"t","rows":[{"cells":[{"background":"a"}]},{"cells":[{"background":"b"},{"background":"s","rowSpan":2}]},)"
            R"({"cells":[{"background":"c"}]},{"cells":[{"background":"d"}]}]})";
  t.measure = R"({"rows":[{"height":10},{"height":10},{"height":10},{"height":10}],"columnWidths":[20,20]})";
  const std::vector<Row> rows = {
      // A continuation repeating two header rows: rows 0 and 1 at 0 and 10, the body below 20;
      // the spanning cell of the repeated row 1 is drawn with the header band.
      {R"({"blockId":"t","x":0,"y":100,"width":40,"height":30,"rowStart":2,"rowEnd":4,"headerRowCount":2,"carriedFromPrev":true})",
       {R"(fill="a" y=100 h=10)", R"(fill="b" y=110 h=10)", R"(fill="s" y=110 h=20)", R"(fill="c" y=120 h=10)",
        R"(fill="d" y=130 h=10)"}},
      // Without a repeat the cell spanning from the previous page comes first, cut at the band.
      {R"({"blockId":"t","x":0,"y":100,"width":40,"height":20,"rowStart":2,"rowEnd":4,"carriedFromPrev":true})",
       {R"(fill="s" y=100 h=10)", R"(fill="c" y=100 h=10)", R"(fill="d" y=110 h=10)"}},
      // With clipBottom the content height is the fragment's, rounded: row 3 is cut off.
      {R"({"blockId":"t","x":0,"y":0,"width":40,"height":24.6,"rowStart":0,"rowEnd":3,"clipBottom":15})",
       {R"(fill="a" y=0 h=10)", R"(fill="b" y=10 h=10)", R"(fill="s" y=10 h=15)", R"(fill="c" y=20 h=5)"}},
  };
  for (const Row& row : rows) {
    t.fragment = row.fragment;
    EXPECT_EQ(t.run().of_kind("rect", {"fill", "y", "h"}), row.rects) << row.fragment;
  }
}

TEST(TablePainting, TopBordersOfContinuations) {
  struct Row {
    std::string fragment;
    Strings tops;  // the cells that own their top
  };
  Table t = grid_table(3, 1, R"("borders":{"top":{}})");
  const std::vector<Row> rows = {
      {R"({"blockId":"t","rowStart":0,"rowEnd":3})", {"t-r0-c0"}},
      {R"({"blockId":"t","rowStart":1,"rowEnd":3,"carriedFromPrev":true})", {"t-r1-c0"}},
      {R"({"blockId":"t","rowStart":1,"rowEnd":3,"carriedFromPrev":true,"clipTop":4})", {}},
      {R"({"blockId":"t","rowStart":1,"rowEnd":3,"carriedFromPrev":true,"headerRowCount":1})", {"t-r0-c0"}},
  };
  for (const Row& row : rows) {
    t.fragment = row.fragment;
    Strings tops;
    for (const display::Primitive& p : t.run().primitives) {
      const std::string role = pick(p, {"role"});
      const std::string cell = pick(p, {"cell"});
      if (role == R"(role="table-border")") tops.push_back(cell.substr(cell.find("t-r"), 7));
    }
    EXPECT_EQ(tops, row.tops) << row.fragment;
  }
}


TEST(TableBorders, CellSidesAreCutToTheBand) {
  struct Row {
    std::string edge;
    double y1, y2;
    Band band;
    std::string line;  // "-" when nothing is drawn
  };
  const std::vector<Row> rows = {
      {R"({"width":2,"color":"#123456","style":"dashed"})", 100, 300, {150, 250},
       R"(y1=150 y2=250 strokeWidth=2 color="#123456" dash=[8,4] role="table-border" borderOwner="cell" borderStyle="dashed")"},
      {"{}", 100, 300, {300, 400}, "-"},
      {"{}", 250, 250, {150, 250},
       R"(y1=250 y2=250 strokeWidth=1 color="#000000" dash=- role="table-border" borderOwner="cell" borderStyle="solid")"},
      {"{}", 250.5, 250.5, {150, 250}, "-"},
      {R"({"width":0,"style":"single"})", 200, 200, {150, 250}, "-"},
      {R"({"style":"none"})", 200, 200, {150, 250}, "-"},
  };
  display::TableCellRef ref;
  ref.cellId = "t-r0-c0";
  for (const Row& row : rows) {
    std::vector<display::Primitive> primitives;
    paint_cell_border_edge(row.band, ref, primitives, read_input<build_input::BorderEdgeIn>(row.edge), 10, row.y1, 10,
                           row.y2);
    const std::string line = primitives.empty() ? "-"
                                                : pick(primitives[0], {"y1", "y2", "strokeWidth", "color", "dash", "role",
                                                                       "borderOwner", "borderStyle"});
    EXPECT_EQ(line, row.line) << row.edge << " " << row.y1;
    if (!primitives.empty()) EXPECT_EQ(pick(primitives[0], {"cell"}), R"(cell={"cellId":"t-r0-c0","col":0,"colSpan":0,"row":0,"rowSpan":0})");
  }
}

TEST(TableBorders, CutEdgesLendEachCellsOwnBorder) {
  // Row 4 of t3: a cell spanning into row 5 with a bottom border 2 wide, a one-row cell with a
  // bottom border, one with borders but no bottom and one without borders.
  std::string rows;
  for (int r = 0; r < 4; ++r) rows += R"({"cells":[]},)";
  const auto block = read_input<build_input::TableBlockIn>(
      R"({"id":"t3","rows":[)" + rows +
      R"({"cells":[{"rowSpan":2,"borders":{"bottom":{"width":2}}},{"borders":{"bottom":{"color":"#ff0000"}}},{"borders":{"top":{}}},{}]},)"
      R"({"cells":[]}]})");
  const TableGrid grid = place_table_grid(block, std::vector<double>{30, 20, 20, 20});
  const auto fragment = read_input<build_input::TableFragmentIn>(R"({"blockId":"t3","x":10,"y":40})");
  struct Row {
    bool spanning_only;
    Strings lines;
  };
  const std::vector<Row> cases = {
      {true, {R"(x1=10 y1=538 x2=40 y2=538 strokeWidth=2 color="#000000" role="table-cut" borderOwner="fragment")"}},
      {false,
       {R"(x1=10 y1=538 x2=40 y2=538 strokeWidth=2 color="#000000" role="table-cut" borderOwner="fragment")",
        R"(x1=40 y1=539 x2=60 y2=539 strokeWidth=1 color="#ff0000" role="table-cut" borderOwner="fragment")"}},
  };
  for (const Row& row : cases) {
    std::vector<display::Primitive> primitives;
    paint_cut_edge_borders(grid.cells, block, fragment, "t3", primitives, 4, CutSide::bottom, row.spanning_only, 500);
    EXPECT_EQ(pick_all(primitives, {"x1", "y1", "x2", "y2", "strokeWidth", "color", "role", "borderOwner"}), row.lines);
    ASSERT_FALSE(primitives.empty());
    EXPECT_EQ(pick(primitives[0], {"cell", "blockId"}),
              R"(cell={"cellId":"t3-r4-c0","col":0,"colSpan":1,"row":4,"rowSpan":2} blockId=-)");
  }
  // The top edge on a row boundary is drawn only by cells coming from above it.
  std::vector<display::Primitive> top;
  paint_cut_edge_borders(grid.cells, block, fragment, "t3", top, 5, CutSide::top, true, 0);
  EXPECT_TRUE(top.empty());
}

TEST(TableRevisionBars, TableRowAndCellBars) {
  struct Row {
    std::string rows;
    Strings bars;  // x y w h fill and the revision's scope and kind
  };
  const std::string ann = R"({"author":"Ann","date":"d","revisionId":1})";
  const std::string ann_undated = R"({"author":"Ann","revisionId":1})";
  const std::vector<Row> cases = {
      // Inserted alike: the table's bar over the whole content height, and a bar per row.
      {R"([{"trackedIns":)" + ann + R"(,"cells":[{}]},{"trackedIns":)" + ann + R"(,"cells":[{}]}])",
       {R"(x=0 y=5 w=2 h=20 fill="#2e7d32" scope="table" rowIndex=-)", R"(x=0 y=5 w=2 h=10 fill="#2e7d32" scope="row" rowIndex=0)",
        R"(x=0 y=15 w=2 h=10 fill="#2e7d32" scope="row" rowIndex=1)"}},
      // One row without a date: no table bar.
      {R"([{"trackedIns":)" + ann + R"(,"cells":[{}]},{"trackedIns":)" + ann_undated + R"(,"cells":[{}]}])",
       {R"(x=0 y=5 w=2 h=10 fill="#2e7d32" scope="row" rowIndex=0)", R"(x=0 y=15 w=2 h=10 fill="#2e7d32" scope="row" rowIndex=1)"}},
      // Inserted and deleted: the deletion wins.
      {R"([{"trackedIns":)" + ann + R"(,"trackedDel":)" + ann + R"(,"cells":[{}]},{"cells":[{}]}])",
       {R"(x=0 y=5 w=2 h=10 fill="#c62828" scope="row" rowIndex=0)"}},
      // A merged cell's grey bar 3 px high; an inserted cell of a row inserted by the same change
      // draws none, one without a revision id does.
      {R"([{"cells":[{"trackedMarker":{"kind":"merge","info":{"author":"Bo","revisionId":3}}}]},)"
       R"({"trackedIns":{"revisionId":7},"cells":[{"trackedMarker":{"kind":"ins","info":{"revisionId":7}}},{"trackedMarker":{"kind":"ins","info":{}}}]}])",
       {R"(x=0 y=15 w=2 h=10 fill="#2e7d32" scope="row" rowIndex=1)", R"(x=10 y=5 w=20 h=3 fill="#5f6368" scope="cell" rowIndex=0)",
        R"(x=30 y=15 w=20 h=3 fill="#2e7d32" scope="cell" rowIndex=1)"}},
  };
  for (const Row& row : cases) {
    Table t;
    t.block = R"({"id":"t","rows":)" + row.rows + "}";
    t.measure = R"({"rows":[{"height":10},{"height":10}],"columnWidths":[20,20]})";
    t.fragment = R"({"blockId":"t","x":10,"y":5,"rowStart":0,"rowEnd":2})";
    Strings bars;
    for (const display::Primitive& p : t.run().primitives) {
      const json::Value v = json::to_json_value(p);
      const json::Value* revision = v.as_object().find("structuralRevision");
      if (!revision) continue;
      const json::Value* row_index = revision->as_object().find("rowIndex");
      bars.push_back(pick(p, {"x", "y", "w", "h", "fill"}) + " scope=" +
                     json::value_to_text(*revision->as_object().find("scope")) +
                     " rowIndex=" + (row_index ? json::value_to_text(*row_index) : "-"));
    }
    EXPECT_EQ(bars, row.bars) << row.rows;
  }
}

TEST(TablePainting, NestedTablesKnowTheirParent) {
  const auto nest = [](const std::string& id, const std::string& inner_block, const std::string& inner_measure) {
    const std::string block = R"({"kind":"table","id":")" + id + R"(","rows":[{"cells":[{"background":"#eee","blocks":[)" +
                              inner_block + "]}]}]}";
    const std::string measure = R"({"kind":"table","totalHeight":10,"totalWidth":20,"columnWidths":[20],"rows":[{"height":10,"cells":[{"blocks":[)" +
                                inner_measure + "]}]}]}";
    return std::pair{block, measure};
  };
  const auto [inner, inner_m] = nest("inner", "", "");
  const auto [mid, mid_m] = nest("mid", inner, inner_m);
  const auto [outer, outer_m] = nest("outer", mid, mid_m);
  // The outer records without their kind.
  Table t{"{" + outer.substr(16), "{" + outer_m.substr(16)};
  t.fragment = R"({"blockId":"outer","rowEnd":1})";
  Strings tables;
  for (const display::Primitive& p : t.run().primitives) {
    const json::Value v = json::to_json_value(p);
    const json::Value& table = *v.as_object().find("table");
    const json::Value* parent = table.as_object().find("parentTableId");
    tables.push_back(json::value_to_text(*table.as_object().find("tableId")) + "<" + (parent ? json::value_to_text(*parent) : "-"));
  }
  EXPECT_EQ(tables, (Strings{R"("outer"<-)", R"("mid"<"outer")", R"("inner"<"mid")"}));
}


// Spans and a header count from the whole unsigned ranges cost what the table holds: every row
// repeats as a header, the spanning cell covers the measured rows and columns, and the cells after
// it stand past the grid, 0 wide; all of it well inside 1 GiB of address space.
TEST(TablePainting, HostileSpansAndHeaderCountsCostWhatTheTableHolds) {
  Table t;
  t.block = R"({"id":"t","rows":[{"cells":[{"background":"a","colSpan":4294967295,"rowSpan":4294967295}]},)"
            R"({"cells":[{"background":"b"}]},{"cells":[{"background":"c"}]}]})";
  t.measure = R"({"rows":[{"height":10},{"height":10},{"height":10}],"columnWidths":[20,20]})";
  t.fragment = R"({"blockId":"t","rowStart":1,"rowEnd":3,"carriedFromPrev":true,"headerRowCount":18446744073709551615})";
  const Strings expected = {
      R"(fill="a" x=0 y=0 w=40 h=30 cell={"cellId":"t-r0-c0","col":0,"colSpan":4294967295,"isHeader":true,"repeatedHeader":true,"row":0,"rowSpan":4294967295})",
      R"(fill="b" x=40 y=10 w=0 h=10 cell={"cellId":"t-r1-c4294967295","col":4294967295,"colSpan":1,"isHeader":true,"repeatedHeader":true,"row":1,"rowSpan":1})",
      R"(fill="c" x=40 y=20 w=0 h=10 cell={"cellId":"t-r2-c4294967295","col":4294967295,"colSpan":1,"isHeader":true,"repeatedHeader":true,"row":2,"rowSpan":1})",
      R"(fill="b" x=40 y=30 w=0 h=10 cell={"cellId":"t-r1-c4294967295","col":4294967295,"colSpan":1,"isHeader":true,"repeatedHeader":true,"row":1,"rowSpan":1})",
      R"(fill="c" x=40 y=40 w=0 h=10 cell={"cellId":"t-r2-c4294967295","col":4294967295,"colSpan":1,"isHeader":true,"repeatedHeader":true,"row":2,"rowSpan":1})",
  };
  EXPECT_EQ(testing::in_limited_child([&] {
              const Painted out = t.run();
              if (out.picked({"fill", "x", "y", "w", "h", "cell"}) != expected) return 1;
              return pick(out.primitives[0], {"table"}) ==
                             R"(table={"columnCount":2,"headerRowCount":18446744073709551615,"rowCount":3,"rowEnd":3,"rowStart":1,"tableId":"t"})"
                         ? 0
                         : 2;
            }),
            0);
  // The same, seen in this process.
  const Painted out = t.run();
  EXPECT_EQ(out.picked({"fill", "x", "y", "w", "h", "cell"}), expected);
}

}  // namespace
}  // namespace qmd::display_builder::table_painting_test
