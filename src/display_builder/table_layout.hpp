// One table fragment as its painters share it: the grid, the row positions, the header rows
// repeated at its top, the rows and cells it draws in order, and the band of the page each cell
// is seen through. Built anew for every fragment, nested tables' included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "build_input/page_records.hpp"
#include "build_input/table_records.hpp"
#include "display_builder/page_paint_context.hpp"
#include "display_builder/table_borders.hpp"
#include "display_builder/table_grid.hpp"

namespace qmd::display_builder {

struct PaintRow {
  uint64_t row = 0;
  double y = 0;  // from the fragment's top
  bool owns_top = false;
};

struct PaintCell {
  const PlacedCell* placed = nullptr;
  double y = 0;  // from the fragment's top
  double height = 0;
  bool owns_top = false;
  bool regular = true;  // false for a cell continued from a row above the fragment
};

struct TableFragmentLayout {
  const build_input::TableFragmentIn& fragment;
  const build_input::TableBlockIn& block;
  const build_input::TableExtentIn& measure;
  std::string table_id;
  TableGrid grid;
  RowPositions positions;
  uint64_t repeat_count = 0;  // header rows drawn again at the top of a continuation
  uint64_t header_count = 0;  // rows whose cells are header cells
  double header_height = 0;   // of the repeated rows, unrounded
  double content_height = 0;
  std::vector<PaintRow> rows;
  std::vector<PaintCell> cells;

  // Body cells are seen below the repeated header band, header cells from the fragment's top.
  Band band_of(const PlacedCell& cell) const;
};

TableFragmentLayout lay_out_table_fragment(const build_input::TableFragmentIn& fragment,
                                           const build_input::TableBlockIn& block,
                                           const build_input::TableExtentIn& measure);

// A cell's place on the page and the cell itself, as its painters read them.
struct CellGeometry {
  double x = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool left_edge = false;  // on the table's starting edge
};

}  // namespace qmd::display_builder
