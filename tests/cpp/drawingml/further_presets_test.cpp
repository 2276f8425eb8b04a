// The further-presets generator with its curved arrows, the bent arrow, the ribbons and the
// callouts.
#include <gtest/gtest.h>

#include <cmath>

#include "drawingml/preset_geometry.hpp"
#include "drawingml/preset_rules.hpp"
#include "path_expectations.hpp"

namespace qmd::drawingml::further_presets_test {
namespace {

using testing::expect_path;
using testing::flatten;
using testing::letters;
using testing::preset;

TEST(FurtherPresets, SwooshArrowUsesTheTrueTangentOfPiOver28) {
  expect_path(preset("swooshArrow"), {{'M', {0, 1}},
                                      {'Q', {1.0 / 6, 1.0 / 3, 0.83333, 0.125}},
                                      {'L', {0.8192458825124861, 0}},
                                      {'L', {1, 0.2}},
                                      {'L', {0.8755823524625416, 0.5}},
                                      {'L', {0.8614982349750278, 0.375}},
                                      {'Q', {0.25, 0.375 + 1.0 / 12, 0, 1}},
                                      {'Z', {}}});
  // At aspect 2 the head moves right; lengths tied to the height stay.
  expect_path(preset("swooshArrow", {}, 2), {{'M', {0, 1}},
                                             {'Q', {1.0 / 6, 1.0 / 3, 0.916665, 0.125}},
                                             {'L', {0.9096229412562431, 0}},
                                             {'L', {1, 0.2}},
                                             {'L', {0.9377911762312708, 0.5}},
                                             {'L', {0.9307491174875139, 0.375}},
                                             {'Q', {0.25, 0.375 + 1.0 / 12, 0, 1}},
                                             {'Z', {}}});
}

// The commands of a circular arrow after its outer arc: the four head lines, the inner arc and
// the close.
void expect_circular_arrow(const GeometryPath& path, std::pair<double, double> start,
                           std::pair<double, double> outer_end, const std::vector<testing::FlatCommand>& head,
                           std::pair<double, double> inner_end) {
  const std::string shape = letters(path);
  ASSERT_GE(path.size(), 9u) << shape;
  expect_path(GeometryPath(path.begin(), path.begin() + 1), {{'M', {start.first, start.second}}});
  // The outer arc runs from the move to the first line.
  const size_t first_line = shape.find('L');
  ASSERT_NE(first_line, std::string::npos) << shape;
  EXPECT_EQ(shape.substr(1, first_line - 1), std::string(first_line - 1, 'C')) << shape;
  expect_path(GeometryPath(path.begin() + static_cast<long>(first_line) - 1, path.begin() + static_cast<long>(first_line)),
              {{'c', {outer_end.first, outer_end.second}}});
  expect_path(GeometryPath(path.begin() + static_cast<long>(first_line), path.begin() + static_cast<long>(first_line) + 4),
              head);
  // The inner arc returns to the left of the centre line, then the contour closes.
  EXPECT_EQ(shape.back(), 'Z');
  expect_path(GeometryPath(path.end() - 2, path.end() - 1), {{'c', {inner_end.first, inner_end.second}}});
}

TEST(FurtherPresets, CircularArrowHeadCornersDependOnTheAspect) {
  // Square: the edges' crossings F and C lie closer than the head's width, so its corners are
  // G and B.
  expect_circular_arrow(preset("circularArrow"), {0.0625, 0.5}, {0.9200503579491598, 0.37767278803641935},
                        {{'L', {0.9794870282721458, 0.37767278803641935}},
                         {'L', {0.875, 0.5}},
                         {'L', {0.7294870282721458, 0.37767278803641935}},
                         {'L', {0.7875626944045719, 0.37767278803641935}}},
                        {0.1875, 0.5});
  // Aspect 2: F and C lie farther apart, so they are the corners themselves.
  expect_circular_arrow(preset("circularArrow", {}, 2), {0.03125, 0.5}, {0.8952607975418568, 0.2648158071486309},
                        {{'L', {0.8952607975418568, 0.26481580714863107}},
                         {'L', {0.9375, 0.5}},
                         {'L', {0.7675115899947454, 0.26481580714863123}},
                         {'L', {0.7675115899947454, 0.26481580714863123}}},
                        {0.09375, 0.5});
}

TEST(FurtherPresets, GeneratorAnswersWithPiecesOfDistinctNeighbouringFlags) {
  const struct {
    const char* name;
    std::vector<std::pair<bool, PathFillMode>> flags;
  } cases[] = {
      {"swooshArrow", {{true, PathFillMode::Normal}}},
      {"circularArrow", {{true, PathFillMode::Normal}}},
      {"wedgeRectCallout", {{true, PathFillMode::Normal}}},
      {"arc", {{false, PathFillMode::Normal}, {true, PathFillMode::None}}},
      {"cube",
       {{false, PathFillMode::Normal},
        {false, PathFillMode::DarkenLess},
        {false, PathFillMode::LightenLess},
        {true, PathFillMode::None}}},
      {"ribbon2", {{false, PathFillMode::Normal}, {false, PathFillMode::DarkenLess}, {true, PathFillMode::None}}},
      {"leftBrace", {{false, PathFillMode::Normal}, {true, PathFillMode::None}}},
      {"rightBrace", {{false, PathFillMode::Normal}, {true, PathFillMode::None}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = further_preset_pieces(c.name, {}, 1.5);
    ASSERT_TRUE(pieces.has_value());
    ASSERT_EQ(pieces->size(), c.flags.size());
    for (size_t i = 0; i < c.flags.size(); ++i) {
      EXPECT_EQ((*pieces)[i].stroke, c.flags[i].first) << i;
      EXPECT_EQ((*pieces)[i].fill, c.flags[i].second) << i;
      EXPECT_FALSE((*pieces)[i].commands.empty()) << i;
    }
  }
  // The two folded ends of ribbon2 share their flags, so they join one piece.
  EXPECT_EQ(letters((*further_preset_pieces("ribbon2", {}, 1))[1].commands), "MLLZMLLZ");
  for (const char* name : {"rect", "star5", "Arc", "swooshArrow ", "bentArrow", ""}) {
    EXPECT_FALSE(further_preset_pieces(name, {}, 1).has_value()) << name;
  }
}

TEST(BentArrowAndRibbons, BentArrowTurnsThroughTwoBends) {
  const std::vector<testing::FlatCommand> square = {
      {'M', {0, 1}},       {'L', {0, 0.5625}},    {'c', {0.4375, 0.125}}, {'L', {0.75, 0.125}},
      {'L', {0.75, 0}},    {'L', {1, 0.25}},      {'L', {0.75, 0.5}},     {'L', {0.75, 0.375}},
      {'L', {0.4375, 0.375}}, {'c', {0.25, 0.5625}}, {'L', {0.25, 1}},     {'Z', {}}};
  expect_path(preset("bentArrow"), square);
  // At aspect 2 the x values halve, except those tied to the right edge.
  expect_path(preset("bentArrow", {}, 2),
              {{'M', {0, 1}},          {'L', {0, 0.5625}},     {'c', {0.21875, 0.125}}, {'L', {0.875, 0.125}},
               {'L', {0.875, 0}},      {'L', {1, 0.25}},       {'L', {0.875, 0.5}},     {'L', {0.875, 0.375}},
               {'L', {0.21875, 0.375}}, {'c', {0.125, 0.5625}}, {'L', {0.125, 1}},       {'Z', {}}});
  // Bends of radius 0 still give one cubic each, every point on the corner.
  const GeometryPath sharp = preset("bentArrow", {{"adj4", 0}});
  expect_path(sharp, {{'M', {0, 1}},        {'L', {0, 0.125}},     {'C', {0, 0.125, 0, 0.125, 0, 0.125}},
                      {'L', {0.75, 0.125}}, {'L', {0.75, 0}},      {'L', {1, 0.25}},
                      {'L', {0.75, 0.5}},   {'L', {0.75, 0.375}},  {'L', {0.25, 0.375}},
                      {'C', {0.25, 0.375, 0.25, 0.375, 0.25, 0.375}}, {'L', {0.25, 1}}, {'Z', {}}});
  // The shaft is at most twice the head's half width.
  expect_path(preset("bentArrow", {{"adj1", 0.45}, {"adj2", 0.1}}),
              flatten(preset("bentArrow", {{"adj1", 0.2}, {"adj2", 0.1}})));
}

TEST(BentArrowAndRibbons, RibbonsKeepTheirFractionsAtEveryAspect) {
  const GeometryPath ribbon = preset("ribbon");
  EXPECT_EQ(letters(ribbon), "MLCCLCCLCCLCCLLLLLCLCLLLZ");
  expect_path(GeometryPath(ribbon.begin(), ribbon.begin() + 2), {{'M', {0, 0}}, {'L', {0.34375, 0}}});
  expect_path(GeometryPath(ribbon.begin() + 14, ribbon.begin() + 18),
              {{'L', {0.875, 0.416665}}, {'L', {1, 0.83333}}, {'L', {0.75, 0.83333}}, {'L', {0.75, 0.9583325}}});
  const GeometryPath ellipse_ribbon = preset("ellipseRibbon");
  expect_path(ellipse_ribbon, {{'M', {0, 0}},
                               {'Q', {0.1875, 0.09375, 0.375, 0.1171875}},
                               {'L', {0.25, 0.21875}},
                               {'Q', {0.5, 0.28125, 0.75, 0.21875}},
                               {'L', {0.625, 0.1171875}},
                               {'Q', {0.8125, 0.09375, 1, 0}},
                               {'L', {0.875, 0.4296875}},
                               {'L', {1, 0.75}},
                               {'Q', {0.875, 0.8125, 0.75, 0.84375}},
                               {'L', {0.75, 0.96875}},
                               {'Q', {0.5, 1.03125, 0.25, 0.96875}},
                               {'L', {0.25, 0.84375}},
                               {'Q', {0.125, 0.8125, 0, 0.75}},
                               {'L', {0.125, 0.4296875}},
                               {'Z', {}}});
  for (const double aspect : {0.2, 3.0, 1e6}) {
    expect_path(preset("ribbon", {}, aspect), flatten(ribbon));
    expect_path(preset("ellipseRibbon", {}, aspect), flatten(ellipse_ribbon));
  }
  // adj3's range follows adj1: at adj1 = 1 it is 1, at 0.6 it is [0.4, 0.6].
  const struct {
    double adj1, adj3, same_as;
  } adj3_cases[] = {{1, 0, 1}, {1, 0.3, 1}, {0.6, 0, 0.4}, {0.6, 0.9, 0.6}, {0.6, 0.5, 0.5}};
  for (const auto& c : adj3_cases) {
    expect_path(preset("ellipseRibbon", {{"adj1", c.adj1}, {"adj3", c.adj3}}),
                flatten(preset("ellipseRibbon", {{"adj1", c.adj1}, {"adj3", c.same_as}})));
  }
}

TEST(Callouts, WedgeRectTailLeavesThroughTheSideFacingTheTip) {
  const double g2 = 1.0 / 6, g5 = 5.0 / 12, g7 = 7.0 / 12, g10 = 10.0 / 12;
  const std::vector<testing::FlatCommand> below = {
      {'M', {0, 0}},   {'L', {g2, 0}},  {'L', {g2, 0}},           {'L', {g5, 0}},  {'L', {1, 0}},  {'L', {1, g7}},
      {'L', {1, g7}},  {'L', {1, g10}}, {'L', {1, 1}},            {'L', {g5, 1}},  {'L', {0.29167, 1.125}},
      {'L', {g2, 1}},  {'L', {0, 1}},   {'L', {0, g10}},          {'L', {0, g7}},  {'L', {0, g7}}, {'Z', {}}};
  for (const double aspect : {1.0, 2.0, 0.25}) expect_path(preset("wedgeRectCallout", {}, aspect), below);
  // A tip at the centre counts as the left side, on the grid of non-positive offsets.
  const GeometryPath centre = preset("wedgeRectCallout", {{"adj1", 0}, {"adj2", 0}});
  expect_path(GeometryPath(centre.begin() + 13, centre.end()),
              {{'L', {0, g5}}, {'L', {0.5, 0.5}}, {'L', {0, g2}}, {'Z', {}}});
  // To the right and above: the tip replaces the middle point of the right or the top side.
  const GeometryPath right = preset("wedgeRectCallout", {{"adj1", 0.9}, {"adj2", -0.1}});
  expect_path(GeometryPath(right.begin() + 5, right.begin() + 8), {{'L', {1, g2}}, {'L', {1.4, 0.4}}, {'L', {1, g5}}});
  const GeometryPath top = preset("wedgeRectCallout", {{"adj1", 0.1}, {"adj2", -0.9}});
  expect_path(GeometryPath(top.begin() + 1, top.begin() + 4), {{'L', {g7, 0}}, {'L', {0.6, -0.4}}, {'L', {g10, 0}}});
}

TEST(Callouts, RoundedWedgeKeepsItsCornersOnTheShorterSide) {
  const GeometryPath square = preset("wedgeRoundRectCallout");
  EXPECT_EQ(letters(square), "MCLLLLCLLLLCLLLLCLLLZ");
  expect_path(GeometryPath(square.begin(), square.begin() + 4),
              {{'M', {0, 0.16667}}, {'c', {0.16667, 0}}, {'L', {1.0 / 6, 0}}, {'L', {1.0 / 6, 0}}});
  expect_path(GeometryPath(square.begin() + 13, square.begin() + 14), {{'L', {0.29167, 1.125}}});
  const GeometryPath wide = preset("wedgeRoundRectCallout", {}, 2);
  expect_path(GeometryPath(wide.begin(), wide.begin() + 2), {{'M', {0, 0.16667}}, {'c', {0.083335, 0}}});
}

TEST(Callouts, EllipseWedgeRunsClockwiseFromTheTip) {
  const std::vector<testing::FlatCommand> want = {
      {'M', {0.29167, 1.125}},
      {'L', {0.25428455104299186, 0.93545828519372087}},
      {'c', {0, 0.5}},
      {'c', {0.5, 0}},
      {'c', {1, 0.5}},
      {'c', {0.5, 1}},
      {'c', {0.43530214770058712, 0.99579651865240382}},
      {'Z', {}}};
  for (const double aspect : {1.0, 2.0, 0.5}) expect_path(preset("wedgeEllipseCallout", {}, aspect), want);
}

TEST(Callouts, CloudIsElevenArcsAndThreeBubbles) {
  const GeometryPath cloud = preset("cloudCallout");
  EXPECT_EQ(letters(cloud), "M" + std::string(24, 'C') + "Z" + "MCCCCZMCCCCZMCCCCZ");
  expect_path(GeometryPath(cloud.begin(), cloud.begin() + 1), {{'M', {3900.0 / 43200, 14370.0 / 43200}}});
  // The outline does not depend on the aspect or the tip.
  const GeometryPath wide = preset("cloudCallout", {{"adj1", 0.3}}, 2.5);
  expect_path(GeometryPath(wide.begin(), wide.begin() + 26), flatten(GeometryPath(cloud.begin(), cloud.begin() + 26)));
  // The smallest bubble is centred on the tip, below the box.
  expect_path(GeometryPath(cloud.begin() + 26, cloud.begin() + 27), {{'M', {0.29167 + 600.0 / 21600, 1.125}}});
  // A tip on the body's ellipse has no direction: all three bubbles sit around it.
  const GeometryPath on_edge = preset("cloudCallout", {{"adj1", 0.5}, {"adj2", 0}});
  expect_path(GeometryPath(on_edge.begin() + 26, on_edge.begin() + 27), {{'M', {1 + 1.0 / 36, 0.5}}});
  expect_path(GeometryPath(on_edge.begin() + 32, on_edge.begin() + 33), {{'M', {1 + 2.0 / 36, 0.5}}});
  expect_path(GeometryPath(on_edge.begin() + 38, on_edge.begin() + 39), {{'M', {1 + 3.0 / 36, 0.5}}});
}

}  // namespace
}  // namespace qmd::drawingml::further_presets_test
