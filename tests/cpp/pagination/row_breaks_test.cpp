// Where table rows may be cut, and the grid columns cells take: the listed cases, spans of any
// value, and a comparison on generated tables with a plain transcription of the rules that keeps
// per-row column sets and visits every cell for every row.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "layout_input/layout_envelope.hpp"
#include "pagination/row_breaks.hpp"

namespace qmd::pagination::row_breaks_test {
namespace {

using layout::BlockExtent;
using layout::LayoutBlock;
using layout::ParagraphBlock;
using layout::ParagraphExtent;
using layout::TableCellExtent;
using layout::TableExtent;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// total_height sums the line heights alone. The skip goes before each line and moves it, but is
// not in the total: heights {20, 20} with a skip of 5 give a total of 40, while the plain rules
// below end the second line at 50.
ParagraphExtent lines(std::vector<double> heights, std::optional<double> skip = std::nullopt) {
  ParagraphExtent e;
  for (double h : heights) {
    e.lines.emplace_back().line_height = h;
    e.lines.back().float_skip_before = skip;
    e.total_height += h;
  }
  return e;
}

// The rules pair a cell's blocks with its extents by index, so both halves have to be filled in
// the same order. An entry pushed to one list alone shifts the pairs after it.
struct Cell {
  TableCell block;
  TableCellExtent extent;
};

// In the plain rules the measured height counts just for centred and bottom aligned cells, where
// it is compared with the height the cell spans. Other cells can leave it at 0.
Cell text_cell(std::vector<double> heights, double measured_height = 0) {
  Cell c;
  c.block.blocks.emplace_back(ParagraphBlock{});
  c.extent.blocks.emplace_back(lines(std::move(heights)));
  c.extent.height = measured_height;
  return c;
}

// row() grows both lists together, which keeps a row and its extent at the same index, and returns
// the table so that calls can be chained. breaks() computes afresh on each call, so a test may
// edit rows between two calls and see the effect.
struct Table {
  std::vector<TableRow> rows;
  std::vector<TableRowExtent> extents;

