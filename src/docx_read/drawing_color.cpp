/*
 * Reads a DrawingML colour from the children of a fill into a ColorValue. The kinds are tried in a
 * fixed order: RGB, scheme, system, then preset, and the first that yields a value wins. RGB and
 * scheme colours also pass through the modifier step, which stores tint and shade as hex byte text
 * and the other modifiers as fractions.
 */
#include "docx_read/drawing_color.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// DrawingML percentages are thousandths of a percent: 100000 is the whole.

std::optional<std::string_view> val_of(const XmlElement* e) {
  if (!e) return std::nullopt;
  return attribute_by_name(*e, "val");
}

std::optional<double> number_val(const XmlElement* e) {
  auto v = val_of(e);
  if (!v) return std::nullopt;
  return parse_leading_number(*v);
}

// A fraction of the whole, for the modifiers that a painter applies as factors or offsets;
// values outside 0..10 wholes are not used.
std::optional<double> fraction_val(const XmlElement* e) {
  auto v = number_val(e);
  // The finite test comes first in effect for NaN, which would pass both range comparisons. A
  // lumMod of 75000 gives 0.75.
  if (!v || !std::isfinite(*v) || *v < 0 || *v > 10 * kWhole) return std::nullopt;
  return *v / kWhole;
}

std::optional<std::string> byte_val(const XmlElement* e) {
  auto v = number_val(e);
  if (!v) return std::nullopt;
  return drawing_percentage_byte_text(*v);
}

// Returns views of string literals, so the result does not depend on the lifetime of `val`.
std::string_view scheme_color_name(std::string_view val) {
  static constexpr std::string_view kKept[] = {"dk1",     "lt1",     "dk2",     "lt2",     "accent1", "accent2",
                                               "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
  for (std::string_view k : kKept)
    if (val == k) return k;
  if (val == "tx1") return "text1";
  if (val == "tx2") return "text2";
  if (val == "bg1") return "background1";
  if (val == "bg2") return "background2";
  // The placeholder colour phClr and every unknown name.
  return "dk1";
}

std::optional<std::string_view> preset_color(std::string_view val) {
  static constexpr std::pair<std::string_view, std::string_view> kPresets[] = {
      {"black", "000000"}, {"white", "FFFFFF"}, {"red", "FF0000"},  {"green", "00FF00"},
      {"blue", "0000FF"},  {"yellow", "FFFF00"}, {"cyan", "00FFFF"}, {"magenta", "FF00FF"}};
  for (const auto& [name, rgb] : kPresets)
    if (val == name) return rgb;
  return std::nullopt;
}

}  // namespace

std::string drawing_percentage_byte_text(double value) {
  // Adding 0.5 before the floor rounds to nearest: 50000 gives 0.5 * 255 + 0.5 = 128, written
  // "80". Values above the whole are not clamped to a byte, so 200000 gives 510, written "1FE".
  const double scaled = std::floor(value / kWhole * 255 + 0.5);
  // Saturating, in double first: a NaN or a value past the 64-bit range has no integer form.
  int64_t whole = 0;
  if (scaled >= 9223372036854775807.0) whole = INT64_MAX;
  else if (scaled <= -9223372036854775808.0) whole = INT64_MIN;
  else if (scaled == scaled) whole = static_cast<int64_t>(scaled);
  // A negative byte is written as its 64-bit two's complement, as the integer's hex form is.
  uint64_t bits = static_cast<uint64_t>(whole);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Takes the lowest four bits first and puts each digit in front of the earlier ones. The body
  // runs once even for 0, giving "0", which the padding below turns into "00".
  do {
    out.insert(out.begin(), kDigits[bits & 15]);
    bits >>= 4;
  } while (bits != 0);
  if (out.size() < 2) out.insert(out.begin(), '0');
  return out;
}

ColorValue read_color_modifiers(ColorValue color, const XmlChildren& elements) {
  // Each field is assigned even when its element is absent, so a modifier already set in `color`
  // is cleared.
  color.theme_tint = byte_val(child_exact(elements, "a:tint"));
  color.theme_shade = byte_val(child_exact(elements, "a:shade"));
  color.luminance_modulation = fraction_val(child_exact(elements, "a:lumMod"));
  color.luminance_offset = fraction_val(child_exact(elements, "a:lumOff"));
  color.saturation_modulation = fraction_val(child_exact(elements, "a:satMod"));
  color.alpha = fraction_val(child_exact(elements, "a:alpha"));
  return color;
}

std::optional<ColorValue> read_color(const XmlChildren& elements) {
  if (const XmlElement* srgb = child_exact(elements, "a:srgbClr")) {
    // An element without val does not end the search; the next kinds are still tried.
    if (auto val = val_of(srgb)) {
      ColorValue c;
      c.rgb = std::string(*val);
      return read_color_modifiers(std::move(c), srgb->children);
    }
  }
  if (const XmlElement* scheme = child_exact(elements, "a:schemeClr")) {
    if (auto val = val_of(scheme)) {
      ColorValue c;
      c.theme_color = std::string(scheme_color_name(*val));
      return read_color_modifiers(std::move(c), scheme->children);
    }
  }
  if (const XmlElement* sys = child_exact(elements, "a:sysClr")) {
    ColorValue c;
    // The colour comes from lastClr rather than from the system colour's name in val, with black
    // when lastClr is absent.
    c.rgb = std::string(attribute_by_name(*sys, "lastClr").value_or("000000"));
    return c;
  }
  if (const XmlElement* preset = child_exact(elements, "a:prstClr")) {
    auto val = val_of(preset);
    // A preset name outside the table gives no colour, unlike an unknown scheme name, which
    // becomes "dk1".
    if (auto rgb = val ? preset_color(*val) : std::nullopt) {
      ColorValue c;
      c.rgb = std::string(*rgb);
      return c;
    }
  }
  return std::nullopt;
}

}  // namespace qmd::docx
