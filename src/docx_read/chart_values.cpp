/*
 * Looks up attributes and child values in a chart's XML tree and turns their text into numbers,
 * trimmed strings and palette colours. Child lookups go through the "val" lookup, which rests on
 * the local-name attribute search, and they hand back views into the tree, not copies. The two
 * number parsers trim white space first and report malformed or out-of-range text as no value, so
 * a caller sees the same result as for a missing one. Nothing here keeps state between calls.
 */
#include "docx_read/chart_values.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "base/unicode.hpp"
#include "docx_read/property_values.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {


// Digits of one base after a "0x", "0o" or "0b" prefix, an optional plus sign first.
std::optional<double> parse_prefixed(std::string_view digits, unsigned base) {
  // The sign stands after the prefix, so "0x+1F" reads as 31.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    unsigned d;
    if (is_digit(c)) d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    // Letters up to f pass the tests above whatever the base, so this is what rejects an 8 in
    // octal or a 2 in binary.
    if (d >= base) return std::nullopt;
    // A value past 64 bits gives none instead of wrapping round.
    if (__builtin_mul_overflow(value, base, &value) || __builtin_add_overflow(value, d, &value))
      return std::nullopt;
  }
  return static_cast<double>(value);
}

// A decimal number: digits with an optional fraction (either side of the point may be empty,
// not both), then an optional exponent. No sign here.
std::optional<double> parse_unsigned_decimal(std::string_view s) {
  size_t i = 0;
  size_t int_digits = 0, frac_digits = 0;
  // Where the first significant digit stands relative to the point: the magnitude's decimal
  // exponent up to one, to tell an overflow from an underflow.
  int64_t magnitude = 0;
  bool significant = false;
  while (i < s.size() && is_digit(s[i])) {
    if (s[i] != '0') significant = true;
    if (significant && magnitude < 100000) ++magnitude;
    ++i, ++int_digits;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) {
      // Zeros after the point count down until the first significant digit: "123" ends with
      // magnitude 3, "0.5" with 0 and "0.001" with -2.
      if (!significant) {
        if (s[i] != '0') significant = true;
        else if (magnitude > -100000) --magnitude;
      }
      ++i, ++frac_digits;
    }
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
    if (i == s.size()) return std::nullopt;
    for (; i < s.size(); ++i) {
      if (!is_digit(s[i])) return std::nullopt;
      // Further digits are still checked but no longer added, which keeps a very long exponent
      // from overflowing.
      if (exponent < 1000000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;
  // Zero is settled before the conversion, so "0e999999" is 0 whatever its exponent.
  if (!significant) return 0.0;
  double value = 0;
  // The scan above has already refused spellings such as "inf" and "nan", which from_chars would
  // accept.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // With "1e-400" the sum is 1 - 400 = -399, giving 0; with "1e400" it is 401, giving none.
  if (ec == std::errc::result_out_of_range) {
    // Too small gives zero; too large has no finite value.
    if (magnitude + exponent <= 0) return 0.0;
    return std::nullopt;
  }
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string_view> chart_attribute(const XmlElement& element, std::string_view local) {
  if (auto v = attribute_by_name(element, local)) return v;
  for (const XmlAttribute& a : element.attributes)
    if (same_name(local_name(a.name), local)) return a.value;
  return std::nullopt;
}

std::optional<std::string_view> val_attribute(const XmlElement& element) {
  return chart_attribute(element, "val");
}

std::optional<std::string_view> child_val(const XmlChildren& children, std::string_view local) {
  const XmlElement* child = child_by_local_name(children, local);
  if (!child) return std::nullopt;
  return val_attribute(*child);
}

// The prefixed forms are tried before a sign is removed, so "0x10" is 16 while "-0x10" reaches the
// decimal parser and fails at the x.
std::optional<double> parse_chart_number(std::string_view text) {
  std::string_view s = trim_unicode_white_space(text);
  if (s.size() >= 2 && s[0] == '0') {
    switch (s[1]) {
      case 'x': case 'X': return parse_prefixed(s.substr(2), 16);
      case 'o': case 'O': return parse_prefixed(s.substr(2), 8);
      case 'b': case 'B': return parse_prefixed(s.substr(2), 2);
      default: break;
    }
  }
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  auto value = parse_unsigned_decimal(s);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return negative ? -*value : *value;
}

std::optional<uint32_t> parse_chart_u32(std::string_view text) {
  std::string_view s = trim_unicode_white_space(text);
  if (s.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : s) {
    if (!is_digit(c)) return std::nullopt;
    // The check after each digit keeps the value within 32 bits, so this step cannot overflow 64
    // bits however long the text is.
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::optional<std::string> trimmed_text(std::string_view text) {
  std::string_view s = trim_unicode_white_space(text);
  if (s.empty()) return std::nullopt;
  return std::string(s);
}

std::string subtree_text(const XmlElement& element) {
  std::string out;
  element_text(element, out);
  return out;
}

std::string default_series_color(uint64_t position) {
  static constexpr std::array<std::string_view, 8> kPalette = {
      "#4472C4", "#ED7D31", "#A5A5A5", "#FFC000", "#5B9BD5", "#70AD47", "#264478", "#9E480E"};
  // Position 8 wraps round to the first colour.
  return std::string(kPalette[position % kPalette.size()]);
}

}  // namespace qmd::docx
