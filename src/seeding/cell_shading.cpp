/*
 * Turns the "fill" object of a cell's "shading" into one colour text. A fill that names a theme
 * colour, when a theme is given, goes from name to scheme slot to base colour, is packed into an
 * integer, tinted or shaded byte by byte and written back as hex. Any other fill keeps its own
 * "rgb" text, barely touched and not checked for being hex. The functions share no state, so each
 * result depends on the arguments alone.
 */
#include "seeding/cell_shading.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.hpp"
#include "seeding/json_lookup.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

// Matching is exact and case-sensitive. For an unlisted name the caller falls back to the fill's
// own "rgb".
std::optional<std::string_view> scheme_slot(std::string_view name) {
  struct Alias {
    std::string_view name;
    std::string_view slot;
  };
  static constexpr Alias kAliases[] = {
      {"dk1", "dk1"},         {"tx1", "dk1"},         {"dark1", "dk1"},     {"text1", "dk1"},
      {"lt1", "lt1"},         {"bg1", "lt1"},         {"light1", "lt1"},    {"background1", "lt1"},
      {"dk2", "dk2"},         {"tx2", "dk2"},         {"dark2", "dk2"},     {"text2", "dk2"},
      {"lt2", "lt2"},         {"bg2", "lt2"},         {"light2", "lt2"},    {"background2", "lt2"},
      {"accent1", "accent1"}, {"accent2", "accent2"}, {"accent3", "accent3"}, {"accent4", "accent4"},
      {"accent5", "accent5"}, {"accent6", "accent6"}, {"hlink", "hlink"},   {"hyperlink", "hlink"},
      {"folHlink", "folHlink"}, {"followedHyperlink", "folHlink"},
  };
  for (const Alias& a : kAliases) {
    if (a.name == name) return a.slot;
  }
  return std::nullopt;
}

// A character that is not ASCII stands for itself as one unit that is no digit, so cutting the
// text at six characters and reading it in pairs never splits a multi-byte character.
constexpr char kNotAscii = '\x80';

std::vector<char> colour_units(std::string_view text) {
  std::vector<char> units;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      units.push_back(text[i]);
    } else if (byte >= 0xC0 || units.empty() || units.back() != kNotAscii) {
      units.push_back(kNotAscii);
    }
  }
  return units;
}

// A bad digit zeroes its own pair only; the other two pairs keep their values. A plus sign counts
// as a sign, so "+F" is 15.
int pair_value(char high, char low) {
  if (high == '+') return hex_digit_value(low) >= 0 ? hex_digit_value(low) : 0;
  if (hex_digit_value(high) < 0 || hex_digit_value(low) < 0) return 0;
  return hex_digit_value(high) * 16 + hex_digit_value(low);
}

uint32_t packed_colour(std::string_view base) {
  std::vector<char> units = colour_units(base);
  size_t hashes = 0;
  while (hashes < units.size() && units[hashes] == '#') ++hashes;
  units.erase(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(hashes));
  if (units.size() > 6) units.resize(6);
  // The cut to six above keeps this subtraction from wrapping. Short text is padded on the left,
  // not doubled: "#F80" becomes 000F80.
  units.insert(units.begin(), 6 - units.size(), '0');
  return static_cast<uint32_t>(pair_value(units[0], units[1]) << 16 | pair_value(units[2], units[3]) << 8 |
                               pair_value(units[4], units[5]));
}

uint32_t clamp_byte(double v) {
  const double r = std::round(v);
  // Written as a negation so that NaN also gives 0 and never reaches the cast.
  if (!(r > 0)) return 0;
  return r >= 255 ? 255 : static_cast<uint32_t>(r);
}

// `f` must return at most 255, or its result would spill into the neighbouring byte.
template <class PerByte>
uint32_t map_bytes(uint32_t rgb, PerByte&& f) {
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) out |= f(static_cast<double>((rgb >> shift) & 0xFF)) << shift;
  return out;
}

std::string hex_text(uint32_t rgb) {
  std::string out;
  for (int shift = 16; shift >= 0; shift -= 8) append_upper_hex_byte(out, (rgb >> shift) & 0xFF);
  return out;
}

std::string theme_fill(const Value& fill, const Value* theme, const std::string& colour_name) {
  std::optional<std::string> base;
  if (const std::optional<std::string_view> slot = scheme_slot(colour_name)) {
    base = scheme_value_or_rgb(string_of(member(member(theme, "colorScheme"), *slot)), fill);
  } else if (const std::string* rgb = string_of(member(fill, "rgb"))) {
    base = *rgb;
  }
  // With neither a scheme text nor an "rgb" the base is black, and a tint still applies to it:
  // "80" gives 7F7F7F.
  uint32_t rgb = packed_colour(base ? *base : "000000");
  // A tint text wins; the shade is read only when there is none.
  if (const std::string* tint = string_of(member(fill, "themeTint"))) {
    rgb = tint_rgb(rgb, parse_modifier_fraction(*tint));
  } else if (const std::string* shade = string_of(member(fill, "themeShade"))) {
    rgb = shade_rgb(rgb, parse_modifier_fraction(*shade));
  }
  return hex_text(rgb);
}

}  // namespace

std::optional<std::string> scheme_value_or_rgb(const std::string* scheme, const Value& fill) {
  if (scheme != nullptr) return *scheme;
  if (const std::string* rgb = string_of(member(fill, "rgb"))) return *rgb;
  return std::nullopt;
}

double parse_modifier_fraction(std::string_view text) {
  uint32_t value = 0;
  size_t digits = 0;
  for (; digits < text.size() && hex_digit_value(text[digits]) >= 0; ++digits) {
    // Past 255 the answer is settled; stop growing so a long run of digits cannot overflow.
    if (value <= 255) value = value * 16 + static_cast<uint32_t>(hex_digit_value(text[digits]));
  }
  // 1.0 leaves a colour unchanged under both tint and shade. "80" gives 128/255, about 0.502,
  // while "100" is 256 and gives 1.0.
  if (digits == 0 || value > 255) return 1.0;
  return value / 255.0;
}

// `factor` is the share of the colour that is kept: 1 changes nothing, 0 gives white. Byte 0x44
// (68) at 0.6 becomes 40.8 + 102, rounded to 143 (0x8F).
uint32_t tint_rgb(uint32_t rgb, double factor) {
  return map_bytes(rgb, [factor](double c) {
    const double toward_white = (1 - factor) * 255;
    return clamp_byte(c * factor + toward_white);
  });
}

uint32_t shade_rgb(uint32_t rgb, double factor) {
  return map_bytes(rgb, [factor](double c) { return clamp_byte(c * factor); });
}

std::optional<std::string> resolve_cell_fill(const Value& formatting, const Value* theme) {
  const Value* fill = member(member(formatting, "shading"), "fill");
  if (fill == nullptr || !fill->is_object()) return std::nullopt;
  // Tested first, so an automatic fill yields nothing even when it also names a colour.
  if (is_truthy(member(fill, "auto"))) return std::nullopt;
  const std::string* colour_name = string_of(member(fill, "themeColor"));
  if (colour_name != nullptr && theme != nullptr) return theme_fill(*fill, theme, *colour_name);

  const std::string* rgb = string_of(member(fill, "rgb"));
  if (rgb == nullptr || *rgb == "auto") return std::nullopt;
  // For a text of number signs alone the search returns npos; the min turns that into the length,
  // so substr yields an empty text instead of throwing.
  std::string out(std::string_view(*rgb).substr(std::min(rgb->find_first_not_of('#'), rgb->size())));
  for (char& c : out) c = ascii_upper(c);
  return out;
}

}  // namespace qmd::seeding
