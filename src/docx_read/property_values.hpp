// The value rules that every reader of WordprocessingML property elements (run, paragraph, table,
// row, cell, section and note properties) shares, so that each rule is stated once:
//
//   - a property is the FIRST element child with the wanted local name, whatever its prefix
//     (`property_child`); a later child of the same name is never consulted, even when the first
//     yields nothing;
//   - attributes are found as "w:name", else as the unprefixed "name", never under another
//     prefix (`w_attribute`);
//   - on/off: no w:val is on; exactly "0", "off" or "false" is off; anything else is on (the
//     other ways a file spells a yes or no are the named value sets below);
//   - number: the leading whole number of w:val (overflow-safe: a value that is not finite, such
//     as a run of 400 digits, is absent);
//   - text: w:val kept verbatim when not empty;
//   - colour: `color_value_from_attributes`.
//
// These readers only look things up: they never fail, charge nothing to the parse budget, and
// leave a field absent when the value cannot be used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/unicode.hpp"
#include "docx_model/run_formatting_colors.hpp"
#include "docx_model/run_property_change.hpp"
#include "docx_model/tracked_change_info.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Whose properties an element holds: a paragraph, run, table, row or cell in a story, or a style
// (or one of a table style's conditional regions). Style properties are inherited and merged, so
// they keep what a story reading drops: an explicit off (false), a unit as written, a fill colour
// beside a theme fill, a record that is present though empty.
enum class PropertySource : uint8_t { story, style };

// --- Lookup ------------------------------------------------------------------------------------

// The first element child of `parent` whose local name is `local`.
const xml::XmlElement* property_child(const xml::XmlElement& parent, std::string_view local);
// "w:local", else the unprefixed "local".
std::optional<std::string_view> w_attribute(const xml::XmlElement& element, std::string_view local);

// --- Yes-or-no value sets ----------------------------------------------------------------------
//
// Every set of texts that some WordprocessingML attribute reads as yes or no, each stated once
// and named for what it accepts. Each takes the attribute's text, absent when the attribute is
// missing; what a missing element gives is the caller's. No set trims: " 0" is not "0".

// The property switch: missing is on; exactly "0", "off" or "false" is off; any other text is
// on, the empty text, "False" and "no" included.
bool on_off(std::optional<std::string_view> value);
// The same switch with the three off words compared without ASCII letter case: "OFF" is off.
bool on_off_any_case(std::optional<std::string_view> value);
// Exactly "1" or "true" is true; anything else gives nothing, so false is never stored.
std::optional<bool> true_only(std::optional<std::string_view> value);
// Exactly "1" or "true" is true, exactly "0" or "false" is false, anything else gives nothing.
std::optional<bool> true_or_false(std::optional<std::string_view> value);
// A missing or empty text gives nothing; otherwise true when exactly "1" or "true", false for any
// other text ("on" included).
std::optional<bool> given_true_or_false(std::optional<std::string_view> value);
// Exactly "1" is true; anything else, "true" and a missing text included, is false.
bool exactly_one(std::optional<std::string_view> value);
// "1", "true" or "on" in any ASCII letter case is true; anything else, a missing text included,
// is false.
bool on_word_any_case(std::optional<std::string_view> value);

using WordSet = std::array<std::string_view, 3>;
inline constexpr WordSet kFalseWords{"0", "false", "off"};
inline constexpr WordSet kTrueWords{"1", "true", "on"};

// The value is one of the three words, ASCII letters compared without case.
bool is_one_of_ignore_case(std::string_view value, const WordSet& words);
// "0", "false" or "off" in any ASCII letter case.
bool is_off_value(std::string_view text);

// --- Values of one element ---------------------------------------------------------------------

// The attribute `local` (as `w_attribute` finds it) when it equals one of `allowed` exactly.
std::optional<std::string> enumerated_attribute(const xml::XmlElement& element, std::string_view local,
                                                std::initializer_list<std::string_view> allowed);
// The attribute `local` verbatim when present and not empty.
std::optional<std::string> text_attribute(const xml::XmlElement& element, std::string_view local);
// The attribute `local` verbatim, the empty text included.
std::optional<std::string> verbatim_attribute(const xml::XmlElement& element, std::string_view local);

