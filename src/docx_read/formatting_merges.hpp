// Inheritance of formatting: one record laid over another, what the overlay sets winning. Used
// to resolve styles along their based-on chains, to merge table-style regions, and by the run
// reader to lay a run's formatting over its styles'.
//
// Every merge has the same frame: neither record gives none; only the base gives the base; only
// the overlay gives the overlay unchanged (no member rule applies); both give the base with the
// overlay's members laid over it by the rules of the record. Each has a form that lays the
// overlay over a record in place, for callers folding a chain of records into one accumulator.
#pragma once

#include <optional>

#include "docx_model/borders.hpp"
#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/table_formatting.hpp"
#include "docx_model/text_formatting.hpp"

namespace qmd::docx {

std::optional<TextFormatting> merge_style_formatting(std::optional<TextFormatting> base,
                                                     const std::optional<TextFormatting>& overlay);
std::optional<ParagraphFormatting> merge_paragraph_formatting(
    std::optional<ParagraphFormatting> base, const std::optional<ParagraphFormatting>& overlay);
std::optional<TableFormatting> merge_table_formatting(std::optional<TableFormatting> base,
                                                      const std::optional<TableFormatting>& overlay);
std::optional<TableRowFormatting> merge_table_row_formatting(
    std::optional<TableRowFormatting> base, const std::optional<TableRowFormatting>& overlay);
std::optional<TableCellFormatting> merge_table_cell_formatting(
    std::optional<TableCellFormatting> base, const std::optional<TableCellFormatting>& overlay);

void merge_style_formatting_into(std::optional<TextFormatting>& base, const std::optional<TextFormatting>& overlay);
// The same over the records the story model holds out of line.
void merge_style_formatting_into(OptionalBox<TextFormatting>& base, const OptionalBox<TextFormatting>& overlay);
void merge_paragraph_formatting_into(OptionalBox<ParagraphFormatting>& base,
                                     const OptionalBox<ParagraphFormatting>& overlay);
void merge_table_formatting_into(OptionalBox<TableFormatting>& base, const OptionalBox<TableFormatting>& overlay);
void merge_table_row_formatting_into(OptionalBox<TableRowFormatting>& base,
                                     const OptionalBox<TableRowFormatting>& overlay);
void merge_table_cell_formatting_into(OptionalBox<TableCellFormatting>& base,
                                      const OptionalBox<TableCellFormatting>& overlay);
void merge_paragraph_formatting_into(std::optional<ParagraphFormatting>& base,
                                     const std::optional<ParagraphFormatting>& overlay);
void merge_table_formatting_into(std::optional<TableFormatting>& base, const std::optional<TableFormatting>& overlay);
void merge_table_row_formatting_into(std::optional<TableRowFormatting>& base,
                                     const std::optional<TableRowFormatting>& overlay);
void merge_table_cell_formatting_into(std::optional<TableCellFormatting>& base,
                                      const std::optional<TableCellFormatting>& overlay);

// Table and cell borders and shading merge their colours member by member; run and paragraph
// formatting replace colours whole.
Borders merge_borders(std::optional<Borders> base, const Borders& overlay);
ShadingProperties merge_shading(std::optional<ShadingProperties> base, const ShadingProperties& overlay);
// The four numbers of a colour (luminance, saturation, alpha) are never taken from the overlay.
ColorValue merge_color_value(std::optional<ColorValue> base, const ColorValue& overlay);

}  // namespace qmd::docx
