/*
 * Turns attribute text into doubles under two policies: parse_leading_number() takes a leading
 * integer and ignores the rest, while parse_measure_number() requires the whole trimmed text to be
 * a number, with or without a unit. Both measure digit runs before converting, so the conversions
 * see only text of a known shape, and a number too large to convert counts as no value.
 */
#include "xml/xml_numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/unicode.hpp"

namespace qmd::xml {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads "[-]digits[.digits]" (already checked) as the nearest double. Huge digit runs give
// infinity rather than failing, so callers decide with isfinite.
double read_decimal(std::string_view text) {
  double v = 0;
  // from_chars reports out of range for overflow; strtod's answer (inf) is what we want then.
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  // On this error from_chars leaves v at 0, which would pass for a real number. strtod needs a
  // terminated string, hence the copy.
  if (r.ec == std::errc::result_out_of_range) {
    std::string copy(text);
    v = std::strtod(copy.c_str(), nullptr);
  }
  return v;
}

size_t digit_run(std::string_view s, size_t from) {
  size_t i = from;
  while (i < s.size() && is_digit(s[i])) ++i;
  return i - from;
}

std::string_view trim_xml_space(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

struct UnitSuffix {
  std::string_view suffix;
  double factor;
};
// Twentieths of a point per unit: an inch is 72 points, so 1440, and a millimetre is 1440 / 25.4.
// Matching is case-sensitive.
constexpr UnitSuffix kUnitSuffixes[] = {
    {"mm", 56.69291338582678}, {"cm", 566.9291338582677}, {"in", 1440},
    {"pt", 20},                {"pc", 240},               {"pi", 240},
};

}  // namespace

std::optional<double> parse_leading_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t next = i;
    auto lead = static_cast<unsigned char>(text[i]);
    // Only a guess from the lead byte: substr clamps at the end of the text, and a stray or
    // cut-off sequence fails the check below, so next_code_point gets valid UTF-8.
    size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (find_invalid_utf8(text.substr(i, len)) != std::string_view::npos) break;
    if (!is_unicode_white_space(next_code_point(text, next))) break;
    i = next;
  }
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = digit_run(text, i);
  if (digits == 0) return std::nullopt;
  // from_chars takes no plus sign.
  std::string_view number = text.substr(start, i + digits - start);
  if (number.front() == '+') number.remove_prefix(1);
  double v = read_decimal(number);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

MeasureNumber parse_measure_number(std::string_view text, bool may_be_negative) {
  std::string_view s = trim_xml_space(text);
  if (s.size() >= 2) {
    for (const UnitSuffix& u : kUnitSuffixes) {
      if (s.substr(s.size() - 2) != u.suffix) continue;
      std::string_view number = s.substr(0, s.size() - 2);
      size_t i = 0;
      // No plus sign is taken before a unit, unlike the plain form below: "+1in" has no digit at 0
      // and is invalid.
      if (may_be_negative && i < number.size() && number[i] == '-') ++i;
      size_t whole = digit_run(number, i);
      if (whole == 0) return {};
      i += whole;
      if (i < number.size() && number[i] == '.') {
        size_t fraction = digit_run(number, i + 1);
        if (fraction == 0) return {};
        i += 1 + fraction;
      }
      if (i != number.size()) return {};
      // "0.125pt" is 0.125 * 20 = 2.5 and gives 3; "-0.125pt", where allowed, gives -3.
      double product = read_decimal(number) * u.factor;
      if (!std::isfinite(product)) return {};
      return {true, std::round(product)};  // std::round takes halves away from zero
    }
  }
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  size_t digits = digit_run(s, i);
  if (digits == 0 || i + digits != s.size()) return {};
  std::string_view number = s.substr(i);
  if (may_be_negative) {
    double v = read_decimal(number);
    if (!std::isfinite(v)) return {};
    return {true, negative ? -v : v};
  }
  // The sign alone decides, so "-0" is refused as well.
  if (negative) return {};
  // Values above 2^64 - 1 are refused here, though the branch above accepts them as doubles; past
  // 2^53 the cast may round.
  uint64_t u = 0;
  auto r = std::from_chars(number.data(), number.data() + number.size(), u);
  if (r.ec != std::errc()) return {};
  return {true, static_cast<double>(u)};
}

}  // namespace qmd::xml
