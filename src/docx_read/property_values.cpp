/*
 * Reads typed values out of parsed property elements: switches, numbers, texts, enumerated words,
 * colours, shading and the identity of tracked changes. Lookups go through property_child and
 * w_attribute; the value readers build on those two, and the shading and tracked-change readers
 * build on the value readers. Attribute text travels as views and is copied once a reader returns
 * a std::string. No state is kept between calls, so the readers may be called in any order. An
 * unusable value comes back as an empty optional or a fixed default, not as an error.
 */
#include "docx_read/property_values.hpp"

#include "base/ascii.hpp"
#include "base/unicode.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {
}  // namespace

const XmlElement* property_child(const XmlElement& parent, std::string_view local) {
  return child_named(parent.children, kWordPrefix, local);
}

std::optional<std::string_view> w_attribute(const XmlElement& element, std::string_view local) {
  return attribute_value(element, kWordPrefix, local);
}

bool is_one_of_ignore_case(std::string_view value, const WordSet& words) {
  for (std::string_view w : words) {
    // The equal-length test also keeps the index into both texts in bounds. With kFalseWords,
    // "OFF" skips "0" and "false" on length alone and then matches "off" letter by letter.
    if (w.size() != value.size()) continue;
    bool same = true;
    for (size_t i = 0; i < w.size() && same; ++i) same = ascii_lower(value[i]) == ascii_lower(w[i]);
    if (same) return true;
  }
  return false;
}

bool is_off_value(std::string_view text) { return is_one_of_ignore_case(text, kFalseWords); }

namespace {

bool is_one_of(std::optional<std::string_view> value, const WordSet& words) {
  // An absent value belongs to no set. on_off relies on this: it negates the result, so a missing
  // attribute reads as on.
  if (!value) return false;
  for (std::string_view w : words)
    if (*value == w) return true;
  return false;
}

// An empty optional compares unequal to both literals, so a missing value needs no test of its
// own. Unlike kTrueWords, "on" is not accepted here.
bool is_one_or_true(std::optional<std::string_view> value) { return value == "1" || value == "true"; }

}  // namespace

bool on_off(std::optional<std::string_view> value) { return !is_one_of(value, kFalseWords); }

// Absence is tested first because is_off_value takes a plain view and the optional must not be
// dereferenced when empty.
bool on_off_any_case(std::optional<std::string_view> value) { return !value || !is_off_value(*value); }

std::optional<bool> true_only(std::optional<std::string_view> value) {
  if (is_one_or_true(value)) return true;
  return std::nullopt;
}

std::optional<bool> true_or_false(std::optional<std::string_view> value) {
  if (is_one_or_true(value)) return true;
  if (value == "0" || value == "false") return false;
  return std::nullopt;
}

std::optional<bool> given_true_or_false(std::optional<std::string_view> value) {
  // Must come before the comparison, which would otherwise turn a missing or empty text into a
  // stored false.
  if (!value || value->empty()) return std::nullopt;
  return is_one_or_true(value);
}

bool exactly_one(std::optional<std::string_view> value) { return value == "1"; }

bool on_word_any_case(std::optional<std::string_view> value) {
  return value && is_one_of_ignore_case(*value, kTrueWords);
}

bool on_off_attribute(const XmlElement& element, std::string_view prefix) {
  return on_off(attribute_value(element, prefix, "val"));
}

std::optional<std::string> enumerated_attribute(const XmlElement& element, std::string_view local,
                                                std::initializer_list<std::string_view> allowed) {
  auto v = w_attribute(element, local);
  if (!v) return std::nullopt;
  for (std::string_view a : allowed)
    if (*v == a) return std::string(*v);
  return std::nullopt;
}

std::optional<std::string> text_attribute(const XmlElement& element, std::string_view local) {
  auto v = w_attribute(element, local);
  if (!v || v->empty()) return std::nullopt;
  return std::string(*v);
}

std::optional<std::string> verbatim_attribute(const XmlElement& element, std::string_view local) {
  auto v = w_attribute(element, local);
  if (!v) return std::nullopt;
  return std::string(*v);
}

bool on_off_value(const XmlElement& element) { return on_off_attribute(element, kWordPrefix); }