  Table& row(double height, std::vector<Cell> cells) {
    TableRow& r = rows.emplace_back();
    TableRowExtent& e = extents.emplace_back();
    e.height = height;
    for (auto& c : cells) {
      r.cells.push_back(std::move(c.block));
      e.cells.push_back(std::move(c.extent));
    }
    return *this;
  }
  RowBreaks breaks() const { return compute_row_breaks(rows, extents); }
};

// The values are copied while b is alive, because several callers pass the temporary that breaks()
// returns.
std::vector<double> points(const RowBreaks& b, size_t row) {
  const auto span = b.break_points(row);
  return {span.begin(), span.end()};
}

// row_offsets has one entry more than there are rows, the first being the table's top, so the
// empty table still yields a single 0.
TEST(RowBreaks, NoRows) {
  const RowBreaks b = Table{}.breaks();
  EXPECT_EQ(b.row_offsets, std::vector<double>{0});
  EXPECT_EQ(b.row_count(), 0u);
}

TEST(RowBreaks, ExactRowsAreNeverCut) {
  Table exact;
  exact.row(60, {text_cell({20, 20, 20})});
  exact.rows[0].height_rule = "exact";
  exact.rows[0].height = 60;
  EXPECT_EQ(points(exact.breaks(), 0), (std::vector<double>{60}));
  // The "exact" rule holds only together with a height. Once the height is gone the same row is
  // cut at its line bottoms, 20 and 40, and ends at 60 as before.
  exact.rows[0].height.reset();
  EXPECT_EQ(points(exact.breaks(), 0), (std::vector<double>{20, 40, 60}));
}

TEST(RowBreaks, OneCell) {
  struct Case {
    const char* name;
    double row_height;
    double pad_top;
    const char* align;
    double measured_height;
    std::vector<double> expected;
  };
  // Three lines of 20 are 60 high, so a row of 100 leaves 40 free: bottom alignment moves the
  // lines down by 40, centring by 20. Alignment applies only when the measured height is under the
  // row's by more than 0.5, and 99.6 is not below 99.5, so that cell stays at the top. There the
  // last line's bottom, 60, is no cut because nothing stands below it.
  const Case cases[] = {
      {"lines at the top", 60, 0, nullptr, 0, {20, 40, 60}},
      {"padding moves them", 65, 5, nullptr, 0, {25, 45, 65}},
      {"bottom aligned", 100, 0, "bottom", 60, {60, 80, 100}},
      // The last line's bottom, 80, has nothing below it.
      {"centred", 100, 0, "center", 60, {40, 60, 100}},
      {"a cell filling its row is not moved", 100, 0, "bottom", 99.6, {20, 40, 100}},
      {"an unknown alignment is the top", 100, 0, "Bottom", 60, {20, 40, 100}},
  };
  for (const Case& c : cases) {
    Cell cell = text_cell({20, 20, 20}, c.measured_height);
    if (c.pad_top != 0) cell.block.padding = layout::BoxEdges{c.pad_top, 0, 0, 0};
    if (c.align) cell.block.vertical_align = c.align;
    Table t;
    t.row(c.row_height, {cell});
    EXPECT_EQ(points(t.breaks(), 0), c.expected) << c.name;
  }
}

// The first cell's lines end at 20, 40 and 60, the second's at 20, 45 and 60. A cut at 40 would go
// through the second cell's line from 20 to 45, and one at 45 through the first cell's line from
// 40 to 60. At 20 both cells have a line edge, which does not count as crossing.
TEST(RowBreaks, CutsInsideAnotherCellsLineAreDropped) {
  Table t;
  t.row(60, {text_cell({20, 20, 20}), text_cell({20, 25, 15})});
  EXPECT_EQ(points(t.breaks(), 0), (std::vector<double>{20, 60}));
}

// Break points are measured from the top of their own row. The cell's lines end at 15, 30, 45 and
// 60; row 1 starts at 30, so 45 and 60 become 15 and 30 there, although that row has no cell of
// its own.
TEST(RowBreaks, CellSpanningTwoRows) {
  Cell spanning = text_cell({15, 15, 15, 15});
  spanning.block.row_span = 2;
  Table t;
  t.row(30, {spanning}).row(30, {});
  const RowBreaks b = t.breaks();
  EXPECT_EQ(b.row_offsets, (std::vector<double>{0, 30, 60}));
  EXPECT_EQ(points(b, 0), (std::vector<double>{15, 30}));
  EXPECT_EQ(points(b, 1), (std::vector<double>{15, 30}));
}

TEST(RowBreaks, TopBorderOfTheFirstRowOnly) {
  auto bordered = [](std::optional<double> width, std::optional<std::string> style) {
    Cell c = text_cell({20, 20});
    c.block.borders.emplace().top = layout::CellBorderSpec{width, std::nullopt, std::move(style)};
    return c;
  };
  struct Case {
    const char* name;
    Cell cell;
    std::vector<double> expected;
  };
  // In row 0 the border pushes the first line's bottom from 20 to 20 plus the border width. The
  // second line's bottom, 42 for a width of 2, has nothing below it and is dropped, which leaves
  // the row height of 50.
  const Case cases[] = {
      {"width 2", bordered(2, std::nullopt), {22, 50}},
      {"no width counts 1", bordered(std::nullopt, "single"), {21, 50}},
      {"nil", bordered(2, "nil"), {20, 50}},
      {"none", bordered(2, "none"), {20, 50}},
  };
  for (const Case& c : cases) {
    Table t;
    // The same bordered cell is used in both rows, so the plain 20 expected for row 1 shows that
    // its top border adds nothing.
    t.row(50, {c.cell}).row(50, {c.cell});
    const RowBreaks b = t.breaks();
    EXPECT_EQ(points(b, 0), c.expected) << c.name;
    EXPECT_EQ(points(b, 1), (std::vector<double>{20, 50})) << c.name;
  }
}

// The shape, 100 high, stands between two lines of 20. Out of the flow it takes no room, so the
// second line runs from 20 to 40 and 20 is the only cut before the row's end. In the flow it fills
// 20 to 120 and adds a cut at 120, where the second line begins.
TEST(RowBreaks, ShapesInAndOutOfTheFlow) {
  auto with_shape = [](std::optional<std::string> wrap) {
    Cell c = text_cell({20});
    layout::ShapeBlock shape;
    // A position is needed for a shape to leave the flow; without one the wrap type makes no
    // difference in the plain rules.
    shape.position.emplace();
    shape.wrap_type = std::move(wrap);
    c.block.blocks.emplace_back(json::Boxed<layout::ShapeBlock>(std::move(shape)));
    c.extent.blocks.emplace_back(layout::ShapeExtent{10, 100, std::nullopt});
    c.block.blocks.emplace_back(ParagraphBlock{});
    c.extent.blocks.emplace_back(lines({20}));
    return c;
  };
  Table out_of_flow;
  out_of_flow.row(150, {with_shape("none")});
  EXPECT_EQ(points(out_of_flow.breaks(), 0), (std::vector<double>{20, 150}));
  Table in_flow;
  in_flow.row(150, {with_shape("square")});
  EXPECT_EQ(points(in_flow.breaks(), 0), (std::vector<double>{20, 120, 150}));
}

// The nested table starts at the text position 0 plus its offset 12 and is 18 high, so it covers
// 12 to 30. The low neighbour's line covers 45 to 55; its own bottom, 55, is not a cut, as nothing
// lies beneath it.
TEST(RowBreaks, NestedTableFloatingBelowTheText) {
  Cell nested;
  layout::TableBlock inner;
  inner.floating.emplace().vert_anchor = "text";
  inner.floating->tblp_y = 12;
  nested.block.blocks.emplace_back(json::Boxed<layout::TableBlock>(std::move(inner)));
  TableExtent inner_extent;
  inner_extent.total_height = 18;
  nested.extent.blocks.emplace_back(std::move(inner_extent));
  nested.block.blocks.emplace_back(ParagraphBlock{});
  nested.extent.blocks.emplace_back(lines({10}));
  // A neighbour whose only line lies low, so that something stands below the nested table.
  Cell low = text_cell({10});
  low.block.padding = layout::BoxEdges{45, 0, 0, 0};
  Table t;
  t.row(60, {nested, low});
  // The line after the nested table stays at the top (10); the table's bottom (30) is a cut.
  EXPECT_EQ(points(t.breaks(), 0), (std::vector<double>{10, 30, 60}));
}

TEST(RowBreaks, FloatingTextOffset) {
  // Starts from a position that is accepted and lets each case change one field, so a case that is
  // refused is refused for that field.
  auto position = [](auto&& edit) {
    FloatingTablePosition p;
    p.vert_anchor = "text";
    p.tblp_y = 12;
    edit(p);
    return p;
  };
  struct Case {
    const char* name;
    FloatingTablePosition position;
    bool found;
  };
  const Case cases[] = {
      {"text anchored", position([](auto&) {}), true},
      {"margin", position([](auto& p) { p.horz_anchor = "margin"; }), true},
      {"page", position([](auto& p) { p.horz_anchor = "page"; }), false},
      {"negative zero", position([](auto& p) { p.tblp_y = -0.0; }), true},
      {"negative", position([](auto& p) { p.tblp_y = -1; }), false},
      {"no offset", position([](auto& p) { p.tblp_y.reset(); }), false},
      {"infinite x", position([](auto& p) { p.tblp_x = kInf; }), false},
      {"inside", position([](auto& p) { p.tblp_x_spec = "inside"; }), false},
      {"centred", position([](auto& p) { p.tblp_x_spec = "center"; }), true},
      {"y spec", position([](auto& p) { p.tblp_y_spec = "top"; }), false},
      {"anchored to the margin", position([](auto& p) { p.vert_anchor = "margin"; }), false},
  };
  for (const Case& c : cases) {
    // The second argument comes back as the offset when the position is refused. 7 differs from
    // the 12 in the position, so the two outcomes can't be confused.
    const TextOffset off = floating_table_text_offset(&c.position, 7);
    EXPECT_EQ(off.found, c.found) << c.name;
    // tblp_y is read only for accepted cases; the "no offset" case has none to read.
    EXPECT_EQ(off.offset, c.found ? *c.position.tblp_y : 7) << c.name;
  }
  EXPECT_FALSE(floating_table_text_offset(nullptr, 3).found);
}

TEST(CellPlacement, SpansOfAnyValue) {
  struct Case {
    std::optional<double> span;
    uint64_t col_span;
    uint64_t row_span;
  };
  // Fractions are cut off before the limits apply: 0.9 becomes 0 and is then raised to 1, and 2.9
  // becomes 2. Values too large stop at 16384 columns or 32768 rows, so 40000 is held back
  // differently by the two limits.
  const Case cases[] = {
      {std::nullopt, 1, 1}, {0, 1, 1},       {-3, 1, 1},          {kNaN, 1, 1},         {-kInf, 1, 1},
      {0.9, 1, 1},          {2.9, 2, 2},      {1e9, 16384, 32768}, {kInf, 16384, 32768}, {1e30, 16384, 32768},
      {16384.5, 16384, 16384},               {40000, 16384, 32768},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(span_of(c.span, kMaxColSpan), c.col_span) << (c.span ? *c.span : -1);
    EXPECT_EQ(span_of(c.span, kMaxRowSpan), c.row_span) << (c.span ? *c.span : -1);
  }
}

TEST(CellPlacement, RowSpansOccupyLaterRows) {
  std::vector<TableRow> rows(4);
  auto cell = [](std::optional<double> col_span, std::optional<double> row_span) {
    TableCell c;
    c.col_span = col_span;
    c.row_span = row_span;
    return c;
  };
  // The first cell holds columns 0 and 1 through row 2, the third holds column 3 through row 1.
  // The column span of -1 counts as 1.
  rows[0].cells = {cell(2, 3), cell(std::nullopt, std::nullopt), cell(-1, 2)};
  rows[1].cells = {cell(1, 1), cell(1, 1)};
  rows[2].cells = {cell(1, 1), cell(1, 1)};
  rows[2].grid_before = 1;
  rows[3].cells = {cell(1, 1), cell(1, 1)};
  // The largest 64-bit value would wrap round as soon as a span was added to it, so this row
  // checks that both offsets are capped before the cursor moves.
  rows[3].cells[0].grid_start = std::numeric_limits<uint64_t>::max();
  rows[3].grid_before = std::numeric_limits<uint64_t>::max();
  // The fields are the row, the cell's index in it, the grid column, the column span and the row
  // span.
  const std::vector<CellPlacement> expected = {
      {0, 0, 0, 2, 3}, {0, 1, 2, 1, 1}, {0, 2, 3, 1, 2},  // columns 0, 1 and 3 held below
      {1, 0, 2, 1, 1}, {1, 1, 4, 1, 1},                   // row 1 skips 0-1 and 3
      {2, 0, 2, 1, 1}, {2, 1, 3, 1, 1},                   // gridBefore 1 lands in the span
      {3, 0, 16384, 1, 1}, {3, 1, 16385, 1, 1},           // grid offsets capped
  };
  EXPECT_EQ(place_table_cells(rows), expected);
}

TEST(CellPlacement, GridStartMayLandOnAnOccupiedColumn) {
  std::vector<TableRow> rows(2);
  rows[0].cells.resize(2);
  rows[0].cells[1].col_span = 3;
  rows[0].cells[1].row_span = 2;
  rows[1].cells.resize(2);
  // Columns 1 to 3 are held from row 0. The grid start puts the cell on column 2 all the same,
  // since held columns are skipped at the row's start and after each cell, not after a grid start.
  rows[1].cells[0].grid_start = 2;
  const auto placed = place_table_cells(rows);
  ASSERT_EQ(placed.size(), 4u);
  EXPECT_EQ(placed[2].column, 2u);
  EXPECT_EQ(placed[3].column, 4u);  // after the cell, the cursor leaves the span in one step
}

// ---- The rules written out plainly, for the comparison below. ----

namespace plain {

// Missing, zero, negative and NaN values end as 1, so a cell takes at least one column and one
// row.
uint64_t span(const std::optional<double>& v, uint64_t cap) {
  uint64_t s = 0;
  if (v) {
    const double t = std::trunc(*v);
    if (std::isnan(t) || t < 0) {
      s = 0;
    } else if (t >= 18446744073709551616.0) {
      s = std::numeric_limits<uint64_t>::max();
    } else {
      s = static_cast<uint64_t>(t);
    }
  }
  if (s == 0) s = 1;
  return std::min(s, cap);
}

// Walks the cells in row order with a cursor for the next free column. Each cell marks its columns
// in the rows it reaches down to, and this must be done before those rows are visited, which the
// top-down order ensures.
std::vector<CellPlacement> place(const std::vector<TableRow>& rows) {
  // The grid columns that cells spanning down from the rows above hold, a flag a column for each
  // row (rows past the last are never read). A tree of column numbers served as well but filled
  // one node a column, 16,384 of them for a wide span, which under the sanitizers was most of the
  // test's time.
  std::vector<std::vector<char>> occupied(rows.size());
  // A row's flags reach only as far as the last column marked in it; columns beyond that are free.
  const auto taken = [&](uint64_t r, uint64_t col) { return col < occupied[r].size() && occupied[r][col]; };
  std::vector<CellPlacement> out;
  for (uint64_t r = 0; r < rows.size(); ++r) {
    uint64_t cursor = std::min<uint64_t>(rows[r].grid_before.value_or(0), 16384);
    while (taken(r, cursor)) ++cursor;
    for (uint64_t i = 0; i < rows[r].cells.size(); ++i) {
      const TableCell& c = rows[r].cells[i];
      // A grid start can move the cursor to the right but not back over cells already placed in
      // the row.
      if (c.grid_start) cursor = std::max(cursor, std::min<uint64_t>(*c.grid_start, 16384));
      const uint64_t cs = span(c.col_span, 16384);
      const uint64_t rs = span(c.row_span, 32768);
      out.push_back({r, i, cursor, cs, rs});
      // Starts at the next row, because the cursor itself keeps cells of the same row apart. With
      // a row span of 1 the loop does not run, and spans past the table's end stop at the last
      // row.
      for (uint64_t rr = r + 1; rr <= r + rs - 1 && rr < rows.size(); ++rr) {
        std::vector<char>& columns = occupied[rr];
        // Only ever grows the flags: a narrower cell must not cut off columns that a wider one
        // marked earlier.
        if (columns.size() < cursor + cs) columns.resize(cursor + cs, 0);
        std::fill(columns.begin() + static_cast<std::ptrdiff_t>(cursor),
                  columns.begin() + static_cast<std::ptrdiff_t>(cursor + cs), 1);
      }
      cursor += cs;
      while (taken(r, cursor)) ++cursor;
    }
  }
  return out;
}

// The comparison is exact, so "Center" is not "center", and a missing value equals no text.
bool eq(const std::optional<std::string>& v, const char* text) { return v && *v == text; }

double border(const TableCell& c, bool top) {
  if (!c.borders) return 0;
  const auto& side = top ? c.borders->top : c.borders->bottom;
  if (!side) return 0;
  if (side->style && (*side->style == "none" || *side->style == "nil")) return 0;
  return side->width ? *side->width : 1;
}

// Null stands for a missing block, a block of another kind and an empty box alike, so callers need
// a single check.
const layout::TableBlock* table(const LayoutBlock* b) {
  if (!b) return nullptr;
  auto* t = std::get_if<json::Boxed<layout::TableBlock>>(b);
  return t && t->has_value() ? &**t : nullptr;
}

// A positioned shape is out of the flow unless its wrap is one of the four listed. A missing or
// unknown wrap type therefore counts as out of the flow, and a shape without a position as in it.
bool loose_shape(const LayoutBlock* b) {
  if (!b) return false;
  auto* s = std::get_if<json::Boxed<layout::ShapeBlock>>(b);
  if (!s || !s->has_value() || !(*s)->position) return false;
  const auto& w = (*s)->wrap_type;
  return !(eq(w, "tight") || eq(w, "square") || eq(w, "through") || eq(w, "topAndBottom"));
}

// Extents not listed, page breaks among them, have no height. Both passes in breaks() then leave
// them out and keep the pending spacing for the next block.
std::optional<double> height_of(const BlockExtent& e) {
  if (auto* p = std::get_if<ParagraphExtent>(&e)) return p->total_height;
  if (auto* t = std::get_if<TableExtent>(&e)) return t->total_height;
  if (auto* i = std::get_if<layout::ImageExtent>(&e)) return i->height;
  if (auto* s = std::get_if<layout::ShapeExtent>(&e)) return s->height;
  if (auto* c = std::get_if<layout::ChartExtent>(&e)) return c->height;
  if (auto* x = std::get_if<layout::TextBoxExtent>(&e)) return x->height;
  return std::nullopt;
}

double before(const ParagraphBlock& p) {
  return p.attrs && p.attrs->spacing && p.attrs->spacing->before ? *p.attrs->spacing->before : 0;
}
double after(const ParagraphBlock& p) {
  return p.attrs && p.attrs->spacing && p.attrs->spacing->after ? *p.attrs->spacing->after : 0;
}

// offsets has one entry more than points: the tops of the rows and then the table's bottom. Each
// row's points ascend and end with the row's height.
struct Breaks {
  std::vector<double> offsets;
  std::vector<std::vector<double>> points;
};

// The placements are place(rows), which the test also compares with the engine's.
Breaks breaks(const std::vector<TableRow>& rows, const std::vector<TableRowExtent>& extents,
              const std::vector<CellPlacement>& placements) {
  Breaks out;
  const size_t n = extents.size();
  out.offsets.push_back(0);
  // Offsets are running sums, so a NaN height makes the offsets after it NaN too. The engine must
  // add in the same order, since the results are compared bit for bit.
  for (const auto& e : extents) out.offsets.push_back(out.offsets.back() + e.height);
  for (size_t p = 0; p < n; ++p) {
    const double h = extents[p].height;
    // There may be more measured rows than rows, so the index is checked before the row is read.
    if (p < rows.size() && eq(rows[p].height_rule, "exact") && rows[p].height) {
      out.points.push_back({h});
      continue;
    }
    std::vector<double> candidates{h};
    std::vector<std::pair<double, double>> intervals;
    for (const CellPlacement& c : placements) {
      // Keeps the cells that cover row p, including those that began in a row above, provided both
      // the cell and its extent exist. The last row covered is c.row + c.row_span - 1.
      if (!(c.row <= p && p <= c.row + c.row_span - 1 && c.row < rows.size() &&
            c.cell < rows[c.row].cells.size() && c.row < n && c.cell < extents[c.row].cells.size())) {
        continue;
      }
      const TableCell& cell = rows[c.row].cells[c.cell];
      const TableCellExtent& ce = extents[c.row].cells[c.cell];
      const double pad_top = cell.padding ? cell.padding->top : 0;
      const double pad_bottom = cell.padding ? cell.padding->bottom : 0;
      // What counts is the row the cell starts in, not p: a cell spanning down from the first row
      // keeps its top border offset in the later rows.
      const double border_top = c.row == 0 ? border(cell, true) : 0;
      const double border_bottom = border(cell, false);
      // A cell may have more extents than blocks; the extra ones get a null block.
      auto block_at = [&](size_t k) -> const LayoutBlock* { return k < cell.blocks.size() ? &cell.blocks[k] : nullptr; };
      // First pass.
      std::vector<double> bottoms;
      // y is the bottom of the flow so far, and pending is the last paragraph's spacing after it,
      // not yet added. float_bottom is kept apart because floating tables don't move the flow.
      double y = pad_top, pending = 0, float_bottom = 0;
      for (size_t k = 0; k < ce.blocks.size(); ++k) {
        const BlockExtent& e = ce.blocks[k];
        const LayoutBlock* b = block_at(k);
        auto* pe = std::get_if<ParagraphExtent>(&e);
        auto* pb = b ? std::get_if<ParagraphBlock>(b) : nullptr;
        auto* te = std::get_if<TableExtent>(&e);
        const layout::TableBlock* tb = table(b);
        TextOffset off;
        if (te && tb) off = floating_table_text_offset(tb->floating ? &*tb->floating : nullptr, 0);
        if (pe && pb) {
          // Spacing between paragraphs is the larger of the two values, not their sum: 10 after
          // and 15 before give 15.
          y += std::max(pending, before(*pb));
          for (const auto& line : pe->lines) {
            const double top = y + (line.float_skip_before ? *line.float_skip_before : 0);
            const double bottom = top + line.line_height;
            bottoms.push_back(bottom);
            y = bottom;
          }
          pending = after(*pb);
        } else if (te && tb && off.found) {
          // The pending spacing is used up here but the table's height is not added to y, so the
          // text that follows starts beside the table rather than under it.
          y += pending;
          pending = 0;
          const double bottom = y + off.offset + te->total_height;
          bottoms.push_back(bottom);
          float_bottom = std::max(float_bottom, bottom);
        } else if (loose_shape(b)) {
        } else if (auto hh = height_of(e)) {
          y += pending + *hh;
          pending = 0;
          bottoms.push_back(y);
        }
      }
      // Content reaches to the lower of the flow, with its last spacing, and the floating tables.
      const double content = std::max(y + pending, float_bottom) - pad_top;
      // A row span reaching past the measured rows is clipped at the table's bottom.
      const double span_h = out.offsets[std::min<uint64_t>(n, c.row + c.row_span)] - out.offsets[c.row];
      double shift = 0;
      if ((eq(cell.vertical_align, "center") || eq(cell.vertical_align, "bottom")) && ce.height < span_h - 0.5) {
        // Content too tall for the span gives no shift, never an upward one. The order of the
        // arguments matters as well: std::max returns its first argument when the second is NaN,
        // so the free space is then 0.
        const double free = std::max(0.0, span_h - (pad_top + border_top) - (pad_bottom + border_bottom) - content);
        shift = eq(cell.vertical_align, "center") ? free / 2 : free;
      }
      const double row_shift = out.offsets[p] - out.offsets[c.row];
      for (const double bottom : bottoms) {
        // Moves a bottom from the cell's own coordinates to row p's. Values on or outside the
        // row's edges are dropped; the height itself is already the first candidate. If h is NaN,
        // no value passes.
        const double v = bottom + border_top + shift - row_shift;
        if (0 < v && v < h && std::find(candidates.begin(), candidates.end(), v) == candidates.end()) {
          candidates.push_back(v);
        }
      }
      // Second pass.
      y = pad_top;
      pending = 0;
      auto add = [&](double top, double bottom) {
        // The terms are added in the same order as for the candidates above. Another order could
        // round differently and put a cut just inside the very line it ends.
        intervals.emplace_back(top + border_top + shift - row_shift, bottom + border_top + shift - row_shift);
      };
      for (size_t k = 0; k < ce.blocks.size(); ++k) {
        const BlockExtent& e = ce.blocks[k];
        const LayoutBlock* b = block_at(k);
        const auto hh = height_of(e);
        if (!hh) continue;
        if (auto* pe = std::get_if<ParagraphExtent>(&e)) {
          auto* pb = b ? std::get_if<ParagraphBlock>(b) : nullptr;
          // A paragraph extent without a paragraph block gives no interval and does not move y in
          // this pass, whereas the first pass counted its total height.
          if (!pb) continue;
          y += std::max(pending, before(*pb));
          for (const auto& line : pe->lines) {
            const double top = y + (line.float_skip_before ? *line.float_skip_before : 0);
            add(top, top + line.line_height);
            y = top + line.line_height;
          }
          pending = after(*pb);
          continue;
        }
        const layout::TableBlock* tb = table(b);
        const TextOffset off =
            tb ? floating_table_text_offset(tb->floating ? &*tb->floating : nullptr, 0) : TextOffset{};
        if (off.found) {
          y += pending;
          pending = 0;
          add(y + off.offset, y + off.offset + *hh);
        } else if (!loose_shape(b)) {
          // The brackets match the rounding of y += pending + *hh, so this interval's bottom has
          // the same bits as the candidate from the first pass.
          add(y + pending, y + (pending + *hh));
          y += pending + *hh;
          pending = 0;
        }
      }
    }
    // The row's height, the first candidate, stays even when it is not a number.
    std::vector<double> kept{h};
    // Starts at 1 since candidate 0 is the row's height, already kept.
    for (size_t i = 1; i < candidates.size(); ++i) {
      const double v = candidates[i];
      bool below = false, crossed = false;
      // A cut needs something that ends below it and nothing that it goes through. Both ends are
      // compared strictly, so a cut may touch a line's top or bottom.
      for (const auto& [top, bottom] : intervals) {
        if (bottom > v) below = true;
        if (top < v && v < bottom) crossed = true;
      }
      if (v == h || (below && !crossed)) kept.push_back(v);
    }
    std::sort(kept.begin(), kept.end(), [h](double a, double b) {
      // h last even when it is not a number.
      if (a == h || b == h) return b == h && a != h;
      return a < b;
    });
    out.points.push_back(kept);
  }
  return out;
}

}  // namespace plain

// Small tables of every kind of content, drawn from few values so that cuts coincide often.
class Generator {
 public:
  // One random stream serves all the tables, so table i depends on the draws before it and can't
  // be made on its own from the seed. Adding or removing a draw changes the tables that follow.
  // The standard leaves the distribution's algorithm open, so another standard library may produce
  // other tables.
  explicit Generator(uint32_t seed) : rng_(seed) {}

