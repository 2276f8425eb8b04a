/*
 * Tracks covered columns in a sparse binary tree and feeds it row by row from the spans of earlier
 * rows. OccupiedColumns counts covers on tree nodes and marks those that are full, which lets a
 * search skip them. SpanningCells adds a span when the next row starts and removes it with the
 * same bounds when it ends, so rows must be started in ascending order.
 */
#include "pagination/occupied_columns.hpp"

#include <algorithm>
#include <functional>

namespace qmd::pagination {

void OccupiedColumns::add(uint64_t first, uint64_t end, int32_t delta) {
  // The clamp keeps the doubling from overflowing, as the domain stops at 2^63. An end of 40000
  // doubles the first domain of 32768 once, to 65536.
  end = std::min(end, kColumnDomain);
  while (domain_ < end) {
    // The old range becomes the left half of a new root, which keeps index 0.
    nodes_.push_back(nodes_[0]);
    nodes_[0] = Node{};
    nodes_[0].child[0] = static_cast<uint32_t>(nodes_.size() - 1);
    domain_ *= 2;
  }
  if (first < end) update(0, 0, domain_, first, end, delta);
}

uint64_t OccupiedColumns::next_free(uint64_t column) const {
  if (column >= domain_) return column;
  const auto found = find(0, 0, domain_, column);
  return found ? *found : domain_;
}

void OccupiedColumns::update(uint32_t node, uint64_t low, uint64_t size, uint64_t first, uint64_t end,
                             int32_t delta) {
  if (end <= low || low + size <= first) return;
  if (first <= low && low + size <= end) {
    nodes_[node].cover += delta;
  } else {
    const uint64_t half = size / 2;
    for (int side = 0; side < 2; ++side) {
      // Appending may reallocate the vector, so nodes are reached by index here and no reference
      // is held across the call.
      if (nodes_[node].child[side] == 0) {
        const auto index = static_cast<uint32_t>(nodes_.size());
        nodes_.emplace_back();
        nodes_[node].child[side] = index;
      }
      update(nodes_[node].child[side], low + side * half, half, first, end, delta);
    }
  }
  // A cover stays on the node it was added to and is not pushed down, so a removal must use the
  // bounds of its addition. Fullness is recomputed after the children, from the bottom up.
  const Node& n = nodes_[node];
  nodes_[node].full =
      n.cover > 0 || (n.child[0] != 0 && n.child[1] != 0 && nodes_[n.child[0]].full && nodes_[n.child[1]].full);
}

// The depth is bounded by the 63 halvings of the column range.
std::optional<uint64_t> OccupiedColumns::find(uint32_t node, uint64_t low, uint64_t size, uint64_t column) const {
  const Node& n = nodes_[node];
  if (n.full) return std::nullopt;
  // Without children and not full, the whole range is free.
  if (n.child[0] == 0 && n.child[1] == 0) return std::max(low, column);
  const uint64_t half = size / 2;
  if (column < low + half) {
    if (auto left = find_child(n.child[0], low, half, column)) return left;
  }
  return find_child(n.child[1], low + half, half, std::max(column, low + half));
}

std::optional<uint64_t> OccupiedColumns::find_child(uint32_t child, uint64_t low, uint64_t size,
                                                    uint64_t column) const {
  if (child == 0) return std::max(low, column);
  return find(child, low, size, column);
}

void SpanningCells::start_row(uint64_t row) {
  // The spans held while the previous row was placed start applying here.
  for (const Expiry& e : starting_) {
    occupied_.add(std::get<1>(e), std::get<2>(e), 1);
    expiries_.push(e);
  }
  starting_.clear();
  // A span held until row 5 while row 2 is placed covers rows 3 and 4 and is dropped here at the
  // start of row 5. The queue has the smallest end row on top.
  while (!expiries_.empty() && std::get<0>(expiries_.top()) <= row) {
    occupied_.add(std::get<1>(expiries_.top()), std::get<2>(expiries_.top()), -1);
    expiries_.pop();
  }
}

}  // namespace qmd::pagination
