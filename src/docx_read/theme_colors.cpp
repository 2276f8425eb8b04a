/*
 * Turns a ColorValue into an upper-case "#RRGGBB" text. The base colour comes from the record's
 * rgb or from a slot of the default palette, is split into three channels held as doubles in
 * 0..255, and then goes through shade, tint and the HSL modifiers in that order. Each stage that
 * applies rounds to whole channels again, so reordering the stages can change the result.
 */
#include "docx_read/theme_colors.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/ascii.hpp"
#include "docx_model/theme.hpp"
#include "docx_read/drawing_color.hpp"

namespace qmd::docx {


namespace {

// Nearest whole number, halves away from zero, then into 0..255.
double channel(double x) {
  // The negated test also sends NaN to 0, which x <= 0 would let through.
  if (!(x > 0)) return 0;
  return std::min(std::round(x), 255.0);
}

double clamp01(double x) {
  if (!(x > 0)) return 0;
  return std::min(x, 1.0);
}

// A remainder that is never negative.
double positive_remainder(double x, double m) {
  double r = std::fmod(x, m);
  return r < 0 ? r + m : r;
}

using Rgb = std::array<double, 3>;

void apply_hsl_modifiers(Rgb& rgb, const ColorValue& c) {
  auto usable = [](const std::optional<double>& v) { return v && std::isfinite(*v) && *v >= 0; };
  const bool sat_mod = usable(c.saturation_modulation);
  const bool lum_mod = usable(c.luminance_modulation);
  const bool lum_off = c.luminance_offset && std::isfinite(*c.luminance_offset) && *c.luminance_offset != 0;
  if (!sat_mod && !lum_mod && !lum_off) return;

  const double r = rgb[0] / 255, g = rgb[1] / 255, b = rgb[2] / 255;
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  const double d = max - min;
  double l = (max + min) / 2;
  double h = 0;
  double s = 0;
  // A grey keeps hue and saturation 0. The guard also keeps s from dividing by zero, since l
  // reaches 0 or 1 only when max equals min.
  if (d > 2.220446049250313e-16) {
    s = d / (1 - std::fabs(2 * l - 1));
    if (max == r) h = positive_remainder((g - b) / d, 6);
    else if (max == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
    s = clamp01(s);
  }
  if (sat_mod) s = clamp01(s * *c.saturation_modulation);
  if (lum_mod) l = clamp01(l * *c.luminance_modulation);
  // The offset comes after the modulation: with l 0.5, a modulation of 0.4 and an offset of 0.6, l
  // becomes 0.2 and then 0.8.
  if (lum_off) l = clamp01(l + *c.luminance_offset);

  const double chroma = (1 - std::fabs(2 * l - 1)) * s;
  const double hp = positive_remainder(h, 360) / 60;
  const double x = chroma * (1 - std::fabs(positive_remainder(hp, 2) - 1));
  const double m = l - chroma / 2;
  const int sector = static_cast<int>(std::clamp(std::floor(hp), 0.0, 255.0));
  Rgb parts;
  switch (sector) {
    case 0: parts = {chroma, x, 0}; break;
    case 1: parts = {x, chroma, 0}; break;
    case 2: parts = {0, chroma, x}; break;
    case 3: parts = {0, x, chroma}; break;
    case 4: parts = {x, 0, chroma}; break;
    default: parts = {chroma, 0, x}; break;
  }
  for (size_t i = 0; i < 3; ++i) rgb[i] = channel(clamp01(parts[i] + m) * 255);
}

}  // namespace

std::optional<double> parse_hex_fraction(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    const int digit = hex_digit_value(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
    // Checked after each digit, so value cannot overflow on a long text; "0080" still passes as
    // 128.
    if (value > 0xFF) return std::nullopt;
  }
  return value / 255.0;
}

std::optional<std::string> resolve_chart_color(const std::optional<ColorValue>& color) {
  if (!color) return std::nullopt;
  std::string base;
  if (color->rgb) {
    base = *color->rgb;
  } else if (color->theme_color) {
    const ThemeColorScheme palette = default_color_scheme();
    const std::string* slot = color_scheme_slot(palette, *color->theme_color);
    base = slot ? *slot : "000000";
  } else {
    return std::nullopt;
  }

  std::string_view hex = base;
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6) return std::nullopt;
  Rgb rgb{};
  for (size_t i = 0; i < 3; ++i) {
    const int hi = hex_digit_value(hex[2 * i]);
    const int lo = hex_digit_value(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    rgb[i] = hi * 16 + lo;
  }

  // Shade scales towards black: "80" is 128/255, so a channel of 255 becomes 128. A text that does
  // not parse leaves the channels alone.
  if (color->theme_shade) {
    if (auto s = parse_hex_fraction(*color->theme_shade))
      for (double& c : rgb) c = channel(c * *s);
  }
  // Tint mixes with white: "99" is 0.6, so a channel of 0 becomes 255 * 0.4 = 102.
  if (color->theme_tint) {
    if (auto t = parse_hex_fraction(*color->theme_tint))
      for (double& c : rgb) c = channel(c * *t + 255 * (1 - *t));
  }
  apply_hsl_modifiers(rgb, *color);

  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (double c : rgb) {
    // Each channel is whole and within 0..255 here, so both digit indexes stay within 0..15.
    const int v = static_cast<int>(c);
    out += kDigits[v >> 4];
    out += kDigits[v & 15];
  }
  return out;
}

std::optional<std::string> read_fill_color(const xml::XmlChildren& fill_children) {
  return resolve_chart_color(read_color(fill_children));
}

}  // namespace qmd::docx
