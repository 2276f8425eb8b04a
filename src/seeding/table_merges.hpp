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

// Per element of the table's "rows": the indices of the cells that get a story.
std::vector<std::vector<uint64_t>> story_cell_indices(const json::Value& table);

}  // namespace qmd::seeding
