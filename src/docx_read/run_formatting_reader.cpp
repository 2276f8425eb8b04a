/*
 * Reads the formatting of a run: the ordinary properties come from read_run_properties, and the
 * w14 text effects (glow, shadow, reflection, fill, outline) are read here and attached to the
 * same record. The effect readers convert file units to pixels, degrees and fractions and resolve
 * colours through the theme. Text fills and colours have public readers that the effects share,
 * and an unreadable value leaves its field absent. The strict number parsers check the whole text
 * before converting it, so that trailing characters are refused instead of ignored.
 */
#include "docx_read/run_formatting_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/ascii.hpp"
#include "docx_read/property_values.hpp"
#include "docx_read/run_properties_reader.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

constexpr std::string_view kW14 = "w14";
constexpr size_t kMaxGradientStops = 16;
constexpr size_t kMaxDashCharacters = 32;

const XmlElement* first_child(const XmlChildren& children, std::string_view local) {
  return child_by_local_name(children, local);
}

std::optional<double> w14_number(const XmlElement& e, std::string_view local) {
  return attribute_number(e, kW14, local);
}

// EMU to whole CSS pixels (96 per inch); std::round takes halves away from zero.
std::optional<double> w14_pixels(const XmlElement& e, std::string_view local) {
  auto v = w14_number(e, local);
  if (!v) return std::nullopt;
  // There are 914400 EMU to the inch, hence 9525 to a pixel: 12700 EMU, one point, is 1.33 and
  // becomes 1.
  return std::round(*v / 9525.0);
}

std::optional<double> w14_degrees(const XmlElement& e, std::string_view local) {
  auto v = w14_number(e, local);
  if (!v) return std::nullopt;
  // Angles are stored in sixty-thousandths of a degree: 5400000 gives 90. They are not brought
  // into one full turn.
  return *v / 60000.0;
}

std::optional<double> w14_fraction(const XmlElement& e, std::string_view local) {
  auto v = w14_number(e, local);
  if (!v) return std::nullopt;
  // 100000 stands for the whole: 50000 gives 0.5, and 120000 is held at 1.
  return std::clamp(*v / 100000.0, 0.0, 1.0);
}

constexpr std::string_view kSchemeColorNames[] = {
    "tx1",     "tx2",     "bg1",     "bg2",     "dk1",     "dk2",   "lt1",     "lt2",
    "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"};

std::optional<std::string> w14_color_of(const XmlElement& e, std::string_view value,
                                        const Theme* theme) {
  const std::string_view local = local_name(e.name);
  if (local == "schemeClr") {
    if (std::find(std::begin(kSchemeColorNames), std::end(kSchemeColorNames), value) ==
        std::end(kSchemeColorNames))
      return std::nullopt;
    std::string_view name = value;
    // The text and background names are mapped onto the dark and light theme slots in a fixed way,
    // so "bg1" is looked up as "lt1"; other names go through unchanged.
    if (name == "tx1") name = "dk1";
    else if (name == "tx2") name = "dk2";
    else if (name == "bg1") name = "lt1";
    else if (name == "bg2") name = "lt2";
    return "#" + lookup_scheme_color(theme, name);
  }
  if (local == "srgbClr") {
    // Exactly six hex digits are needed, so "auto" and three-digit forms give no colour; "FF00AA"
    // becomes "#ff00aa".
    if (value.size() != 6 || !std::all_of(value.begin(), value.end(), is_hex_digit))
      return std::nullopt;
    return "#" + ascii_lowered(value);
  }
  return std::nullopt;
}

std::vector<TextGradientStop> read_gradient_stops(const XmlElement& list, const Theme* theme) {
  std::vector<TextGradientStop> stops;
  for (const XmlNode& n : list.children) {
    if (stops.size() == kMaxGradientStops) break;
    if (!n.is_element() || local_name(n.as_element().name) != "gs") continue;
    const XmlElement& gs = n.as_element();
    // A stop is kept even when its position or colour cannot be read, so it still counts towards
    // the limit.
    stops.push_back({w14_fraction(gs, "pos"), read_w14_color(gs.children, theme)});
  }
  return stops;
}

TextGlow read_glow(const XmlElement& e, const Theme* theme) {
  // The values fill the record by position here and in the next two readers, so their order has to
  // match the order of its fields.
  return {read_w14_color(e.children, theme), w14_pixels(e, "rad")};
}

TextShadow read_shadow(const XmlElement& e, const Theme* theme) {
  return {read_w14_color(e.children, theme), w14_pixels(e, "blurRad"), w14_pixels(e, "dist"),
          w14_degrees(e, "dir")};
}

TextReflection read_reflection(const XmlElement& e) {
  return {w14_pixels(e, "blurRad"), w14_fraction(e, "stA"), w14_fraction(e, "endA"),
          w14_pixels(e, "dist"), w14_degrees(e, "dir")};
}

