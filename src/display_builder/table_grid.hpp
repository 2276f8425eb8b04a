// A table block laid on its column grid: each cell at its grid column with its spans, its x and
// width, and the whole-pixel offsets of the measured rows. Spans are the caller's numbers, so
// every cost here follows the cells and rows the table holds, never the spans they name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "build_input/table_records.hpp"

namespace qmd::display_builder {

struct PlacedCell {
  uint64_t row = 0;
  uint64_t cell = 0;  // its index in the row's cells
  uint64_t column = 0;
  uint64_t col_span = 1;
  uint64_t row_span = 1;
  double x = 0;  // from the table's left edge
  double width = 0;
  friend bool operator==(const PlacedCell&, const PlacedCell&) = default;
};

struct TableGrid {
  std::vector<PlacedCell> cells;  // row by row, each row's in its order
  std::vector<size_t> row_first;  // the first of each row's cells; one more entry than rows
  double column_sum = 0;

  std::span<const PlacedCell> row_cells(uint64_t row) const {
    if (row + 1 >= row_first.size()) return {};
    return std::span<const PlacedCell>(cells).subspan(row_first[row], row_first[row + 1] - row_first[row]);
  }
};

// Every cell of every row of the block. A row span adds its columns to the rows below it that
// exist; a span of 0 or none counts 1; columns past the end of `column_widths` are 0 wide. With
// `bidi` the grid is mirrored: x counts from the right.
TableGrid place_table_grid(const build_input::TableBlockIn& block, std::span<const double> column_widths);

// The measured rows' tops from the table's top: the running sum of their heights, each offset
// rounded to a whole pixel (the sum itself is not). An offset past the last row reads 0.
class RowPositions {
 public:
  explicit RowPositions(std::span<const build_input::TableRowExtentIn> rows);
  double at(uint64_t row) const { return row < offsets_.size() ? offsets_[row] : 0; }
  uint64_t rows() const { return offsets_.size() - 1; }
  // From `row` down to the end of a span of `span` rows, cut at the last measured row.
  double span_height(uint64_t row, uint64_t span) const;

 private:
  std::vector<double> offsets_;
};

// The grid column's first header cell of a header row: the row's cell whose columns include
// `column`; none when no cell of the row covers it.
const PlacedCell* cell_covering(std::span<const PlacedCell> row, uint64_t column);

}  // namespace qmd::display_builder