std::optional<double> number_value(const XmlElement& element) {
  return attribute_number(element, kWordPrefix, "val");
}

std::optional<std::string> text_value(const XmlElement& element) { return text_attribute(element, "val"); }

// Has three outcomes that callers must keep apart: no such child gives nothing, a child without
// w:val gives true, and w:val="0" gives false.
std::optional<bool> on_off_child(const XmlElement& parent, std::string_view local) {
  const XmlElement* e = property_child(parent, local);
  if (!e) return std::nullopt;
  return on_off_value(*e);
}

std::optional<double> number_child(const XmlElement& parent, std::string_view local) {
  const XmlElement* e = property_child(parent, local);
  if (!e) return std::nullopt;
  return number_value(*e);
}

// An empty result does not tell a missing child from a missing or empty w:val. verbatim_text_child
// does return the empty text when w:val is present but empty.
std::optional<std::string> text_child(const XmlElement& parent, std::string_view local) {
  const XmlElement* e = property_child(parent, local);
  if (!e) return std::nullopt;
  return text_value(*e);
}

std::optional<std::string> verbatim_text_child(const XmlElement& parent, std::string_view local) {
  const XmlElement* e = property_child(parent, local);
  if (!e) return std::nullopt;
  return verbatim_attribute(*e, "val");
}

std::optional<std::string> enumerated_child_value(const XmlElement& parent, std::string_view local,
                                                  std::initializer_list<std::string_view> allowed) {
  const XmlElement* e = property_child(parent, local);
  if (!e) return std::nullopt;
  return enumerated_attribute(*e, "val", allowed);
}

ColorValue color_value_from_attributes(std::optional<std::string_view> val,
                                       std::optional<std::string_view> theme_color,
                                       std::optional<std::string_view> theme_tint,
                                       std::optional<std::string_view> theme_shade) {
  ColorValue c;
  if (val && !val->empty()) {
    // The match is exact and the text is not checked to be a colour: "auto" sets the flag, while
    // "AUTO" is stored as rgb text.
    if (*val == "auto") c.auto_ = true;
    else c.rgb = std::string(*val);
  }
  auto copy = [](std::optional<std::string_view> text) -> std::optional<std::string> {
    if (!text || text->empty()) return std::nullopt;
    return std::string(*text);
  };
  c.theme_color = copy(theme_color);
  c.theme_tint = copy(theme_tint);
  c.theme_shade = copy(theme_shade);
  return c;
}

std::optional<ShadingProperties> read_shading(const XmlElement* shd, PropertySource source) {
  if (!shd) return std::nullopt;
  auto non_empty = [&](std::string_view local) { return text_attribute(*shd, local); };
  ShadingProperties s;

  if (auto color = non_empty("color")) s.color = color_value_from_attributes(color, {}, {}, {});
  if (auto theme_color = non_empty("themeColor")) {
    // The colour may already exist from w:color, and its rgb or auto setting must survive beside
    // the theme colour. A record is created only when w:themeColor stands alone.
    if (!s.color) s.color.emplace();
    s.color->theme_color = std::move(theme_color);
    // Present-but-empty tint and shade are kept as empty texts here, unlike the fill's below.
    auto tint = w_attribute(*shd, "themeTint");
    s.color->theme_tint = tint ? std::optional<std::string>(std::string(*tint)) : std::nullopt;
    auto shade = w_attribute(*shd, "themeShade");
    s.color->theme_shade = shade ? std::optional<std::string>(std::string(*shade)) : std::nullopt;
  }

  if (auto fill = non_empty("fill")) s.fill = color_value_from_attributes(fill, {}, {}, {});
  if (source == PropertySource::story) {
    if (auto theme_fill = non_empty("themeFill")) {
      ColorValue fill;
      fill.theme_color = std::move(theme_fill);
      fill.theme_tint = non_empty("themeFillTint");
      fill.theme_shade = non_empty("themeFillShade");
      // Replaces the whole record, dropping the rgb set above. For fill="FF0000" with
      // themeFill="accent1", a story yields only the theme colour, while a style yields both.
      s.fill = std::move(fill);
    }
  } else {
    if (auto theme_fill = non_empty("themeFill")) {
      if (!s.fill) s.fill.emplace();
      s.fill->theme_color = std::move(theme_fill);
    }
    // Tests the fill, not the theme fill, so a style's tint and shade also attach to a plain rgb
    // fill. Without any fill there is no record to hold them and they are ignored.
    if (s.fill) {
      if (auto tint = non_empty("themeFillTint")) s.fill->theme_tint = std::move(tint);
      if (auto shade = non_empty("themeFillShade")) s.fill->theme_shade = std::move(shade);
    }
  }

  s.pattern = non_empty("val");
  // Tint or shade attributes alone create no record, so an element with nothing else counts as
  // absent.
  if (!s.color && !s.fill && !s.pattern) return std::nullopt;
  return s;
}

