// The JSON descriptions of the records in docx_model/paragraph_formatting.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/boxed_json.hpp"
#include "docx_model/borders_json.hpp"
#include "docx_model/paragraph_parts_json.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Maps each member of ParagraphFormatting to its JSON key in a constexpr table. The tag argument
// carries no data: its type alone selects this overload, and since the tag is a template over a
// qmd::docx type, an unqualified call finds the function by argument-dependent lookup, so it has
// to stay in this namespace. same_as admits that exact tag and no conversion, which keeps the
// overloads of different records apart. Nested records such as borders, tabs and runProperties
// have their own descriptions, which is why their JSON headers are included above.
template <std::same_as<json::type_tag<ParagraphFormatting>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  // Keys are the member names in camelCase, except that autoSpaceDE and autoSpaceDN end in two
  // capitals. Renaming a key breaks the match with JSON already written under the old one; the
  // entries follow the struct's declaration order.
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

// Their codecs are lowered once, in block_formatting_json.cpp.
#define QMD_PARAGRAPH_FORMATTING_JSON_RECORDS(X) \
  X(::qmd::docx::ParagraphFormatting)
// Expanded outside the namespace, hence the leading :: in the list. The list takes the macro as
// its argument, so the same names serve for declaring here and for defining in a source file.
QMD_PARAGRAPH_FORMATTING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
