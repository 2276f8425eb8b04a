// Where each cell of a table sits on the grid and which cells continue a vertical merge from
// the row above, so that every visible cell gets one story and its row span.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "json/value.hpp"

namespace qmd::seeding {

// A JSON number as an unsigned count: floats truncate toward zero, negative values and NaN
// give 0, values beyond the range give the largest.
uint64_t saturating_count(const json::Value& number);
uint64_t saturating_count(double number);

inline uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// The grid columns a cell covers: its formatting's numeric "gridSpan" (0 stays 0), else 1.
uint64_t cell_grid_span(const json::Value& cell);

struct VerticalMergeEntry {
  uint64_t row_span = 1;
  // Set for a cell that continues a merge begun in a row above; it gets no story.
  bool continuation = false;
  friend bool operator==(const VerticalMergeEntry&, const VerticalMergeEntry&) = default;
};

// Keyed by (row index, start column), the start column counted from the row's first cell
// without its gridBefore.
using VerticalMergeMap = std::map<std::pair<uint64_t, uint64_t>, VerticalMergeEntry>;

VerticalMergeMap vertical_merge_map(const json::Value& table);

// What a cell's "vMerge" says.
enum class MergeMark : uint8_t { none, restart, continuation };

// A cell as the merges see it: its start column (without the row's gridBefore) and its mark.
struct PlacedCell {
  uint64_t column = 0;
  MergeMark mark = MergeMark::none;
};

// The same entries as the map, a list per row ordered by start column, so that a table costs no
// allocation per cell; a row's cells of one start column (a span of 0 before them) share one.
using MergeRow = std::vector<std::pair<uint64_t, VerticalMergeEntry>>;
using MergeRows = std::vector<MergeRow>;

// `rows` holds each row's cells in order; a row of no cells gets no entries.
MergeRows vertical_merges(const std::vector<std::vector<PlacedCell>>& rows);

// The entry of the cell of `row` that starts at `column`; null when there is none.
const VerticalMergeEntry* merge_at(const MergeRows& merges, uint64_t row, uint64_t column);

// The placed cells of the table's form, a list per element of its "rows".
std::vector<std::vector<PlacedCell>> placed_rows(const json::Value& table);

// Per element of the table's "rows": the indices of the cells that get a story.
std::vector<std::vector<uint64_t>> story_cell_indices(const json::Value& table);

}  // namespace qmd::seeding
