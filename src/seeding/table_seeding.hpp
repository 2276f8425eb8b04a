// A model table turned into what its table embed carries: the table, row and cell attribute
// maps, the content of each cell's story and the paragraph properties the table style gives it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "json/value.hpp"
#include "seeding/seed_context.hpp"
#include "seeding/table_merges.hpp"

namespace qmd::seeding {

struct SeededCell {
  std::vector<json::Value> content;
  // The table style's paragraph properties for this cell; row seeding fills it.
  std::optional<json::Value> conditional_format;
  json::Object attributes;
  friend bool operator==(const SeededCell&, const SeededCell&) = default;
};

struct SeededRow {
  // Never empty: a row without a cell of its own gets one synthetic cell across the grid.
  std::vector<SeededCell> cells;
  json::Object attributes;
};

struct SeededTable {
  std::vector<SeededRow> rows;
  json::Object attributes;
};

// The table's columns as rows and cells see them, worked out once per table so that no row
// pays for a walk over the whole table.
struct TableGridView {
  // "columnWidths"' length when it is a non-empty array, else the widest row's sum of spans.
  uint64_t grid_columns = 0;
  // Set when the column widths have a positive total.
  std::optional<double> table_width;
  // Running sums of the widths, each the rounded sum and its rounding error, so that a span's
  // width is a subtraction rather than a walk: a row cell spanning every column of a wide grid
  // would otherwise cost the grid's width once per row.
  std::vector<double> prefix_widths;
  std::vector<double> prefix_errors;
};

TableGridView table_grid_view(const json::Value& table);

// The view of the grid `widths` give (NaN for a width that is not a number); without widths,
// `columns` columns and no table width.
TableGridView grid_view(std::span<const double> widths, uint64_t columns);

// The width share of `span` grid columns from `start`, as a whole percentage; only with widths.
std::optional<double> width_percentage(const TableGridView& view, uint64_t start, uint64_t span);

// The region names a table style can give paragraph properties to, in the order they apply.
enum class TableRegion : uint8_t {
  band1_horz, band2_horz, band1_vert, band2_vert, first_col, last_col, first_row, last_row,
  nw_cell, ne_cell, sw_cell, se_cell,
};
inline constexpr size_t kTableRegionCount = 12;

// Of each region, the "pPr" of the first "tblStylePr" element naming it (nullptr for none);
// found once per table.
struct StyleRegions {
  bool any = false;
  std::array<const json::Value*, kTableRegionCount> paragraph_properties{};
};

StyleRegions style_regions(const json::Value* table_style);

struct RowSeedContext {
  uint64_t column_count = 0;
  bool cell_content = true;
  const json::Value* table_style = nullptr;
  const json::Value* table_borders = nullptr;
  std::optional<json::Value> default_cell_margins;
  const json::Value* theme = nullptr;
  TableGridView grid;
  StyleRegions regions;
};

struct CellSeedContext {
  std::optional<double> width_percentage;
  uint64_t row_span = 1;
  const json::Value* table_borders = nullptr;
  const json::Value* default_cell_margins = nullptr;
  const json::Value* theme = nullptr;
  bool header = false;
  bool first_row = false;
  bool last_row = false;
  bool first_column = false;
  bool last_column = false;
  bool bidi = false;
  // Without it the cell's own content is not read and the seeded cell holds none.
  bool cell_content = true;
};

// Whether seeded cells carry a copy of their content. A caller that seeds the cells' stories
// from the table itself omits it, so that no cell content (nested tables included) is copied.
enum class CellContent : uint8_t { copied, omitted };

// What a cell without content of its own holds: one empty paragraph.
json::Value empty_cell_paragraph();

// `theme` is the seeding context's theme (nullptr without one); `compatibility_mode` 12 means none.
// With CellContent::copied a cell without content gets empty_cell_paragraph(); with
// CellContent::omitted every seeded cell's content is left empty for the caller to give.
SeededTable seed_table(const json::Value& table, const SeedStyles& styles, const json::Value* theme,
                       uint8_t compatibility_mode, CellContent cell_content = CellContent::copied);

// What seed_table reads of the table but its rows: the table's attribute map, and the context
// its rows are seeded in, but for the column count and the grid, which depend on the rows.
struct TableSeedStart {
  json::Object attributes;
  RowSeedContext rows;
};
TableSeedStart seed_table_start(const json::Value& table, const SeedStyles& styles, const json::Value* theme,
                                uint8_t compatibility_mode, CellContent cell_content);

SeededRow seed_table_row(const json::Value& row, const json::Value& table, uint64_t row_index,
                         const MergeRows& merges, const RowSeedContext& context);

// The row's attribute map, of its "formatting", "structuralChange" and "propertyChanges".
json::Object seeded_row_attributes(const json::Value& row);

// What the cells of row `row_index` of `row_count` share, `table_formatting` the table's
// "formatting".
CellSeedContext row_cell_context(const json::Value* table_formatting, uint64_t row_index, uint64_t row_count,
                                 const RowSeedContext& context);

// The one cell across `columns` grid columns a row without a cell of its own gets.
json::Value synthetic_row_cell(uint64_t columns);

SeededCell seed_table_cell(const json::Value& cell, const CellSeedContext& context);

// {"revisionId", "author", "date"} from the info's "id", "author" and "date", each null when
// missing.
json::Object revision_info_object(const json::Value* info);

// The paragraph properties the table style gives the cell from `start_column` to
// `next_start_column` (counted without the row's gridBefore), its regions laid over its "pPr".
std::optional<json::Value> conditional_paragraph_properties(const json::Value& table, const json::Value* table_style,
                                                            uint64_t row_index, uint64_t start_column,
                                                            uint64_t next_start_column, uint64_t column_count);

// The same with the style's regions already found.
std::optional<json::Value> conditional_paragraph_properties(const json::Value& table, const json::Value* table_style,
                                                            const StyleRegions& regions, uint64_t row_index,
                                                            uint64_t start_column, uint64_t next_start_column,
                                                            uint64_t column_count);

// Where a row stands in its table, as the conditional regions read it.
struct TableRowPlace {
  uint64_t row_index = 0;
  uint64_t row_count = 0;
  // The row's gridBefore as a count.
  uint64_t grid_before = 0;
};

// The same with the table's "formatting" and the row's place already read.
std::optional<json::Value> conditional_paragraph_properties(const json::Value* table_formatting,
                                                            const json::Value* table_style,
                                                            const StyleRegions& regions, const TableRowPlace& place,
                                                            uint64_t start_column, uint64_t next_start_column,
                                                            uint64_t column_count);

// One object per row: {"attributes", "cells": [{"attributes", "conditionalFormat"?}]}, and the
// table's "attributes", as tests and the hook compare them.
json::Value seeded_table_to_json(const SeededTable& table);

}  // namespace qmd::seeding
