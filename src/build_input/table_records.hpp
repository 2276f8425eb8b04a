// Tables in the builder's input: the block with its rows and cells, a cell's borders, padding
// and tracked-change marker, and the measures of a table, its rows and its cells. A cell holds
// blocks and its measure holds measures, tables again among them, so these records nest through
// the block and measure unions (build_input/measured_blocks.hpp) as deep as the input goes; the
// reader's depth bound keeps that, and with it every copy and destruction, bounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "build_input/paragraph_parts.hpp"
#include "build_input/revision_records.hpp"
#include "json/boxed.hpp"
#include "json/value.hpp"
#include "layout_input/table_borders.hpp"

namespace qmd::build_input {

struct BlockIn;
struct MeasureIn;

struct CellBordersIn {
  std::optional<BorderEdgeIn> top;
  std::optional<BorderEdgeIn> right;
  std::optional<BorderEdgeIn> bottom;
  std::optional<BorderEdgeIn> left;
  friend bool operator==(const CellBordersIn&, const CellBordersIn&) = default;
};

// Inner margins in px; none leaves that side to the table's default.
struct CellPaddingIn {
  std::optional<double> top;
  std::optional<double> right;
  std::optional<double> bottom;
  std::optional<double> left;
  friend bool operator==(const CellPaddingIn&, const CellPaddingIn&) = default;
};

struct CellMarkerIn {
  CellRevisionKindIn kind = CellRevisionKindIn::ins;
  RevisionInfoIn info;
  friend bool operator==(const CellMarkerIn&, const CellMarkerIn&) = default;
};

// Cells are the most numerous records of a table and most have neither borders, padding nor a
// tracked change of their own: those are held out of line. Spans are read as given (0 counts as
// 1 for the painter, which bounds its own loops).
struct TableCellIn {
  std::optional<std::string> text_direction;
  std::vector<BlockIn> blocks;  // measured by position in the cell measure's blocks
  std::optional<uint32_t> col_span;
  std::optional<uint32_t> row_span;
  std::optional<std::string> background;
  json::Boxed<CellBordersIn> borders;
  json::Boxed<CellPaddingIn> padding;
  std::optional<std::string> vertical_align;
  std::optional<bool> no_wrap;
  json::Boxed<CellMarkerIn> tracked_marker;
  friend bool operator==(const TableCellIn&, const TableCellIn&) = default;
};

struct TableRowIn {
  std::vector<TableCellIn> cells;
  std::optional<bool> is_header;
  json::Boxed<RevisionInfoIn> tracked_ins;
  json::Boxed<RevisionInfoIn> tracked_del;
  friend bool operator==(const TableRowIn&, const TableRowIn&) = default;
};

// The table's sizes come with its measure. `caption` and `description` have no key in the
// layout input, so on the pagination road they stay none.
struct TableBlockIn {
  std::vector<SdtGroupIn> sdt_groups;  // outermost first
  json::Value id;                      // as the layout input gave it; null is an identifier
  std::vector<TableRowIn> rows;
  std::optional<bool> bidi;
  std::optional<std::string> justification;
  std::optional<double> indent;
  std::optional<uint8_t> compatibility_mode;
  std::optional<double> cell_margin_left;
  std::optional<std::string> caption;
  std::optional<std::string> description;
  json::Boxed<layout::FloatingTablePosition> floating;  // the layout input's own record
  friend bool operator==(const TableBlockIn&, const TableBlockIn&) = default;
};

// Measures are found by position: the i-th row measure measures the i-th row, and reading does
// not compare their counts.
struct TableCellExtentIn {
  std::vector<MeasureIn> blocks;
  double width = 0;
  double height = 0;
  friend bool operator==(const TableCellExtentIn&, const TableCellExtentIn&) = default;
};

struct TableRowExtentIn {
  std::vector<TableCellExtentIn> cells;
  double height = 0;
  friend bool operator==(const TableRowExtentIn&, const TableRowExtentIn&) = default;
};

struct TableExtentIn {
  std::vector<TableRowExtentIn> rows;
  std::vector<double> column_widths;
  double total_width = 0;
  double total_height = 0;
  friend bool operator==(const TableExtentIn&, const TableExtentIn&) = default;
};

}  // namespace qmd::build_input
