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
#include "json/record.hpp"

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
  friend bool operator==(const ParagraphFormatting&, const ParagraphFormatting&) = default;
};

inline auto describe_json(json::type_tag<ParagraphFormatting>) {
  using P = ParagraphFormatting;
  return json::record<P>("ParagraphFormatting",
      json::field(&P::alignment, "alignment"),
      json::field(&P::bidi, "bidi"),
      json::field(&P::space_before, "spaceBefore"),
      json::field(&P::space_after, "spaceAfter"),
      json::field(&P::space_before_lines, "spaceBeforeLines"),
      json::field(&P::space_after_lines, "spaceAfterLines"),
      json::field(&P::line_spacing, "lineSpacing"),
      json::field(&P::line_spacing_rule, "lineSpacingRule"),
      json::field(&P::before_autospacing, "beforeAutospacing"),
      json::field(&P::after_autospacing, "afterAutospacing"),
      json::field(&P::spacing_explicit, "spacingExplicit"),
      json::field(&P::indent_left, "indentLeft"),
      json::field(&P::indent_right, "indentRight"),
      json::field(&P::indent_first_line, "indentFirstLine"),
      json::field(&P::hanging_indent, "hangingIndent"),
      json::field(&P::indent_left_chars, "indentLeftChars"),
      json::field(&P::indent_right_chars, "indentRightChars"),
      json::field(&P::indent_first_line_chars, "indentFirstLineChars"),
      json::field(&P::hanging_indent_chars, "hangingIndentChars"),
      json::field(&P::borders, "borders"),
      json::field(&P::shading, "shading"),
      json::field(&P::tabs, "tabs"),
      json::field(&P::keep_next, "keepNext"),
      json::field(&P::keep_lines, "keepLines"),
      json::field(&P::widow_control, "widowControl"),
      json::field(&P::page_break_before, "pageBreakBefore"),
      json::field(&P::contextual_spacing, "contextualSpacing"),
      json::field(&P::num_pr, "numPr"),
      json::field(&P::num_pr_from_style, "numPrFromStyle"),
      json::field(&P::outline_level, "outlineLevel"),
      json::field(&P::style_id, "styleId"),
      json::field(&P::frame, "frame"),
      json::field(&P::suppress_line_numbers, "suppressLineNumbers"),
      json::field(&P::suppress_auto_hyphens, "suppressAutoHyphens"),
      json::field(&P::snap_to_grid, "snapToGrid"),
      json::field(&P::auto_space_de, "autoSpaceDE"),
      json::field(&P::auto_space_dn, "autoSpaceDN"),
      json::field(&P::run_properties, "runProperties"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_PARAGRAPH_FORMATTING_JSON_RECORDS(X) \
  X(::qmd::docx::ParagraphFormatting)
QMD_PARAGRAPH_FORMATTING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
