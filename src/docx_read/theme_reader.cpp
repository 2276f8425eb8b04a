/*
 * Builds the document theme by laying what the theme part states over the default theme.
 * read_theme_part finds and checks the part, read_theme_element takes the name, colours and fonts
 * from its root, and the settings' languages then pick per-script typefaces for the fields still
 * empty. The language fill has to come last, because reading a font collection replaces it whole.
 * Colours or fonts that the part leaves out keep their defaults.
 */
#include "docx_read/theme_reader.hpp"

#include <algorithm>

#include "base/ascii.hpp"
#include "base/unicode.hpp"
#include "opc/part_names.hpp"
#include "docx_read/part_tree.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

// --- The theme part ----------------------------------------------------------------------------

namespace {

// Theme parts are DrawingML: elements match by local name, attributes as "a:name" or bare.
constexpr std::string_view kA = "a";

const XmlElement* first_element_child(const XmlElement& e) {
  for (const XmlNode& n : e.children)
    if (n.is_element()) return &n.as_element();
  return nullptr;
}

// A missing element and a missing typeface attribute both give an empty string, which
// fill_theme_script_fonts later takes as free to fill.
std::string typeface_of(const XmlElement& collection, std::string_view local) {
  const XmlElement* e = child_named(collection.children, kA, local);
  if (!e) return {};
  auto typeface = attribute_value(*e, kA, "typeface");
  return typeface ? std::string(*typeface) : std::string();
}

// Names match exactly, case included. An unlisted name gives nothing, so its scheme slot keeps the
// default colour.
std::optional<std::string_view> system_color(std::string_view val) {
  static constexpr std::pair<std::string_view, std::string_view> kTable[] = {
      {"menu", "FFFFFF"},       {"window", "FFFFFF"},     {"btnFace", "FFFFFF"},
      {"btnHighlight", "FFFFFF"}, {"highlightText", "FFFFFF"}, {"btnText", "000000"},
      {"menuText", "000000"},   {"windowText", "000000"}, {"captionText", "000000"},
      {"grayText", "808080"},   {"highlight", "0078D7"},
  };
  for (const auto& [name, color] : kTable)
    if (name == val) return color;
  return std::nullopt;
}

// The colour of one scheme slot element, or nothing when its form is not understood.
std::optional<std::string> slot_color(const XmlElement& slot) {
  const XmlElement* color = first_element_child(slot);
  if (!color) return std::nullopt;
  const std::string_view form = local_name(color->name);
  // The value is passed on as written; its digits are not checked here.
  if (form == "srgbClr") {
    auto val = attribute_value(*color, kA, "val");
    if (!val || val->empty()) return std::nullopt;
    return std::string(*val);
  }
  if (form == "sysClr") {
    // The colour stored in lastClr wins over the name in val: a sysClr with val "windowText" and
    // lastClr "111111" gives "111111", and without lastClr "000000".
    auto last = attribute_value(*color, kA, "lastClr");
    if (last && !last->empty()) return std::string(*last);
    auto val = attribute_value(*color, kA, "val");
    if (!val) return std::nullopt;
    if (auto c = system_color(*val)) return std::string(*c);
  }
  return std::nullopt;
}

ThemeColorScheme read_color_scheme(const XmlElement* clr_scheme) {
  ThemeColorScheme scheme = default_color_scheme();
  if (!clr_scheme) return scheme;
  // Each slot is overwritten on its own through its member pointer, so a missing or unreadable one
  // keeps its default while the others still take the part's colours.
  for (const ColorSchemeSlot& slot : kColorSchemeSlots) {
    const XmlElement* e = child_named(clr_scheme->children, kA, slot.name);
    if (!e) continue;
    if (auto c = slot_color(*e)) scheme.*slot.member = std::move(*c);
  }
  return scheme;
}

// A part with a NUL byte, invalid UTF-8 or nothing but blanks is passed over before parsing, so it
// yields the default theme and not an error.
bool unusable_part(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) return true;
  if (find_invalid_utf8(bytes) != std::string_view::npos) return true;
  return is_blank(bytes);
}

}  // namespace

ThemeFonts read_font_collection(const XmlElement& collection) {
  ThemeFonts fonts;
  fonts.latin = typeface_of(collection, "latin");
  fonts.ea = typeface_of(collection, "ea");
  fonts.cs = typeface_of(collection, "cs");
  for (const XmlNode& n : collection.children) {
    if (!n.is_element() || !name_matches(n.as_element().name, kA, "font")) continue;
    auto script = attribute_value(n.as_element(), kA, "script");
    auto typeface = attribute_value(n.as_element(), kA, "typeface");
    // An entry needs both a script and a typeface; an empty typeface stored here would be copied
    // as if it were a real choice.
    if (!script || script->empty() || !typeface || typeface->empty()) continue;
    fonts.fonts.put(std::string(*script), std::string(*typeface));
  }
  return fonts;
}