// The outline keeps only what a plain outline can say: a gradient outline loses its fill.
TextOutline read_text_outline(const XmlElement& e, const Theme* theme) {
  TextOutline outline;
  const std::optional<TextFill> fill = read_text_fill(e.children, theme);
  // A solid fill whose colour could not be read leaves the outline colour absent.
  if (fill && fill->kind == "solid") outline.color = fill->color;
  outline.width = w14_pixels(e, "w");
  for (const XmlNode& n : e.children) {
    if (!n.is_element() || local_name(n.as_element().name) != "prstDash") continue;
    if (auto val = attribute_value(n.as_element(), kW14, "val"))
      outline.dash = std::string(first_characters(*val, kMaxDashCharacters));
    // Only the first w14:prstDash counts, even when it has no value.
    break;
  }
  if (fill && fill->kind == "none") outline.no_fill = true;
  return outline;
}

std::optional<TextModernEffects> read_modern_effects(const XmlElement& rpr, const Theme* theme) {
  // Nearly every w:rPr has none of them: one pass tells, before five searches.
  bool any = false;
  // This pass compares local names and ignores prefixes, so it may let through an element such as
  // the plain w:shadow, for which the searches below ask with the w14 prefix. It must not miss an
  // effect: a new one has to be added to this list too, or it is lost in runs where it stands
  // alone.
  for (const XmlNode& n : rpr.children) {
    if (!n.is_element()) continue;
    const std::string_view local = local_name(n.as_element().name);
    if (local == "glow" || local == "shadow" || local == "reflection" || local == "textFill" ||
        local == "textOutline") {
      any = true;
      break;
    }
  }
  if (!any) return std::nullopt;
  TextModernEffects effects;
  if (const XmlElement* e = child_named(rpr.children, kW14, "glow")) effects.glow = read_glow(*e, theme);
  if (const XmlElement* e = child_named(rpr.children, kW14, "shadow"))
    effects.shadow = read_shadow(*e, theme);
  if (const XmlElement* e = child_named(rpr.children, kW14, "reflection"))
    effects.reflection = read_reflection(*e);
  if (const XmlElement* e = child_named(rpr.children, kW14, "textFill"))
    effects.text_fill = read_text_fill(e->children, theme);
  if (const XmlElement* e = child_named(rpr.children, kW14, "textOutline"))
    effects.text_outline = read_text_outline(*e, theme);
  // Still possible after the first pass, for instance when the only match was a w14:textFill with
  // no known fill inside.
  if (effects == TextModernEffects{}) return std::nullopt;
  return effects;
}

// "[+-]digits[.digits][(e|E)[+-]digits]", also ".5" and "5.": a decimal that reads completely.
bool is_decimal_number(std::string_view s) {
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits may stand on either side of the point, but there must be at least one: "." and "e5" are
  // refused.
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  // Anything left over makes the text invalid: "12px" stops after two of its four characters.
  return i == s.size();
}

// Roughly the decimal exponent of a checked, non-zero decimal: positive for magnitudes of ten
// or more. Only its sign is used, for values far outside the range of a double.
int64_t decimal_order(std::string_view s) {
  // Only a minus sign is expected, since the caller has removed a plus. Digits from the first
  // non-zero one raise the order, and zeros right after the point lower it: "1e400" gives 1 + 400
  // = 401, "0.001" gives -2, and "1e-400" gives 1 - 400 = -399.
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  int64_t order = 0;
  bool seen_nonzero = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (s[i] != '0') seen_nonzero = true;
    if (seen_nonzero && order < 1000000) ++order;
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      if (seen_nonzero) continue;
      if (s[i] != '0') seen_nonzero = true;
      else if (order > -1000000) --order;
    }
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    int64_t exponent = 0;
    // The cap holds the exponent at a thousand million after each digit, so an endless row of
    // digits cannot overflow the 64-bit value. What remains is known to be digits because the text
    // was checked beforehand.
    for (; i < s.size(); ++i) exponent = std::min<int64_t>(exponent * 10 + (s[i] - '0'), 1000000000);
    order += negative ? -exponent : exponent;
  }
  return order;
}

}  // namespace

std::optional<std::string> read_w14_color(const XmlChildren& children, const Theme* theme) {
  for (const XmlNode& n : children) {
    if (!n.is_element()) continue;
    const XmlElement& e = n.as_element();
    auto value = attribute_value(e, kW14, "val");
    if (!value) continue;
    // A child with an unknown name or a bad value does not end the search; the next one is tried.
    if (auto color = w14_color_of(e, *value, theme)) return color;
  }
  return std::nullopt;
}

