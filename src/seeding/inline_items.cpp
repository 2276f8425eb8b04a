/*
 * Converts one item of a run's content into the story segment for it, choosing by the item's
 * "type", and writes segments as entries of an inline content control. seed_inline_item
 * dispatches: characters go through seed_text_segment, while breaks, rules, references and
 * drawings become embeds. Each text segment ends up in text_segment, which measures its length.
 * push_content_op takes finished segments in story order, since it may join a text to the entry
 * just before it.
 */
#include "seeding/inline_items.hpp"

#include <cstdint>
#include <limits>
#include <utility>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/utf16.hpp"
#include "json/attribute_entries.hpp"
#include "json/script_text.hpp"
#include "seeding/drawing_payloads.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/run_formatting.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

// A symbol's "char": one optional plus sign and hexadecimal digits naming a Unicode scalar
// value. The value is checked digit by digit, so no length of digits can overflow it.
std::optional<char32_t> symbol_code(const Value* text) {
  const std::string* s = string_of(text);
  if (s == nullptr) return std::nullopt;
  std::string_view digits(*s);
  // Only one plus sign is dropped: "+41" gives 0x41, the letter A, while "++41" fails at the
  // second sign.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    const int d = hex_digit_value(c);
    // Shifting by four bits would lose the top digit once the value exceeds 0x0FFFFFFF, so it is
    // checked before the shift. Otherwise a long run of digits could wrap round to a small,
    // valid-looking code.
    if (d < 0 || value > (std::numeric_limits<uint32_t>::max() >> 4)) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  // Surrogates D800 to DFFF are not scalar values and have no UTF-8 form, so they are refused
  // along with anything above 10FFFF.
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(value);
}

// Moves the segment in; a braced initialiser list would copy it, because its elements are const.
std::vector<SeededSegment> one(SeededSegment s) {
  std::vector<SeededSegment> out;
  out.push_back(std::move(s));
  return out;
}

std::vector<SeededSegment> symbol_segment(const Value& item, const SeededMarks& marks,
                                          std::optional<std::string> comment_id) {
  const std::optional<char32_t> code = symbol_code(member(item, "char"));
  // A symbol without a usable code yields no segment at all, not a placeholder character.
  if (!code) return {};
  const std::string* font = string_of(member(item, "font"));
  // An absent or empty font name becomes null, yet the mark is still built, so a symbol never
  // keeps the font family of the run around it.
  const Value font_name = font != nullptr && !font->empty() ? Value(*font) : Value();
  SeededMark font_mark{"fontFamily", {}};
  // The symbol's font fills all four script slots and the theme slots are set to null, so the mark
  // names the same font whichever script the character belongs to.
  for (const char* slot : {"ascii", "hAnsi", "eastAsia", "cs"}) font_mark.attributes.emplace_back(slot, font_name);
  for (const char* theme : {"asciiTheme", "hAnsiTheme", "eastAsiaTheme", "csTheme"}) {
    font_mark.attributes.emplace_back(theme, Value());
  }
  // The code stays as written: a symbol font's private-use code is not mapped to the character
  // its glyph shows.
  std::string text;
  append_utf8(text, *code);
  return one(seed_text_segment(std::move(text), replace_mark(marks, std::move(font_mark)), std::move(comment_id)));
}

// Takes the shape of a simple field with empty texts and no cached result; "modelKind" and
// "commentId" are what tell it from a payload built by seed_field. A missing id is written as
// null.
Value comment_reference_payload(const Value& item) {
  return json::make_object({
      {"fieldType", "COMMENT"},
      {"instruction", ""},
      {"displayText", ""},
      {"fieldKind", "simple"},
      {"fldLock", false},
      {"dirty", false},
      {"displayMode", "result"},
      {"hasCachedResult", false},
      {"modelKind", "commentReference"},
      {"commentId", copy_or_null(member(item, "id"))},
  });
}

Value item_member_or_null(const Value& item, std::string_view key) { return copy_or_null(member(item, key)); }

}  // namespace

SeededSegment seed_text_segment(std::string text, const SeededMarks& marks, std::optional<std::string> comment_id) {
  return text_segment(std::move(text), marks_to_attributes(marks), marks, std::move(comment_id));
}

SeededSegment text_segment(std::string text, json::Object attributes, const SeededMarks& marks,
                           std::optional<std::string> comment_id) {
  SeededSegment s;
  // The length must be taken before the text is moved out on the next line. It differs from the
  // byte count: U+1F600 is four bytes in UTF-8 but two UTF-16 units.
  s.length = saturating_units(qmd::utf16_length(text));
  s.content = std::move(text);
  s.attributes = std::move(attributes);
  s.marks = marks;
  s.comment_id = std::move(comment_id);
  return s;
}

// The reference is carried twice: in a "footnoteRef" mark, with the id as text, and in the
// payload, with the id as the value it was. The mark has the same name for endnotes, and
// "noteType" tells them apart. The caller's marks are copied, not changed.
SeededSegment seed_note_reference(const Value& id, std::string_view note_type, const SeededMarks& marks,
                                  std::optional<std::string> comment_id) {
  SeededMarks with_reference = marks;
  SeededMark reference{"footnoteRef", {}};
  reference.attributes.emplace_back("id", json::json_scalar_text(id));
  reference.attributes.emplace_back("noteType", std::string(note_type));
  with_reference.push_back(std::move(reference));
  // Any note type other than "endnote" gets the footnote key.
  const std::string_view key = note_type == "endnote" ? "endnoteRefId" : "footnoteRefId";
  json::Object payload = json::to_attribute_entries(json::make_object({{key, id}}));
  return make_embed_segment("noteRef", std::move(payload), with_reference, std::move(comment_id), 1);
}