  Table table() {
    Table t;
    const int row_count = pick(0, 5);
    for (int r = 0; r < row_count; ++r) {
      std::vector<Cell> cells;
      const int cell_count = pick(0, 3);
      for (int i = 0; i < cell_count; ++i) cells.push_back(cell());
      t.row(length(), std::move(cells));
      TableRow& row = t.rows.back();
      // The rule and the height are drawn separately, so "exact" also turns up without a height,
      // where it has no effect.
      if (chance(8)) row.height_rule = chance(2) ? "exact" : "atLeast";
      if (chance(3)) row.height = length();
      if (chance(6)) row.grid_before = pick(0, 3);
    }
    // Fewer or more measured rows than rows.
    if (chance(5) && !t.extents.empty()) t.extents.pop_back();
    if (chance(5)) t.extents.emplace_back().height = length();
    return t;
  }

 private:
  // Both ends are included, so picking from an array takes its last index, not its size. These
  // bounds are written by hand and have to follow any change to the arrays.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool chance(int one_in) { return pick(1, one_in) == 1; }
  double length() {
    // 0.1 and 1/3 have no exact binary form, so sums with them show up a difference in the order
    // of additions.
    static const double kLengths[] = {0, 10, 15, 20, 30, 0.1, 1.0 / 3, 45.5, 60, 100, -5};
    // Now and then a length no envelope text gives, to hold both sides to the same arithmetic.
    static const double kOdd[] = {kNaN, kInf, -kInf, 1e308, -0.0};
    if (chance(40)) return kOdd[pick(0, 4)];
    return kLengths[pick(0, 10)];
  }
  std::optional<double> span() {
    static const double kSpans[] = {0, 1, 2, 3, -1, 2.7, 1e9, kNaN, 100};
    if (chance(2)) return std::nullopt;
    return kSpans[pick(0, 8)];
  }

