// Every preset name with random adjust values and aspect ratios: a path always comes back, every
// number in it is finite, and it stays in the unit square except where a shape is meant to
// leave it (star points, callout tails, cloud bubbles, and the shapes listed below).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>

#include "drawingml/preset_geometry.hpp"
#include "path_expectations.hpp"

namespace qmd::drawingml::preset_invariants_test {
namespace {

using testing::flatten;

const char* const kNames[] = {
    "rect", "textBox", "flowChartProcess", "flowChartPredefinedProcess", "flowChartInternalStorage",
    "flowChartPreparation", "flowChartManualOperation", "flowChartMagneticTape", "flowChartMagneticDisk",
    "flowChartMagneticDrum", "flowChartDisplay", "flowChartAlternateProcess", "line", "straightConnector1",
    "ellipse", "flowChartConnector", "triangle", "isosTriangle", "rtTriangle", "diamond", "flowChartDecision",
    "parallelogram", "trapezoid", "hexagon", "octagon", "pentagon", "heptagon", "decagon", "dodecagon",
    "flowChartOffpageConnector", "homePlate", "chevron", "plus", "corner", "foldedCorner", "roundRect",
    "flowChartTerminator", "flowChartInputOutput", "flowChartManualInput", "rightArrow", "leftArrow", "upArrow",
    "downArrow", "leftRightArrow", "upDownArrow", "donut", "noSmoking", "mathMultiply", "bentConnector2",
    "bentConnector3", "bentConnector4", "bentConnector5", "curvedConnector2", "curvedConnector3",
    "curvedConnector4", "curvedConnector5", "star4", "star5", "star6", "star7", "star8", "star10", "star12",
    "star16", "star24", "star32", "bentArrow", "ribbon", "ellipseRibbon", "cloudCallout", "wedgeEllipseCallout",
    "wedgeRoundRectCallout", "wedgeRectCallout", "swooshArrow", "circularArrow",
};

// The commands that may leave the box: the tail's middle points of the wedge callouts, the tip
// of the ellipse wedge, everything of the cloud after its outline.
bool may_leave_box(std::string_view name, size_t index) {
  if (name.starts_with("star")) return true;
  if (name == "wedgeRectCallout") return index % 4 == 2;
  if (name == "wedgeRoundRectCallout") return index == 3 || index == 8 || index == 13 || index == 18;
  if (name == "wedgeEllipseCallout") return index == 0;
  if (name == "cloudCallout") return index >= 26;
  return false;
}

// Shapes whose own formulas carry them past the box for some adjust values: the ends of a thick
// multiplication bar in an oblong frame, the swoosh head when its length is near 0 or the frame
// tall (its bend follows the height), and the circular arrow whose head or inner edge has no
// width. Their default shapes at moderate ratios stay inside.
bool spills_with_adjust_values(std::string_view name) {
  return name == "mathMultiply" || name == "swooshArrow" || name == "circularArrow";
}

// The ellipse ribbon's quadratic control points lie beyond its edges by design; its points on
// the curve stay inside.
bool is_control_point(const testing::FlatCommand& c, size_t k) {
  return (c.type == 'Q' || c.type == 'C') && k + 2 < c.values.size();
}

double random_adjust(std::mt19937_64& rng) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double specials[] = {0, 1, -1, 0.5, 1e30, -1e30, kInf, -kInf, std::numeric_limits<double>::quiet_NaN(),
                             1e-300, 1e12, 100, 250, -0.0};
  std::uniform_int_distribution<int> kind(0, 3);
  switch (kind(rng)) {
    case 0: return specials[std::uniform_int_distribution<size_t>(0, std::size(specials) - 1)(rng)];
    case 1: return std::uniform_real_distribution<double>(-2, 2)(rng);
    case 2: return std::uniform_real_distribution<double>(0, 1)(rng);
    default: return std::uniform_real_distribution<double>(-400, 400)(rng);  // angles of the circular arrow
  }
}

TEST(PresetInvariants, EveryPathIsFiniteAndInsideItsBox) {
  std::mt19937_64 rng(20261214);
  const char* const keys[] = {"adj", "adj1", "adj2", "adj3", "adj4", "adj5", "vf", "hf"};
  const double moderate[] = {1, 2, 0.5, 3.7, 0.13, 1e-6, 1e6};
  // Far beyond these the frame's sides differ by up to 1e12 and rounding alone moves points
  // by more than the tolerance: only finiteness is asked there.
  const double extreme[] = {0, std::numeric_limits<double>::quiet_NaN(), 1e300, 1e-300, 1e12, 1e-12};
  std::set<std::string> outside;
  const auto check = [&](const char* name, const AdjustValues& values, double aspect, bool in_box) {
    const std::optional<GeometryPath> path = preset_geometry(name, values, aspect);
    ASSERT_TRUE(path.has_value()) << name;
    ASSERT_FALSE(path->empty()) << name;
    const auto commands = flatten(*path);
    for (size_t i = 0; i < commands.size(); ++i) {
      for (size_t k = 0; k < commands[i].values.size(); ++k) {
        const double v = commands[i].values[k];
        ASSERT_TRUE(std::isfinite(v)) << name << " command " << i << " at aspect " << aspect;
        const bool exempt = may_leave_box(name, i) || (name == std::string_view("ellipseRibbon") &&
                                                       is_control_point(commands[i], k));
        // The cloud's fixed outline bulges up to 0.4 % past the box between its arcs' cuts.
        const double slack = name == std::string_view("cloudCallout") ? 0.005 : 1e-9;
        if (in_box && !exempt && (v < -slack || v > 1 + slack)) {
          outside.insert(std::string(name) + " command " + std::to_string(i) + " at aspect " + std::to_string(aspect));
        }
      }
    }
  };
  for (const char* name : kNames) {
    for (const double aspect : {1.0, 2.0, 0.5}) check(name, {}, aspect, true);
    for (int round = 0; round < 60; ++round) {
      AdjustValues values;
      for (const char* key : keys) {
        if (rng() % 2) values[key] = random_adjust(rng);
      }
      for (const double aspect : moderate) check(name, values, aspect, !spills_with_adjust_values(name));
      for (const double aspect : extreme) check(name, values, aspect, false);
    }
  }
  for (const std::string& where : outside) ADD_FAILURE() << where;
}

}  // namespace
}  // namespace qmd::drawingml::preset_invariants_test
