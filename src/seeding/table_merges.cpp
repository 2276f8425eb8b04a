/*
 * Works out which cells of a JSON table form vertical merges and how many rows each merge covers.
 * placed_rows gives each cell a start column and a merge mark; vertical_merges walks those lists
 * from the top row down and turns the marks into entries of row span and continuation. merge_at
 * finds one entry by binary search, which relies on each row's entries being in ascending column
 * order. vertical_merge_map and story_cell_indices run the same two steps and return the result in
 * other shapes.
 */
#include "seeding/table_merges.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "seeding/json_lookup.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

MergeMark mark_of(const Value& cell) {
  const std::string* mark = string_of(member(member(cell, "formatting"), "vMerge"));
  if (mark == nullptr) return MergeMark::none;
  if (*mark == "restart") return MergeMark::restart;
  if (*mark == "continue") return MergeMark::continuation;
  return MergeMark::none;
}

// Sets the entry of the row's cells starting at `column`, the last start column met so far.
void set_entry(MergeRow& row, uint64_t column, VerticalMergeEntry entry) {
  // Comparing with the last entry is enough because start columns never decrease along a row. A
  // cell behind one with a span of 0 starts at the same column and overwrites its entry, so the
  // columns of a row stay unique and ascending for the binary searches.
  if (!row.empty() && row.back().first == column) {
    row.back().second = entry;
  } else {
    row.emplace_back(column, entry);
  }
}

}  // namespace

uint64_t saturating_count(const Value& number) {
  switch (number.kind()) {
    case Value::Kind::unsigned_integer: return number.as_u64();
    case Value::Kind::signed_integer: return number.as_i64() < 0 ? 0 : static_cast<uint64_t>(number.as_i64());
    case Value::Kind::floating: return saturating_count(number.as_f64_exact());
    default: return 0;
  }
}

uint64_t saturating_count(double d) {
  // The negated comparison also catches NaN, for which d > 0 is false; casting NaN to an integer
  // would be undefined.
  if (!(d > 0)) return 0;
  // 2^64 is the first double past the range; every double below it converts exactly.
  if (d >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(d);
}

uint64_t cell_grid_span(const Value& cell) {
  const Value* span = member(member(cell, "formatting"), "gridSpan");
  return span != nullptr && span->is_number() ? saturating_count(*span) : 1;
}

std::vector<std::vector<PlacedCell>> placed_rows(const Value& table) {
  std::vector<std::vector<PlacedCell>> out;
  const json::Array* rows = array_of(member(table, "rows"));
  if (rows == nullptr) return out;
  out.resize(rows->size());
  for (uint64_t row = 0; row < rows->size(); ++row) {
    const json::Array* cells = array_of(member((*rows)[row], "cells"));
    // A row without a cell array keeps its empty list, so that list indices still match the
    // elements of "rows".
    if (cells == nullptr) continue;
    out[row].reserve(cells->size());
    uint64_t column = 0;
    for (const Value& cell : *cells) {
      out[row].push_back({column, mark_of(cell)});
      // The next cell starts after the spans so far: spans of 2, 1 and 1 start at columns 0, 2 and
      // 3.
      column = saturating_add(column, cell_grid_span(cell));
    }
  }
  return out;
}

// Rows must be taken top down, because a continuation adds 1 to the entry of the row where its
// merge began. A restart in row 0 continued in rows 1 and 2, each beside an unmarked cell, ends as
// {3, false} in row 0 and {1, true} in the other two.
MergeRows vertical_merges(const std::vector<std::vector<PlacedCell>>& rows) {
  MergeRows merges(rows.size());
  // Start column to the row where the merge open in that column began.
  std::map<uint64_t, uint64_t> open;
  for (uint64_t row = 0; row < rows.size(); ++row) {
    const std::vector<PlacedCell>& placed = rows[row];
    if (placed.empty()) continue;
    MergeRow& entries = merges[row];
    entries.reserve(placed.size());

    bool whole_row = !open.empty();
    for (const PlacedCell& c : placed) {
      if (!whole_row) break;
      whole_row = c.mark == MergeMark::continuation && open.count(c.column) != 0;
    }
    if (whole_row) {
      // A row made only of continuations would vanish; it stands on its own and ends them.
      for (const PlacedCell& c : placed) {
        // The origin keeps the span counted so far, and a continuation below this row no longer
        // finds the merge open.
        open.erase(c.column);
        set_entry(entries, c.column, {1, false});
      }
      continue;
    }

    for (const PlacedCell& c : placed) {
      if (c.mark == MergeMark::restart) {
        open[c.column] = row;
        set_entry(entries, c.column, {1, false});
      } else if (c.mark == MergeMark::continuation) {
        auto origin = open.find(c.column);
        // A continuation with no merge open at its start column is treated as an ordinary cell, so
        // it still gets a story.
        if (origin == open.end()) {
          set_entry(entries, c.column, {1, false});
          continue;
        }
        // The origin's entry, in an earlier row or earlier in this one.
        MergeRow& origin_row = merges[origin->second];
        auto entry = std::lower_bound(origin_row.begin(), origin_row.end(), c.column,
                                      [](const auto& e, uint64_t column) { return e.first < column; });
        if (entry != origin_row.end() && entry->first == c.column) {
          entry->second.row_span = saturating_add(entry->second.row_span, 1);
        }
        set_entry(entries, c.column, {1, true});
      } else {
        // An unmarked cell ends the merge open at its own start column; merges at other columns
        // stay open.
        if (!open.empty()) open.erase(c.column);
        set_entry(entries, c.column, {1, false});
      }
    }
  }
  return merges;
}

const VerticalMergeEntry* merge_at(const MergeRows& merges, uint64_t row, uint64_t column) {
  if (row >= merges.size()) return nullptr;
  const MergeRow& entries = merges[row];
  auto entry = std::lower_bound(entries.begin(), entries.end(), column,
                                [](const auto& e, uint64_t c) { return e.first < c; });
  return entry != entries.end() && entry->first == column ? &entry->second : nullptr;
}

VerticalMergeMap vertical_merge_map(const Value& table) {
  VerticalMergeMap map;
  const MergeRows merges = vertical_merges(placed_rows(table));
  for (uint64_t row = 0; row < merges.size(); ++row)
    for (const auto& [column, entry] : merges[row]) map.emplace(std::make_pair(row, column), entry);
  return map;
}

std::vector<std::vector<uint64_t>> story_cell_indices(const Value& table) {
  std::vector<std::vector<uint64_t>> out;
  const std::vector<std::vector<PlacedCell>> rows = placed_rows(table);
  if (!array_of(member(table, "rows"))) return out;
  const MergeRows merges = vertical_merges(rows);
  out.resize(rows.size());
  for (uint64_t row = 0; row < rows.size(); ++row) {
    for (uint64_t i = 0; i < rows[row].size(); ++i) {
      const VerticalMergeEntry* entry = merge_at(merges, row, rows[row][i].column);
      if (entry == nullptr || !entry->continuation) out[row].push_back(i);
    }
  }
  return out;
}

}  // namespace qmd::seeding
