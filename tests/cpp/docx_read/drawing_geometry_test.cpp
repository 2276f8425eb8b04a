/*
 * Checks the guide formula evaluator and the conversion of custom geometry into normalised path
 * commands, along with preset adjust values. Guides are evaluated into a table already filled with
 * the built-ins of a box, and path points then look up their coordinates there by name or number.
 * Path coordinates are divided by the path's size, and arcs are turned into cubic pieces. Formulas
 * that cannot be resolved leave no table entry, and commands that depend on them are dropped. Caps
 * on guides and commands are tested at their exact limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "docx_read/drawing_geometry.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::docx::drawing_geometry_test {
namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;

// The table after one gdLst holding `guides`, over the built-ins of a 100 by 100 box.
GuideTable evaluated(const std::string& guides) {
  const XmlElement& geometry = read_fixture(R"(<a:custGeom xmlns:a="urn:a"><a:gdLst>)" + guides + "</a:gdLst></a:custGeom>");
  GuideTable table = builtin_guides(100, 100);
  // The table is updated in place, so the built-ins must be there first: formulas may refer to w
  // or h, and a guide of the same name may replace them.
  evaluate_guides(geometry.children, "gdLst", table);
  return table;
}

// Both strings go into the markup unescaped, so they must not contain quotes or other XML special
// characters.
std::string guide(const std::string& name, const std::string& formula) {
  return R"(<a:gd name=")" + name + R"(" fmla=")" + formula + R"("/>)";
}

// Keeps a refused guide, which has no entry, apart from one that evaluated to 0.
std::optional<double> value_of(const GuideTable& table, const std::string& name) {
  auto it = table.find(name);
  return it == table.end() ? std::nullopt : std::optional<double>(it->second);
}

TEST(GuideFormulas, EvaluatesEveryOperatorAndRefusesWhatIsNotFinite) {
  struct Case {
    const char* formula;
    std::optional<double> expected;
  };
  // Angles count 60000 per degree, so at2 1 1 is 45 degrees, or 2700000. A missing argument counts
  // as 0: "+- 1 2" is 1 + 2 - 0 = 3. A surplus argument does not affect the sum but must still
  // resolve, hence the two four-argument rows. For pin the upper bound is applied last, so "pin
  // 100 50 0" first rises to 100 and then drops to 0. Results beyond the size limit, such as
  // 100000 * 100000, are refused like infinite ones.
  const Case cases[] = {
      {"*/ 6 4 3", 8},          {"*/ w 1 0", std::nullopt}, {"*/ 100000 100000 1", std::nullopt},
      {"+- 1 2", 3},            {"+/ 1 3 2", 2},           {"+/ 1 1 0", std::nullopt},
      {"?: 1 5 6", 5},          {"?: 0 5 6", 6},           {"abs -7", 7},
      {"at2 1 1", 2700000},     {"cat2 2 0 0", 2},         {"cos 2 0", 2},
      {"max 3 -4", 3},          {"min 3 -4", -4},          {"mod 3 4 0", 5},
      {"pin 0 150 100", 100},   {"pin 100 50 0", 0},       {"sat2 2 1 0", 0},
      {"sin 2 5400000", 2},     {"sqrt 16", 4},            {"sqrt -4", std::nullopt},
      {"tan 1 0", 0},           {"val", 0},                {"", std::nullopt},
      {"val 2000000000", std::nullopt}, {"val inf", std::nullopt}, {"val NaN", std::nullopt},
      {"val 1e3", 1000},        {"val +2.5", 2.5},         {"val w", 100},
      {"val  wd2 ", 50},        {"nope 1", std::nullopt},  {"val unknown", std::nullopt},
      {"+- 1 2 3 4", 0},        {"+- 1 2 3 missing", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = value_of(evaluated(guide("g", c.formula)), "g");
    // Presence is compared first, because the next line dereferences both values. The tolerance
    // there absorbs rounding in the trigonometric operators.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.formula;
    if (got) EXPECT_NEAR(*got, *c.expected, 1e-6) << c.formula;
  }
}

