/*
 * Builds preset shapes by name, adjust values and aspect ratio, and compares the resulting path
 * commands with worked coordinates. Coordinates are fractions of the shape's box, x to the right
 * and y downward, so a length taken from the shorter side has to be divided by the aspect when it
 * is used along a wider width. Whole paths go through flatten and expect_path, single corners
 * through end_point and expect_point, and the order of commands through letters. Several cases
 * feed values out of range to pin the limits that the adjust values are held to.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drawingml/preset_geometry.hpp"
#include "path_expectations.hpp"

namespace qmd::drawingml::basic_presets_test {
namespace {

using testing::expect_path;
using testing::flatten;
using testing::letters;
using testing::preset;

// The i-th command's end point (its last two numbers).
std::pair<double, double> end_point(const GeometryPath& path, size_t i) {
  // Works for moves, lines and curves, since a curve's end point comes after its control points. A
  // close command has no numbers: size() - 2 would wrap around and at() would throw, so i must not
  // name a Z.
  const auto v = flatten(path.at(i)).values;
  return {v.at(v.size() - 2), v.at(v.size() - 1)};
}

void expect_point(const GeometryPath& path, size_t i, double x, double y) {
  const auto [px, py] = end_point(path, i);
  EXPECT_NEAR(px, x, 1e-9) << "command " << i;
  EXPECT_NEAR(py, y, 1e-9) << "command " << i;
}

TEST(BasicPresets, StarsAreUnclippedPolygonsOfTwiceTheirPoints) {
  // Outer and inner points alternate from the top centre clockwise, ten in total, followed by the
  // close.
  expect_path(preset("star5"), {{'M', {0.5, 0.0}},
                                {'L', {0.6180318814890823, 0.38196772907038723}},
                                {'L', {0.9999989423118512, 0.3819650407644447}},
                                {'L', {0.6909795960054347, 0.6180313916296126}},
                                {'L', {0.809016340687722, 0.9999974592355553}},
                                {'L', {0.5, 0.7639267586}},
                                {'L', {0.19098365931227812, 0.9999974592355553}},
                                {'L', {0.3090204039945653, 0.6180313916296127}},
                                {'L', {1.0576881488422174e-06, 0.3819650407644447}},
                                {'L', {0.3819681185109177, 0.3819677290703873}},
                                {'Z', {}}});
  // The star ignores the aspect ratio.
  expect_path(preset("star5", {}, 3), flatten(preset("star5")));
  // At 0.5 the inner points reach the outer ellipse, beyond the box for star6's stretch.
  const GeometryPath star6 = preset("star6", {{"adj", 0.5}});
  // Twelve vertices stand 30 degrees apart from the top, so index 3 points right and index 9 left.
  // Both lie 0.57735 from the centre, past the box's half width of 0.5: 0.5 + 0.57735 = 1.07735.
  expect_point(star6, 3, 1.07735, 0.5);
  expect_point(star6, 9, -0.07735, 0.5);
  // At 0 every inner point is the centre.
  const GeometryPath star4 = preset("star4", {{"adj", -1}});
  // Odd indexes are the inner points. The adjust value of -1 is held at 0, which draws them into
  // the centre.
  for (size_t i = 1; i < 8; i += 2) expect_point(star4, i, 0.5, 0.5);
  const struct {
    const char* name;
    size_t commands;
  } sizes[] = {{"star4", 9},   {"star7", 15},  {"star8", 17},  {"star10", 21}, {"star12", 25},
               {"star16", 33}, {"star24", 49}, {"star32", 65}};
  // A star with n points has 2n vertices and a close: star7 gives 14 + 1 = 15 commands.
  for (const auto& s : sizes) EXPECT_EQ(preset(s.name).size(), s.commands) << s.name;
}

TEST(BasicPresets, DonutIsAClockwiseRingAroundACounterClockwiseHole) {
  const GeometryPath square = preset("donut");
  EXPECT_EQ(letters(square), "MCCCCZMCCCCZ");
  expect_point(square, 1, 0.5, 0);  // clockwise on screen: up first
  // Command 6 is the move that starts the hole, after one move, four curves and a close for the
  // outer ring.
  expect_point(square, 6, 0.25, 0.5);
  expect_point(square, 7, 0.5, 0.75);  // the hole runs the other way: down first
  // The ring's thickness is 0.1 of the shorter side, here the height. Across a width twice as long
  // that is 0.1 / 2 = 0.05, while the bottom of the hole stays at 1 - 0.1 = 0.9.
  const GeometryPath wide = preset("donut", {{"adj", 0.1}}, 2);
  expect_point(wide, 6, 0.05, 0.5);
  expect_point(wide, 7, 0.5, 0.9);
  expect_point(wide, 10, 0.05, 0.5);
}

TEST(BasicPresets, NoSmokingCutsTwoHalfMoonsOutOfTheRing) {
  const GeometryPath path = preset("noSmoking");
  EXPECT_EQ(letters(path), "MCCCCZMCCCZMCCCZ");
  // Commands 6 to 9 are the first hole and 11 to 14 the second. The second is the first turned by
  // half a circle about the centre: 1 - 0.775 = 0.225 and 1 - 0.648 = 0.352.
  expect_point(path, 6, 0.7751472187256798, 0.6481561946984429);
  expect_point(path, 9, 0.3518438053015571, 0.2248527812743202);
  expect_point(path, 11, 0.22485278127432023, 0.35184380530155707);
  expect_point(path, 14, 0.6481561946984429, 0.7751472187256798);
  // A bar as wide as the ring collapses both holes to the centre, still emitted.
  expect_path(preset("noSmoking", {{"adj", 1.5}}),
              {{'M', {0, 0.5}}, {'c', {0.5, 0}}, {'c', {1, 0.5}}, {'c', {0.5, 1}}, {'c', {0, 0.5}}, {'Z', {}},
               {'M', {0.5, 0.5}}, {'C', {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}}, {'Z', {}},
               {'M', {0.5, 0.5}}, {'C', {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}}, {'Z', {}}},
              1e-9);
}

TEST(BasicPresets, MathMultiplyIsATwelvePointCross) {
  // The other corners are mirror images, written as 1 minus these values. In a square box xA
  // matches yB and xB matches yA except for the last digits, which come from rounding and are kept
  // as computed.
  const double xA = 0.15701924253246208, yA = 0.32333075746753803, xB = 0.32333075746753803,
               yB = 0.15701924253246202, yC = 0.333688485064924, xF = 0.6663115149350759, xL = 0.3336884850649241;
  expect_path(preset("mathMultiply"), {{'M', {xA, yA}},
                                       {'L', {xB, yB}},
                                       {'L', {0.5, yC}},
                                       {'L', {1 - xB, yB}},
                                       {'L', {1 - xA, yA}},
                                       {'L', {xF, 0.5}},
                                       {'L', {1 - xA, 1 - yA}},
                                       {'L', {1 - xB, 1 - yB}},
                                       {'L', {0.5, 1 - yC}},
                                       {'L', {xB, 1 - yB}},
                                       {'L', {xA, 1 - yA}},
                                       {'L', {xL, 0.5}},
                                       {'Z', {}}});
}

TEST(BasicPresets, ConnectorsAreOpen) {
  const struct {
    const char* name;
    AdjustValues values;
    std::vector<testing::FlatCommand> want;
  } cases[] = {
      {"bentConnector2", {}, {{'M', {0, 0}}, {'L', {0.5, 0}}, {'L', {0.5, 1}}, {'L', {1, 1}}}},
      {"bentConnector3", {{"adj1", 0.3}}, {{'M', {0, 0}}, {'L', {0.3, 0}}, {'L', {1.0 / 3, 2.0 / 3}}, {'L', {1, 1}}}},
      {"bentConnector4",
       {{"adj1", 0.9}},
       {{'M', {0, 0}}, {'L', {0.9, 0}}, {'L', {0.25, 0.5}}, {'L', {0.75, 0.5}}, {'L', {1, 1}}}},
      {"bentConnector5",
       {{"adj1", 7}},
       {{'M', {0, 0}}, {'L', {1, 0}}, {'L', {0.2, 0.4}}, {'L', {0.6, 0.4}}, {'L', {0.6, 0.8}}, {'L', {1, 1}}}},
      {"curvedConnector2", {}, {{'M', {0, 0}}, {'C', {0.5, 0, 0.5, 1, 1, 1}}}},
      {"curvedConnector3",
       {},
       {{'M', {0, 0}}, {'C', {0.25, 0, 0.25, 0.5, 0.5, 0.5}}, {'C', {0.75, 0.5, 0.75, 1, 1, 1}}}},
      {"line", {}, {{'M', {0, 0}}, {'L', {1, 1}}}},
      {"straightConnector1", {{"adj1", 0.2}}, {{'M', {0, 0}}, {'L', {1, 1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_path(preset(c.name, c.values, 2), c.want);
  }
  // Four curves after the move and no Z, so this connector stays open too.
  EXPECT_EQ(letters(preset("curvedConnector5")), "MCCCC");
}

TEST(BasicPresets, AdjustValuesPinWithinBoundsOfTheFrame) {
  // Each case: the first point, or the point given, of a path.
  const struct {
    const char* name;
    AdjustValues values;
    // Width divided by height, so 2 is a wide box and 0.5 a tall one.
    double aspect;
    // Names the command whose end point is compared; it must not be a close, which has no point.
    size_t index;
    double x, y;
  } cases[] = {
      {"parallelogram", {{"adj", 0.1}}, 2, 0, 0.05, 0},
      {"parallelogram", {{"adj", 0.1}}, 0.5, 0, 0.1, 0},
      {"parallelogram", {{"adj", 1.5}}, 1, 0, 1, 0},
      {"parallelogram", {{"adj", 1.5}}, 1, 1, 1, 0},
      {"trapezoid", {{"adj", 0.9}}, 1, 0, 0.5, 0},
      {"trapezoid", {{"adj", 0.9}}, 1, 1, 0.5, 0},
      {"trapezoid", {{"adj", 0.9}}, 2, 0, 0.45, 0},
      {"hexagon", {{"vf", 0.5}}, 1, 0, 0.25, 0.5 - 0.5 * 0.5 * 0.8660254037844387},
      {"hexagon", {{"vf", 2.0}}, 1, 0, 0.25, 0.5 - 0.5 * 1.1547 * 0.8660254037844387},
      {"hexagon", {}, 1, 0, 0.25, 0.5 - 0.49999976687494574},
      {"octagon", {}, 2, 0, 0.146445, 0},
      {"octagon", {}, 2, 2, 1, 0.29289},
      {"octagon", {}, 2, 3, 1, 0.70711},
      {"rightArrow", {{"adj2", 1.5}}, 1, 1, 0, 0.25},
      {"rightArrow", {{"adj2", 1.5}}, 2, 1, 0.25, 0.25},
      {"leftArrow", {}, 1, 1, 0.5, 0.25},
      {"upArrow", {{"adj1", 0.2}}, 1, 0, 0.4, 1},
      {"downArrow", {{"adj1", 0.2}}, 1, 0, 0.4, 0},
      {"triangle", {{"adj", -1}}, 3, 0, 0, 0},
      {"isosTriangle", {{"adj", 0.7}}, 3, 0, 0.7, 0},
      {"corner", {{"adj1", 0.25}, {"adj2", 0.75}}, 1, 2, 0.75, 0.75},
      {"homePlate", {}, 2, 1, 0.75, 0},
      {"chevron", {}, 2, 5, 0.25, 0.5},
      {"plus", {{"adj", 0.9}}, 1, 1, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    const GeometryPath path = preset(c.name, c.values, c.aspect);
    const auto [x, y] = end_point(path, c.index);
    EXPECT_NEAR(x, c.x, 1e-9) << c.name << " at " << c.aspect;
    EXPECT_NEAR(y, c.y, 1e-9) << c.name << " at " << c.aspect;
  }
}

TEST(BasicPresets, FoldedCornerKeepsACollapsedFold) {
  // A negative adjust value is held at 0. The fold's corners then coincide at (1, 1), but the
  // command count stays at ten, as with the default fold.
  expect_path(preset("foldedCorner", {{"adj", -0.3}}),
              {{'M', {0, 0}}, {'L', {1, 0}}, {'L', {1, 1}}, {'L', {1, 1}}, {'L', {0, 1}}, {'Z', {}},
               {'M', {1, 1}}, {'L', {1, 1}}, {'L', {1, 1}}, {'Z', {}}});
  // d is the fold's size and e moves its inner corner a fifth of the way back to the page corner:
  // 1 - 0.16667 + 0.033334 = 0.866664 on both axes.
  const double d = 0.16667, e = d / 5;
  expect_path(preset("foldedCorner"),
              {{'M', {0, 0}}, {'L', {1, 0}}, {'L', {1, 1 - d}}, {'L', {1 - d, 1}}, {'L', {0, 1}}, {'Z', {}},
               {'M', {1 - d, 1}}, {'L', {1 - d + e, 1 - d + e}}, {'L', {1, 1 - d}}, {'Z', {}}});
}

TEST(BasicPresets, RoundedRectanglesKeepTheirRadiusOnTheShorterSide) {
  // k is the usual factor for drawing a quarter circle as one cubic curve. Control points lie k *
  // r from the ends of the arc towards the box corner, here about 0.09205.
  const double k = 0.5522847498307936, r = 0.16667, kr = k * r;
  expect_path(preset("roundRect"), {{'M', {r, 0}},
                                    {'L', {1 - r, 0}},
                                    {'C', {1 - r + kr, 0, 1, r - kr, 1, r}},
                                    {'L', {1, 1 - r}},
                                    {'C', {1, 1 - r + kr, 1 - r + kr, 1, 1 - r, 1}},
                                    {'L', {r, 1}},
                                    {'C', {r - kr, 1, 0, 1 - r + kr, 0, 1 - r}},
                                    {'L', {0, r}},
                                    {'C', {0, r - kr, r - kr, 0, r, 0}},
                                    {'Z', {}}});
  // A pill at aspect 4: the end caps are half circles of the height.
  const GeometryPath pill = preset("flowChartTerminator", {}, 4);
  // The radius is half the height; at aspect 4 that is 0.5 / 4 = 0.125 of the width. The first
  // corner curve therefore ends halfway down the right side, at (1, 0.5).
  expect_point(pill, 0, 0.125, 0);
  expect_point(pill, 2, 1, 0.5);
  // A radius of 0 keeps all ten commands.
  EXPECT_EQ(letters(preset("roundRect", {{"adj", 0}})), "MLCLCLCLCZ");
  // Beyond the shared frame's cap the rounded rectangle still scales: its radius shrinks to
  // nothing of the width.
  expect_point(preset("roundRect", {}, 1e15), 0, r / 1e15, 0);
  // The ratios sit near the ends of the double range. 1 / 1e-320 overflows to infinity, so a plain
  // division by the ratio could leak infinities or NaN into the path.
  for (const double ratio : {1e-320, 1e300}) {
    for (const auto& c : flatten(preset("roundRect", {}, ratio))) {
      for (double v : c.values) EXPECT_TRUE(std::isfinite(v)) << ratio;
    }
  }
}

TEST(BasicPresets, FixedShapesAreTheSameAtEveryAspect) {
  for (const char* name : {"rtTriangle", "diamond", "flowChartInputOutput", "leftRightArrow", "upDownArrow",
                           "pentagon", "heptagon", "decagon", "dodecagon", "triangle"}) {
    SCOPED_TRACE(name);
    // Compares a wide box with a tall one, so a size taken from the shorter side would show up as
    // a difference.
    expect_path(preset(name, {}, 3), flatten(preset(name, {}, 0.25)));
  }
  // A regular polygon starts at the top centre and runs clockwise.
  const GeometryPath pentagon = preset("pentagon");
  expect_point(pentagon, 0, 0.5, 0);
  // Vertex 1 is 72 degrees on from the top. Angle 0 points right and y grows downward, so
  // subtracting a quarter turn moves the start to the top; the point is about (0.9755, 0.3455).
  expect_point(pentagon, 1, 0.5 + 0.5 * std::cos(2 * kPi / 5 - kPi / 2), 0.5 + 0.5 * std::sin(2 * kPi / 5 - kPi / 2));
  EXPECT_EQ(pentagon.size(), 6u);
  EXPECT_EQ(preset("dodecagon").size(), 13u);
}

}  // namespace
}  // namespace qmd::drawingml::basic_presets_test
