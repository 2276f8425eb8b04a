// The JSON descriptions of the records in docx_model/row_cell_formatting.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/boxed_json.hpp"
#include "docx_model/borders_json.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "docx_model/table_formatting_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Describes row and cell formatting and the conditional flags nested in both. The flags have one
// overload, reached from the conditionalFormat member of a row and of a cell alike, so their keys
// are the same in either place. Measurements, borders, margins and shading come from the included
// headers, and a change to those descriptions shows up in this JSON too.
template <std::same_as<json::type_tag<ConditionalFormatStyle>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The band letter stays a capital of its own, as in "oddHBand", and the corner keys start in
  // lower case, as in "nwCell".
  return json::record<R>("ConditionalFormatStyle",
      json::field(&R::first_row, "firstRow"),
      json::field(&R::last_row, "lastRow"),
      json::field(&R::first_column, "firstColumn"),
      json::field(&R::last_column, "lastColumn"),
      json::field(&R::odd_h_band, "oddHBand"),
      json::field(&R::even_h_band, "evenHBand"),
      json::field(&R::odd_v_band, "oddVBand"),
      json::field(&R::even_v_band, "evenVBand"),
      json::field(&R::nw_cell, "nwCell"),
      json::field(&R::ne_cell, "neCell"),
      json::field(&R::sw_cell, "swCell"),
      json::field(&R::se_cell, "seCell"));
}

template <std::same_as<json::type_tag<TableRowFormatting>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // height and the two widths are nested TableMeasurement records, while gridBefore and gridAfter
  // are plain numbers; a reader of this JSON has to expect both shapes among the similarly named
  // keys.
  return json::record<R>("TableRowFormatting",
      json::field(&R::height, "height"),
      json::field(&R::height_rule, "heightRule"),
      json::field(&R::header, "header"),
      json::field(&R::cant_split, "cantSplit"),
      json::field(&R::justification, "justification"),
      json::field(&R::hidden, "hidden"),
      json::field(&R::conditional_format, "conditionalFormat"),
      json::field(&R::grid_before, "gridBefore"),
      json::field(&R::grid_after, "gridAfter"),
      json::field(&R::width_before, "widthBefore"),
      json::field(&R::width_after, "widthAfter"));
}

template <std::same_as<json::type_tag<TableCellFormatting>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // borders and margins are boxed in the struct and shading is a plain optional, but all three are
  // listed in the same way: the type of the member pointer carries the difference, so changing how
  // a member is held needs no edit here.
  return json::record<R>("TableCellFormatting",
      json::field(&R::width, "width"),
      json::field(&R::borders, "borders"),
      json::field(&R::margins, "margins"),
      json::field(&R::shading, "shading"),
      json::field(&R::vertical_align, "verticalAlign"),
      json::field(&R::text_direction, "textDirection"),
      json::field(&R::grid_span, "gridSpan"),
      json::field(&R::v_merge, "vMerge"),
      json::field(&R::fit_text, "fitText"),
      json::field(&R::no_wrap, "noWrap"),
      json::field(&R::hide_mark, "hideMark"),
      json::field(&R::conditional_format, "conditionalFormat"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in block_formatting_json.cpp.
#define QMD_ROW_CELL_FORMATTING_JSON_RECORDS(X) \
  X(::qmd::docx::ConditionalFormatStyle) \
  X(::qmd::docx::TableRowFormatting) \
  X(::qmd::docx::TableCellFormatting)
// Needs the qualified names in the list, because it expands after the namespace has closed.
// ConditionalFormatStyle is listed along with the row and cell records that nest it, so it has a
// codec of its own.
QMD_ROW_CELL_FORMATTING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
