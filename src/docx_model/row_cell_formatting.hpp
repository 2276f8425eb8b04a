// Row and cell formatting (the content of w:trPr and w:tcPr) and the
// conditional-format flags of w:cnfStyle.
#pragma once

#include <optional>
#include <string>

#include "docx_model/boxed.hpp"
#include "docx_model/borders.hpp"
#include "docx_model/run_formatting_colors.hpp"
#include "docx_model/table_formatting.hpp"
#include "json/record.hpp"

namespace qmd::docx {

struct ConditionalFormatStyle {
  std::optional<bool> first_row;
  std::optional<bool> last_row;
  std::optional<bool> first_column;
  std::optional<bool> last_column;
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

inline auto describe_json(json::type_tag<ConditionalFormatStyle>) {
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

struct TableRowFormatting {
  std::optional<TableMeasurement> height;
  std::optional<std::string> height_rule;
  std::optional<bool> header;
  std::optional<bool> cant_split;
  std::optional<std::string> justification;
  std::optional<bool> hidden;
  std::optional<ConditionalFormatStyle> conditional_format;
  std::optional<double> grid_before;
  std::optional<double> grid_after;
  std::optional<TableMeasurement> width_before;
  std::optional<TableMeasurement> width_after;
  friend bool operator==(const TableRowFormatting&, const TableRowFormatting&) = default;
};

inline auto describe_json(json::type_tag<TableRowFormatting>) {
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

struct TableCellFormatting {
  std::optional<TableMeasurement> width;
  OptionalBox<Borders> borders;
  std::optional<CellMargins> margins;
  std::optional<ShadingProperties> shading;
  std::optional<std::string> vertical_align;
  std::optional<std::string> text_direction;
  std::optional<double> grid_span;
  std::optional<std::string> v_merge;  // "restart" or "continue"
  std::optional<bool> fit_text;
  std::optional<bool> no_wrap;
  std::optional<bool> hide_mark;
  std::optional<ConditionalFormatStyle> conditional_format;
  friend bool operator==(const TableCellFormatting&, const TableCellFormatting&) = default;
};

inline auto describe_json(json::type_tag<TableCellFormatting>) {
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

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_ROW_CELL_FORMATTING_JSON_RECORDS(X) \
  X(::qmd::docx::TableRowFormatting) \
  X(::qmd::docx::TableCellFormatting)
QMD_ROW_CELL_FORMATTING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
