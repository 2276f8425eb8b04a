// A run's w:rPr as the story readers see it: the ordinary run properties plus the w14 text
// effects (glow, shadow, reflection, glyph fill and outline), and the few value rules that the
// run content and content-control readers share with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "docx_model/run_property_change.hpp"
#include "docx_model/text_formatting.hpp"
#include "docx_model/theme.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// The ordinary run properties of `rpr` with its w14 text effects in `modern_effects`. Absent
// without an element, and when nothing is set unless the element holds a w:shd (then an empty,
// present record). Scheme colours of the effects are looked up in `theme` (the default scheme
// without one). Never fails.
std::optional<TextFormatting> read_run_formatting(const xml::XmlElement* rpr, const Theme* theme);

// One w:rPrChange: the properties before the change (its own w:rPr) and the run's present ones.
// Absent when both are absent.
std::optional<RunPropertyChange> read_run_property_change(
    const xml::XmlElement& change, const Theme* theme, const std::optional<TextFormatting>& current);

// "#rrggbb" from the first w14:schemeClr or w14:srgbClr child that gives a usable colour;
// colour modifiers are not applied.
std::optional<std::string> read_w14_color(const xml::XmlChildren& children, const Theme* theme);

// The fill of a w14:textFill or w14:textOutline: none, solid or gradient.
std::optional<TextFill> read_text_fill(const xml::XmlChildren& children, const Theme* theme);

// The w14:val (else w:val) and w14:font (else w:font) of the first child named `local`; absent
// when there is no such child.
struct GlyphState {
  std::optional<std::string> val;
  std::optional<std::string> font;
};
std::optional<GlyphState> read_glyph_state(const xml::XmlChildren& children, std::string_view local);

// A trimmed decimal ("12", "-1.5", ".5", "2e3") that reads completely and is finite.
std::optional<double> parse_decimal_number(std::string_view text);

// A trimmed number: empty (or missing) gives 0, "0x" starts a hexadecimal whole number, anything
// else must read completely as a finite decimal. Absent when it does not read.
std::optional<double> parse_number_or_zero(std::optional<std::string_view> text);

}  // namespace qmd::docx
