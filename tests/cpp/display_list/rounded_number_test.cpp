// Computed numbers stored to the thousandth in the smallest form that holds them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "display_list/display_number_json.hpp"
#include "display_list/rounded_number.hpp"
#include "json/record.hpp"

namespace qmd::display::rounded_number_test {
namespace {

TEST(RoundedNumber, ThousandthsHalvesAwayFromZeroInTheirForm) {
  struct Case {
    double value;
    std::string written;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {12.34567, "12.346"},
      {2.0004, "2"},
      {-0.0001, "0"},
      {-0.0, "0"},
      {0.0005, "0.001"},
      {-0.0005, "-0.001"},
      {-7.0, "-7"},
      {123456789012.5, "123456789012.5"},
      {8e15, "8000000000000000"},
      {9e15, "9000000000000000.0"},  // integral, but not held as an integer from here on
      {1e300, "1e300"},
      {1e306, "0"},  // its thousandths are not finite
      {inf, "0"},
      {-inf, "0"},
      {std::nan(""), "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(json::to_json_text(rounded_display_number(c.value)), c.written);
  }
  // The rounding without the library call gives std::round's value, halves and their neighbours
  // included, wherever a double still has a fraction.
  for (const double base : {0.0, 1.0, 2.5, 1e6, 4503599627370495.0, 9007199254740992.0}) {
    for (const double v : {base, base + 0.5, base - 0.5, std::nextafter(base + 0.5, 0.0),
                           std::nextafter(base + 0.5, 1e300), base + 0.49999999999999994}) {
      for (const double x : {v, -v}) EXPECT_EQ(round_half_away_from_zero(x), std::round(x)) << x;
    }
  }
  EXPECT_EQ(rounded_display_number(5).form(), DisplayNumber::Form::unsigned_integer);
  EXPECT_EQ(rounded_display_number(-5).form(), DisplayNumber::Form::negative_integer);
}

// The library's half-away-from-zero rounding, to the bit, where a hand-made one goes wrong: just
// under a half, at halves of either sign, at the edge of whole doubles, and over random bits.
TEST(RoundedNumber, RoundsAsTheLibraryDoes) {
  const auto agrees = [](double v) {
    const double want = std::round(v);
    const double got = round_half_away_from_zero(v);
    return std::isnan(want) ? std::isnan(got) : want == got;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {0.49999999999999994, 0.5, 1.5, 2.5, 2.4999999999999996, 0x1p52 - 0.5, 0x1p52 - 1, 0x1p52,
                   0x1p51 + 0.5, 0x1p53 + 2, 1e300, inf, std::nan(""), 0.0}) {
    EXPECT_TRUE(agrees(v)) << v;
    EXPECT_TRUE(agrees(-v)) << -v;
  }
  std::mt19937_64 gen(92);
  std::uniform_real_distribution<double> span(-1e7, 1e7);
  for (int k = 0; k < 100000; ++k) {
    const uint64_t bits = gen();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    const double half = std::floor(span(gen)) + 0.5;
    for (double v : {any, half, std::nextafter(half, 0.0), std::nextafter(half, inf)}) ASSERT_TRUE(agrees(v)) << v;
  }
}

}  // namespace
}  // namespace qmd::display::rounded_number_test
