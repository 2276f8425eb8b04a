// Tracked insertions and deletions of whole tables and rows, and tracked changes of single cells,
// shown by narrow bars in the change's colour, each carrying the change.
#pragma once

#include <cstdint>
#include <vector>

#include "build_input/table_records.hpp"
#include "display_builder/table_layout.hpp"
#include "display_list/primitive.hpp"
#include "display_list/table_records.hpp"

namespace qmd::display_builder {

// The table's bar, when every row was inserted (or else deleted) by one author at one time, and a
// bar beside each drawn row that was inserted or deleted; 10 px left of the fragment.
void paint_table_revision_bars(std::vector<display::Primitive>& primitives, const TableFragmentLayout& table);

// A bar 3 px high across the top of a cell whose change is not the row's own.
void paint_cell_revision_bar(std::vector<display::Primitive>& primitives, const TableFragmentLayout& table,
                             const PlacedCell& placed, const CellGeometry& geometry, const Band& band,
                             const display::TableCellRef& cell);

}  // namespace qmd::display_builder