// The new mark goes to the end, even when the one it replaces stood earlier: marks a, b, c with a
// new a become b, c, a. Without a mark of that name it is a plain append.
SeededMarks replace_mark(const SeededMarks& marks, SeededMark mark) {
  SeededMarks out;
  out.reserve(marks.size() + 1);
  for (const SeededMark& m : marks) {
    if (m.name != mark.name) out.push_back(m);
  }
  out.push_back(std::move(mark));
  return out;
}

// Items that are empty, not objects, without a string "type" or of an unlisted type give an empty
// vector, so callers must not count on a segment. Each branch returns, which is why comment_id can
// be moved in every one of them.
std::vector<SeededSegment> seed_inline_item(const Value& item, const SeededMarks& marks,
                                            std::optional<std::string> comment_id, const FormattingKeyTable& table) {
  if (!item.is_object() || item.as_object().empty()) return {};
  const std::string* type_text = string_of(member(item, "type"));
  if (type_text == nullptr) return {};
  const std::string_view type = *type_text;

  if (type == "text") {
    const std::string* text = string_of(member(item, "text"));
    if (text == nullptr || text->empty()) return {};
    return one(seed_text_segment(*text, marks, std::move(comment_id)));
  }
  if (type == "tab") return one(seed_text_segment("\t", marks, std::move(comment_id)));
  if (type == "softHyphen") return one(seed_text_segment("\u00AD", marks, std::move(comment_id)));
  if (type == "noBreakHyphen") return one(seed_text_segment("\u2011", marks, std::move(comment_id)));
  if (type == "symbol") return symbol_segment(item, marks, std::move(comment_id));
  if (type == "break") {
    // Page and column breaks are not content of the story: the break records report them.
    const Value* kind = member(item, "breakType");
    // A break with no "breakType", or one that is not a string, counts as a line break like
    // "textWrapping"; any other string, such as "page", yields nothing.
    if (kind != nullptr && kind->is_string() && kind->as_string() != "textWrapping") return {};
    return one(make_embed_segment("break", json::Object(), marks, std::move(comment_id), 1));
  }
  if (type == "horizontalRule") {
    json::Object payload = json::to_attribute_entries(json::make_object({{"rule", item_member_or_null(item, "rule")}}));
    return one(make_embed_segment("horizontalRule", std::move(payload), marks, std::move(comment_id), 1));
  }
  if (type == "footnoteRef" || type == "endnoteRef") {
    const Value* id = member(item, "id");
    // Only an absent id drops the reference; an id that is present is passed on whatever its kind.
    if (id == nullptr) return {};
    return one(seed_note_reference(*id, type == "endnoteRef" ? "endnote" : "footnote", marks, std::move(comment_id)));
  }
  // A comment reference stands for the comment itself, not for text of the run around it.
  if (type == "commentReference") {
    return one(make_embed_segment("field", json::to_attribute_entries(comment_reference_payload(item)), SeededMarks(),
                                  std::nullopt, 1));
  }
  if (type == "drawing") {
    // A drawing without an "image" member still produces its embed, with the payload built from
    // null; shapes and charts below do the same with their own members.
    return one(make_embed_segment("image", seed_image_payload(item_member_or_null(item, "image")),
                                  drawing_marks(marks), std::nullopt, 1));
  }
  if (type == "shape") {
    return one(make_embed_segment("shape", seed_shape_payload(item_member_or_null(item, "shape"), table),
                                  drawing_marks(marks), std::nullopt, 1));
  }
  if (type == "chart") {
    return one(make_embed_segment("chart", seed_chart_payload(item_member_or_null(item, "chart"), table),
                                  drawing_marks(marks), std::nullopt, 1));
  }
  return {};
}

// Only attributes and content reach the entry; the segment's marks and comment id are not written.
// Keys are appended in ascending order (attrs, kind, then payload or text), and a new key has to
// be slotted in by that order.
void push_content_op(json::Array& entries, SeededSegment segment) {
  json::Object entry;
  if (!segment.is_text()) {
    SeededEmbed& embed = std::get<SeededEmbed>(segment.content);
    entry.append_sorted("attrs", Value(std::move(segment.attributes)));
    entry.append_sorted("kind", std::move(embed.kind));
    entry.append_sorted("payload", Value(std::move(embed.payload)));
    entries.emplace_back(std::move(entry));
    return;
  }
  std::string& text = std::get<std::string>(segment.content);
  // Only a text that is exactly one tab becomes a "tab" entry; "a\tb" stays a text entry with the
  // tab inside it.
  if (text == "\t") {
    entry.append_sorted("attrs", Value(std::move(segment.attributes)));
    entry.append_sorted("kind", "tab");
    entries.emplace_back(std::move(entry));
    return;
  }
  if (!entries.empty()) {
    Value& last = entries.back();
    const Value* attrs = member(last, "attrs");
    // Joining looks at the last entry only: "Hel" then "lo" with equal attributes become one entry
    // "Hello", but a tab or embed between them keeps them apart, as its kind is not "text".
    if (is_string_equal(member(last, "kind"), "text") && attrs != nullptr && attrs->is_object() &&
        attrs->as_object() == segment.attributes) {
      Value* previous = last.as_object().find("text");
      if (previous != nullptr && previous->is_string()) {
        previous->as_string() += text;
      } else {
        // Covers a last entry of kind "text" whose "text" is absent or not a string: the new text
        // is set there instead of being appended.
        last.as_object().put("text", std::move(text));
      }
      return;
    }
  }
  entry.append_sorted("attrs", Value(std::move(segment.attributes)));
  entry.append_sorted("kind", "text");
  entry.append_sorted("text", std::move(text));
  entries.emplace_back(std::move(entry));
}

}  // namespace qmd::seeding
