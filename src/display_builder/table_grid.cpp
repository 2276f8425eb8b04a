/*
 * Places a table's cells on its grid columns and answers lookups for row offsets, span heights and
 * the cell covering a column. Column widths and row heights are kept as running sums, so a span
 * costs one subtraction however long it is. Rows are placed from top to bottom, because a row span
 * holds columns that the rows below must skip.
 */
#include "display_builder/table_grid.hpp"

#include <algorithm>

#include "display_builder/paint_numbers.hpp"
#include "pagination/occupied_columns.hpp"

namespace qmd::display_builder {

namespace {

uint64_t span_or_one(const std::optional<uint32_t>& span) { return span && *span > 0 ? *span : 1; }

}  // namespace

TableGrid place_table_grid(const build_input::TableBlockIn& block, std::span<const double> column_widths) {
  // A span's width is a difference of two running sums, whatever columns it names.
  std::vector<double> before(column_widths.size() + 1, 0.0);
  // Widths 50, 30 and 20 give 0, 50, 80 and 100; a cell at column 1 spanning 2 is then 100 - 50 =
  // 50 wide.
  for (size_t i = 0; i < column_widths.size(); ++i) before[i + 1] = before[i] + column_widths[i];
  const auto sum_before = [&](uint64_t column) { return before[std::min<uint64_t>(column, column_widths.size())]; };

  TableGrid grid;
  grid.column_sum = before.back();
  const bool bidi = block.bidi.value_or(false);
  const uint64_t row_count = block.rows.size();
  size_t cell_count = 0;
  for (const build_input::TableRowIn& row : block.rows) cell_count += row.cells.size();
  grid.cells.reserve(cell_count);
  grid.row_first.reserve(row_count + 1);

  pagination::SpanningCells spanning;
  for (uint64_t r = 0; r < row_count; ++r) {
    grid.row_first.push_back(grid.cells.size());
    spanning.start_row(r);
    uint64_t column = spanning.next_free(0);
    const std::vector<build_input::TableCellIn>& cells = block.rows[r].cells;
    for (uint64_t i = 0; i < cells.size(); ++i) {
      const uint64_t col_span = span_or_one(cells[i].col_span);
      const uint64_t row_span = span_or_one(cells[i].row_span);
      const uint64_t end = pagination::saturating_add(column, col_span);
      double x = sum_before(column);
      const double width = sum_before(end) - x;
      // With a column sum of 100, a cell at x 0 and 30 wide moves to 70.
      if (bidi) x = grid.column_sum - x - width;
      grid.cells.push_back(PlacedCell{r, i, column, col_span, row_span, x, width});
      // Only rows of the block ever read an occupied column.
      const uint64_t until = r + std::min(row_span, row_count - r);
      if (until > r + 1) spanning.hold(until, column, end);
      column = spanning.next_free(end);
    }
  }
  grid.row_first.push_back(grid.cells.size());
  return grid;
}

RowPositions::RowPositions(std::span<const build_input::TableRowExtentIn> rows) {
  offsets_.reserve(rows.size() + 1);
  offsets_.push_back(0);
  double sum = 0;
  for (const build_input::TableRowExtentIn& row : rows) {
    sum += row.height;
    // Rounding the running sum keeps errors from piling up: three rows of 10.4 give 10, 21 and 31,
    // where rounding each height would give 10, 20 and 30.
    offsets_.push_back(round_whole(sum));
  }
}

// With 4 measured rows, a span of 5 from row 2 ends at offset 4. The saturating sum keeps a huge
// span from wrapping round to an early row.
double RowPositions::span_height(uint64_t row, uint64_t span) const {
  if (span <= 1) return at(row + 1) - at(row);
  return at(std::min(pagination::saturating_add(row, span), rows())) - at(row);
}

const PlacedCell* cell_covering(std::span<const PlacedCell> row, uint64_t column) {
  // A row's cells stand at rising columns and do not overlap: the last one starting at or before
  // the column is the only one that can cover it.
  const auto after = std::upper_bound(row.begin(), row.end(), column,
                                      [](uint64_t c, const PlacedCell& cell) { return c < cell.column; });
  if (after == row.begin()) return nullptr;
  const PlacedCell& cell = *(after - 1);
  // A column held by a row span from above lies in no cell of this row and gives null. The pointer
  // leads into the caller's cells and lasts as long as they do.
  return column - cell.column < cell.col_span ? &cell : nullptr;
}

}  // namespace qmd::display_builder
