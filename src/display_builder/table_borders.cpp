/*
 * Turns border edges into line primitives, each with a role, an owner and a reference to its cell.
 * A cell side keeps its place and is trimmed to a band, while a cut-edge line borrows a cell's top
 * or bottom border and is moved to the cut. Both paths first ask whether the edge draws at all and
 * end in the same append step.
 */
#include "display_builder/table_borders.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "display_builder/border_lines.hpp"

namespace qmd::display_builder {

namespace {

// An edge with neither style nor width does draw: append_line takes it as black and 1 wide.
bool draws(const build_input::BorderEdgeIn& edge) {
  if (edge.style && (*edge.style == "nil" || *edge.style == "none")) return false;
  return !(edge.width && *edge.width == 0);
}

void append_line(std::vector<display::Primitive>& primitives, const build_input::BorderEdgeIn& edge, double x1,
                 double y1, double x2, double y2, display::LineRole role, display::BorderOwner owner,
                 display::TableCellRef cell) {
  const std::string_view color = edge.color ? std::string_view(*edge.color) : std::string_view("#000000");
  display::LinePrimitive line = border_line(x1, y1, x2, y2, edge.width.value_or(1), color, edge.style, owner);
  line.role = role;
  display::PrimitiveMetadata metadata;
  metadata.cell = std::move(cell);
  primitives.push_back(display::Primitive{display::OutOfLine<display::LinePrimitive>(std::move(line)),
                                          display::HeldMetadata(std::move(metadata))});
}

}  // namespace

std::string cell_id_text(std::string_view table_id, uint64_t row, uint64_t column) {
  std::string id(table_id);
  id += "-r";
  id += std::to_string(row);
  id += "-c";
  id += std::to_string(column);
  return id;
}

void paint_cell_border_edge(const Band& band, const display::TableCellRef& cell,
                            std::vector<display::Primitive>& primitives, const build_input::BorderEdgeIn& edge,
                            double x1, double y1, double x2, double y2) {
  if (!draws(edge)) return;
  // A side from 90 to 130 in a band from 100 to 120 is cut to 100 to 120. The negated test drops a
  // side with no length left and also one whose length is NaN.
  if (y1 != y2) {
    y1 = std::max(y1, band.top);
    y2 = std::min(y2, band.bottom);
    if (!(y2 - y1 > 0)) return;
  } else if (y1 < band.top || y1 > band.bottom) {
    return;
  }
  append_line(primitives, edge, x1, y1, x2, y2, display::LineRole::table_border, display::BorderOwner::cell, cell);
}

void paint_cut_edge_borders(std::span<const PlacedCell> cells, const build_input::TableBlockIn& block,
                            const build_input::TableFragmentIn& fragment, std::string_view table_id,
                            std::vector<display::Primitive>& primitives, uint64_t row, CutSide side,
                            bool spanning_only, double edge_y) {
  const build_input::FragmentBoxIn& box = fragment.box;
  for (const PlacedCell& placed : cells) {
    // The first test keeps the unsigned subtraction from wrapping, and subtracting instead of
    // adding the span keeps a huge row_span from overflowing.
    if (row < placed.row || row - placed.row >= placed.row_span) continue;
    if (spanning_only) {
      // A cell at row 2 with a span of 3 covers rows 2 to 4. At a bottom cut after row 3 it
      // crosses, since 1 < 2; after row 4 it ends there, since 2 < 2 fails. The span is at least 1
      // here, so the subtraction cannot wrap.
      const bool crosses = side == CutSide::bottom ? row - placed.row < placed.row_span - 1 : placed.row < row;
      if (!crosses) continue;
    }
    const build_input::TableCellIn& cell = block.rows[placed.row].cells[placed.cell];
    if (!cell.borders) continue;
    const std::optional<build_input::BorderEdgeIn>& edge = side == CutSide::bottom ? cell.borders->bottom : cell.borders->top;
    if (!edge || !draws(*edge)) continue;
    const double width = edge->width.value_or(1);
    // The default width must agree with the one in append_line, or the shift would not match the
    // line drawn. A bottom cut at 200 with a width of 2 puts the line at 198 below the box's top.
    const double y = box.y + (side == CutSide::bottom ? edge_y - width : edge_y);
    display::TableCellRef ref;
    ref.row = placed.row;
    ref.col = placed.column;
    ref.rowSpan = placed.row_span;
    ref.colSpan = placed.col_span;
    ref.cellId = cell_id_text(table_id, placed.row, placed.column);
    append_line(primitives, *edge, box.x + placed.x, y, box.x + placed.x + placed.width, y, display::LineRole::table_cut,
                display::BorderOwner::fragment, std::move(ref));
  }
}

}  // namespace qmd::display_builder
