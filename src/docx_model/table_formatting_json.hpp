// The JSON descriptions of the records in docx_model/table_formatting.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/table_formatting.hpp"
#include "docx_model/boxed_json.hpp"
#include "docx_model/borders_json.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Both members are plain values, so a measurement cannot say that it is unset; the std::optional
// around it in CellMargins and TableFormatting does that. The number means nothing without its
// unit: a width of 50 percent is value 2500 with type "pct", since 50 times 50 fiftieths is 2500.
template <std::same_as<json::type_tag<TableMeasurement>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("TableMeasurement",
      json::field(&R::value, "value"),
      json::field(&R::type, "type"));
}

template <std::same_as<json::type_tag<CellMargins>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // left and right stand beside start and end as separate keys. Nothing here folds one pair into
  // the other, so a record that sets both pairs describes both.
  return json::record<R>("CellMargins",
      json::field(&R::top, "top"),
      json::field(&R::bottom, "bottom"),
      json::field(&R::left, "left"),
      json::field(&R::right, "right"),
      json::field(&R::start, "start"),
      json::field(&R::end, "end"));
}

template <std::same_as<json::type_tag<TableLook>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The two band flags are negative: noHBand true turns horizontal banding off. "value" is the
  // mask text, carried next to the flags without being checked against them.
  return json::record<R>("TableLook",
      json::field(&R::first_column, "firstColumn"),
      json::field(&R::first_row, "firstRow"),
      json::field(&R::last_column, "lastColumn"),
      json::field(&R::last_row, "lastRow"),
      json::field(&R::no_h_band, "noHBand"),
      json::field(&R::no_v_band, "noVBand"),
      json::field(&R::value, "value"));
}

template <std::same_as<json::type_tag<FloatingTableProperties>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Each axis has a number and a text key, such as tblpX and tblpXSpec. They are independent
  // optionals, so one, both or neither may be set.
  return json::record<R>("FloatingTableProperties",
      json::field(&R::horz_anchor, "horzAnchor"),
      json::field(&R::vert_anchor, "vertAnchor"),
      json::field(&R::tblp_x, "tblpX"),
      json::field(&R::tblp_x_spec, "tblpXSpec"),
      json::field(&R::tblp_y, "tblpY"),
      json::field(&R::tblp_y_spec, "tblpYSpec"),
      json::field(&R::top_from_text, "topFromText"),
      json::field(&R::bottom_from_text, "bottomFromText"),
      json::field(&R::left_from_text, "leftFromText"),
      json::field(&R::right_from_text, "rightFromText"));
}

template <std::same_as<json::type_tag<TableFormatting>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The boxed members (borders, cellMargins, floating) are listed in the same way as the
  // std::optional ones, so moving a member between the two kinds needs no change to its line here.
  return json::record<R>("TableFormatting",
      json::field(&R::width, "width"),
      json::field(&R::justification, "justification"),
      json::field(&R::cell_spacing, "cellSpacing"),
      json::field(&R::indent, "indent"),
      json::field(&R::borders, "borders"),
      json::field(&R::cell_margins, "cellMargins"),
      json::field(&R::layout, "layout"),
      json::field(&R::style_id, "styleId"),
      json::field(&R::look, "look"),
      json::field(&R::shading, "shading"),
      json::field(&R::overlap, "overlap"),
      json::field(&R::floating, "floating"),
      json::field(&R::bidi, "bidi"),
      json::field(&R::style_row_band_size, "styleRowBandSize"),
      json::field(&R::style_col_band_size, "styleColBandSize"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in block_formatting_json.cpp.
#define QMD_TABLE_FORMATTING_JSON_RECORDS(X) \
  X(::qmd::docx::TableMeasurement) \
  X(::qmd::docx::CellMargins) \
  X(::qmd::docx::TableLook) \
  X(::qmd::docx::FloatingTableProperties) \
  X(::qmd::docx::TableFormatting)
// The list names TableMeasurement, CellMargins, TableLook and FloatingTableProperties ahead of
// TableFormatting, which holds them. Borders and ShadingProperties are used by TableFormatting too
// but are absent from this list, as they are declared in other headers.
QMD_TABLE_FORMATTING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
