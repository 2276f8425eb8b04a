// Row and cell formatting (the content of w:trPr and w:tcPr) and the
// conditional-format flags of w:cnfStyle.
#pragma once

#include <optional>
#include <string>

#include "docx_model/boxed.hpp"
#include "docx_model/borders.hpp"
#include "docx_model/run_formatting_colors.hpp"
#include "docx_model/table_formatting.hpp"
#include "base/special_members.hpp"

namespace qmd::docx {

// Flags telling which regions of a table style apply to a row or cell: edge rows and columns,
// alternating bands and the four corners. Rows and cells each hold their own optional set.
// Equality is memberwise, so an absent flag differs from one that is false.
struct ConditionalFormatStyle {
  std::optional<bool> first_row;
  std::optional<bool> last_row;
  std::optional<bool> first_column;
  std::optional<bool> last_column;
  // Horizontal bands are groups of rows, vertical bands groups of columns.
  std::optional<bool> odd_h_band;
  std::optional<bool> even_h_band;
  std::optional<bool> odd_v_band;
  std::optional<bool> even_v_band;
  std::optional<bool> nw_cell;
  std::optional<bool> ne_cell;
  std::optional<bool> sw_cell;
  std::optional<bool> se_cell;
  friend bool operator==(const ConditionalFormatStyle&, const ConditionalFormatStyle&) = default;
};

struct TableRowFormatting {
  std::optional<TableMeasurement> height;
  // Says how height is to be taken, for instance as an exact value or as a minimum.
  std::optional<std::string> height_rule;
  // Marks a row that is repeated at the top of each page the table continues on.
  std::optional<bool> header;
  std::optional<bool> cant_split;
  std::optional<std::string> justification;
  std::optional<bool> hidden;
  std::optional<ConditionalFormatStyle> conditional_format;
  // Grid columns left empty before the first cell: with 2, the first cell starts in the third grid
  // column.
  std::optional<double> grid_before;
  std::optional<double> grid_after;
  // The preferred width of the space that grid_before skips; it is a measurement, not a column
  // count.
  std::optional<TableMeasurement> width_before;
  std::optional<TableMeasurement> width_after;
  QMD_RECORD_MEMBERS_DECLARED(TableRowFormatting);
};
QMD_BOX_MEMBERS_DECLARED(TableRowFormatting);

struct TableCellFormatting {
  std::optional<TableMeasurement> width;
  OptionalBox<Borders> borders;
  OptionalBox<CellMargins> margins;
  std::optional<ShadingProperties> shading;
  std::optional<std::string> vertical_align;
  std::optional<std::string> text_direction;
  // The number of grid columns the cell covers, so a row's cell count can be smaller than its
  // column count.
  std::optional<double> grid_span;
  std::optional<std::string> v_merge;  // "restart" or "continue"
  std::optional<bool> fit_text;
  std::optional<bool> no_wrap;
  // Leaves the end-of-cell mark out of the row's height, which lets an empty cell be lower than a
  // line of text.
  std::optional<bool> hide_mark;
  std::optional<ConditionalFormatStyle> conditional_format;
  QMD_RECORD_MEMBERS_DECLARED(TableCellFormatting);
};
QMD_BOX_MEMBERS_DECLARED(TableCellFormatting);

}  // namespace qmd::docx

