// The indexes of a text's piece list. Both are built on demand: an edit costs
// only the splice of the pieces it touched, and lookups after a run of edits pay
// once for the part of the index that the edits spoiled.
#include <algorithm>
#include <cassert>

#include "crdt/doc_state.hpp"

namespace qmd::crdt::detail {

namespace {
uint32_t live_units(const Piece& p) { return p.deleted ? 0 : p.len; }
}  // namespace

TextStore::Index& TextStore::made_index() {
  if (!index) index = std::make_unique<Index>();
  return *index;
}

UnitRef TextStore::unit(uint32_t live_index) {
  assert(live_index < live_len);
  Index& x = made_index();
  auto& live_before = x.live_before;
  size_t& positions_valid = x.positions_valid;
  if (live_before.size() < pieces.size()) live_before.resize(pieces.size());
  // Extend the valid prefix until it reaches the piece that holds the unit.
  while (positions_valid == 0 ||
         live_before[positions_valid - 1] + live_units(pieces[positions_valid - 1]) <= live_index) {
    const size_t p = positions_valid;
    live_before[p] = p == 0 ? 0 : live_before[p - 1] + live_units(pieces[p - 1]);
    ++positions_valid;
  }
  // Tombstones share the count of the live piece after them; the last piece whose
  // count is not above the index is that live piece.
  const auto end = live_before.begin() + static_cast<std::ptrdiff_t>(positions_valid);
  const auto p = static_cast<uint32_t>(std::upper_bound(live_before.begin(), end, live_index) - live_before.begin() - 1);
  return {p, live_index - live_before[p]};
}

uint32_t TextStore::position_of(uint32_t piece) {
  Index& x = made_index();
  auto& live_before = x.live_before;
  size_t& positions_valid = x.positions_valid;
  if (live_before.size() < pieces.size()) live_before.resize(pieces.size());
  while (positions_valid <= piece) {
    const size_t p = positions_valid;
    live_before[p] = p == 0 ? 0 : live_before[p - 1] + live_units(pieces[p - 1]);
    ++positions_valid;
  }
  return live_before[piece];
}

std::optional<UnitRef> TextStore::find_clock(uint64_t clock) {
  Index& x = made_index();
  auto& by_clock = x.by_clock;
  if (!x.clocks_valid) {
    by_clock.clear();
    by_clock.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) by_clock.push_back(static_cast<uint32_t>(i));
    // No two pieces share a clock: each unit has its own.
    std::sort(by_clock.begin(), by_clock.end(), [&](uint32_t a, uint32_t b) { return pieces[a].clock < pieces[b].clock; });
    x.clocks_valid = true;
  }
  auto it = std::upper_bound(by_clock.begin(), by_clock.end(), clock,
                             [&](uint64_t c, uint32_t piece) { return c < pieces[piece].clock; });
  if (it == by_clock.begin()) return std::nullopt;
  --it;
  const Piece& p = pieces[*it];
  if (clock - p.clock >= p.len) return std::nullopt;
  return UnitRef{*it, static_cast<uint32_t>(clock - p.clock)};
}

UnitRef TextStore::cursor_after(uint32_t n) {
  if (n == 0) return {0, 0};
  UnitRef u = unit(n - 1);
  if (++u.offset == pieces[u.piece].len) return {u.piece + 1, 0};
  return u;
}

void TextStore::replace(size_t from, size_t to, std::span<const Piece> with) {
  const size_t removed = to - from;
  const auto at = pieces.begin() + static_cast<std::ptrdiff_t>(from);
  if (with.size() > removed) {
    pieces.insert(at + static_cast<std::ptrdiff_t>(removed), with.size() - removed, Piece{});
  } else if (with.size() < removed) {
    pieces.erase(at + static_cast<std::ptrdiff_t>(with.size()), at + static_cast<std::ptrdiff_t>(removed));
  }
  std::copy(with.begin(), with.end(), pieces.begin() + static_cast<std::ptrdiff_t>(from));
  if (index) {
    index->positions_valid = std::min(index->positions_valid, from);
    index->clocks_valid = false;
  }
}

void TextStore::replace_all(std::vector<Piece>&& with) {
  pieces = std::move(with);
  if (index) {
    index->positions_valid = 0;
    index->clocks_valid = false;
  }
}

void TextStore::clear() {
  *this = TextStore{};
}

}  // namespace qmd::crdt::detail
