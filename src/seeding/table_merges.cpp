#include "seeding/table_merges.hpp"

#include <cmath>
#include <string>

#include "seeding/json_lookup.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

struct PlacedCell {
  uint64_t column = 0;
  const std::string* mark = nullptr;
};

std::vector<PlacedCell> place_cells(const json::Array& cells) {
  std::vector<PlacedCell> placed;
  placed.reserve(cells.size());
  uint64_t column = 0;
  for (const Value& cell : cells) {
    placed.push_back({column, string_of(member(member(cell, "formatting"), "vMerge"))});
    column = saturating_add(column, cell_grid_span(cell));
  }
  return placed;
}

bool is_mark(const PlacedCell& c, std::string_view mark) { return c.mark != nullptr && *c.mark == mark; }

}  // namespace

uint64_t saturating_count(const Value& number) {
  switch (number.kind()) {
    case Value::Kind::unsigned_integer: return number.as_u64();
    case Value::Kind::signed_integer: return number.as_i64() < 0 ? 0 : static_cast<uint64_t>(number.as_i64());
    case Value::Kind::floating: {
      const double d = number.as_f64_exact();
      if (!(d > 0)) return 0;
      // 2^64 is the first double past the range; every double below it converts exactly.
      if (d >= 18446744073709551616.0) return UINT64_MAX;
      return static_cast<uint64_t>(d);
    }
    default: return 0;
  }
}

uint64_t cell_grid_span(const Value& cell) {
  const Value* span = member(member(cell, "formatting"), "gridSpan");
  return span != nullptr && span->is_number() ? saturating_count(*span) : 1;
}

VerticalMergeMap vertical_merge_map(const Value& table) {
  VerticalMergeMap map;
  const json::Array* rows = array_of(member(table, "rows"));
  if (rows == nullptr) return map;
  // Start column to the row where the merge open in that column began.
  std::map<uint64_t, uint64_t> open;
  for (uint64_t row = 0; row < rows->size(); ++row) {
    const json::Array* cells = array_of(member((*rows)[row], "cells"));
    if (cells == nullptr || cells->empty()) continue;
    const std::vector<PlacedCell> placed = place_cells(*cells);

    bool whole_row = !open.empty();
    for (const PlacedCell& c : placed) {
      if (!whole_row) break;
      whole_row = is_mark(c, "continue") && open.count(c.column) != 0;
    }
    if (whole_row) {
      // A row made only of continuations would vanish; it stands on its own and ends them.
      for (const PlacedCell& c : placed) {
        open.erase(c.column);
        map[{row, c.column}] = {1, false};
      }
      continue;
    }

    for (const PlacedCell& c : placed) {
      if (is_mark(c, "restart")) {
        open[c.column] = row;
        map[{row, c.column}] = {1, false};
      } else if (is_mark(c, "continue")) {
        auto origin = open.find(c.column);
        if (origin == open.end()) {
          map[{row, c.column}] = {1, false};
          continue;
        }
        if (auto entry = map.find({origin->second, c.column}); entry != map.end()) {
          entry->second.row_span = saturating_add(entry->second.row_span, 1);
        }
        map[{row, c.column}] = {1, true};
      } else {
        open.erase(c.column);
        map[{row, c.column}] = {1, false};
      }
    }
  }
  return map;
}

std::vector<std::vector<uint64_t>> story_cell_indices(const Value& table) {
  std::vector<std::vector<uint64_t>> out;
  const json::Array* rows = array_of(member(table, "rows"));
  if (rows == nullptr) return out;
  const VerticalMergeMap map = vertical_merge_map(table);
  out.resize(rows->size());
  for (uint64_t row = 0; row < rows->size(); ++row) {
    const json::Array* cells = array_of(member((*rows)[row], "cells"));
    if (cells == nullptr) continue;
    uint64_t column = 0;
    for (uint64_t i = 0; i < cells->size(); ++i) {
      auto entry = map.find({row, column});
      if (entry == map.end() || !entry->second.continuation) out[row].push_back(i);
      column = saturating_add(column, cell_grid_span((*cells)[i]));
    }
  }
  return out;
}

}  // namespace qmd::seeding
