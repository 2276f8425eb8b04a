// A table the caller described row by row and cell by cell. Cells hold blocks of any kind, tables
// included, so the records nest through the block union; nothing here bounds the nesting, which
// the text reader's depth limit does. Strings and JSON values are the caller's, held unread;
// spans are numbers, not integers, and nothing ties a span to the grid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/boxed.hpp"
#include "json/value.hpp"
#include "layout_input/block_parts.hpp"
#include "layout_input/table_borders.hpp"

namespace qmd::layout {

struct LayoutBlock;

// Most cells have neither borders of their own nor a tracked change: both are held out of line,
// as cells are the most numerous records of a table.
struct TableCell {
  std::optional<std::string> text_direction;
  BlockId id;
  std::vector<LayoutBlock> blocks;
  std::optional<double> col_span;
  std::optional<double> row_span;
  std::optional<double> width;
  std::optional<double> width_value;
  std::optional<std::string> width_type;
  std::optional<PreferredWidth> preferred_width;
  std::optional<uint64_t> grid_start;
  std::optional<double> min_content_width;
  std::optional<double> max_content_width;
  std::optional<std::string> vertical_align;
  std::optional<std::string> background;
  json::Boxed<CellBorders> borders;
  std::optional<BoxEdges> padding;
  std::optional<bool> no_wrap;
  json::Boxed<json::Value> tracked_marker;
  friend bool operator==(const TableCell&, const TableCell&) = default;
};

struct TableRow {
  BlockId id;
  std::vector<TableCell> cells;
  std::optional<double> height;
  std::optional<std::string> height_rule;
  std::optional<bool> is_header;
  std::optional<bool> cant_split;
  std::optional<uint64_t> grid_before;
  std::optional<uint64_t> grid_after;
  std::optional<PreferredWidth> width_before;
  std::optional<PreferredWidth> width_after;
  json::Boxed<json::Value> tracked_ins;
  json::Boxed<json::Value> tracked_del;
  friend bool operator==(const TableRow&, const TableRow&) = default;
};

struct TableBlock {
  SdtGroups sdt_groups;
  BlockId id;
  std::vector<TableRow> rows;
  std::optional<std::vector<double>> column_widths;
  std::optional<std::vector<double>> grid_widths;
  std::optional<double> width;
  std::optional<std::string> width_type;
  std::optional<PreferredWidth> preferred_width;
  std::optional<std::string> layout_mode;
  std::optional<std::string> width_algorithm;
  std::optional<json::Value> style_cascade;
  std::optional<std::string> background;
  std::optional<std::string> justification;
  std::optional<bool> bidi;
  std::optional<double> indent;
  json::Boxed<FloatingTablePosition> floating;
  std::optional<uint8_t> compatibility_mode;
  std::optional<double> cell_margin_left;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  friend bool operator==(const TableBlock&, const TableBlock&) = default;
};

}  // namespace qmd::layout
