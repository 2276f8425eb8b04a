#include "drawingml/preset_frame.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "path_expectations.hpp"

namespace qmd::drawingml::preset_frame_test {
namespace {

using testing::expect_path;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PresetFrame, ShorterSideIsOneAndOddRatiosAreSquare) {
  const struct {
    double ratio, w, h;
  } cases[] = {
      {1, 1, 1},     {2, 2, 1},       {0.5, 1, 2},     {0, 1, 1},        {-3, 1, 1},
      {kInf, 1, 1},  {-kInf, 1, 1},   {kNaN, 1, 1},    {1e20, 1e12, 1},  {1e-20, 1, 1e12},
      {1e-320, 1, 1},  // a denormal ratio whose reciprocal overflows
  };
  for (const auto& c : cases) {
    const PresetFrame f = preset_frame(c.ratio);
    EXPECT_EQ(f.w, c.w) << c.ratio;
    EXPECT_EQ(f.h, c.h) << c.ratio;
  }
}

TEST(PresetFrame, AdjustValueTakesTheDefaultUnlessFiniteThenPins) {
  const AdjustValues values{{"adj", 0.3}, {"nan", kNaN}, {"inf", kInf}, {"ninf", -kInf}, {"big", 1e30}, {"neg", -2}};
  EXPECT_EQ(lookup_adjust_value(values, "adj"), 0.3);
  EXPECT_EQ(lookup_adjust_value(values, "Adj"), std::nullopt);
  EXPECT_EQ(lookup_adjust_value({}, "adj"), std::nullopt);
  const struct {
    const char* key;
    double want;
  } cases[] = {{"adj", 0.3}, {"missing", 0.25}, {"nan", 0.25}, {"inf", 0.25}, {"ninf", 0.25}, {"big", 0.5}, {"neg", 0}};
  for (const auto& c : cases) EXPECT_EQ(adjust_value(values, c.key, 0.25, 0, 0.5), c.want) << c.key;
  // With the bounds crossed the upper one wins.
  EXPECT_EQ(pin(1, 0.5, 0), 0);
}

TEST(PresetFrame, FullTurnFromTheLeftIsFourQuarterCurves) {
  PresetPathBuilder b(1, 1);
  b.move(0, 0.5);
  arc_to(b, 0.5, 0.5, kPi, 2 * kPi);
  const double k = 0.2238576250846032;  // 0.5 - 0.5 * 0.5522847498
  expect_path(b.commands(), {{'M', {0, 0.5}},
                             {'C', {0, k, k, 0, 0.5, 0}},
                             {'C', {1 - k, 0, 1, k, 1, 0.5}},
                             {'C', {1, 1 - k, 1 - k, 1, 0.5, 1}},
                             {'C', {k, 1, 0, 1 - k, 0, 0.5}}});
  EXPECT_NEAR(b.x(), 0, 1e-12);
  EXPECT_NEAR(b.y(), 0.5, 1e-12);
}

TEST(PresetFrame, ArcsCutAtQuarterTurnsInEitherDirection) {
  const struct {
    double start, swing;
    size_t pieces;
  } cases[] = {
      {0, kPi / 2, 1},     {0, kPi / 4, 1},      {kPi / 4, kPi / 2, 2}, {0, -kPi / 2, 1},
      {kPi, -2 * kPi, 4},  {0, 0, 1},            {0, 100 * kPi, 8},     {0, -100 * kPi, 8},
      {0, kNaN, 8},        {kInf, kPi, 8},
      // An end a rounding step past a quarter turn adds no piece of no length; a real step does.
      {0, std::nextafter(kPi / 2, 4.0), 1}, {kPi, -std::nextafter(kPi / 2, 4.0), 1}, {0, kPi / 2 + 1e-6, 2},
  };
  for (const auto& c : cases) {
    PresetPathBuilder b(1, 1);
    b.move(1, 0.5);
    arc_to(b, 0.5, 0.5, c.start, c.swing);
    EXPECT_EQ(b.commands().size(), 1 + c.pieces) << c.start << " " << c.swing;
  }
}

TEST(PresetFrame, ArcRadiiAreFrameUnitsAndAnglesVisual) {
  // A quarter of the ellipse inscribed in a 2 x 1 frame, from its right end to its bottom.
  PresetPathBuilder b(2, 1);
  b.move(2, 0.5);
  arc_to(b, 1, 0.5, 0, kPi / 2);
  testing::expect_path(b.commands(), {{'M', {1, 0.5}}, {'c', {0.5, 1}}});
  // The visual angle of 45 degrees on that ellipse lies on the diagonal of its box.
  PresetPathBuilder d(2, 1);
  d.move(2, 0.5);
  arc_to(d, 1, 0.5, 0, kPi / 4);
  const auto end = testing::flatten(d.commands().back()).values;
  EXPECT_NEAR(end[4] * 2 - 1, end[5] - 0.5, 1e-12);
  // Zero radii leave the angles as given and every point on the start.
  PresetPathBuilder z(1, 1);
  z.move(0.25, 0.75);
  arc_to(z, 0, 0, kPi, kPi / 2);
  testing::expect_path(z.commands(), {{'M', {0.25, 0.75}}, {'C', {0.25, 0.75, 0.25, 0.75, 0.25, 0.75}}});
}

}  // namespace
}  // namespace qmd::drawingml::preset_frame_test
