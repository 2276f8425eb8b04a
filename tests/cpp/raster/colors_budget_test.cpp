/*
 * Checks how colour strings and display-list numbers become floats, and how a page's render budget
 * admits or refuses work. Failures come back as results whose exact messages are compared. The
 * dash estimate is tested on its own and then fed to a budget, since its count is what gets
 * charged as path elements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "raster/colors.hpp"
#include "raster/render_budget.hpp"

namespace qmd::raster::colors_budget_test {
namespace {

constexpr float k255 = 255.0f;

TEST(ParseColor, ReadsEveryFormAndRefusesTheRest) {
  struct Case {
    std::string text;
    Color want;
  };
  // Channels are clamped and rounded to whole bytes before being divided by 255: 300 becomes 255,
  // -5 becomes 0, and 127.5 or an alpha of 0.5 becomes 128. NaN gives 0 and infinities go to the
  // nearer end. In the signed hex form each pair such as +f reads as 15.
  const Case cases[] = {
      {"#F00", {1, 0, 0, 1}},
      {"#ff000080", {1, 0, 0, 128 / k255}},
      {"#ff00", {1, 1, 0, 0}},
      {"#+f+f+f", {15 / k255, 15 / k255, 15 / k255, 1}},
      {"TRANSPARENT", {0, 0, 0, 0}},
      {"rgb( 12 , 34 , 56 )", {12 / k255, 34 / k255, 56 / k255, 1}},
      {"rgb(\xE2\x80\x83" "12,\xC2\xA0" "34\t,56\n)", {12 / k255, 34 / k255, 56 / k255, 1}},
      {"rgb(300, -5, 127.5)", {1, 0, 128 / k255, 1}},
      {"rgb(100%, 50%, 0%)", {1, 128 / k255, 0, 1}},
      {"rgba(0, 0, 0, 50%)", {0, 0, 0, 128 / k255}},
      {"rgba(0, 0, 0, 0.5)", {0, 0, 0, 128 / k255}},
      {"rgba(255, 0, 0, 0.5)", {1, 0, 0, 128 / k255}},
      {"rgb(nan, INF, -Infinity)", {0, 1, 0, 1}},
      {"rgb(1e40, 1e-50, +.5e1)", {1, 0, 5 / k255, 1}},
  };
  for (const Case& c : cases) {
    const auto got = parse_color(c.text);
    ASSERT_TRUE(got.ok()) << c.text << ": " << got.error();
    EXPECT_EQ(*got, c.want) << c.text;
  }
  // Function names must be lower case although the transparent keyword may be upper case. The last
  // text has four bytes after the hash, an accepted length, but they are not hex digits.
  for (const std::string text : {"#ff0000f", "Red", "red", "RGB(1,2,3)", "rgb(1, 2)", "rgba(1, 2, 3)", "rgb(1,2,3,4)",
                                 "rgb(1, 2, 3", " #fff", "#ggg", "rgb(1 %, 2, 3)", "rgb(0x10, 2, 3)", "rgb(., 2, 3)",
                                 "rgb(1e, 2, 3)", "rgb(, 2, 3)", "#", "#\xC3\xA9\xC3\xA9"}) {
    const auto got = parse_color(text);
    ASSERT_FALSE(got.ok()) << text;
    EXPECT_EQ(got.error(), "bad color: " + text);
  }
}

TEST(ParseColor, OpacityScalesAlphaWithinZeroToOne) {
  // Opacity is clamped first: 2 acts as 1 and keeps the alpha, while -1 and NaN act as 0.
  EXPECT_EQ(color_with_opacity("rgba(0, 0, 0, 0.5)", 2)->a, 128 / k255);
  EXPECT_EQ(color_with_opacity("rgba(0, 0, 0, 0.5)", -1)->a, 0);
  EXPECT_EQ(color_with_opacity("#000", std::numeric_limits<float>::quiet_NaN())->a, 0);
  EXPECT_EQ(color_with_opacity("nope", 1).error(), "bad color: nope");
}

TEST(NumberToF32, NarrowsWithinTheFloatRangeOnly) {
  using display::DisplayNumber;
  EXPECT_EQ(*number_to_f32(DisplayNumber::from_unsigned(7)), 7.0f);
  EXPECT_EQ(*number_to_f32(DisplayNumber::from_signed(-3)), -3.0f);
  // A value too small for a float becomes zero instead of failing.
  EXPECT_EQ(*number_to_f32(DisplayNumber::from_double(1e-50)), 0.0f);
  // As a double this is slightly above the largest float, yet it rounds to it and is accepted;
  // 1e39 does not.
  EXPECT_EQ(*number_to_f32(DisplayNumber::from_double(3.4028235e38)), std::numeric_limits<float>::max());
  for (double bad : {1e39, -1e39, std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_EQ(number_to_f32(DisplayNumber::from_double(bad)).error(),
              "display-list number is outside the raster coordinate range");
  const DisplayNumber list[] = {DisplayNumber::from_unsigned(1), DisplayNumber::from_double(1e39),
                                DisplayNumber::from_double(std::nan(""))};
  // One bad number fails the whole list.
  EXPECT_EQ(collect_number_list(list).error(), "display-list number is outside the raster coordinate range");
}

TEST(RenderBudget, LimitScalesWithThePageAndRefusesPastIt) {
  // The limit is 32 bytes per pixel with a floor of 33,554,432. A million pixels would give
  // 32,000,000, so the floor applies; four million give 128,000,000. The largest pixel count
  // saturates instead of wrapping.
  EXPECT_EQ(RenderBudget(1000 * 1000).limit(), 33554432u);
  EXPECT_EQ(RenderBudget(2000 * 2000).limit(), 128000000u);
  EXPECT_EQ(RenderBudget(std::numeric_limits<uint64_t>::max()).limit(), std::numeric_limits<uint64_t>::max());

  RenderBudget budget(1000 * 1000);
  EXPECT_TRUE(budget.charge_work(33554432).ok());
  EXPECT_EQ(budget.charge_work(1).error(), "page exceeds its 33554432 byte render work budget");
  // The refused charge was not added.
  EXPECT_EQ(budget.used(), 33554432u);

  RenderBudget high(1);
  // Each kind pays only for growth past its own peak: 100, then nothing for 50, 10 for the other
  // kind, and 20 for the rise to 120, which makes 130.
  EXPECT_TRUE(high.charge_high_water(HighWater::clip_surface, 100).ok());
  EXPECT_TRUE(high.charge_high_water(HighWater::clip_surface, 50).ok());
  EXPECT_TRUE(high.charge_high_water(HighWater::crop_mask, 10).ok());
  EXPECT_TRUE(high.charge_high_water(HighWater::clip_surface, 120).ok());
  EXPECT_EQ(high.used(), 130u);
  EXPECT_FALSE(high.charge_path_elements(std::numeric_limits<uint64_t>::max()).ok());
  EXPECT_EQ(high.used(), 130u);
}

TEST(RenderBudget, GlyphsPassAtTheMillionAndFailPastIt) {
  RenderBudget two_runs(1);
  EXPECT_TRUE(two_runs.charge_painted_glyphs(500000).ok());
  EXPECT_TRUE(two_runs.charge_painted_glyphs(500000).ok());
  RenderBudget one_run(1);
  EXPECT_EQ(one_run.charge_painted_glyphs(1000001).error(), "page exceeds the 1000000 painted glyph budget");
}

TEST(EstimateDashSegments, CountsPairsOverTheLength) {
  struct Case {
    std::vector<float> pattern;
    float length;
    uint64_t want;
  };
  // The length is divided by the pattern's sum and rounded up: 90 / 9 = 10, and 90 / 11 = 8.18
  // becomes 9. A zero sum or a count too large for 64 bits gives the maximum, which a budget then
  // refuses.
  const Case cases[] = {
      {{6, 3}, 90, 10},
      {{6, 3, 2}, 90, 9},
      {{5}, 10, 2},
      {{6, 3}, 0, 0},
      {{0, 0}, 10, std::numeric_limits<uint64_t>::max()},
      {{0.0005f, 0.0005f}, 1000000, 999999953},  // 10^9 but for the rounding of 0.0005 to a float
      {{1e-30f, 1e-30f}, 3e38f, std::numeric_limits<uint64_t>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(estimate_dash_segments(c.pattern, c.length), c.want) << c.length;
  RenderBudget budget(1000 * 1000);
  const float pattern[] = {6, 3};
  EXPECT_TRUE(budget.charge_path_elements(estimate_dash_segments(pattern, 90)).ok());
  // Ten dashes cost 400, or 40 for each path element.
  EXPECT_EQ(budget.used(), 400u);
}

}  // namespace
}  // namespace qmd::raster::colors_budget_test
