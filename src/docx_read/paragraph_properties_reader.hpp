// Readers of paragraph properties: a w:pPr into ParagraphFormatting, one
// border side, one tab stop, a tracked w:pPrChange, and the two records that
// only a paragraph's own properties carry (frame and explicit spacing).
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "docx_model/borders.hpp"
#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/property_changes.hpp"
#include "docx_model/theme.hpp"
#include "xml/xml_tree.hpp"
#include "json/shared.hpp"

namespace qmd::docx {

// The properties as written, as for styles and document defaults: no frame,
// no explicit-spacing flags, no numbering from the style, and indents only
// from w:left and w:right. No element gives no formatting; so does an element
// that sets nothing and holds none of w:shd, w:tabs and w:rPr. Never fails.
std::optional<ParagraphFormatting> read_paragraph_properties(const xml::XmlElement* ppr, const Theme* theme);

// One border side element. A present element always gives a border, "none"
// styled when it has no w:val.
std::optional<BorderSpec> read_border_spec(const xml::XmlElement* side);

// The sides that a borders element (w:pBdr, w:tblBorders, w:tcBorders) may hold, each from the
// first child of its name by read_border_spec; absent when none of them is there.
struct BorderSideName {
  OptionalBox<BorderSpec> Borders::*side;
  std::string_view local;
};
std::optional<Borders> read_border_sides(const xml::XmlElement& borders, std::initializer_list<BorderSideName> sides);

// One w:tab; absent without a numeric w:pos or without w:val.
std::optional<TabStop> read_tab_stop(const xml::XmlElement& tab);

// A paragraph's own w:framePr: absent unless one of its nine kept attributes
// is present.
std::optional<ParagraphFrame> read_paragraph_frame(const xml::XmlElement* frame_pr);

// Which of the before and after spacing a paragraph's own w:spacing sets;
// each flag true or absent, the record absent when neither is true.
std::optional<SpacingExplicit> read_spacing_explicit(const xml::XmlElement* spacing);

// What a paragraph's tracked property changes need from the paragraph.
struct ParagraphChangeContext {
  // Reads a w:pPr the way the paragraph's own w:pPr is read.
  std::function<std::optional<ParagraphFormatting>(const xml::XmlElement& ppr)> read_paragraph_pr_element;
  // The paragraph's own formatting; every change of the paragraph shares it.
  std::optional<json::Shared<ParagraphFormatting>> current_formatting;
};

// One w:pPrChange; absent when it yields neither a previous nor a current
// formatting.
std::optional<ParagraphPropertyChange> read_paragraph_property_change(const ParagraphChangeContext& context,
                                                                      const xml::XmlElement& change);

}  // namespace qmd::docx
