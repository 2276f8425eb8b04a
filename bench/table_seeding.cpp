// Seeding of the tables whose size a small file controls: one row of cells that each span
// 65,535 grid columns, a column merged down every row beside a plain cell, rows made only of
// continuations, and rows that each span a grid of as many fractional-width columns. Each at 1x,
// 2x and 4x 10,000; the time per cell should stay flat as the size doubles. Prints per shape and size: shape, cells, milliseconds (best of five).
#include <cstdio>
#include <string>

#include "best_time.hpp"
#include "json/value.hpp"
#include "seeding/table_seeding.hpp"

using namespace qmd;
using json::Value;

namespace {

Value cell(json::Object formatting) {
  json::Object c;
  c.put("content", Value(json::Array{Value(json::make_object({{"type", "paragraph"}, {"content", Value(json::Array{})}}))}));
  if (!formatting.empty()) c.put("formatting", Value(std::move(formatting)));
  return Value(std::move(c));
}

Value table_of(json::Array rows) { return Value(json::make_object({{"rows", Value(std::move(rows))}})); }

Value wide_row(uint32_t cells) {
  json::Array row;
  row.reserve(cells);
  for (uint32_t i = 0; i < cells; ++i) row.push_back(cell(json::make_object({{"gridSpan", 65535}})));
  return table_of(json::Array{Value(json::make_object({{"cells", Value(std::move(row))}}))});
}

// Two cells a row: the first restarts in row 0 and continues in every row below.
Value long_merge(uint32_t rows) {
  json::Array out;
  out.reserve(rows);
  for (uint32_t r = 0; r < rows; ++r) {
    json::Array cells{cell(json::make_object({{"vMerge", r == 0 ? "restart" : "continue"}})), cell({})};
    out.push_back(Value(json::make_object({{"cells", Value(std::move(cells))}})));
  }
  return table_of(std::move(out));
}

// Three cells a row, every one a continuation.
Value continuation_rows(uint32_t rows) {
  json::Array out;
  out.reserve(rows);
  for (uint32_t r = 0; r < rows; ++r) {
    json::Array cells;
    for (int c = 0; c < 3; ++c) cells.push_back(cell(json::make_object({{"vMerge", r == 0 ? "restart" : "continue"}})));
    out.push_back(Value(json::make_object({{"cells", Value(std::move(cells))}})));
  }
  return table_of(std::move(out));
}

// As many rows as grid columns of fractional width, each row one cell across the whole grid:
// every cell's width share sums the whole grid.
Value spanning_rows(uint32_t rows) {
  json::Array widths;
  widths.reserve(rows);
  for (uint32_t c = 0; c < rows; ++c) widths.push_back(Value::floating(100.5 + c % 7));
  json::Array out;
  out.reserve(rows);
  for (uint32_t r = 0; r < rows; ++r) {
    json::Array cells{cell(json::make_object({{"gridSpan", Value(uint64_t{rows})}}))};
    out.push_back(Value(json::make_object({{"cells", Value(std::move(cells))}})));
  }
  return Value(json::make_object({{"columnWidths", Value(std::move(widths))}, {"rows", Value(std::move(out))}}));
}

void measure(const char* shape, const Value& table, uint64_t cells) {
  const seeding::SeedStyles styles;
  size_t seeded_cells = 0;
  const double seconds = best_seconds(5, [&] {
    const seeding::SeededTable t = seeding::seed_table(table, styles, nullptr, 12);
    seeded_cells = 0;
    for (const auto& row : t.rows) seeded_cells += row.cells.size();
  });
  if (seeded_cells == 0) std::abort();
  std::printf("%s %llu %.3f\n", shape, static_cast<unsigned long long>(cells), seconds * 1e3);
}

}  // namespace

int main() {
  std::printf("shape cells ms\n");
  for (uint32_t scale : {1u, 2u, 4u}) {
    const uint32_t n = 10000 * scale;
    measure("wide_row", wide_row(n), n);
    measure("long_merge", long_merge(n), 2ull * n);
    measure("continuations", continuation_rows(n), 3ull * n);
    measure("spanning_rows", spanning_rows(n), n);
  }
}
