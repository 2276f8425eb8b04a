// Table formatting (the content of a w:tblPr) and the measurement, margin,
// look and floating-position records it holds.
#pragma once

#include <optional>
#include <string>

#include "docx_model/boxed.hpp"
#include "docx_model/borders.hpp"
#include "docx_model/run_formatting_colors.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// A width or distance with the name of its unit ("dxa" twips, "pct" fiftieths
// of a percent, "auto", "nil"), kept as the document states it.
struct TableMeasurement {
  double value = 0;
  std::string type;
  friend bool operator==(const TableMeasurement&, const TableMeasurement&) = default;
};

inline auto describe_json(json::type_tag<TableMeasurement>) {
  return json::record<TableMeasurement>("TableMeasurement",
      json::field(&TableMeasurement::value, "value"),
      json::field(&TableMeasurement::type, "type"));
}

struct CellMargins {
  std::optional<TableMeasurement> top;
  std::optional<TableMeasurement> bottom;
  std::optional<TableMeasurement> left;
  std::optional<TableMeasurement> right;
  std::optional<TableMeasurement> start;
  std::optional<TableMeasurement> end;
  friend bool operator==(const CellMargins&, const CellMargins&) = default;
};

inline auto describe_json(json::type_tag<CellMargins>) {
  return json::record<CellMargins>("CellMargins",
      json::field(&CellMargins::top, "top"),
      json::field(&CellMargins::bottom, "bottom"),
      json::field(&CellMargins::left, "left"),
      json::field(&CellMargins::right, "right"),
      json::field(&CellMargins::start, "start"),
      json::field(&CellMargins::end, "end"));
}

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

inline auto describe_json(json::type_tag<TableLook>) {
  return json::record<TableLook>("TableLook",
      json::field(&TableLook::first_column, "firstColumn"),
      json::field(&TableLook::first_row, "firstRow"),
      json::field(&TableLook::last_column, "lastColumn"),
      json::field(&TableLook::last_row, "lastRow"),
      json::field(&TableLook::no_h_band, "noHBand"),
      json::field(&TableLook::no_v_band, "noVBand"),
      json::field(&TableLook::value, "value"));
}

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

inline auto describe_json(json::type_tag<FloatingTableProperties>) {
  return json::record<FloatingTableProperties>("FloatingTableProperties",
      json::field(&FloatingTableProperties::horz_anchor, "horzAnchor"),
      json::field(&FloatingTableProperties::vert_anchor, "vertAnchor"),
      json::field(&FloatingTableProperties::tblp_x, "tblpX"),
      json::field(&FloatingTableProperties::tblp_x_spec, "tblpXSpec"),
      json::field(&FloatingTableProperties::tblp_y, "tblpY"),
      json::field(&FloatingTableProperties::tblp_y_spec, "tblpYSpec"),
      json::field(&FloatingTableProperties::top_from_text, "topFromText"),
      json::field(&FloatingTableProperties::bottom_from_text, "bottomFromText"),
      json::field(&FloatingTableProperties::left_from_text, "leftFromText"),
      json::field(&FloatingTableProperties::right_from_text, "rightFromText"));
}

struct TableFormatting {
  std::optional<TableMeasurement> width;
  std::optional<std::string> justification;
  std::optional<TableMeasurement> cell_spacing;
  std::optional<TableMeasurement> indent;
  OptionalBox<Borders> borders;
  std::optional<CellMargins> cell_margins;
  std::optional<std::string> layout;
  std::optional<std::string> style_id;
  std::optional<TableLook> look;
  std::optional<ShadingProperties> shading;
  std::optional<std::string> overlap;
  std::optional<FloatingTableProperties> floating;
  std::optional<bool> bidi;
  std::optional<double> style_row_band_size;
  std::optional<double> style_col_band_size;
  friend bool operator==(const TableFormatting&, const TableFormatting&) = default;
};

inline auto describe_json(json::type_tag<TableFormatting>) {
  return json::record<TableFormatting>("TableFormatting",
      json::field(&TableFormatting::width, "width"),
      json::field(&TableFormatting::justification, "justification"),
      json::field(&TableFormatting::cell_spacing, "cellSpacing"),
      json::field(&TableFormatting::indent, "indent"),
      json::field(&TableFormatting::borders, "borders"),
      json::field(&TableFormatting::cell_margins, "cellMargins"),
      json::field(&TableFormatting::layout, "layout"),
      json::field(&TableFormatting::style_id, "styleId"),
      json::field(&TableFormatting::look, "look"),
      json::field(&TableFormatting::shading, "shading"),
      json::field(&TableFormatting::overlap, "overlap"),
      json::field(&TableFormatting::floating, "floating"),
      json::field(&TableFormatting::bidi, "bidi"),
      json::field(&TableFormatting::style_row_band_size, "styleRowBandSize"),
      json::field(&TableFormatting::style_col_band_size, "styleColBandSize"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_TABLE_FORMATTING_JSON_RECORDS(X) \
  X(::qmd::docx::TableFormatting)
QMD_TABLE_FORMATTING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
