/*
 * Turns one footnote or endnote properties element into a NoteProperties record, with no state
 * kept between calls. The note kind decides which positions are accepted and which child elements
 * count as separator references. Fixed-choice values go through one shared lookup, while the
 * custom format text and the separator list are capped here, so a huge element still gives a small
 * record.
 */
#include "docx_read/note_properties_reader.hpp"

#include <algorithm>
#include <string_view>

#include "docx_read/property_values.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// Only the first separator children are looked at, so a settings part cannot
// make every section carry an unbounded list.
constexpr size_t kMaxSeparatorChildren = 32;
constexpr size_t kMaxCustomFormatUnits = 255;

// The longest prefix of UTF-8 text that fits in `limit` UTF-16 code units,
// never split inside a character.
std::string utf16_prefix(std::string_view text, size_t limit) {
  // The lead byte gives the width in bytes, and only four-byte characters take two UTF-16 units.
  // With limit 255, 254 ASCII letters followed by an emoji stop at 254 bytes, since 254 + 2
  // exceeds the limit. A truncated last character can carry i past the end, hence the final min.
  size_t units = 0;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const size_t needed = width == 4 ? 2 : 1;
    if (units + needed > limit) break;
    units += needed;
    i += width;
  }
  return std::string(text.substr(0, std::min(i, text.size())));
}

std::optional<std::string> allowed_value(const XmlElement& parent, std::string_view local,
                                         std::initializer_list<std::string_view> allowed) {
  return enumerated_child_value(parent, local, allowed);
}

std::string_view separator_kind(double id) {
  if (id == -1) return "separator";
  if (id == 0) return "continuationSeparator";
  return "continuationNotice";
}

}  // namespace

NoteProperties read_note_properties(const XmlElement& note_pr, NoteKind kind) {
  NoteProperties n;
  n.position = kind == NoteKind::footnote
                   ? allowed_value(note_pr, "pos", {"pageBottom", "beneathText", "sectEnd", "docEnd"})
                   : allowed_value(note_pr, "pos", {"sectEnd", "docEnd"});
  n.num_fmt = allowed_value(note_pr, "numFmt",
                            {"decimal", "upperRoman", "lowerRoman", "upperLetter", "lowerLetter", "ordinal",
                             "cardinalText", "ordinalText", "chicago", "bullet", "none"});
  // The pattern is read whatever the element's val says, so it can be set beside any num_fmt.
  if (const XmlElement* num_fmt = property_child(note_pr, "numFmt")) {
    auto format = w_attribute(*num_fmt, "format");
    if (format && !format->empty()) n.custom_number_format = utf16_prefix(*format, kMaxCustomFormatUnits);
  }
  n.num_start = number_child(note_pr, "numStart");
  n.num_restart = allowed_value(note_pr, "numRestart", {"continuous", "eachSect", "eachPage"});

  const std::string_view separator = kind == NoteKind::footnote ? "footnote" : "endnote";
  std::vector<NoteSeparatorReference> separators;
  size_t looked_at = 0;
  for (const XmlNode& node : note_pr.children) {
    // Matching elements use up the cap even when they have no id; other children do not.
    if (looked_at == kMaxSeparatorChildren) break;
    if (!node.is_element() || !name_matches(node.as_element().name, "w", separator)) continue;
    ++looked_at;
    auto id = attribute_number(node.as_element(), "w", "id");
    if (!id) continue;
    separators.push_back(NoteSeparatorReference{std::string(separator_kind(*id)), *id});
  }
  // With no reference found the field stays absent instead of holding an empty list.
  if (!separators.empty()) n.separators = std::move(separators);
  return n;
}

}  // namespace qmd::docx
