/*
 * Pins the spellings of doubles: the compact form, the ECMAScript form and plain decimals that
 * take no exponent. Tables of fixed values hold the points where plain notation gives way to an
 * exponent, and reading texts back with strtod shows that no digit needed for the value is lost.
 * The digits behind the spellings are compared with those of std::to_chars, over chosen values and
 * over random ones from a fixed seed, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "json/number_format.hpp"

namespace qmd::json::number_format_test {
namespace {

// One value with both expected spellings, so their differences stand side by side: 1e16 is "1e16"
// in the compact form and "10000000000000000" in the ECMAScript one.
struct NumberCase {
  double value;
  const char* compact;
  const char* ecmascript;
};

// Compact: plain for decimal exponents -5..15 with a fractional digit, exponent
// form beyond without a plus sign. ECMAScript: Number::toString.
const NumberCase kNumberCases[] = {
    {0.0, "0.0", "0"},
    {-0.0, "-0.0", "0"},
    {1.0, "1.0", "1"},
    {12.0, "12.0", "12"},
    {720.0, "720.0", "720"},
    {-2.5, "-2.5", "-2.5"},
    {0.1, "0.1", "0.1"},
    {0.5, "0.5", "0.5"},
    {0.75, "0.75", "0.75"},
    {1e-5, "0.00001", "0.00001"},
    {1.5e-5, "0.000015", "0.000015"},
    {1e-6, "1e-6", "0.000001"},
    {1e-7, "1e-7", "1e-7"},
    {1.5e-7, "1.5e-7", "1.5e-7"},
    {1e15, "1000000000000000.0", "1000000000000000"},
    {1e16, "1e16", "10000000000000000"},
    {2.5e20, "2.5e20", "250000000000000000000"},
    {1.2345678901234568e20, "1.2345678901234568e20", "123456789012345680000"},
    {1e21, "1e21", "1e+21"},
    {1.5e300, "1.5e300", "1.5e+300"},
    {1e300, "1e300", "1e+300"},
    {9007199254740993.0, "9007199254740992.0", "9007199254740992"},
    {5e-324, "5e-324", "5e-324"},
    {2.2250738585072014e-308, "2.2250738585072014e-308", "2.2250738585072014e-308"},
    {1.7976931348623157e308, "1.7976931348623157e308", "1.7976931348623157e+308"},
    {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
    {123456.789, "123456.789", "123456.789"},
};

TEST(NumberFormat, CompactAndEcmascriptForms) {
  for (const auto& c : kNumberCases) {
    EXPECT_EQ(compact_double(c.value), c.compact) << c.compact;
    EXPECT_EQ(ecmascript_double(c.value), c.ecmascript) << c.ecmascript;
  }
}

TEST(NumberFormat, LayoutSideExponentCarriesItsSign) {
  // The option touches only a positive exponent: 1e16 gains a plus, 1e-6 already has its sign, and
  // 816.0 has no exponent to mark.
  EXPECT_EQ(compact_double(1e16, ExponentSign::always), "1e+16");
  EXPECT_EQ(compact_double(1e-6, ExponentSign::always), "1e-6");
  EXPECT_EQ(compact_double(816.0, ExponentSign::always), "816.0");
}

TEST(NumberFormat, PlainDecimalNeverTakesAnExponent) {
  // The sign of zero is dropped, and 1e21, which the ECMAScript form writes as "1e+21", is spelled
  // out in full.
  const std::pair<double, const char*> cases[] = {
      {90.0, "90"},        {-45.5, "-45.5"},  {-0.0, "0"},         {1e-7, "0.0000001"},
      {1e21, "1000000000000000000000"},       {0.1, "0.1"},        {123.456, "123.456"},
  };
  for (const auto& [x, text] : cases) {
    std::string out;
    append_plain_decimal(out, x);
    EXPECT_EQ(out, text) << text;
  }
  // The extremes of the range stay plain and read back.
  for (double x : {5e-324, 1.7976931348623157e308}) {
    std::string out;
    append_plain_decimal(out, x);
    EXPECT_EQ(out.find('e'), std::string::npos);
    EXPECT_EQ(std::strtod(out.c_str(), nullptr), x);
  }
}

TEST(NumberFormat, PlainDecimalSpellsNonFiniteValuesEitherWay) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    const char* ecmascript;
    const char* short_words;
  } cases[] = {{inf, "Infinity", "inf"}, {-inf, "-Infinity", "-inf"}, {std::nan(""), "NaN", "NaN"}, {12.0, "12", "12"}};
  // The ECMAScript words are the default. The option shortens the infinities alone; NaN and finite
  // values read the same both ways.
  for (const auto& c : cases) {
    std::string ecmascript, short_words;
    append_plain_decimal(ecmascript, c.x);
    append_plain_decimal(short_words, c.x, NonFiniteText::short_words);
    EXPECT_EQ(ecmascript, c.ecmascript);
    EXPECT_EQ(short_words, c.short_words);
  }
}

TEST(NumberFormat, ShortestDigitsReadBack) {
  // Generated doubles across the whole range read back to themselves.
  double x = 5e-324;
  for (int i = 0; i < 4000; ++i) {
    for (double v : {x, -x}) {
      const std::string s = compact_double(v);
      EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
      const std::string e = ecmascript_double(v);
      EXPECT_EQ(std::strtod(e.c_str(), nullptr), v) << e;
    }
    x *= 1.4142135623730951;
    if (!std::isfinite(x)) break;
  }
}

// The digits the general search gives: to_chars' shortest scientific form, trailing zeros dropped.
std::string searched_digits(double magnitude) {
  // The shortest scientific form has at most 17 digits, a point and a three-digit exponent, so 64
  // bytes hold it and the error code needs no check.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  const std::string s(buf, r.ptr);
  std::string digits;
  size_t e = s.find('e');
  for (size_t i = 0; i < e; ++i) {
    if (s[i] != '.') digits += s[i];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // The point counts from the front of the digits, as in 0.ddd times a power of ten, so it is the
  // exponent plus one: 160.25 prints as 1.6025e+02 and gives "16025 point 3".
  return digits + " point " + std::to_string(std::stoi(s.substr(e + 1)) + 1);
}

TEST(NumberFormat, ShortDecimalsTakeTheSearchsDigits) {
  // Values of few decimals are found without the general search; at and around the sizes where
  // that stops, and over random doubles, it gives the search's digits.
  std::vector<double> values = {0.0625, 0.1, 0.3, 110.5, 14.667, 160.25, 19.2, 57.599999999999994, 1e10, 99999999999.9999,
                                99999999999.999, 1e11, 12345678901.2345, 0.00015, 5e-324, 4503599627370497.0, 2.5e-5};
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    // The remainder is made a double before 5 is taken off, since an unsigned subtraction would
    // wrap. The scale runs from 1e-5 to 1e10.
    const double scale = std::pow(10.0, static_cast<double>(rng() % 16) - 5);
    values.push_back(static_cast<double>(rng() % 100000000) / 10000.0 * scale);
    // The shift clears the sign and the top exponent bit, and the mask sets the next two. The
    // exponent field lies between 0x300 and 0x3FF, so the value is positive, below 2 and never
    // infinite or NaN.
    values.push_back(std::bit_cast<double>((rng() >> 2) | 0x3000000000000000ull));
  }
  for (const double v : values) {
    const ShortestDigits d = shortest_digits(v);
    EXPECT_EQ(std::string(d.digits, static_cast<size_t>(d.count)) + " point " + std::to_string(d.point),
              searched_digits(v))
        << v;
  }
}

}  // namespace
}  // namespace qmd::json::number_format_test