  void add_paragraph(Cell& c) {
    ParagraphBlock p;
    if (chance(3)) {
      auto& spacing = p.attrs.emplace().spacing.emplace();
      spacing.before = chance(2) ? std::optional<double>(length()) : std::nullopt;
      spacing.after = length();
    }
    std::vector<double> heights(pick(0, 4));
    for (double& h : heights) h = length();
    c.block.blocks.emplace_back(std::move(p));
    // The skip is drawn once and shared by all the paragraph's lines.
    c.extent.blocks.emplace_back(lines(heights, chance(6) ? std::optional<double>(length()) : std::nullopt));
  }

  Cell cell() {
    Cell c;
    c.block.col_span = span();
    c.block.row_span = span();
    if (chance(8)) c.block.grid_start = pick(0, 5);
    if (chance(3)) c.block.padding = layout::BoxEdges{length(), 0, length(), 0};
    if (chance(3)) {
      // "Center" with a capital is an alignment the rules don't know, and acts as the top.
      static const char* kAligns[] = {"top", "center", "bottom", "Center"};
      c.block.vertical_align = kAligns[pick(0, 3)];
    }
    if (chance(3)) {
      static const char* kStyles[] = {"single", "none", "nil"};
      auto& borders = c.block.borders.emplace();
      borders.top = layout::CellBorderSpec{chance(2) ? std::optional<double>(pick(0, 3)) : std::nullopt,
                                           std::nullopt,
                                           chance(2) ? std::optional<std::string>(kStyles[pick(0, 2)]) : std::nullopt};
      if (chance(2)) borders.bottom = borders.top;
    }
    c.extent.height = length();
    const int blocks = pick(0, 4);
    for (int k = 0; k < blocks; ++k) {
      switch (pick(0, 6)) {
        case 0:
        case 1:
          add_paragraph(c);
          break;
        case 2: {
          layout::TableBlock nested;
          if (chance(2)) {
            auto& f = nested.floating.emplace();
            f.vert_anchor = chance(4) ? "page" : "text";
            // A drawn -1 makes the position one that is refused, so the nested table then counts
            // as part of the flow.
            f.tblp_y = chance(4) ? -1 : length();
          }
          c.block.blocks.emplace_back(json::Boxed<layout::TableBlock>(std::move(nested)));
          TableExtent e;
          e.total_height = length();
          c.extent.blocks.emplace_back(std::move(e));
          break;
        }
        case 3: {
          layout::ShapeBlock shape;
          if (chance(2)) shape.position.emplace();
          static const char* kWraps[] = {"none", "square", "tight", "behind"};
          if (chance(2)) shape.wrap_type = kWraps[pick(0, 3)];
          c.block.blocks.emplace_back(json::Boxed<layout::ShapeBlock>(std::move(shape)));
          c.extent.blocks.emplace_back(layout::ShapeExtent{1, length(), std::nullopt});
          break;
        }
        case 4:
          c.block.blocks.emplace_back(layout::ImageBlock{});
          c.extent.blocks.emplace_back(layout::ImageExtent{1, length()});
          break;
        case 5:
          // Page breaks have no height, so spacing pending before one must carry over to the block
          // after it.
          c.block.blocks.emplace_back(layout::PageBreakBlock{});
          c.extent.blocks.emplace_back(layout::PageBreakExtent{});
          break;
        default:
          // Kinds that differ: a paragraph's extent beside an image, a table's beside a
          // paragraph, an extent without a block.
          if (chance(3)) {
            c.block.blocks.emplace_back(layout::ImageBlock{});
            c.extent.blocks.emplace_back(lines({length(), length()}));
          } else if (chance(2)) {
            c.block.blocks.emplace_back(ParagraphBlock{});
            TableExtent e;
            e.total_height = length();
            c.extent.blocks.emplace_back(std::move(e));
          } else {
            // No block is pushed here, so the next block added takes this extent's index and the
            // later pairs are of mixed kinds too.
            c.extent.blocks.emplace_back(layout::ChartExtent{1, length()});
          }
          break;
      }
    }
    // Leaves at least one extent at the end without a block.
    if (chance(5) && !c.block.blocks.empty()) c.block.blocks.pop_back();
    return c;
  }