std::optional<TextFill> read_text_fill(const XmlChildren& children, const Theme* theme) {
  // "No fill" wins wherever it stands among the children, which is why it has a pass of its own
  // before the other kinds.
  for (const XmlNode& n : children)
    if (n.is_element() && local_name(n.as_element().name) == "noFill")
      return TextFill{"none", std::nullopt, std::nullopt, std::nullopt};
  // The fill is reported as solid even when its colour cannot be read; callers have to expect a
  // solid fill without a colour.
  if (const XmlElement* solid = first_child(children, "solidFill"))
    return TextFill{"solid", read_w14_color(solid->children, theme), std::nullopt, std::nullopt};
  if (const XmlElement* gradient = first_child(children, "gradFill")) {
    TextFill fill{"gradient", std::nullopt, std::nullopt, std::nullopt};
    if (const XmlElement* list = first_child(gradient->children, "gsLst")) {
      auto stops = read_gradient_stops(*list, theme);
      // A list without stops leaves the field absent, not present and empty.
      if (!stops.empty()) fill.stops = std::move(stops);
    }
    if (const XmlElement* lin = first_child(gradient->children, "lin"))
      fill.angle = w14_degrees(*lin, "ang");
    return fill;
  }
  return std::nullopt;
}

std::optional<GlyphState> read_glyph_state(const XmlChildren& children, std::string_view local) {
  const XmlElement* e = first_child(children, local);
  if (!e) return std::nullopt;
  // Each attribute is looked up on its own, first with the w14 prefix and then with w, so the two
  // may come from different prefixes. An element with neither still gives a present state with
  // both fields absent.
  auto either = [&](std::string_view attribute) -> std::optional<std::string> {
    auto v = attribute_value(*e, kW14, attribute);
    if (!v) v = attribute_value(*e, "w", attribute);
    if (!v) return std::nullopt;
    return std::string(*v);
  };
  return GlyphState{either("val"), either("font")};
}

std::optional<double> parse_number_or_zero(std::optional<std::string_view> text) {
  const std::string_view s = trim_white_space(text.value_or(std::string_view{}));
  // Missing or blank text counts as zero, while text that is there but malformed gives an absent
  // result.
  if (s.empty()) return 0.0;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    std::string_view hex = s.substr(2);
    if (hex.empty()) return std::nullopt;
    if (hex.size() == 1 && (hex[0] == '+' || hex[0] == '-')) return std::nullopt;
    if (hex[0] == '+') hex.remove_prefix(1);
    // One plus sign may follow the prefix, but a minus is not a hex digit and fails here: "0x1F"
    // gives 31 and "0x-1" gives nothing.
    if (hex.empty() || !std::all_of(hex.begin(), hex.end(), is_hex_digit)) return std::nullopt;
    uint64_t v = 0;
    auto r = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    // More than 64 bits of hex digits do not fit and give an absent result.
    if (r.ec != std::errc() || r.ptr != hex.data() + hex.size()) return std::nullopt;
    return static_cast<double>(v);
  }
  return parse_decimal_number(s);
}

std::optional<double> parse_decimal_number(std::string_view text) {
  const std::string_view s = trim_white_space(text);
  // The check has to come first: from_chars would stop quietly at the first character it cannot
  // use and would also accept words such as "inf" and "nan".
  if (!is_decimal_number(s)) return std::nullopt;
  std::string_view number = s;
  if (number.front() == '+') number.remove_prefix(1);  // from_chars takes no plus sign
  double v = 0;
  auto r = std::from_chars(number.data(), number.data() + number.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large is not finite; too small reads as zero, as a complete decimal read does.
    if (decimal_order(number) > 0) return std::nullopt;
    // The sign of a vanishing negative number is kept: "-1e-400" becomes -0.0.
    return number.front() == '-' ? -0.0 : 0.0;
  }
  if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<TextFormatting> read_run_formatting(const XmlElement* rpr, const Theme* theme) {
  // The properties are absent only when they set nothing and there is no w:shd; the effects
  // are absent when they set nothing. Either present makes the record. One object is
  // returned, so it is made in the caller's place.
  std::optional<TextFormatting> f = rpr ? read_run_properties(rpr, theme) : std::nullopt;
  std::optional<TextModernEffects> effects = rpr ? read_modern_effects(*rpr, theme) : std::nullopt;
  // Effects need a record to hang on, so a run that has nothing but effects gets an otherwise
  // default one.
  if (!f && effects) f.emplace();
  if (f) f->modern_effects = std::move(effects);
  return f;
}

std::optional<RunPropertyChange> read_run_property_change(
    const XmlElement& change, const Theme* theme, const std::optional<TextFormatting>& current) {
  RunPropertyChange record;
  // A change without a w:rPr passes a null pointer, which reads as absent formatting; the record
  // is then made only if the run has formatting now.
  record.previous_formatting = read_run_formatting(child_named(change.children, "w", "rPr"), theme);
  record.current_formatting = current;
  if (!record.previous_formatting && !record.current_formatting) return std::nullopt;
  record.info = read_property_change_info(change);
  return record;
}

}  // namespace qmd::docx
