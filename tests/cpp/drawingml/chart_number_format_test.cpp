/*
 * Checks how chart numbers turn into text, mostly through tables of inputs and expected strings
 * that a loop feeds to one function at a time. render_number_format takes a format code and a
 * value and answers with an optional text, so its table also covers what it refuses. The two
 * formatters without a code, format_general_number and format_percent_text, are held to short
 * hand-written tables and then to a large included one keyed by the bits of the double. The tests
 * share no mutable state, so their order does not matter.
 */
#include "drawingml/chart_number_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace qmd::drawingml::chart::chart_number_format_test {
namespace {

// render_number_format refuses non-finite values even under General, while format_general_number
// spells them NaN, inf and -inf, so the tables expect different results for the same input.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Rendered {
  const char* code;
  double value;
  // std::nullopt means the code or value is refused. An empty string is a successful result: "0;;"
  // with -3 picks the empty negative section and renders as no text.
  std::optional<std::string> want;
};

TEST(ChartNumberFormat, RendersTheSupportedCodesExactly) {
  // A section chosen for negatives renders the magnitude, so "0;(0)" turns -5 into (5), whereas
  // the single section "(0)" gets a minus in front and turns -7 into -(7). A minus is dropped when
  // the digits round to zero, as for -0.004 under "0.00". Decimals stop at nine, however many the
  // code asks for.
  const Rendered cases[] = {
      // Sections and the sign they carry.
      {"0;(0)", -5, "(5)"},
      {"0;(0)", 5, "5"},
      {"0;(0)", 0, "0"},
      {"0;-0;\"-\"", 0, "-"},
      {"0;-0;\"-\"", -0.0, "-"},
      {"0;;", -3, ""},
      {";;", 12, ""},
      {"0;\"neg\\;x\"", -1, std::nullopt},  // the quoted e refuses the chosen section
      {"0;\"n\\;x\"", -1, "n\\;x"},         // a quoted semicolon is no separator
      {"0\\;0;[Red]0", -4, "4"},
      // Grouping and rounding half away from zero.
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0", -1234.5, "-1,235"},
      {"#,##0,", 1234567, "1,234,567"},
      {"0,000,000", 1234, "0,001,234"},
      {"0.00", 0.125, "0.13"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", -0.004, "0.00"},
      // Percent multiplies once and always comes last.
      {"0.0%", 0.1234, "12.3%"},
      {"0%", 0.005, "1%"},
      {"%0", 0.5, "50%"},
      {"0 %", 0.5, "50 %"},
      {"0%%", 0.5, "50%"},
      // Tags.
      {"[Red]0.00", 3.14159, "3.14"},
      {"[Blue]0;[Red]-0", -2, "-2"},
      {"[$€-407]#,##0.00", 1234.5, "€1,234.50"},
      {"#,##0.00 [$€-407]", 1234.5, "1,234.50 €"},
      {"[$-409]0", 5, "5"},
      {"[$US$]0", 5, "US$5"},
      {"[Color10]0", 5, "5"},
      {"[color]0", 5, "5"},
      {"[Colo]0", 5, std::nullopt},
      {"[]0", 5, std::nullopt},
      {"[Red0", 5, std::nullopt},
      {"[>=100]0", 5, std::nullopt},
      {"[h]:mm", 5, std::nullopt},
      // Placeholders.
      {"0.0#", 1.5, "1.5"},
      {"0.0#", 1.25, "1.25"},
      {"0.??", 1.5, "1.5 "},
      {"0.?#", 1, "1. "},
      {"#.##", 0.5, ".5"},
      {"#", 0.3, ""},
      {"000", 5, "005"},
      {"0.##", 5, "5."},
      {"0.", 5, "5."},
      {"0.000000000000", 1.5, "1.500000000"},
      {"0.############", 1.0 / 3, "0.333333333"},
      // Literals.
      {"0\"-\"00", 1234, "1234-"},
      {"0 \"kg\"", 3, "3 kg"},
      {"0 \"items\"", 3, std::nullopt},
      {"\\$0_)", 7, "$7"},
      {"*x0", 7, "7"},
      {"(0)", -7, "-(7)"},
      {"-", 42, "-"},
      {"@", 42, "@"},
      {"%", 0.5, ""},
      // General, in any case, only as the whole section.
      {"General", 1234.5678, "1235"},
      {"GENERAL", 0.5, "0.5"},
      {"0;General", -0.5, "-0.5"},
      {"[Red]General", 1, std::nullopt},
      // Refusals.
      {"m/d/yyyy", 1, std::nullopt},
      {"0.00E+00", 1, std::nullopt},
      {"mm", 1, "mm"},
      {"MM/DD", 1, "MM/DD"},
      {"", 1, std::nullopt},
      {"0", kNaN, std::nullopt},
      {"0", kInf, std::nullopt},
      {"General", -kInf, std::nullopt},
  };
  for (const Rendered& c : cases)
    EXPECT_EQ(render_number_format(c.code, c.value), c.want) << "code «" << c.code << "» value " << c.value;
}

TEST(ChartNumberFormat, HugeValuesAndPaddingStayBounded) {
  // The scaled value overflows: the digits are the exact value's, ties to even.
  const std::optional<std::string> big = render_number_format("0.00", 1e308);
  ASSERT_TRUE(big);
  // 1e308 has 309 digits before the point, and the point with two decimals adds 3. Multiplying by
  // 100 to round at two decimals would pass the largest double, about 1.8e308.
  EXPECT_EQ(big->size(), 309u + 3);
  EXPECT_EQ(big->substr(0, 6), "100000");
  EXPECT_EQ(big->substr(big->size() - 3), ".00");
  // So does a percentage of a value near the largest double.
  const std::optional<std::string> pct = render_number_format("0%", std::numeric_limits<double>::max());
  ASSERT_TRUE(pct);
  // The largest double has 309 integer digits; the factor 100 adds two more, and the percent sign
  // is the last character.
  EXPECT_EQ(pct->size(), 311u + 1);
  EXPECT_EQ(pct->substr(0, 5), "17976");
  EXPECT_EQ(pct->back(), '%');

  const std::string zeros(70000, '0');
  const std::optional<std::string> padded = render_number_format(zeros, 5);
  ASSERT_TRUE(padded);
  // The text is capped at 65535 characters, and the final 5 shows that leading zeros are given up
  // rather than the value's own digit.
  EXPECT_EQ(padded->size(), 65535u);
  EXPECT_EQ(padded->back(), '5');
}

TEST(ChartNumberFormat, GeneralAndPercentRules) {
  // Below 100 one decimal is kept, from 100 on none, judged before rounding: 99.95 gives 100.0 but
  // 150.5 gives 150. Ties go to even, so 0.25 gives 0.2, while 0.05 gives 0.1 because its double
  // lies just above the tie.
  const struct {
    double value;
    const char* want;
  } general[] = {
      {5, "5"},           {2.004, "2"},        {2.5, "2.5"},   {12.345, "12.3"},
      {0.996, "1.0"},     {150.5, "150"},      {-12.34, "-12.3"},
      {1e20, "100000000000000000000"},        {-0.004, "-0"},  {-0.0, "0"},
      {0.05, "0.1"},      {0.25, "0.2"},       {99.95, "100.0"}, {-99.96, "-100.0"},
      {5e-324, "0"},      {kNaN, "NaN"},       {kInf, "inf"},  {-kInf, "-inf"},
  };
  for (const auto& c : general) EXPECT_EQ(format_general_number(c.value), c.want) << c.value;

  // The ratio is multiplied by 100, and a result very close to a whole number loses its decimal:
  // 0.999999999 becomes 99.9999999 and prints as 100%.
  const struct {
    double ratio;
    const char* want;
  } percent[] = {
      {0.25, "25%"}, {0.1234, "12.3%"}, {0.999999999, "100%"}, {0.00001, "0%"},
      {-0.5, "-50%"}, {1.0000000001, "100%"}, {0, "0%"},
  };
  for (const auto& c : percent) EXPECT_EQ(format_percent_text(c.ratio), c.want) << c.ratio;
}

TEST(ChartNumberFormat, LiteralsAndGroupingHelpers) {
  EXPECT_EQ(split_format_literals("$#,##0.00\" each\""), std::make_pair(std::string("$"), std::string(" each")));
  // An unclosed quote runs to the end of the code, and with no placeholder before it the text
  // counts as prefix.
  EXPECT_EQ(split_format_literals("\"open"), std::make_pair(std::string("open"), std::string()));
  EXPECT_EQ(split_format_literals("0\\"), std::make_pair(std::string(), std::string()));
  const struct {
    const char* in;
    const char* want;
  } grouped[] = {{"", ""}, {"1", "1"}, {"123", "123"}, {"1234", "1,234"}, {"1234567.891", "1,234,567.891"},
                 {".5", ".5"}, {"100000", "100,000"}};
  for (const auto& c : grouped) EXPECT_EQ(group_thousands(c.in), c.want) << c.in;
}

// Texts of the exact binary values through Python's decimal (ROUND_HALF_EVEN); the generator
// beside this file writes the table.
struct PinnedNumberText {
  uint64_t bits;
  const char* general;
  const char* percent;
};
constexpr PinnedNumberText kPinned[] = {
#include "drawingml/chart_number_texts.inc"
};

TEST(ChartNumberFormat, GeneralAndPercentMatchPythonDecimal) {
  // A truncated or empty table would let the loop below pass without checking much, so its size is
  // checked first.
  EXPECT_GT(std::size(kPinned), 1900u);
  for (const PinnedNumberText& row : kPinned) {
    const double value = std::bit_cast<double>(row.bits);
    EXPECT_EQ(format_general_number(value), row.general) << std::hex << row.bits;
    EXPECT_EQ(format_percent_text(value), row.percent) << std::hex << row.bits;
  }
}

}  // namespace
}  // namespace qmd::drawingml::chart::chart_number_format_test