TEST(GuideFormulas, PassesResolveReferencesAndOrderDuplicates) {
  // Each guide names the one written before it, so every pass settles one more.
  std::string chain = guide("g0", "val 1");
  // Each guide adds 1 to its predecessor, so g511 reaches 512 only if the evaluator allows 512
  // passes. This is also the longest list that is read in full.
  for (int i = 1; i < 512; ++i) chain += guide("g" + std::to_string(i), "+- g" + std::to_string(i - 1) + " 1 0");
  EXPECT_EQ(value_of(evaluated(chain), "g511"), 512);
  // The 513th guide of a list is not read.
  EXPECT_EQ(value_of(evaluated(chain + guide("late", "val 1")), "late"), std::nullopt);
  // A forward reference settles in the same pass; the first of two duplicates is stored last.
  const GuideTable forward = evaluated(guide("a", "+- b 1 0") + guide("b", "val 5"));
  // b settles as 5 before a is evaluated, giving 5 + 1 - 0 = 6.
  EXPECT_EQ(value_of(forward, "a"), 6);
  EXPECT_EQ(value_of(evaluated(guide("g", "val 1") + guide("g", "val 2")), "g"), 1);
  // A guide named w replaces the built-in.
  EXPECT_EQ(value_of(evaluated(guide("w", "val 7")), "w"), 7);
  // A zero width is replaced by 1, so formulas and scaling that divide by it keep working.
  EXPECT_EQ(value_of(builtin_guides(0, std::nan("")), "w"), 1);
  // ssd32 is the shorter side divided by 32, here 200 / 32 = 6.25.
  EXPECT_EQ(value_of(builtin_guides(300, 200), "ssd32"), 200.0 / 32);
  // Three quarters of a circle is 270 * 60000 = 16200000, whatever the box size.
  EXPECT_EQ(value_of(builtin_guides(300, 200), "3cd4"), 16200000);
}

TEST(GuideFormulas, ArgumentsAreNumbersOrExactNames) {
  const GuideTable table = builtin_guides(10, 20);
  // Blank text counts as 0, but a name must match exactly: the leading space in " h" below makes
  // the lookup fail. Numbers are accepted at 1e9 and refused at 2e9.
  EXPECT_EQ(resolve_guide_argument("  ", table), 0);
  EXPECT_EQ(resolve_guide_argument("1e9", table), 1e9);
  EXPECT_EQ(resolve_guide_argument("2e9", table), std::nullopt);
  EXPECT_EQ(resolve_guide_argument("h", table), 20);
  EXPECT_EQ(resolve_guide_argument(" h", table), std::nullopt);
  // Names come from the given table alone; there is no fallback to built-ins.
  EXPECT_EQ(resolve_guide_argument("h", GuideTable{}), std::nullopt);
}

const XmlElement& shape_properties(const std::string& geometry) {
  return read_fixture(R"(<wps:spPr xmlns:wps="urn:wps" xmlns:a="urn:a">)" + geometry + "</wps:spPr>");
}

// The guides argument must bring its own gdLst element, or be empty, while the paths are wrapped
// here.
std::optional<std::vector<GeometryPathCommand>> custom(const std::string& guides, const std::string& paths) {
  return read_custom_geometry(&shape_properties("<a:custGeom>" + guides + "<a:pathLst>" + paths + "</a:pathLst></a:custGeom>"));
}

// Takes strings so that a coordinate can be a guide name as well as a number.
std::string pt(const std::string& x, const std::string& y) { return R"(<a:pt x=")" + x + R"(" y=")" + y + R"("/>)"; }

TEST(CustomGeometry, NormalisesPathsAndReadsEveryCommand) {
  using Commands = std::vector<GeometryPathCommand>;
  struct Case {
    const char* name;
    std::string guides, paths;
    std::optional<Commands> expected;
  };
  // A path without a size is scaled by its largest coordinates: with maxima 500 and 250, the point
  // (250, 125) becomes (0.5, 0.5). If no x is positive the x scale stays 1, so -4 is kept while y
  // becomes 2 / 2 = 1. Guides are evaluated against the path's own box: w of 200 makes x = 200 * 1
  // / 2 = 100, and 100 / 200 is 0.5. A quadratic curve ignores points after its second and is
  // dropped if it has fewer. When no command survives, the result is empty, not an empty list.
  const Case cases[] = {
      {"sized path", "",
       R"(<a:path w="21600" h="21600"><a:moveTo>)" + pt("0", "0") + "</a:moveTo><a:lnTo>" + pt("21600", "21600") +
           "</a:lnTo><a:close/></a:path>",
       Commands{PathMoveTo{0, 0}, PathLineTo{1, 1}, PathClose{}}},
      {"scaled by the points", "",
       "<a:path><a:moveTo>" + pt("0", "0") + "</a:moveTo><a:lnTo>" + pt("500", "250") + "</a:lnTo><a:lnTo>" +
           pt("250", "125") + "</a:lnTo></a:path>",
       Commands{PathMoveTo{0, 0}, PathLineTo{1, 1}, PathLineTo{0.5, 0.5}}},
      {"negative x keep a scale of 1", "",
       "<a:path><a:moveTo>" + pt("-4", "2") + "</a:moveTo></a:path>", Commands{PathMoveTo{-4, 1}}},
      {"unresolved guide drops the command", "<a:gdLst>" + guide("z", "*/ w 1 0") + "</a:gdLst>",
       R"(<a:path w="1" h="1"><a:lnTo>)" + pt("z", "0") + "</a:lnTo></a:path>", std::nullopt},
      {"guides see the path box", "<a:gdLst>" + guide("x", "*/ w 1 2") + "</a:gdLst>",
       R"(<a:path w="200" h="100"><a:moveTo>)" + pt("x", "vc") + "</a:moveTo></a:path>", Commands{PathMoveTo{0.5, 0.5}}},
      {"a guide named w leaves the path's own width", "<a:gdLst>" + guide("w", "val 7") + "</a:gdLst>",
       R"(<a:path w="10" h="10"><a:moveTo>)" + pt("w", "h") + "</a:moveTo></a:path>", Commands{PathMoveTo{1, 1}}},
      {"quad takes two of three points", "",
       R"(<a:path w="1" h="1"><a:quadBezTo>)" + pt("0.5", "0") + pt("1", "1") + pt("9", "9") + "</a:quadBezTo>" +
           "<a:quadBezTo>" + pt("1", "1") + "</a:quadBezTo></a:path>",
       Commands{PathQuadTo{0.5, 0, 1, 1}}},
      {"arc before a current point", "",
       R"(<a:path w="1" h="1"><a:arcTo wR="1" hR="1" stAng="0" swAng="5400000"/></a:path>)", std::nullopt},
      {"clamped coordinate", "", R"(<a:path w="1" h="1"><a:moveTo>)" + pt("1e9", "-1e9") + "</a:moveTo></a:path>",
       Commands{PathMoveTo{10000, -10000}}},
  };
  for (const Case& c : cases) EXPECT_EQ(custom(c.guides, c.paths), c.expected) << c.name;
  // Without its prefix, custGeom is not recognised, even though the path inside is valid.
  EXPECT_EQ(read_custom_geometry(&shape_properties(R"(<custGeom><a:pathLst><a:path><a:close/></a:path></a:pathLst></custGeom>)")),
            std::nullopt);
}

