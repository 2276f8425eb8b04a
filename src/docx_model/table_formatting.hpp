// Table formatting (the content of a w:tblPr) and the measurement, margin,
// look and floating-position records it holds.
#pragma once

#include <optional>
#include <string>

#include "docx_model/boxed.hpp"
#include "docx_model/borders.hpp"
#include "docx_model/run_formatting_colors.hpp"
#include "base/special_members.hpp"

namespace qmd::docx {

// A width or distance with the name of its unit ("dxa" twips, "pct" fiftieths
// of a percent, "auto", "nil"), kept as the document states it.
struct TableMeasurement {
  double value = 0;
  std::string type;
  friend bool operator==(const TableMeasurement&, const TableMeasurement&) = default;
};

struct CellMargins {
  std::optional<TableMeasurement> top;
  std::optional<TableMeasurement> bottom;
  std::optional<TableMeasurement> left;
  std::optional<TableMeasurement> right;
  std::optional<TableMeasurement> start;
  std::optional<TableMeasurement> end;
  friend bool operator==(const CellMargins&, const CellMargins&) = default;
};
QMD_BOX_MEMBERS_DECLARED(CellMargins);

// Which conditional formats of the table style apply, with the mask text as
// written; an absent flag means the document did not say.
struct TableLook {
  std::optional<bool> first_column;
  std::optional<bool> first_row;
  std::optional<bool> last_column;
  std::optional<bool> last_row;
  std::optional<bool> no_h_band;
  std::optional<bool> no_v_band;
  std::optional<std::string> value;
  friend bool operator==(const TableLook&, const TableLook&) = default;
};

struct FloatingTableProperties {
  std::optional<std::string> horz_anchor;
  std::optional<std::string> vert_anchor;
  std::optional<double> tblp_x;
  std::optional<std::string> tblp_x_spec;
  std::optional<double> tblp_y;
  std::optional<std::string> tblp_y_spec;
  std::optional<double> top_from_text;
  std::optional<double> bottom_from_text;
  std::optional<double> left_from_text;
  std::optional<double> right_from_text;
  friend bool operator==(const FloatingTableProperties&, const FloatingTableProperties&) = default;
};
QMD_BOX_MEMBERS_DECLARED(FloatingTableProperties);

struct TableFormatting {
  std::optional<TableMeasurement> width;
  std::optional<std::string> justification;
  std::optional<TableMeasurement> cell_spacing;
  std::optional<TableMeasurement> indent;
  OptionalBox<Borders> borders;
  OptionalBox<CellMargins> cell_margins;
  std::optional<std::string> layout;
  std::optional<std::string> style_id;
  std::optional<TableLook> look;
  std::optional<ShadingProperties> shading;
  std::optional<std::string> overlap;
  OptionalBox<FloatingTableProperties> floating;
  std::optional<bool> bidi;
  std::optional<double> style_row_band_size;
  std::optional<double> style_col_band_size;
  QMD_RECORD_MEMBERS_DECLARED(TableFormatting);
};
QMD_BOX_MEMBERS_DECLARED(TableFormatting);

}  // namespace qmd::docx

