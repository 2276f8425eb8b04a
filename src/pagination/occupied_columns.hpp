// The columns that spanning cells of earlier rows occupy in a table's current row, as the grid
// placement of pagination and of the display-list builder both walk it: a cell's row span adds
// its columns for the rows below it and takes them away again where the span ends.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <queue>
#include <tuple>
#include <vector>

namespace qmd::pagination {

// Columns a grid can address; a cursor beyond them is never occupied.
inline constexpr uint64_t kColumnDomain = uint64_t{1} << 63;

inline uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// A counted cover over the column range, nodes made only along the edges of the intervals added,
// so that memory grows with the spanning cells and never with their widths, and the next free
// column is found in one descent. The range doubles as far as the intervals reach, so its depth
// follows the columns used.
class OccupiedColumns {
 public:
  OccupiedColumns() : nodes_(1) {}

  // Adds `delta` to the count of every column in [first, end).
  void add(uint64_t first, uint64_t end, int32_t delta);

  // The smallest column from `column` on that no interval covers.
  uint64_t next_free(uint64_t column) const;

 private:
  struct Node {
    uint32_t child[2] = {0, 0};  // 0: none (the root is nobody's child)
    int32_t cover = 0;
    bool full = false;
  };

  void update(uint32_t node, uint64_t low, uint64_t size, uint64_t first, uint64_t end, int32_t delta);
  std::optional<uint64_t> find(uint32_t node, uint64_t low, uint64_t size, uint64_t column) const;
  std::optional<uint64_t> find_child(uint32_t child, uint64_t low, uint64_t size, uint64_t column) const;

  static constexpr uint64_t kFirstDomain = uint64_t{1} << 15;
  std::vector<Node> nodes_;
  uint64_t domain_ = kFirstDomain;
};

// The occupied columns row by row: a span held while a row is placed applies from the next row
// up to, not including, the row it ends at, and is let go there. Costs follow the spanning cells,
// never their spans.
class SpanningCells {
 public:
  // Lets go of the spans that end at `row` or before; then the row's cells are placed.
  void start_row(uint64_t row);
  uint64_t next_free(uint64_t column) const { return occupied_.next_free(column); }
  // Columns [first, end) held for the rows after the current one, up to `until`.
  void hold(uint64_t until, uint64_t first, uint64_t end) { starting_.emplace_back(until, first, end); }

 private:
  // (row where the span stops applying, first column, end column)
  using Expiry = std::tuple<uint64_t, uint64_t, uint64_t>;
  OccupiedColumns occupied_;
  std::priority_queue<Expiry, std::vector<Expiry>, std::greater<>> expiries_;
  std::vector<Expiry> starting_;
};

}  // namespace qmd::pagination
