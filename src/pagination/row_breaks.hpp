// Where a table's rows may be cut: the offset of every row below the table top and, per row, the
// offsets at which a horizontal cut leaves every line, image, shape, chart, text box and nested
// table of every cell whole. Nothing is measured here: heights come from the measured extents.
//
// Cost is linear in the table: a cell's content is walked once and its marks reused for every row
// it covers, each row visits only the cells that cover it, and the occupied columns of the grid
// are intervals, so no span, however wide or long, costs more than the rows that exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "layout_input/block_extents.hpp"
#include "layout_input/table_block.hpp"

namespace qmd::pagination {

using layout::FloatingTablePosition;
using layout::TableCell;
using layout::TableRow;
using layout::TableRowExtent;

inline constexpr uint64_t kMaxColSpan = 16384;
inline constexpr uint64_t kMaxRowSpan = 32768;
inline constexpr uint64_t kMaxGridOffset = 16384;

struct RowBreaks {
  // n+1 entries for n measured rows: entry i is the top of row i, entry n the sum of the heights.
  std::vector<double> row_offsets;
  // Row p's ascending cut offsets, its height last: points[starts[p], starts[p+1]).
  std::vector<double> points;
  std::vector<size_t> starts;

  size_t row_count() const { return row_offsets.empty() ? 0 : row_offsets.size() - 1; }
  std::span<const double> break_points(size_t row) const {
    return {points.data() + starts[row], points.data() + starts[row + 1]};
  }
};

struct CellPlacement {
  uint64_t row = 0;  // the row where the cell starts
  uint64_t cell = 0;
  uint64_t column = 0;
  uint64_t col_span = 1;
  uint64_t row_span = 1;
  friend bool operator==(const CellPlacement&, const CellPlacement&) = default;
};

// A span given as a number: truncated toward zero, NaN and negatives giving 0, values beyond the
// unsigned 64-bit range saturating; 0 or absent is 1; then capped.
uint64_t span_of(const std::optional<double>& span, uint64_t cap);

// Every cell of every row, in row and cell order, at its grid column.
std::vector<CellPlacement> place_table_cells(std::span<const TableRow> rows);

// Reads of each cell only the row it starts in and the rows it spans: grid columns do not enter.
RowBreaks compute_row_breaks(std::span<const TableRow> rows, std::span<const TableRowExtent> row_extents);

// Whether a table floats at the distance `tblpY` below the text position; the offset, or the
// fallback when it does not.
struct TextOffset {
  bool found = false;
  double offset = 0;
};
TextOffset floating_table_text_offset(const FloatingTablePosition* position, double fallback);

}  // namespace qmd::pagination
