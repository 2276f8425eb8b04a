// A table's border lines: the sides each cell draws, cut to the band of the page the fragment
// shows, and the lines along a cut edge of a split table, where each cell reaching the cut lends
// its own top or bottom border.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "build_input/page_records.hpp"
#include "build_input/table_records.hpp"
#include "display_builder/table_grid.hpp"
#include "display_list/primitive.hpp"
#include "display_list/table_records.hpp"

namespace qmd::display_builder {

struct Band {
  double top = 0;
  double bottom = 0;
};

// One side of a cell from (x1, y1) to (x2, y2): nothing for a "nil" or "none" style or a width of
// 0; a side across the lines (y1 ≠ y2, y1 ≤ y2) is cut to the band, one along them is drawn only
// inside the band, its edges included.
void paint_cell_border_edge(const Band& band, const display::TableCellRef& cell,
                            std::vector<display::Primitive>& primitives, const build_input::BorderEdgeIn& edge,
                            double x1, double y1, double x2, double y2);

enum class CutSide { top, bottom };

// A line per cell that covers `row` and has a border on the cut side, in grid order; with
// `spanning_only` only the cells that also cross the cut draw. `edge_y` is the cut's offset from
// the fragment's top; a bottom line lies its own width above it.
void paint_cut_edge_borders(std::span<const PlacedCell> cells, const build_input::TableBlockIn& block,
                            const build_input::TableFragmentIn& fragment, std::string_view table_id,
                            std::vector<display::Primitive>& primitives, uint64_t row, CutSide side,
                            bool spanning_only, double edge_y);

// "{table}-r{row}-c{column}": a cell's id; with "clip-" before it, its clip group's.
std::string cell_id_text(std::string_view table_id, uint64_t row, uint64_t column);

}  // namespace qmd::display_builder
