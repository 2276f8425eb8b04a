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

template <std::same_as<json::type_tag<ConditionalFormatStyle>> Tag>
auto describe_json(Tag) {
  return json::record<ConditionalFormatStyle>("ConditionalFormatStyle",
      json::field(&ConditionalFormatStyle::first_row, "firstRow"),
      json::field(&ConditionalFormatStyle::last_row, "lastRow"),
      json::field(&ConditionalFormatStyle::first_column, "firstColumn"),
      json::field(&ConditionalFormatStyle::last_column, "lastColumn"),
      json::field(&ConditionalFormatStyle::odd_h_band, "oddHBand"),
      json::field(&ConditionalFormatStyle::even_h_band, "evenHBand"),
      json::field(&ConditionalFormatStyle::odd_v_band, "oddVBand"),
      json::field(&ConditionalFormatStyle::even_v_band, "evenVBand"),
      json::field(&ConditionalFormatStyle::nw_cell, "nwCell"),
      json::field(&ConditionalFormatStyle::ne_cell, "neCell"),
      json::field(&ConditionalFormatStyle::sw_cell, "swCell"),
      json::field(&ConditionalFormatStyle::se_cell, "seCell"));
}

template <std::same_as<json::type_tag<TableRowFormatting>> Tag>
auto describe_json(Tag) {
  return json::record<TableRowFormatting>("TableRowFormatting",
      json::field(&TableRowFormatting::height, "height"),
      json::field(&TableRowFormatting::height_rule, "heightRule"),
      json::field(&TableRowFormatting::header, "header"),
      json::field(&TableRowFormatting::cant_split, "cantSplit"),
      json::field(&TableRowFormatting::justification, "justification"),
      json::field(&TableRowFormatting::hidden, "hidden"),
      json::field(&TableRowFormatting::conditional_format, "conditionalFormat"),
      json::field(&TableRowFormatting::grid_before, "gridBefore"),
      json::field(&TableRowFormatting::grid_after, "gridAfter"),
      json::field(&TableRowFormatting::width_before, "widthBefore"),
      json::field(&TableRowFormatting::width_after, "widthAfter"));
}

template <std::same_as<json::type_tag<TableCellFormatting>> Tag>
auto describe_json(Tag) {
  return json::record<TableCellFormatting>("TableCellFormatting",
      json::field(&TableCellFormatting::width, "width"),
      json::field(&TableCellFormatting::borders, "borders"),
      json::field(&TableCellFormatting::margins, "margins"),
      json::field(&TableCellFormatting::shading, "shading"),
      json::field(&TableCellFormatting::vertical_align, "verticalAlign"),
      json::field(&TableCellFormatting::text_direction, "textDirection"),
      json::field(&TableCellFormatting::grid_span, "gridSpan"),
      json::field(&TableCellFormatting::v_merge, "vMerge"),
      json::field(&TableCellFormatting::fit_text, "fitText"),
      json::field(&TableCellFormatting::no_wrap, "noWrap"),
      json::field(&TableCellFormatting::hide_mark, "hideMark"),
      json::field(&TableCellFormatting::conditional_format, "conditionalFormat"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in block_formatting_json.cpp.
#define QMD_ROW_CELL_FORMATTING_JSON_RECORDS(X) \
  X(::qmd::docx::ConditionalFormatStyle) \
  X(::qmd::docx::TableRowFormatting) \
  X(::qmd::docx::TableCellFormatting)
QMD_ROW_CELL_FORMATTING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