// The result views string literals, so it stays valid after the lowered copy of the tag is gone.
std::optional<std::string_view> east_asian_script_for_language(std::string_view tag) {
  if (tag.size() < 2) return std::nullopt;
  const std::string lower = ascii_lowered(tag);
  const std::string_view head = std::string_view(lower).substr(0, 2);
  if (head == "ja") return "Jpan";
  if (head == "ko") return "Hang";
  if (head != "zh") return std::nullopt;
  if (lower.find("hant") != std::string::npos) return "Hant";
  // Chinese without "hant" is decided by region: "zh-TW" is split into "zh" and "tw" and gives
  // "Hant", while "zh-CN" matches no piece and gives "Hans".
  std::string_view rest = lower;
  while (true) {
    const size_t hyphen = rest.find('-');
    const std::string_view piece = rest.substr(0, hyphen);
    if (piece == "tw" || piece == "hk" || piece == "mo") return "Hant";
    // Must come before the prefix is removed: npos + 1 wraps to 0, and the loop would never end.
    if (hyphen == std::string_view::npos) break;
    rest.remove_prefix(hyphen + 1);
  }
  return "Hans";
}

std::optional<std::string_view> complex_script_for_language(std::string_view tag) {
  if (tag.size() < 2) return std::nullopt;
  const std::string head = ascii_lowered(tag.substr(0, 2));
  if (head == "ar") return "Arab";
  if (head == "he" || head == "iw") return "Hebr";
  if (head == "th") return "Thai";
  if (head == "hi" || head == "mr" || head == "ne") return "Deva";
  return std::nullopt;
}

void fill_theme_script_fonts(Theme& theme, std::optional<std::string_view> east_asian_script,
                             std::optional<std::string_view> complex_script) {
  auto fill = [](std::string& field, const OrderedStringMap& fonts,
                 std::optional<std::string_view> script) {
    // A typeface the theme already names is kept; the script's font only fills a gap.
    if (!script || !field.empty()) return;
    if (const std::string* typeface = fonts.find(*script)) field = *typeface;
  };
  for (ThemeFonts* set : {&theme.font_scheme.major_font, &theme.font_scheme.minor_font}) {
    fill(set->ea, set->fonts, east_asian_script);
    fill(set->cs, set->fonts, complex_script);
  }
}

Theme read_theme_element(const XmlElement& root) {
  Theme theme = default_theme();
  auto name = attribute_value(root, kA, "name");
  // Only a missing name gets the fallback; an empty name attribute stays empty.
  theme.name = name ? std::string(*name) : std::string("Office Theme");
  const XmlElement* elements = child_named(root.children, kA, "themeElements");
  if (!elements) return theme;
  theme.color_scheme = read_color_scheme(child_named(elements->children, kA, "clrScheme"));
  if (const XmlElement* fonts = child_named(elements->children, kA, "fontScheme")) {
    // The collection is replaced whole, so a majorFont without a latin child ends with an empty
    // latin typeface, not the default one.
    if (const XmlElement* major = child_named(fonts->children, kA, "majorFont"))
      theme.font_scheme.major_font = read_font_collection(*major);
    if (const XmlElement* minor = child_named(fonts->children, kA, "minorFont"))
      theme.font_scheme.minor_font = read_font_collection(*minor);
  }
  return theme;
}

Result<Theme, PackageError> read_theme_part(const std::vector<PackageEntry>& entries,
                                            ParseBudget& budget,
                                            const std::optional<ThemeFontLanguages>& languages) {
  Theme theme = default_theme();
  const PackageEntry* entry = find_entry_by_fixed_name(entries, kThemePartName);
  if (entry && !unusable_part(entry->data())) {
    QMD_TRY_ASSIGN(XmlDocument roots, parse_part_tree(entry->bytes, kThemePartName, budget));
    if (!roots.empty()) theme = read_theme_element(roots.front());
  }
  // This runs for the default theme too, so the languages count even when the package has no
  // usable theme part.
  if (languages) {
    std::optional<std::string_view> ea;
    std::optional<std::string_view> cs;
    if (languages->east_asia) ea = east_asian_script_for_language(*languages->east_asia);
    if (languages->bidi) cs = complex_script_for_language(*languages->bidi);
    fill_theme_script_fonts(theme, ea, cs);
  }
  return theme;
}

}  // namespace qmd::docx
