/*
 * Turns the children of one w:rPr into a TextFormatting in two steps. One pass files the first
 * element of each known name in a table of pointers indexed by Property; read_run_properties then
 * fills each field from its slot, so the order of differently named children does not matter. The
 * pointers refer into the XML tree and are used only while the call lasts. A field left unset
 * means the markup gave no usable value, which is kept apart from an explicit false.
 * parse_language_tag holds the tag rule that w:lang is read with and can be called on its own.
 */
#include "docx_read/run_properties_reader.hpp"

#include <array>
#include <cstddef>

#include "docx_read/property_values.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// Every child element this reader looks at, found in one pass over the w:rPr.
enum Property : size_t {
  // Each value is an index into both kElementNames and Found, so the order here must match the
  // names entry for entry. A new property goes before kPropertyCount, which sizes both arrays.
  kB, kBCs, kI, kICs, kU, kStrike, kDStrike, kVertAlign, kSmallCaps, kCaps, kVanish, kColor,
  kHighlight, kShd, kSz, kSzCs, kRFonts, kSpacing, kPosition, kW, kKern, kEffect, kEm, kEmboss,
  kImprint, kOutline, kShadow, kRtl, kCs, kSnapToGrid, kLang, kRStyle, kPropertyCount
};

// A name left out would still compile and leave an empty view at the end, whose first byte
// find_properties would then read. No name may appear twice, since the search stops at the first
// match.
constexpr std::array<std::string_view, kPropertyCount> kElementNames = {
    "b",       "bCs",       "i",       "iCs",     "u",       "strike", "dstrike", "vertAlign",
    "smallCaps", "caps",    "vanish",  "color",   "highlight", "shd",  "sz",      "szCs",
    "rFonts",  "spacing",   "position", "w",      "kern",    "effect", "em",      "emboss",
    "imprint", "outline",   "shadow",  "rtl",     "cs",      "snapToGrid", "lang", "rStyle"};

using Found = std::array<const XmlElement*, kPropertyCount>;

// The first child of each name, whatever its prefix; later children of a name are ignored.
Found find_properties(const XmlElement& rpr) {
  Found found{};
  for (const XmlNode& n : rpr.children) {
    if (!n.is_element()) continue;
    const std::string_view local = local_name(n.as_element().name);
    // The comparison below reads local[0], which needs at least one byte.
    if (local.empty()) continue;
    for (size_t p = 0; p < kPropertyCount; ++p) {
      // The first byte settles nearly every name without a comparison call.
      if (kElementNames[p][0] == local[0] && kElementNames[p] == local) {
        if (!found[p]) found[p] = &n.as_element();
        break;
      }
    }
  }
  return found;
}

// Without a w:val there is no underline at all, whatever colour the element states. A tint or
// shade counts only beside a color or themeColor attribute.
std::optional<UnderlineValue> read_underline(const XmlElement& u) {
  auto style = text_attribute(u, "val");
  if (!style) return std::nullopt;
  UnderlineValue value{std::move(*style), std::nullopt};
  auto color = w_attribute(u, "color");
  auto theme_color = w_attribute(u, "themeColor");
  if (color || theme_color)
    value.color = color_value_from_attributes(color, theme_color, w_attribute(u, "themeTint"),
                                              w_attribute(u, "themeShade"));
  return value;
}

FontFamily read_fonts(const XmlElement& r_fonts, const Theme* theme) {
  FontFamily f;
  f.ascii = verbatim_attribute(r_fonts, "ascii");
  f.h_ansi = verbatim_attribute(r_fonts, "hAnsi");
  f.east_asia = verbatim_attribute(r_fonts, "eastAsia");
  f.cs = verbatim_attribute(r_fonts, "cs");
  if (auto hint = w_attribute(r_fonts, "hint");
      hint && (*hint == "default" || *hint == "eastAsia" || *hint == "cs"))
    f.hint = std::string(*hint);
  f.ascii_theme = text_attribute(r_fonts, "asciiTheme");
  f.h_ansi_theme = text_attribute(r_fonts, "hAnsiTheme");
  f.east_asia_theme = text_attribute(r_fonts, "eastAsiaTheme");
  // The file format spells this one attribute with a lower-case t.
  f.cs_theme = text_attribute(r_fonts, "cstheme");
  if (theme) {
    auto resolve = [&](std::optional<std::string>& name, const std::optional<std::string>& ref) {
      // A name given in the markup wins over the theme; only a missing or empty one is filled in.
      // The theme reference stays in its own field either way.
      if (ref && (!name || name->empty())) name = resolve_theme_font(theme, *ref);
    };
    resolve(f.ascii, f.ascii_theme);
    resolve(f.h_ansi, f.h_ansi_theme);
    resolve(f.east_asia, f.east_asia_theme);
    resolve(f.cs, f.cs_theme);
  }
  return f;
}

