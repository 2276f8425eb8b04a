/*
 * Turns the text of a CSS-like colour into four floats from 0 to 1, and scales a colour's alpha by
 * an opacity. Parsing picks a form from the start and end of the text, then hands the inside to
 * the hex or the comma-separated reader; both go through whole bytes, so a parsed channel is a
 * multiple of 1/255. Failure travels up as an empty optional and becomes one error message,
 * quoting the whole input, at the public entry. No state is kept between calls.
 */
#include "raster/colors.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "base/ascii.hpp"

namespace qmd::raster {
namespace {

std::string bad_color(std::string_view text) { return "bad color: " + std::string(text); }

// Two hex digits, or a plus sign and one digit, as an unsigned byte.
std::optional<uint8_t> hex_pair(char a, char b) {
  if (a == '+') {
    const int v = hex_digit_value(b);
    return v < 0 ? std::nullopt : std::optional<uint8_t>(static_cast<uint8_t>(v));
  }
  const int hi = hex_digit_value(a), lo = hex_digit_value(b);
  if (hi < 0 || lo < 0) return std::nullopt;
  return static_cast<uint8_t>(hi * 16 + lo);
}

// Three or four digits are doubled first, so f80 is read as ff8800 and gives the bytes 255, 136,
// 0. The view then points into the local string, which has to outlive the loop.
std::optional<Color> hex_color(std::string_view digits) {
  std::string doubled;
  if (digits.size() == 3 || digits.size() == 4) {
    for (char c : digits) doubled.append(2, c);
    digits = doubled;
  } else if (digits.size() != 6 && digits.size() != 8) {
    return std::nullopt;
  }
  // Alpha starts at 255, so forms with no alpha digits come out opaque.
  uint8_t bytes[4] = {0, 0, 0, 255};
  for (size_t i = 0; i * 2 < digits.size(); ++i) {
    const auto byte = hex_pair(digits[i * 2], digits[i * 2 + 1]);
    if (!byte) return std::nullopt;
    bytes[i] = *byte;
  }
  return Color{bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
}

// The code point of Unicode White_Space that starts (or, backwards, ends) `s`, by its byte length.
size_t leading_white_space(std::string_view s) {
  // Through unsigned char, since a plain char may be signed and bytes such as 0xC2 would then
  // compare as negative.
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty()) return 0;
  if (b(0) == 0x20 || (b(0) >= 0x09 && b(0) <= 0x0D)) return 1;
  if (s.size() >= 2 && b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  if (s.size() >= 3) {
    const uint32_t cp = (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
    if ((b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80 &&
        (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000))
      return 3;
  }
  return 0;
}

size_t trailing_white_space(std::string_view s) {
  // A suffix counts only when one white space character fills it exactly. For the bytes C2 A0, the
  // lone A0 fails at length 1 and the pair matches at length 2.
  for (size_t n = 1; n <= 3 && n <= s.size(); ++n)
    if (leading_white_space(s.substr(s.size() - n)) == n) return n;
  return 0;
}

std::string_view trim_white_space(std::string_view s) {
  while (size_t n = leading_white_space(s)) s.remove_prefix(n);
  while (size_t n = trailing_white_space(s)) s.remove_suffix(n);
  return s;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal 32-bit float: optional sign, digits with an optional point and fraction (at least
// one digit), an optional exponent; or inf, infinity or nan in any case. Overflow gives infinity
// and underflow zero, as the nearest float would.
std::optional<float> parse_f32(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  const float sign = negative ? -1.0f : 1.0f;
  if (equals_ignoring_ascii_case(s, "inf") || equals_ignoring_ascii_case(s, "infinity"))
    return sign * std::numeric_limits<float>::infinity();
  if (equals_ignoring_ascii_case(s, "nan")) return std::numeric_limits<float>::quiet_NaN();
  size_t i = 0, mantissa_digits = 0;
  // Decimal exponent of the first significant digit, to tell overflow from underflow.
  int64_t magnitude = 0;
  // Leading zeros after the point lower the magnitude and whole digits from the first significant
  // one raise it: 123 gives 3, 0.5 gives 0 and 0.001 gives -2.
  bool seen_point = false, seen_significant = false;
  for (; i < s.size() && (is_digit(s[i]) || (s[i] == '.' && !seen_point)); ++i) {
    if (s[i] == '.') {
      seen_point = true;
      continue;
    }
    ++mantissa_digits;
    if (!seen_significant && s[i] != '0') {
      seen_significant = true;
      if (!seen_point) magnitude = 1;
    } else if (seen_significant && !seen_point) {
      ++magnitude;
    } else if (!seen_significant && seen_point) {
      --magnitude;
    }
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    bool exp_negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp_negative = s[j++] == '-';
    const size_t digits_start = j;
    int64_t exponent = 0;
    // The cap keeps a long run of exponent digits from overflowing the integer, and is still far
    // beyond the range of a float.
    for (; j < s.size() && is_digit(s[j]); ++j) exponent = std::min<int64_t>(exponent * 10 + (s[j] - '0'), 1000000000);
    if (j == digits_start) return std::nullopt;
    magnitude += exp_negative ? -exponent : exponent;
    i = j;
  }
  if (i != s.size()) return std::nullopt;
  float value = 0;
  // The sign was removed earlier because from_chars takes no leading plus. When out of range it
  // still reports the end of the number but leaves the value untouched, so the magnitude decides:
  // 1e50 has 51 and becomes infinity, 1e-50 has -49 and becomes zero.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (end != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range)
    value = !seen_significant || magnitude < 0 ? 0.0f : std::numeric_limits<float>::infinity();
  else if (ec != std::errc()) return std::nullopt;
  return sign * value;
}

// One rgb()/rgba() part as a byte over 255: the clamp and scale of its form, then rounded half
// away from zero; NaN gives 0.
std::optional<float> component(std::string_view part, bool alpha) {
  // White space is trimmed around the part but not before the percent sign, so "50 %" is refused.
  // An alpha of 0.5 becomes 127.5, rounds to 128 and returns 128/255.
  part = trim_white_space(part);
  const bool percent = !part.empty() && part.back() == '%';
  if (percent) part.remove_suffix(1);
  const auto number = parse_f32(part);
  if (!number) return std::nullopt;
  float v = *number;
  if (percent) v = std::clamp(v, 0.0f, 100.0f) * 2.55f;
  else if (alpha) v = std::clamp(v, 0.0f, 1.0f) * 255.0f;
  else v = std::clamp(v, 0.0f, 255.0f);
  // NaN passes through clamp unchanged, and has to be caught before the cast to a byte, which is
  // undefined for it.
  if (std::isnan(v)) return 0.0f;
  v = std::clamp(std::round(v), 0.0f, 255.0f);
  return static_cast<float>(static_cast<uint8_t>(v)) / 255.0f;
}

std::optional<Color> functional_color(std::string_view inner, bool with_alpha) {
  float values[4] = {0, 0, 0, 1};
  const size_t want = with_alpha ? 4 : 3;
  size_t n = 0;
  while (true) {
    const size_t comma = inner.find(',');
    const std::string_view part = inner.substr(0, comma);
    // Checked before the store, so that an extra part can't write past the array.
    if (n == want) return std::nullopt;
    const auto value = component(part, n == 3);
    if (!value) return std::nullopt;
    values[n++] = *value;
    if (comma == std::string_view::npos) break;
    inner.remove_prefix(comma + 1);
  }
  if (n != want) return std::nullopt;
  return Color{values[0], values[1], values[2], values[3]};
}

}  // namespace

// The function names must be lower case and nothing around the text is trimmed, while
// "transparent" matches in any case. A prefix ending in "(" can't overlap the final ")", so the
// lengths passed to substr don't go below zero.
Result<Color, std::string> parse_color(std::string_view text) {
  if (equals_ignoring_ascii_case(text, "transparent")) return Color{0, 0, 0, 0};
  std::optional<Color> color;
  if (text.starts_with('#')) color = hex_color(text.substr(1));
  else if (text.starts_with("rgb(") && text.ends_with(')')) color = functional_color(text.substr(4, text.size() - 5), false);
  else if (text.starts_with("rgba(") && text.ends_with(')')) color = functional_color(text.substr(5, text.size() - 6), true);
  if (!color) return make_err(bad_color(text));
  return *color;
}

// A NaN opacity survives the clamp and is turned into 0 by the finiteness test, as is an infinite
// product.
float alpha_with_opacity(float alpha, float opacity) {
  const float a = std::clamp(opacity, 0.0f, 1.0f) * alpha;
  return std::isfinite(a) && a > 0 ? std::min(a, 1.0f) : 0.0f;
}

Result<Color, std::string> color_with_opacity(std::string_view text, float opacity) {
  auto color = parse_color(text);
  if (!color) return color;
  color->a = alpha_with_opacity(color->a, opacity);
  return color;
}

}  // namespace qmd::raster
