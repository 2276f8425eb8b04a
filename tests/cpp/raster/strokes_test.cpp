/*
 * Checks the stroke helpers: dash patterns by style name, stroke validation, numbers read from
 * JSON values, drawn line segments, path length and mirroring. Helpers that can refuse return
 * either a value or an error text, and the tests compare that text word for word, so rewording a
 * message breaks them. The drawing tests pair a small white page with a render budget and look at
 * the pixels, the charge or both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pixels.hpp"
#include "raster/strokes.hpp"

namespace qmd::raster::strokes_test {
namespace {

using testing::kBlack;
using testing::kWhite;
using testing::white_page;

TEST(DashPatternForStyle, TableOfNamesAndWidths) {
  using Dash = std::optional<std::vector<float>>;
  // An empty want stands for a solid line, which is a success without a pattern and not an error.
  struct Case {
    std::optional<std::string_view> name;
    float w;
    Dash want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Lengths grow with the width but have floors. In dashDot the dash is 3w and the gap 2w, both at
  // least 2, and the dot is w: width 3 gives 9, 6, 3, 6 and width 0.5 gives 2, 2, 0.5, 2. A NaN
  // width must not leak into the pattern; dash then yields 2, 2.
  const Case cases[] = {
      {"dashDot", 0.5f, Dash({2, 2, 0.5f, 2})},
      {"dashDot", 3, Dash({9, 6, 3, 6})},
      {"solid", 3, Dash()},
      {"", 3, Dash()},
      {std::nullopt, 3, Dash()},
      {"sysDot", 0.5f, Dash({1, 2})},
      {"dashSmallGap", 1, Dash({3, 2})},
      {"dashLongHeavy", 0.5f, Dash({4, 2})},
      {"lgDashDotDot", 1, Dash({3, 2, 1, 2, 1, 2})},
      {"dash", nan, Dash({2, 2})},
  };
  for (const Case& c : cases) {
    const auto got = dash_pattern_for_style(c.name, c.w);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(*got, c.want) << c.name.value_or("(none)") << " " << c.w;
  }
  // Names match exactly: a capital letter or a trailing space is enough to be refused, and the
  // error repeats the name as given.
  EXPECT_EQ(dash_pattern_for_style("Dash", 1).error(), "unsupported shape dash style: Dash");
  EXPECT_EQ(dash_pattern_for_style("dotted ", 1).error(), "unsupported shape dash style: dotted ");
}

TEST(BuildStroke, RefusesBadWidthsAndPatterns) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The flag separates an empty pattern, which is refused, from no pattern, which is a solid line.
  // The span views the lambda's own copy of the dashes, gone once it returns, so the stroke has to
  // hold its own.
  const auto stroke = [](float width, std::vector<float> dash, bool with_dash) {
    return build_stroke(width, with_dash ? std::optional<std::span<const float>>(dash) : std::nullopt, 4,
                        LineCap::butt, LineJoin::miter);
  };
  // Negative zero compares equal to zero, so only the sign bit shows that it was normalised.
  const auto zero = stroke(-0.0f, {}, false);
  ASSERT_TRUE(zero.ok());
  EXPECT_FALSE(std::signbit(zero->width));
  for (float w : {-1.0f, nan, std::numeric_limits<float>::infinity()})
    EXPECT_EQ(stroke(w, {}, false).error(), "stroke width must be finite and non-negative");
  // In turn: an odd count, a zero total, a negative entry, no entry, a lone entry, a NaN, and two
  // finite entries whose sum of 6e38 overflows a float.
  for (const std::vector<float>& dash : std::vector<std::vector<float>>{
           {1, 2, 3}, {0, 0}, {1, -1}, {}, {5}, {nan, 1}, {3e38f, 3e38f}})
    EXPECT_EQ(stroke(1, dash, true).error(), "invalid stroke dash pattern");
  // A zero entry is fine while the total stays positive.
  const auto dashed = stroke(2, {0, 2}, true);
  ASSERT_TRUE(dashed.ok());
  EXPECT_EQ(dashed->dash, (std::vector<float>{0, 2}));
}

TEST(ReadVisualNumber, NumbersOfAnyFormWithinTheFloatRange) {
  EXPECT_EQ(*read_visual_number(json::Value(uint64_t{3})), 3.0f);
  EXPECT_EQ(*read_visual_number(json::Value(int64_t{-2})), -2.0f);
  EXPECT_EQ(*read_visual_number(json::Value::floating(0.25)), 0.25f);
  EXPECT_EQ(read_visual_number(json::Value("3")).error(), "visual field must be a number");
  EXPECT_EQ(read_visual_number(json::Value()).error(), "visual field must be a number");
  EXPECT_EQ(read_visual_number(json::Value::floating(1e39)).error(),
            "visual field is outside the raster coordinate range");
  // The first bad element decides the error: true does not count as 1, and it is reported before
  // 1e39 could raise the range error.
  const json::Array list{json::Value(uint64_t{1}), json::Value(true), json::Value::floating(1e39)};
  EXPECT_EQ(collect_visual_number_list(list).error(), "visual field must be a number");
}

TEST(StrokeSegment, ChargesDashesBeforeDrawing) {
  Surface page = white_page(20, 20);
  const float tiny[] = {0.0005f, 0.0005f};
  RenderBudget zero_length(400);
  EXPECT_TRUE(stroke_segment({page, {5, 5}, {5, 5}, "#000", std::span<const float>(tiny), 1, 1, {}, nullptr, zero_length}).ok());
  EXPECT_EQ(zero_length.used(), 0u);

  RenderBudget budget(400);
  // A million pixels over a 0.001 px period make 1e9 periods. The refusal has to come before any
  // paint or charge: pixel (10, 10) lies under this 2 px wide line and would otherwise be black.
  const auto long_line =
      stroke_segment({page, {0, 10}, {1000000, 10}, "#000", std::span<const float>(tiny), 2, 1, {}, nullptr, budget});
  EXPECT_EQ(long_line.error(), "page exceeds its 33554432 byte render work budget");
  EXPECT_EQ(page.pixel(10, 10), kWhite);
  EXPECT_EQ(budget.used(), 0u);

  const float pattern[] = {6, 3};
  EXPECT_TRUE(stroke_segment({page, {0, 10}, {90, 10}, "#000", std::span<const float>(pattern), 2, 1, {}, nullptr, budget}).ok());
  // The charge equals the page's 20 × 20 pixels.
  EXPECT_EQ(budget.used(), 400u);
  // A length of 3e38 still fits a float, whereas the next line spans 6e38 and overflows.
  EXPECT_EQ(stroke_segment({page, {0, 1}, {3e38f, 1}, "#000", std::nullopt, 2, 1, {}, nullptr, budget}).ok(), true);
  EXPECT_EQ(stroke_segment({page, {-3e38f, 1}, {3e38f, 1}, "#000", std::nullopt, 2, 1, {}, nullptr, budget}).error(),
            "line has no drawable segment");
  EXPECT_EQ(stroke_segment({page, {0, 1}, {5, 1}, "black", std::nullopt, 2, 1, {}, nullptr, budget}).error(),
            "bad color: black");
  EXPECT_EQ(stroke_segment({page, {0, 1}, {5, 1}, "#000", std::nullopt, -1, 1, {}, nullptr, budget}).error(),
            "stroke width must be finite and non-negative");
}

TEST(StrokeSegment, OpacityClampsAndDashRunsShowAlongTheLine) {
  Surface page = white_page(64, 8);
  RenderBudget budget(64 * 8);
  // Opacity -1 acts as 0, so the call succeeds yet row 1, which the line covers, stays white.
  ASSERT_TRUE(stroke_segment({page, {0, 2}, {64, 2}, "#000", std::nullopt, 2, -1, {}, nullptr, budget}).ok());
  EXPECT_EQ(page.pixel(10, 1), kWhite);
  const float pattern[] = {6, 3};
  // Opacity 2 acts as 1. The line covers rows 5 and 6 fully, and the loop stops at 63 to read
  // seven whole periods.
  ASSERT_TRUE(stroke_segment({page, {0, 6}, {64, 6}, "#000", std::span<const float>(pattern), 2, 2, {}, nullptr, budget}).ok());
  // Pixel centres of each 9 px period: on over [0, 6), off over [6, 9).
  for (uint32_t x = 0; x < 63; ++x) {
    const uint32_t in_period = x % 9;
    EXPECT_EQ(page.pixel(x, 5), in_period < 6 ? kBlack : kWhite) << x;
  }
}

TEST(PathPolygonLength, SumsTheControlPolygon) {
  Path path;
  path.move_to({0, 0});
  path.line_to({3, 4});
  path.quad_to({3, 8}, {6, 12});
  path.cubic_to({6, 13}, {6, 14}, {6, 15});
  path.close();
  path.move_to({100, 100});
  EXPECT_FLOAT_EQ(path_polygon_length(path), 5 + 4 + 5 + 3 + std::hypot(6.0f, 15.0f));
}

TEST(ScaleAboutPoint, FlipsAboutTheCentre) {
  // The centre stays fixed: x = 12 is 2 right of 10 and lands 2 left of it, at 8.
  const Transform flip = scale_about_point(-1, 1, 10, 20);
  EXPECT_EQ(flip.apply({12, 25}), (Point{8, 25}));
  const Transform both = scale_about_point(-1, -1, 10, 20);
  EXPECT_EQ(both.apply({12, 25}), (Point{8, 15}));
}

}  // namespace
}  // namespace qmd::raster::strokes_test
