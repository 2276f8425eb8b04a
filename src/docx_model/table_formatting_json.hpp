// The JSON descriptions of the records in docx_model/table_formatting.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/table_formatting.hpp"
#include "docx_model/boxed_json.hpp"
#include "docx_model/borders_json.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<TableMeasurement>> Tag>
auto describe_json(Tag) {
  return json::record<TableMeasurement>("TableMeasurement",
      json::field(&TableMeasurement::value, "value"),
      json::field(&TableMeasurement::type, "type"));
}

template <std::same_as<json::type_tag<CellMargins>> Tag>
auto describe_json(Tag) {
  return json::record<CellMargins>("CellMargins",
      json::field(&CellMargins::top, "top"),
      json::field(&CellMargins::bottom, "bottom"),
      json::field(&CellMargins::left, "left"),
      json::field(&CellMargins::right, "right"),
      json::field(&CellMargins::start, "start"),
      json::field(&CellMargins::end, "end"));
}

template <std::same_as<json::type_tag<TableLook>> Tag>
auto describe_json(Tag) {
  return json::record<TableLook>("TableLook",
      json::field(&TableLook::first_column, "firstColumn"),
      json::field(&TableLook::first_row, "firstRow"),
      json::field(&TableLook::last_column, "lastColumn"),
      json::field(&TableLook::last_row, "lastRow"),
      json::field(&TableLook::no_h_band, "noHBand"),
      json::field(&TableLook::no_v_band, "noVBand"),
      json::field(&TableLook::value, "value"));
}

template <std::same_as<json::type_tag<FloatingTableProperties>> Tag>
auto describe_json(Tag) {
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

template <std::same_as<json::type_tag<TableFormatting>> Tag>
auto describe_json(Tag) {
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

// Their codecs are lowered once, in block_formatting_json.cpp.
#define QMD_TABLE_FORMATTING_JSON_RECORDS(X) \
  X(::qmd::docx::TableMeasurement) \
  X(::qmd::docx::CellMargins) \
  X(::qmd::docx::TableLook) \
  X(::qmd::docx::FloatingTableProperties) \
  X(::qmd::docx::TableFormatting)
QMD_TABLE_FORMATTING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
