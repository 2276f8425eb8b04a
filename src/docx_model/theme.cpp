/*
 * Resolves theme font references and scheme colour names to concrete text, and supplies the
 * built-in theme values used as fallbacks. A font reference is split into major or minor and a
 * script, and then read from the matching font set. A colour name passes through the theme's
 * colour map and scheme, then the default scheme, and ends at black. Both paths accept a null
 * theme and return strings by value, whereas the map and slot lookups return pointers into their
 * owner.
 */
#include "docx_model/theme.hpp"

#include <algorithm>

#include "base/ascii.hpp"

namespace qmd::docx {


// --- OrderedStringMap --------------------------------------------------------------------------

void OrderedStringMap::put(std::string key, std::string value) {
  auto it = index_.find(std::string_view(key));
  if (it != index_.end()) {
    // The entry keeps its place: putting a, b and then a again leaves two entries with a still
    // first.
    entries_[it->second].second = std::move(value);
    return;
  }
  // The index must be filled first: size() is still the position the new entry will take, and key
  // is moved away on the next line.
  index_.emplace(key, entries_.size());
  entries_.emplace_back(std::move(key), std::move(value));
}

// The pointer refers into entries_, so a later put of a new key may invalidate it by reallocating
// the vector.
const std::string* OrderedStringMap::find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

// --- Defaults ----------------------------------------------------------------------------------

ThemeColorScheme default_color_scheme() {
  // The values are matched to members by position, so their order must follow the declaration of
  // ThemeColorScheme.
  return ThemeColorScheme{"000000", "FFFFFF", "44546A", "E7E6E6", "4472C4", "ED7D31",
                          "A5A5A5", "FFC000", "5B9BD5", "70AD47", "0563C1", "954F72"};
}

ThemeFonts default_major_font() { return ThemeFonts{"Calibri Light", "", "", {}}; }
ThemeFonts default_minor_font() { return ThemeFonts{"Calibri", "", "", {}}; }

Theme default_theme() {
  return Theme{"Office Theme", default_color_scheme(),
               ThemeFontScheme{default_major_font(), default_minor_font()}, {}};
}

// --- Fonts -------------------------------------------------------------------------------------

namespace {
constexpr std::string_view kMajorFallback = "Calibri Light";
constexpr std::string_view kMinorFallback = "Calibri";

}  // namespace

std::string theme_font_for_script(const ThemeFonts* fonts, ThemeScript script,
                                  std::string_view fallback) {
  if (!fonts) return std::string(fallback);
  switch (script) {
    case ThemeScript::latin:
      return fonts->latin.empty() ? std::string(fallback) : fonts->latin;
    case ThemeScript::ea:
      return fonts->ea;
    case ThemeScript::cs:
      return fonts->cs;
  }
  // Reached only for a value outside the three enumerators.
  return std::string(fallback);
}

std::string major_theme_font(const Theme* theme, ThemeScript script) {
  return theme_font_for_script(theme ? &theme->font_scheme.major_font : nullptr, script,
                               kMajorFallback);
}

std::string minor_theme_font(const Theme* theme, ThemeScript script) {
  return theme_font_for_script(theme ? &theme->font_scheme.minor_font : nullptr, script,
                               kMinorFallback);
}

std::string resolve_theme_font(const Theme* theme, std::string_view reference) {
  // An empty reference gives "Calibri" even if the theme names another minor font.
  if (reference.empty()) return std::string(kMinorFallback);
  while (!reference.empty() && reference.front() == '+') reference.remove_prefix(1);
  const std::string text = ascii_lowered(reference);

  bool major = false;
  bool short_form = false;
  std::string_view script_part = text;
  // "+mn-ea" arrives here as "mn-ea": the dash is at index 2 and the script part is "ea".
  // "majorHAnsi" takes the other branch and leaves "hansi".
  if (text.find('-') == 2 && (text.starts_with("mj") || text.starts_with("mn"))) {
    major = text.starts_with("mj");
    short_form = true;
    script_part = std::string_view(text).substr(3);
  } else if (text.size() > 4 && (text.starts_with("major") || text.starts_with("minor"))) {
    major = text.starts_with("major");
    script_part = std::string_view(text).substr(5);
  }

  // Any script part not recognised below, "lt" and "hansi" included, means Latin.
  ThemeScript script = ThemeScript::latin;
  if (script_part == "ea" || script_part == "eastasia") script = ThemeScript::ea;
  else if (script_part == "cs" || script_part == "bidi") script = ThemeScript::cs;

  std::string font = major ? major_theme_font(theme, script) : minor_theme_font(theme, script);
  // Only the short form falls back to Latin. With the default theme "+mj-ea" gives "Calibri
  // Light", but "majorEastAsia" gives an empty string.
  if (font.empty() && short_form)
    font = major ? major_theme_font(theme, ThemeScript::latin)
                 : minor_theme_font(theme, ThemeScript::latin);
  return font;
}

// --- Colours -----------------------------------------------------------------------------------

const std::string* color_scheme_slot(const ThemeColorScheme& scheme, std::string_view name) {
  if (name == "text1") name = "dk1";
  else if (name == "background1") name = "lt1";
  else if (name == "text2") name = "dk2";
  else if (name == "background2") name = "lt2";
  for (const ColorSchemeSlot& slot : kColorSchemeSlots)
    if (slot.name == name) return &(scheme.*slot.member);
  return nullptr;
}

std::string lookup_scheme_color(const Theme* theme, std::string_view name) {
  if (theme) {
    std::string_view key = name;
    if (name == "tx1") key = "text1";
    else if (name == "tx2") key = "text2";
    else if (name == "bg1") key = "background1";
    else if (name == "bg2") key = "background2";
    // The colour map is consulted with the translated key, but without an entry the scheme is
    // asked for the name as given.
    const std::string* mapped = theme->color_map.find(key);
    // If "text1" is mapped to "dk2", the name "tx1" yields the dk2 colour.
    const std::string_view slot_name = mapped ? std::string_view(*mapped) : name;
    if (const std::string* slot = color_scheme_slot(theme->color_scheme, slot_name)) return *slot;
  }
  // The default scheme is asked for the original name, not the mapped one. It needs a named local
  // because slot points into it until the return copies the text.
  const ThemeColorScheme defaults = default_color_scheme();
  if (const std::string* slot = color_scheme_slot(defaults, name)) return *slot;
  return "000000";
}

}  // namespace qmd::docx
