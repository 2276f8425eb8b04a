/*
 * Works out where the rows and cells of one table fragment are drawn and through which vertical
 * band a cell shows. Repeated header rows are stacked from the fragment's top, and body rows
 * follow below them, shifted by the offset at which the fragment starts. The grid and row offsets
 * come first, since the later steps read them. Painted cells point into the layout's own grid, so
 * its cells must not be changed afterwards, and a copied layout would still point into the first
 * one.
 */
#include "display_builder/table_layout.hpp"

#include <algorithm>

#include "display_builder/build_display_list.hpp"
#include "display_builder/paint_numbers.hpp"

namespace qmd::display_builder {

// With the box at 100, a header height of 20 and a content height of 300, a repeated header cell
// shows from 100 to 400 and a body cell from 120 to 400.
Band TableFragmentLayout::band_of(const PlacedCell& cell) const {
  const double top = fragment.box.y;
  return Band{cell.row < repeat_count ? top : top + header_height, top + content_height};
}

TableFragmentLayout lay_out_table_fragment(const build_input::TableFragmentIn& fragment,
                                           const build_input::TableBlockIn& block,
                                           const build_input::TableExtentIn& measure) {
  TableFragmentLayout t{fragment,
                        block,
                        measure,
                        display_to_string(fragment.box.block_id),
                        place_table_grid(block, measure.column_widths),
                        RowPositions(measure.rows),
                        0,
                        0,
                        0,
                        0,
                        {},
                        {}};
  const uint64_t measured = measure.rows.size();
  const uint64_t row_count = block.rows.size();

  const bool carried = fragment.carried_from_prev.value_or(false);
  // A header count on a fragment that does not continue the table is ignored: its header rows are
  // then drawn as its own rows.
  t.repeat_count = carried ? fragment.header_row_count.value_or(0).value : 0;
  uint64_t leading_headers = 0;
  while (leading_headers < row_count && block.rows[leading_headers].is_header.value_or(false)) ++leading_headers;
  t.header_count = std::max(t.repeat_count, leading_headers);
  // The count comes from the caller and may exceed the measured rows, which are indexed below.
  const uint64_t repeated = std::min(t.repeat_count, measured);
  for (uint64_t r = 0; r < repeated; ++r) t.header_height += measure.rows[r].height;

  const double clip_top = fragment.clip_top.value_or(0);
  const double top_offset = t.positions.at(fragment.row_start) + clip_top;
  // With no bottom clip, a fragment from offset 60 to 110 with 10 clipped at its top and 20 of
  // repeated header is 110 - 70 + 20 = 60 high.
  t.content_height = fragment.clip_bottom ? round_whole(fragment.box.height)
                                          : t.positions.at(fragment.row_end) - top_offset + t.header_height;

  // The repeated header rows, then the fragment's own rows.
  const uint64_t body_end = std::min<uint64_t>(fragment.row_end, row_count);
  // The start is held at or below the end, so the subtraction in the reserve cannot wrap.
  const uint64_t body_start = std::min<uint64_t>(fragment.row_start, body_end);
  t.rows.reserve(repeated + (body_end - body_start));
  double header_y = 0;
  for (uint64_t r = 0; r < repeated; ++r) {
    t.rows.push_back(PaintRow{r, header_y, r == 0});
    header_y += measure.rows[r].height;
  }
  // A continuation that begins on a row boundary without repeated headers has no row above it here
  // to draw the shared edge, so its first row draws its own top.
  const bool first_owns_top = t.repeat_count == 0 && carried && !(clip_top > 0);
  for (uint64_t r = body_start; r < body_end; ++r) {
    t.rows.push_back(PaintRow{r, t.positions.at(r) - top_offset + t.header_height, r == body_start && first_owns_top});
  }

  // Cells of rows above the fragment that reach into it come first.
  const uint64_t row_start = fragment.row_start;
  // The grid lists cells row by row, so the first one at row_start ends the search.
  for (const PlacedCell& cell : t.grid.cells) {
    if (cell.row >= row_start) break;
    // A cell at row 2 spanning 4 reaches a fragment that starts at row 4, since 4 - 2 < 4.
    // Repeated header rows are left out because their cells are added below as regular ones.
    if (cell.row_span > 1 && cell.row >= t.repeat_count && row_start - cell.row < cell.row_span) {
      const double y = t.positions.at(cell.row) - top_offset + t.header_height;
      t.cells.push_back(PaintCell{&cell, y, t.positions.span_height(cell.row, cell.row_span), false, false});
    }
  }
  for (const PaintRow& row : t.rows) {
    for (const PlacedCell& cell : t.grid.row_cells(row.row)) {
      const bool owns_top = cell.row == 0 || row.owns_top;
      t.cells.push_back(PaintCell{&cell, row.y, t.positions.span_height(cell.row, cell.row_span), owns_top, true});
    }
  }
  return t;
}

}  // namespace qmd::display_builder
