/*
 * Checks how preset_geometry turns a preset name, a map of adjust values and an aspect ratio into
 * a path or into nothing. A test compares a path either with a written table such as kRect or with
 * the flattened path of a second call, so that two names, ratios or values can be shown to agree
 * without writing numbers down. Those comparisons go through expect_path and its tolerance, while
 * the JSON test at the end compares text and whole paths exactly. Several tests dereference the
 * returned optional directly, so the names they use must be ones that give a path.
 */
#include "drawingml/preset_geometry.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "docx_model/drawing_shape_json.hpp"
#include "path_expectations.hpp"

namespace qmd::drawingml::preset_dispatch_test {
namespace {

using testing::expect_path;
using testing::flatten;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Corners as fractions of the box, from the origin along the x axis first. The tests below expect
// this table at every ratio, so a shape that uses it cannot depend on the frame.
const std::vector<testing::FlatCommand> kRect = {
    {'M', {0, 0}}, {'L', {1, 0}}, {'L', {1, 1}}, {'L', {0, 1}}, {'Z', {}}};

TEST(PresetDispatch, NamesGiveGeometryOrNone) {
  // Names match exactly, in case, spaces and length: the view of five characters keeps the NUL
  // after "rect" and so is another name. A star's count is read as a number, so "star005" and
  // "star+05" both mean 5, yet 9 has no shape. The count 2^64 + 5 would become 5 if it wrapped in
  // 64 bits, so overflow has to be refused.
  const struct {
    std::string_view name;
    bool geometry;
  } cases[] = {
      {"rect", true},
      {"Rect", false},
      {"RECT", false},
      {"rect ", false},
      {" rect", false},
      {"rects", false},
      {"", false},
      {std::string_view("rect\0", 5), false},
      {"notAPreset", false},
      {"ellipse", true},
      {"Ellipse", false},
      {"swooshArrow", true},
      {"swoosharrow", false},
      {"circularArrow", true},
      {"circularArrow1", false},
      {"wedgeRectCallout", true},
      {"arc", false},
      {"Arc", false},
      {"cube", false},
      {"leftBrace", false},
      {"rightBrace", false},
      {"ribbon2", false},
      {"ribbon", true},
      {"bentArrow", true},
      {"cloudCallout", true},
      {"star", false},
      {"star5", true},
      {"star+5", true},
      {"star005", true},
      {"star+05", true},
      {"star9", false},
      {"star-5", false},
      {"star+", false},
      {"star 5", false},
      {"star5 ", false},
      {"starfive", false},
      {"star++5", false},
      {"star18446744073709551621", false},  // 2^64 + 5
      {"star000000000000000000000000000010", true},
      {"Star5", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(preset_geometry(c.name, {}, 1).has_value(), c.geometry) << "\"" << c.name << "\"";
  }
}

TEST(PresetDispatch, MultiPieceNamesGiveNoneWhateverTheInput) {
  // Empty, ordinary, out of range, NaN and huge values: none of them may turn one of these names
  // into a single path.
  const AdjustValues maps[] = {{}, {{"adj", 0.4}, {"adj1", 3}, {"adj2", -1}}, {{"adj1", kNaN}, {"adj2", 1e30}}};
  for (const char* name : {"arc", "cube", "leftBrace", "rightBrace", "ribbon2"}) {
    for (const AdjustValues& values : maps) {
      for (const double aspect : {1.0, 0.3, 5.0, 0.0}) {
        EXPECT_FALSE(preset_geometry(name, values, aspect).has_value()) << name << " at " << aspect;
      }
    }
  }
}

TEST(PresetDispatch, RectIsFiveCommandsWhateverTheMapOrAspect) {
  const AdjustValues maps[] = {{}, {{"adj", 0.4}}, {{"adj1", kNaN}, {"vf", -kInf}}};
  for (const AdjustValues& values : maps) {
    for (const double aspect : {1.0, 2.0, 0.01, 0.0, -1.0, kNaN, kInf, 1e300}) {
      expect_path(*preset_geometry("rect", values, aspect), kRect);
    }
  }
}

TEST(PresetDispatch, SharedNamesGiveTheirSharedShape) {
  // Control points of a quarter circle drawn as one cubic: B is 0.5 + 0.5 * 0.5522847498 =
  // 0.7761423749 and A is 1 - B. The table starts at the right end and passes (0.5, 1) first.
  const double B = 0.7761423749153968, A = 0.22385762508460322;
  const std::vector<testing::FlatCommand> ellipse = {{'M', {1, 0.5}},         {'C', {1, B, B, 1, 0.5, 1}},
                                                     {'C', {A, 1, 0, B, 0, 0.5}}, {'C', {0, A, A, 0, 0.5, 0}},
                                                     {'C', {B, 0, 1, A, 1, 0.5}}, {'Z', {}}};
  for (const char* name : {"textBox", "flowChartProcess", "flowChartPredefinedProcess", "flowChartInternalStorage",
                           "flowChartPreparation", "flowChartManualOperation", "flowChartMagneticTape",
                           "flowChartMagneticDisk", "flowChartMagneticDrum", "flowChartDisplay",
                           "flowChartAlternateProcess"}) {
    SCOPED_TRACE(name);
    // The adjust value and the ratio of 2 are there to be ignored; a shape that read either would
    // leave the corners of the table.
    expect_path(*preset_geometry(name, {{"adj", 0.3}}, 2), kRect);
  }
  expect_path(*preset_geometry("ellipse", {{"adj", 0.3}}, 3), ellipse);
  expect_path(*preset_geometry("flowChartConnector", {}, 0.5), ellipse);
  const struct {
    const char* alias;
    const char* shape;
  } sharings[] = {{"isosTriangle", "triangle"},     {"flowChartDecision", "diamond"},
                  {"flowChartOffpageConnector", "pentagon"}, {"flowChartManualInput", "flowChartInputOutput"},
                  {"star+05", "star5"},              {"star0010", "star10"}};
  // Both names get the same adjust value and a ratio other than 1, so an alias that dropped either
  // on its way to the shared shape would show.
  for (const auto& s : sharings) {
    SCOPED_TRACE(s.alias);
    const AdjustValues values{{"adj", 0.3}};
    expect_path(*preset_geometry(s.alias, values, 2), flatten(*preset_geometry(s.shape, values, 2)));
  }
  // The diagonal middle segment of the three-segment elbow connector is kept.
  expect_path(*preset_geometry("bentConnector3", {}, 1),
              {{'M', {0, 0}}, {'L', {0.5, 0}}, {'L', {1.0 / 3, 2.0 / 3}}, {'L', {1, 1}}});
}

TEST(PresetDispatch, OddAspectRatiosBehaveAsOne) {
  for (const char* name : {"parallelogram", "roundRect", "donut", "swooshArrow", "circularArrow", "bentArrow",
                           "wedgeRoundRectCallout", "cloudCallout", "mathMultiply"}) {
    SCOPED_TRACE(name);
    const auto square = flatten(*preset_geometry(name, {}, 1));
    // preset_frame makes a 1 by 1 frame of a ratio that is zero, negative or not finite, hence the
    // path at ratio 1 is the one to expect.
    for (const double aspect : {0.0, -2.0, kNaN, kInf, -kInf}) expect_path(*preset_geometry(name, {}, aspect), square);
  }
}

TEST(PresetDispatch, NonFiniteAdjustValuesActAsMissingAndHugeOnesArePinned) {
  for (const char* name : {"parallelogram", "star5", "swooshArrow", "circularArrow", "bentArrow", "ellipseRibbon",
                           "wedgeRectCallout", "wedgeEllipseCallout", "noSmoking"}) {
    SCOPED_TRACE(name);
    const auto plain = flatten(*preset_geometry(name, {}, 2));
    for (const double odd : {kNaN, kInf, -kInf}) {
      // The shapes read different keys, so one map sets them all to the odd value; keys a shape
      // does not read have no effect.
      const AdjustValues values{{"adj", odd}, {"adj1", odd}, {"adj2", odd}, {"adj3", odd}, {"adj4", odd}, {"adj5", odd}};
      expect_path(*preset_geometry(name, values, 2), plain);
    }
  }
  // 1e30 goes to the upper bound: the same as any value beyond it.
  const struct {
    const char* name;
    const char* key;
    double beyond;
  } pinned[] = {{"parallelogram", "adj", 5},    {"swooshArrow", "adj1", 2},   {"swooshArrow", "adj2", 3},
                {"circularArrow", "adj5", 1},   {"circularArrow", "adj2", 400}, {"wedgeRectCallout", "adj1", 1e12},
                {"wedgeEllipseCallout", "adj2", 100}, {"star5", "adj", 0.6}};
  for (const auto& p : pinned) {
    SCOPED_TRACE(p.name);
    // Equality holds when both values end on the same bound. For the parallelogram, 5 and 1e30
    // must both be pinned to one upper limit at ratio 2.
    expect_path(*preset_geometry(p.name, {{p.key, 1e30}}, 2), flatten(*preset_geometry(p.name, {{p.key, p.beyond}}, 2)));
  }
}

TEST(PresetDispatch, PathsAreTheModelsGeometryPath) {
  docx::Shape shape;
  // The assignment itself is part of the test: what preset_geometry returns must fit the model's
  // field without a conversion step.
  shape.geometry_path = preset_geometry("line", {}, 1);
  EXPECT_EQ(json::to_json_text(*shape.geometry_path), R"([{"type":"move","x":0.0,"y":0.0},{"type":"line","x":1.0,"y":1.0}])");
  // A path of every kind reads back from its JSON text as it was.
  for (const char* name : {"cloudCallout", "ellipseRibbon", "circularArrow"}) {
    // An adjust value of 0.3 and a ratio of 1.7 give coordinates that are not round, so the exact
    // comparison below fails if the text drops digits.
    const GeometryPath path = *preset_geometry(name, {{"adj1", 0.3}}, 1.7);
    const auto back = json::read_json_text<GeometryPath>(json::to_json_text(path));
    ASSERT_TRUE(back.ok()) << name;
    EXPECT_EQ(*back, path) << name;
  }
}

}  // namespace
}  // namespace qmd::drawingml::preset_dispatch_test
