// The document theme: its twelve scheme colours and its major and minor fonts, the default theme
// that stands in when a package has none, and the resolution of theme colour names and theme font
// references that the property readers use.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/name_hash.hpp"

namespace qmd::docx {

// A text-to-text map that keeps the order of first insertion; putting a present key replaces its
// value in place. Indexed, so a part with many entries costs linear time to read.
class OrderedStringMap {
 public:
  using Entry = std::pair<std::string, std::string>;

  void put(std::string key, std::string value);
  const std::string* find(std::string_view key) const;
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  friend bool operator==(const OrderedStringMap& a, const OrderedStringMap& b) {
    return a.entries_ == b.entries_;
  }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> index_;
};

// Twelve colours, normally six hexadecimal digits without a number sign. Values read from a
// theme part are kept exactly as written.
struct ThemeColorScheme {
  std::string dk1, lt1, dk2, lt2;
  std::string accent1, accent2, accent3, accent4, accent5, accent6;
  std::string hlink, fol_hlink;
  friend bool operator==(const ThemeColorScheme&, const ThemeColorScheme&) = default;
};

struct ColorSchemeSlot {
  std::string_view name;
  std::string ThemeColorScheme::*member;
};

// The slots in scheme order, under their element names.
inline constexpr std::array<ColorSchemeSlot, 12> kColorSchemeSlots{{
    {"dk1", &ThemeColorScheme::dk1},         {"lt1", &ThemeColorScheme::lt1},
    {"dk2", &ThemeColorScheme::dk2},         {"lt2", &ThemeColorScheme::lt2},
    {"accent1", &ThemeColorScheme::accent1}, {"accent2", &ThemeColorScheme::accent2},
    {"accent3", &ThemeColorScheme::accent3}, {"accent4", &ThemeColorScheme::accent4},
    {"accent5", &ThemeColorScheme::accent5}, {"accent6", &ThemeColorScheme::accent6},
    {"hlink", &ThemeColorScheme::hlink},     {"folHlink", &ThemeColorScheme::fol_hlink},
}};

// One font collection (a:majorFont or a:minorFont). An empty text means the font is not set.
struct ThemeFonts {
  std::string latin;
  std::string ea;  // East Asian
  std::string cs;  // complex script
  OrderedStringMap fonts;  // script code ("Jpan", "Arab", ...) to typeface
  friend bool operator==(const ThemeFonts&, const ThemeFonts&) = default;
};

struct ThemeFontScheme {
  ThemeFonts major_font;
  ThemeFonts minor_font;
  friend bool operator==(const ThemeFontScheme&, const ThemeFontScheme&) = default;
};

struct Theme {
  std::string name;
  ThemeColorScheme color_scheme;
  ThemeFontScheme font_scheme;
  OrderedStringMap color_map;  // colour name to slot name; the theme reader leaves it empty
  friend bool operator==(const Theme&, const Theme&) = default;
};

// --- Defaults ----------------------------------------------------------------------------------

ThemeColorScheme default_color_scheme();
ThemeFonts default_major_font();
ThemeFonts default_minor_font();
Theme default_theme();

// --- Fonts -------------------------------------------------------------------------------------

enum class ThemeScript { latin, ea, cs };

// The set's font for the script: Latin falls back to `fallback` when empty; East Asian and
// complex script are taken even when empty. No set gives `fallback`.
std::string theme_font_for_script(const ThemeFonts* fonts, ThemeScript script,
                                  std::string_view fallback);
std::string major_theme_font(const Theme* theme, ThemeScript script);
std::string minor_theme_font(const Theme* theme, ThemeScript script);

// The typeface behind a theme font reference: the short form ("+mj-lt", "+mn-ea") or the long
// one ("majorHAnsi", "minorEastAsia", "majorBidi"), letters compared without case.
std::string resolve_theme_font(const Theme* theme, std::string_view reference);

// --- Colours -----------------------------------------------------------------------------------

// The slot named `name` ("dk1" or "text1", "lt1" or "background1", ..., "folHlink"), or null.
const std::string* color_scheme_slot(const ThemeColorScheme& scheme, std::string_view name);

// Six hexadecimal digits for a scheme colour name: through the theme's colour map and scheme,
// else the default scheme, else "000000".
std::string lookup_scheme_color(const Theme* theme, std::string_view name);

}  // namespace qmd::docx