// The element's "val" switch under `prefix`: absent, or anything but "0", "off" and "false", is on.
bool on_off_attribute(const xml::XmlElement& element, std::string_view prefix);
bool on_off_value(const xml::XmlElement& element);
std::optional<double> number_value(const xml::XmlElement& element);
std::optional<std::string> text_value(const xml::XmlElement& element);

// --- Values of the first child of a name -------------------------------------------------------

// Absent when there is no such child.
std::optional<bool> on_off_child(const xml::XmlElement& parent, std::string_view local);
std::optional<double> number_child(const xml::XmlElement& parent, std::string_view local);
std::optional<std::string> text_child(const xml::XmlElement& parent, std::string_view local);
// The w:val of the first child named `local` verbatim, the empty text included; absent without
// the child or its w:val.
std::optional<std::string> verbatim_text_child(const xml::XmlElement& parent, std::string_view local);

// The w:val of the first child named `local` when it equals one of `allowed` exactly; a later
// child is not tried.
std::optional<std::string> enumerated_child_value(const xml::XmlElement& parent, std::string_view local,
                                                  std::initializer_list<std::string_view> allowed);

// --- Records shared by several readers ---------------------------------------------------------

// A colour from the texts of a WordprocessingML colour element: a value of exactly "auto" sets
// `auto` (never false), any other non-empty value is the rgb text verbatim; non-empty theme texts
// are copied. Empty texts count as absent. Always a colour, possibly with nothing set.
ColorValue color_value_from_attributes(std::optional<std::string_view> val,
                                       std::optional<std::string_view> theme_color,
                                       std::optional<std::string_view> theme_tint,
                                       std::optional<std::string_view> theme_shade);

// A w:shd element; absent without the element or when it gives no colour, fill or pattern.
// The two sources differ in the fill only: in a style, a theme fill sits beside the rgb fill and
// the fill's tint and shade are read whenever there is a fill; in a story, a theme fill replaces
// the rgb fill and brings its own tint and shade, which are read only with it.
std::optional<ShadingProperties> read_shading(const xml::XmlElement* shd, PropertySource source);
// The style rule, which runs and paragraphs use too.
std::optional<ShadingProperties> read_shading(const xml::XmlElement* shd);
// The story rule of tables and cells.
std::optional<ShadingProperties> read_table_shading(const xml::XmlElement* shd);

// The identity of a tracked change element (w:ins, w:del, w:pPrChange, ...): the leading number
// of w:id when above zero, else 0; w:author trimmed, "Unknown" when missing or blank; w:date
// trimmed, absent when missing or blank.
TrackedChangeInfo read_tracked_change_info(const xml::XmlElement& change);

// The same for a w:rPrChange, with its w:rsid trimmed (absent when missing or blank).
PropertyChangeInfo read_property_change_info(const xml::XmlElement& change);

// --- Text --------------------------------------------------------------------------------------

// The text without leading and trailing Unicode White_Space (the text is valid UTF-8).
std::string_view trim_white_space(std::string_view text);

// At most the first `count` characters of valid UTF-8 text; a character is never split.
std::string_view first_characters(std::string_view text, size_t count);

// The prefix of WordprocessingML's own elements and attributes.
inline constexpr std::string_view kWordPrefix = "w";

// The pieces of text the readers keep and the characters they test.
inline bool is_text(std::string_view bytes) {
  return bytes.find('\0') == std::string_view::npos && find_invalid_utf8(bytes) == std::string_view::npos;
}
inline std::string cut(std::string_view text, size_t characters) {
  return std::string(first_characters(text, characters));
}
inline std::optional<std::string> text_of(std::optional<std::string_view> v) {
  if (!v) return std::nullopt;
  return std::string(*v);
}
// The first `n` characters, counted as lead bytes, without checking that the text is UTF-8.
inline std::string_view first_chars(std::string_view text, size_t n) {
  size_t i = 0;
  for (size_t count = 0; i < text.size() && count < n; ++count) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The run children that hold a drawing.
inline bool is_drawing_name(std::string_view local) { return local == "drawing" || local == "pict" || local == "object"; }

}  // namespace qmd::docx
