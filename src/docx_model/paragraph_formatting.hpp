// Paragraph formatting: what a w:pPr says, as written, not resolved through
// styles. Held by paragraphs, styles, document defaults, numbering levels,
// table-style regions and paragraph property changes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/boxed.hpp"
#include "docx_model/borders.hpp"
#include "docx_model/paragraph_parts.hpp"
#include "docx_model/run_formatting_colors.hpp"
#include "docx_model/text_formatting.hpp"
#include "base/special_members.hpp"

namespace qmd::docx {

// Spacing and indents are twips; the *Lines fields hundredths of a line and
// the *Chars fields hundredths of a character unit. A hanging indent is a
// negative first-line indent whose flag says it was written as w:hanging.
struct ParagraphFormatting {
  std::optional<std::string> alignment;
  std::optional<bool> bidi;
  std::optional<double> space_before;
  std::optional<double> space_after;
  std::optional<double> space_before_lines;
  std::optional<double> space_after_lines;
  std::optional<double> line_spacing;  // 240ths of a line when the rule is "auto" or absent
  std::optional<std::string> line_spacing_rule;
  std::optional<bool> before_autospacing;
  std::optional<bool> after_autospacing;
  std::optional<SpacingExplicit> spacing_explicit;
  std::optional<double> indent_left;
  std::optional<double> indent_right;
  std::optional<double> indent_first_line;
  std::optional<bool> hanging_indent;
  std::optional<double> indent_left_chars;
  std::optional<double> indent_right_chars;
  std::optional<double> indent_first_line_chars;
  std::optional<bool> hanging_indent_chars;
  OptionalBox<Borders> borders;
  OptionalBox<ShadingProperties> shading;
  std::optional<std::vector<TabStop>> tabs;
  std::optional<bool> keep_next;
  std::optional<bool> keep_lines;
  std::optional<bool> widow_control;
  std::optional<bool> page_break_before;
  std::optional<bool> contextual_spacing;
  std::optional<NumberingProperties> num_pr;
  std::optional<NumberingProperties> num_pr_from_style;
  std::optional<double> outline_level;
  std::optional<std::string> style_id;
  OptionalBox<ParagraphFrame> frame;
  std::optional<bool> suppress_line_numbers;
  std::optional<bool> suppress_auto_hyphens;
  std::optional<bool> snap_to_grid;
  std::optional<bool> auto_space_de;
  std::optional<bool> auto_space_dn;
  OptionalBox<TextFormatting> run_properties;
  QMD_RECORD_MEMBERS_DECLARED(ParagraphFormatting);
};
QMD_BOX_MEMBERS_DECLARED(ParagraphFormatting);

}  // namespace qmd::docx