std::optional<ShadingProperties> read_shading(const XmlElement* shd) {
  return read_shading(shd, PropertySource::style);
}

std::optional<ShadingProperties> read_table_shading(const XmlElement* shd) {
  return read_shading(shd, PropertySource::story);
}

namespace {

// One character of UTF-8 text. Trees from the hardened reader hold valid UTF-8; a malformed or
// truncated sequence from elsewhere is stepped over one byte at a time and counts as no space.
char32_t step_character(std::string_view text, size_t& i) {
  // Plain char may be signed, in which case bytes from 0x80 up would be negative and fail the
  // range tests below.
  const auto lead = static_cast<unsigned char>(text[i]);
  // Length 0 marks a continuation byte (0x80 to 0xBF) in lead position. A lead of 0xE2 expects
  // three bytes in all.
  const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  // The bounds test comes before the loop, which runs only while `whole` holds, so a sequence cut
  // off at the end of the text is never read past.
  bool whole = length != 0 && i + length <= text.size();
  for (size_t k = 1; whole && k < length; ++k)
    whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
  if (!whole) {
    // The index has to move forward even on bad input, or the loops of trim_white_space would not
    // end.
    i += 1;
    return 0xFFFD;
  }
  return next_code_point(text, i);
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  // The text's size serves as the mark for "nothing but white space so far", since no character
  // can start there.
  size_t begin = text.size();
  size_t end = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    if (is_unicode_white_space(step_character(text, i))) continue;
    if (begin == text.size()) begin = start;
    // Moves past every character that is not white space, so inner spaces are kept. For " a b ",
    // begin stays 1 and end goes from 2 to 4, giving "a b".
    end = i;
  }
  if (begin == text.size()) return {};
  return text.substr(begin, end - begin);
}

// The count is in characters, the cut in bytes: two characters of "héllo" take three bytes. A
// count beyond the text's length returns all of it.
std::string_view first_characters(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t n = 0; n < count && i < text.size(); ++n) (void)step_character(text, i);
  return text.substr(0, i);
}

namespace {

double change_id(const XmlElement& change) {
  auto id = attribute_number(change, kWordPrefix, "id");
  // A missing, zero or negative id all become 0, so 0 cannot be taken as a real identity, and
  // several changes may share it.
  return id && *id > 0 ? *id : 0.0;
}

std::optional<std::string> trimmed_attribute(const XmlElement& e, std::string_view local) {
  auto v = w_attribute(e, local);
  if (!v) return std::nullopt;
  const std::string_view t = trim_white_space(*v);
  // Blank text becomes absent rather than empty, which is what lets change_author fall back to its
  // default for an author of spaces.
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

std::string change_author(const XmlElement& change) {
  return trimmed_attribute(change, "author").value_or("Unknown");
}

}  // namespace

TrackedChangeInfo read_tracked_change_info(const XmlElement& change) {
  return TrackedChangeInfo{change_id(change), change_author(change),
                           trimmed_attribute(change, "date")};
}

PropertyChangeInfo read_property_change_info(const XmlElement& change) {
  // The values are passed by position. Date and rsid have the same type, so swapping them would
  // compile without complaint.
  return PropertyChangeInfo{change_id(change), change_author(change),
                            trimmed_attribute(change, "date"), trimmed_attribute(change, "rsid")};
}

}  // namespace qmd::docx