TEST(CustomGeometry, ArcsBecomeBoundedCubicPieces) {
  // The arc starts at angle 0 on a circle of radius 0.5, so the start point (1, 0.5) puts the
  // centre at (0.5, 0.5). A sweep of 90 degrees then ends at (0.5, 1).
  const auto quarter = custom("", R"(<a:path w="1" h="1"><a:moveTo>)" + pt("1", "0.5") +
                                      R"(</a:moveTo><a:arcTo wR="0.5" hR="0.5" stAng="0" swAng="5400000"/></a:path>)");
  // One move and one cubic piece: a quarter turn needs no splitting.
  ASSERT_TRUE(quarter && quarter->size() == 2);
  const auto& end = std::get<PathCubicTo>((*quarter)[1]);
  EXPECT_NEAR(end.x, 0.5, 1e-12);
  EXPECT_NEAR(end.y, 1, 1e-12);
  const std::string full = R"(<a:arcTo wR="1" hR="1" stAng="0" swAng="21600000"/>)";
  const auto circle = custom("", R"(<a:path w="10" h="10"><a:moveTo>)" + pt("1", "0") + "</a:moveTo>" + full + "</a:path>");
  ASSERT_TRUE(circle);
  // A full turn is split into four quarter pieces, which follow the single move.
  EXPECT_EQ(circle->size(), 5u);
  // With 2047 commands gathered, a four-piece arc adds one; later paths are skipped.
  std::string many = R"(<a:path w="1" h="1">)";
  // These moves leave room for exactly one more command, so the cap falls in the middle of the
  // arc.
  for (int i = 0; i < 2047; ++i) many += "<a:moveTo>" + pt("0", "0") + "</a:moveTo>";
  many += full + "</a:path>" + R"(<a:path w="1" h="1"><a:close/></a:path>)";
  const auto capped = custom("", many);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->size(), kMaxGeometryCommands);
  // A cubic piece at the end shows that the close of the second path was not added.
  EXPECT_TRUE(std::holds_alternative<PathCubicTo>(capped->back()));
}

TEST(CustomGeometry, PresetAdjustValuesAreFractions) {
  const XmlElement& preset = read_fixture(R"(<a:prstGeom xmlns:a="urn:a" prst="roundRect"><a:avLst>)" +
                                          guide("adj", "val 50000") + guide("big", "val 2000000000") +
                                          guide("w", "nope") + R"(<a:gd fmla="val 1"/></a:avLst></a:prstGeom>)");
  const auto adjust = preset_adjust_values(preset);
  // Values are divided by 100000, so 50000 becomes 0.5. The oversized "big" is refused and the
  // unnamed guide is skipped. The formula of "w" fails, but its name is in the list, so the
  // built-in w of 100000 is reported as 1. Built-ins that the list does not name stay out of the
  // map.
  EXPECT_EQ(adjust, (std::map<std::string, double, std::less<>>{{"adj", 0.5}, {"w", 1}}));
}

}  // namespace
}  // namespace qmd::docx::drawing_geometry_test
