/*
 * Checks how outlines, line ends and effects are read from shape properties and from a style's
 * effect reference. An outline or effect list is optional, so "nothing there" is kept apart from a
 * record whose fields are empty. Effects from the list, the effect graph and the theme reference
 * are gathered into one capped list in that order.
 */
#include <gtest/gtest.h>

#include <string>

#include "docx_read/drawing_effects.hpp"
#include "docx_read/drawing_outline.hpp"
#include "support/color_values.hpp"
#include "support/xml_fixture.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::drawing_outline_effects_test {

using qmd::testing::made;

namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;
using qmd::testing::rgb;

const XmlElement& properties(const std::string& children) {
  return read_fixture(R"(<pic:spPr xmlns:pic="urn:pic" xmlns:a="urn:a">)" + children + "</pic:spPr>");
}

TEST(DrawingOutline, ReadsWidthSolidColourAndDashOfTheALine) {
  struct Case {
    const char* name;
    const char* children;
    std::optional<ShapeOutline> expected;
  };
  // A noFill inside the line cancels the whole outline, even beside a width and a solid fill. A
  // line with an unusable width still yields a record, just an empty one, whereas a missing or
  // unprefixed line yields none.
  const Case cases[] = {
      {"width and colour", R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:ln>)",
       made<ShapeOutline>([&](ShapeOutline& r) { r.width = 12700; r.color = rgb("FF0000"); })},
      {"switched off", R"(<a:ln w="1"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:noFill/></a:ln>)",
       std::nullopt},
      {"dash alone", R"(<a:ln><a:prstDash val="dash"/></a:ln>)", made<ShapeOutline>([&](ShapeOutline& r) {
        r.style = "dash";
      })},
      {"a width without digits", R"(<a:ln w="thin"/>)", ShapeOutline{}},
      {"no prefix is no line", R"(<ln w="12700"/>)", std::nullopt},
      {"the first line counts", R"(<a:ln w="5"/><a:ln w="6"/>)", made<ShapeOutline>([&](ShapeOutline& r) {
        r.width = 5;
      })},
  };
  for (const Case& c : cases) EXPECT_EQ(read_outline(&properties(c.children)), c.expected) << c.name;
  EXPECT_EQ(read_outline(nullptr), std::nullopt);
}

TEST(DrawingOutline, LineEndsAreLimitedStrokeEndsVerbatim) {
  // The capital letter makes the type unknown: the line end falls back to "none", while the stroke
  // end keeps "Arrow" as written. The empty len stays an empty string in both and is not treated
  // as missing.
  const XmlElement& capital = read_fixture(R"(<a:headEnd xmlns:a="urn:a" type="Arrow" w="lg" len=""/>)");
  EXPECT_EQ(read_line_end(capital), (LineEnd{"none", "lg", ""}));
  EXPECT_EQ(read_stroke_end(capital), (StrokeEnd{"Arrow", "lg", ""}));
  const XmlElement& bare = read_fixture("<tailEnd/>");
  EXPECT_EQ(read_line_end(bare), (LineEnd{"none", {}, {}}));
  // A missing type stays unset for a stroke end, unlike the "none" a line end reports.
  EXPECT_EQ(read_stroke_end(bare), (StrokeEnd{}));
  EXPECT_EQ(read_line_end(read_fixture(R"(<tailEnd type="stealth"/>)")).type, "stealth");
}

TEST(DrawingEffects, ReadsTheListTheGraphAndTheThemeReference) {
  const XmlElement& spPr = properties(
      R"(<a:effectLst>)"
      R"(<a:outerShdw blurRad="50800" dist="38100" dir="2700000" sx="100000"><a:srgbClr val="000000"><a:alpha val="40000"/></a:srgbClr></a:outerShdw>)"
      R"(<a:reflection sy="-100000" dir="10000000000000"><a:srgbClr val="FFFFFF"/></a:reflection>)"
      R"(<a:blur rad="5"><a:srgbClr val="FFFFFF"/></a:blur>)"
      R"(<a:glow rad="7"><a:srgbClr val="00FF00"/></a:glow>)"
      R"(<x:prstShdw xmlns:x="urn:x" prst="shdw1" dist="3"/>)"
      R"(</a:effectLst><a:effectDag><a:blur/></a:effectDag>)");
  const XmlElement& style = read_fixture(
      R"(<wps:style xmlns:wps="urn:wps" xmlns:a="urn:a"><a:effectRef idx="2"><a:schemeClr val="accent1"/></a:effectRef></wps:style>)");
  const auto effects = read_effects(&spPr, &style);
  ASSERT_TRUE(effects);
  ColorValue shadow = rgb("000000");
  // 40000 / 100000 gives 0.4.
  shadow.alpha = 0.4;
  ColorValue accent;
  accent.theme_color = "accent1";
  // The order follows the markup, then the graph, then the theme reference. Sizes and distances
  // stay raw, but the direction becomes degrees: 2700000 / 60000 = 45. Colours are kept for the
  // shadow and the glow and dropped for the reflection and the blur, and the reflection's
  // oversized direction is dropped too. An unsupported effect is recorded by name without its
  // values, and the graph is one such entry whose children are not listed. The reference's index
  // is joined to its name, as in "effectRef:2".
  const std::vector<ShapeEffect> expected{
      {.kind = "shadow", .color = shadow, .blur_radius = 50800, .distance = 38100, .direction = 45, .size = 100000,
       .raw_name = "outerShdw"},
      {.kind = "reflection", .size = -100000},
      {.kind = "blur", .blur_radius = 5},
      {.kind = "glow", .color = rgb("00FF00"), .blur_radius = 7},
      {.kind = "unknown", .raw_name = "prstShdw"},
      {.kind = "unknown", .raw_name = "effectDag"},
      {.kind = "unknown", .color = accent, .raw_name = "effectRef:2"},
  };
  EXPECT_EQ(*effects, expected);
}

TEST(DrawingEffects, ListIsCappedAndNeverEmpty) {
  std::string seventy;
  // Seventy entries exceed the cap, so the list must be cut without being rejected.
  for (int i = 0; i < 70; ++i) seventy += "<a:softEdge rad=\"1\"/>";
  const auto capped = read_effects(&properties("<a:effectLst>" + seventy + "</a:effectLst>"), nullptr);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->size(), kMaxListedEffects);

  // An effect list without children counts as no effects, so callers never receive an empty
  // vector.
  EXPECT_EQ(read_effects(&properties("<a:effectLst/>"), nullptr), std::nullopt);
  EXPECT_EQ(read_effects(nullptr, nullptr), std::nullopt);
  // The style's reference is enough to produce a list without any properties, and it is found
  // without a prefix. With no idx the name ends at the colon.
  const auto no_index = read_effects(nullptr, &read_fixture("<style><effectRef/></style>"));
  ASSERT_TRUE(no_index);
  EXPECT_EQ(no_index->back().raw_name, "effectRef:");
}

}  // namespace
}  // namespace qmd::docx::drawing_outline_effects_test
