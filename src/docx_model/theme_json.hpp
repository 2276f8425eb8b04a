// The JSON forms of the theme. Its ordered maps keep their insertion order in the compact text;
// the value form, like every object there, orders them by key bytes.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "docx_model/theme.hpp"
#include "json/record.hpp"

namespace qmd::json {

// OrderedStringMap has keys known only at run time, so it gets a handwritten codec instead of a
// record description. The specialization must be declared before anything instantiates Codec for
// this type, which is why it precedes the theme records that hold such maps.
template <>
struct Codec<docx::OrderedStringMap> {
  static std::string_view expecting() { return json::messages::expecting_map; }

  template <class Sink>
  static bool write(Sink& s, const docx::OrderedStringMap& m) {
    if (!s.put('{')) return false;
    OpenObject<Sink> o{s};
    // Iteration follows the entries vector, which gives the insertion order. A failed key or value
    // returns false at once, without attempting the closing brace.
    for (const auto& [key, value] : m) {
      if (!o.key(key) || !write_string(s, value)) return false;
    }
    return s.put('}');
  }

  static Value to_value(const docx::OrderedStringMap& m) {
    std::vector<ObjectMember> members;
    members.reserve(m.size());
    // Keys and values are copied, as the map is const. Keys cannot repeat, because put replaces
    // the value of a present key.
    for (const auto& [key, value] : m) members.push_back(ObjectMember{key, Value(value)});
    return Value(Object::from_members(std::move(members)));
  }
};

}  // namespace qmd::json

namespace qmd::docx {

template <std::same_as<json::type_tag<ThemeColorScheme>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  // The keys equal the slot names in kColorSchemeSlots, including the capital H of "folHlink";
  // keep the two lists in step.
  return json::record<S>("ThemeColorScheme",
      json::field(&S::dk1, "dk1"), json::field(&S::lt1, "lt1"),
      json::field(&S::dk2, "dk2"), json::field(&S::lt2, "lt2"),
      json::field(&S::accent1, "accent1"), json::field(&S::accent2, "accent2"),
      json::field(&S::accent3, "accent3"), json::field(&S::accent4, "accent4"),
      json::field(&S::accent5, "accent5"), json::field(&S::accent6, "accent6"),
      json::field(&S::hlink, "hlink"), json::field(&S::fol_hlink, "folHlink"));
}

template <std::same_as<json::type_tag<ThemeFonts>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The three typefaces are plain strings, so a font that is not set is an empty text. fonts goes
  // through the map codec above.
  return json::record<R>("ThemeFonts",
      json::field(&R::latin, "latin"),
      json::field(&R::ea, "ea"),
      json::field(&R::cs, "cs"),
      json::field(&R::fonts, "fonts"));
}

template <std::same_as<json::type_tag<ThemeFontScheme>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ThemeFontScheme",
      json::field(&R::major_font, "majorFont"),
      json::field(&R::minor_font, "minorFont"));
}

template <std::same_as<json::type_tag<Theme>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // colorMap is dropped when it has no entries, as in default_theme(), while the fonts map in
  // ThemeFonts has no such setting.
  return json::record<R>("Theme",
      json::field(&R::name, "name"),
      json::field(&R::color_scheme, "colorScheme"),
      json::field(&R::font_scheme, "fontScheme"),
      json::field(&R::color_map, "colorMap").left_out_when_empty());
}

}  // namespace qmd::docx

// Their codecs are lowered once, in style_numbering_json.cpp.
#define QMD_THEME_JSON_RECORDS(X) \
  X(::qmd::docx::ThemeColorScheme) \
  X(::qmd::docx::ThemeFonts) \
  X(::qmd::docx::ThemeFontScheme) \
  X(::qmd::docx::Theme)
// OrderedStringMap is not in the list, since its codec is fully defined above.
QMD_THEME_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