  std::mt19937 rng_;
};

// Comparing bits lets a NaN equal the same NaN and tells -0.0 from 0.0, neither of which == on
// doubles does.
std::vector<uint64_t> bits(const std::vector<double>& values) {
  std::vector<uint64_t> out;
  for (double v : values) out.push_back(std::bit_cast<uint64_t>(v));
  return out;
}

TEST(RowBreaks, SameAsThePlainRulesOnGeneratedTables) {
  Generator generate(20261216);
  for (int i = 0; i < 6000; ++i) {
    const Table t = generate.table();
    // The expected breaks are built on the plain placements, so an error in the engine's
    // placements can't slip into both sides. The placements are compared directly at the end of
    // the loop.
    const std::vector<CellPlacement> placed = plain::place(t.rows);
    const plain::Breaks expected = plain::breaks(t.rows, t.extents, placed);
    const RowBreaks got = t.breaks();
    ASSERT_EQ(bits(got.row_offsets), bits(expected.offsets)) << "table " << i;
    // The row count has to agree before the loop below asks the engine's result for each of those
    // rows.
    ASSERT_EQ(got.row_count(), expected.points.size()) << "table " << i;
    for (size_t p = 0; p < expected.points.size(); ++p) {
      ASSERT_EQ(bits(points(got, p)), bits(expected.points[p])) << "table " << i << " row " << p;
    }
    ASSERT_EQ(place_table_cells(t.rows), placed) << "table " << i;
  }
}

}  // namespace
}  // namespace qmd::pagination::row_breaks_test