std::optional<RunLanguage> read_language(const XmlElement& lang) {
  auto tag = [&](std::string_view local) -> std::optional<std::string> {
    auto v = w_attribute(lang, local);
    if (!v) return std::nullopt;
    return parse_language_tag(*v);
  };
  RunLanguage l{tag("val"), tag("eastAsia"), tag("bidi")};
  // Each tag is checked by itself, so a malformed eastAsia tag is dropped while a good val tag
  // stays. Only when none is left is there no language.
  if (!l.latin && !l.east_asia && !l.bidi) return std::nullopt;
  return l;
}

bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<std::string> parse_language_tag(std::string_view text) {
  const std::string_view tag = trim_white_space(text);
  // Every accepted character is ASCII, so bytes count characters here.
  if (tag.empty() || tag.size() > 63) return std::nullopt;
  // Length of the subtag being read. For "en-US" it runs 1, 2, back to 0 at the hyphen, then 1, 2.
  // "-US" and "en--US" meet a hyphen while it is 0 and fail.
  size_t part = 0;
  for (char c : tag) {
    if (c == '-') {
      if (part == 0) return std::nullopt;
      part = 0;
    } else if (is_ascii_alnum(c)) {
      if (++part > 8) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Still 0 here means that the tag ended in a hyphen, as in "en-".
  if (part == 0) return std::nullopt;
  return std::string(tag);
}

std::optional<TextFormatting> read_run_properties(const XmlElement* rpr, const Theme* theme) {
  if (!rpr) return std::nullopt;
  const Found found = find_properties(*rpr);
  // The three helpers leave a field unset when its element is missing, and hand the value readers
  // only elements that exist.
  auto on_off = [&](Property p) -> std::optional<bool> {
    if (!found[p]) return std::nullopt;
    return on_off_value(*found[p]);
  };
  auto number = [&](Property p) -> std::optional<double> {
    if (!found[p]) return std::nullopt;
    return number_value(*found[p]);
  };
  auto text = [&](Property p) -> std::optional<std::string> {
    if (!found[p]) return std::nullopt;
    return text_value(*found[p]);
  };

  std::optional<TextFormatting> out(std::in_place);
  TextFormatting& f = *out;
  f.bold = on_off(kB);
  f.bold_cs = on_off(kBCs);
  f.italic = on_off(kI);
  f.italic_cs = on_off(kICs);
  if (found[kU]) f.underline = read_underline(*found[kU]);
  f.strike = on_off(kStrike);
  f.double_strike = on_off(kDStrike);
  if (found[kVertAlign])
    f.vert_align = enumerated_attribute(*found[kVertAlign], "val", {"superscript", "subscript", "baseline"});
  f.small_caps = on_off(kSmallCaps);
  f.all_caps = on_off(kCaps);
  f.hidden = on_off(kVanish);
  if (const XmlElement* c = found[kColor])
    f.color = color_value_from_attributes(w_attribute(*c, "val"), w_attribute(*c, "themeColor"),
                                          w_attribute(*c, "themeTint"),
                                          w_attribute(*c, "themeShade"));
  f.highlight = text(kHighlight);
  f.shading = read_shading(found[kShd]);
  f.font_size = number(kSz);
  f.font_size_cs = number(kSzCs);
  if (found[kRFonts]) f.font_family = read_fonts(*found[kRFonts], theme);
  f.spacing = number(kSpacing);
  f.position = number(kPosition);
  f.scale = number(kW);
  f.kerning = number(kKern);
  f.effect = text(kEffect);
  f.emphasis_mark = text(kEm);
  f.emboss = on_off(kEmboss);
  f.imprint = on_off(kImprint);
  f.outline = on_off(kOutline);
  f.shadow = on_off(kShadow);
  f.rtl = on_off(kRtl);
  f.cs = on_off(kCs);
  f.snap_to_grid = on_off(kSnapToGrid);
  if (found[kLang]) f.language = read_language(*found[kLang]);
  f.style_id = text(kRStyle);

  static const TextFormatting kNothing;
  // The test is on the w:shd element and not on f.shading, so a shading that reads as nothing
  // still keeps the record.
  if (f == kNothing && !found[kShd]) out.reset();
  return out;  // the one object returned, made in the caller's place
}

}  // namespace qmd::docx
