/*
 * Checks how drawing fills are read from small XML snippets: simple shape fills, gradients, the
 * richer fill paint, and a few attribute and tree readers. The tests wrap markup in a parent
 * element, parse it, and compare the returned record or its fields. The shape fill reader demands
 * the exact prefixed names, whereas the fill paint reader goes by local name and turns to the
 * style's fill reference when the properties hold no fill. Numbers out of range are clamped or
 * dropped, depending on how far out they are.
 */
#include "docx_read/drawing_fill.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/color_values.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::docx::drawing_fill_test {
namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;
using qmd::testing::rgb;
using qmd::testing::scheme;

// The wrapper binds the prefixes a, x and r, so a snippet may use them without declaring them.
// Callers keep the returned reference after the argument string is gone, so the fixture has to
// keep the parsed tree alive.
const XmlElement& properties(const std::string& children) {
  return read_fixture(R"(<a:spPr xmlns:a="urn:a" xmlns:x="urn:x" xmlns:r="urn:r">)" + children + "</a:spPr>");
}

// The result is passed beside one from properties in the same call, so two parsed fixtures must be
// able to exist at once.
const XmlElement& style(const std::string& children) {
  return read_fixture(R"(<wps:style xmlns:wps="urn:wps" xmlns:a="urn:a">)" + children + "</wps:style>");
}

// Relies on the parent element to bind the prefix a. As this is a plain pointer, joining it to a
// literal needs a std::string on one side.
constexpr const char* kRed = R"(<a:srgbClr val="FF0000"/>)";

TEST(DrawingFill, ShapeFillKnowsOnlyTheExactNamesAndTriesTheKindsInOrder) {
  struct Case {
    const char* name;
    std::string children;
    std::optional<ShapeFill> expected;
  };
  // In the first row the solid fill stands first in the markup, yet the answer is "none": the
  // kinds are tried in a fixed order and document order does not matter. The x:solidFill row shows
  // that the prefix is part of the name here.
  const Case cases[] = {
      {"the kind order decides", std::string("<a:solidFill>") + kRed + "</a:solidFill><a:noFill/>",
       ShapeFill{"none", {}, {}}},
      {"solid with its colour", std::string("<a:solidFill>") + kRed + "</a:solidFill>", ShapeFill{"solid", rgb("FF0000"), {}}},
      {"solid without a colour", "<a:solidFill/>", ShapeFill{"solid", {}, {}}},
      {"gradient carries nothing", "<a:gradFill><a:lin ang=\"0\"/></a:gradFill>", ShapeFill{"gradient", {}, {}}},
      {"another prefix is not a fill", std::string("<x:solidFill>") + kRed + "</x:solidFill>", std::nullopt},
      {"no fill element", "<a:ln/>", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_shape_fill(&properties(c.children)), c.expected) << c.name;
  // Null properties and properties without children both mean no fill, which differs from a fill
  // of kind "none".
  EXPECT_EQ(read_shape_fill(nullptr), std::nullopt);
  EXPECT_EQ(read_shape_fill(&properties("")), std::nullopt);
}

TEST(DrawingFill, GradientReadsAngleKindAndStops) {
  // Stops stay in document order and are not sorted by position: 50000 comes before the last stop,
  // whose missing pos reads as 0.
  const XmlElement& gradient = read_fixture(R"(<a:gradFill xmlns:a="urn:a"><a:gsLst>)"
                                            R"(<a:gs pos="50000"><a:srgbClr val="00FF00"/></a:gs>)"
                                            R"(<a:gs pos="10000"/>)"  // no colour: dropped
                                            R"(<a:gs><a:schemeClr val="accent1"/></a:gs>)"
                                            R"(</a:gsLst><a:lin ang="5400000"/></a:gradFill>)");
  // The reader takes the child list of the gradient element, not the element itself.
  const ShapeFill fill = read_gradient_fill(gradient.children);
  ASSERT_TRUE(fill.gradient);
  EXPECT_EQ(fill.type, "gradient");
  EXPECT_EQ(fill.gradient->type, "linear");
  // Angles are stored in 60000ths of a degree, so 5400000 / 60000 gives 90.
  EXPECT_EQ(fill.gradient->angle, 90);
  EXPECT_EQ(fill.gradient->stops, (std::vector<GradientStop>{{50000, rgb("00FF00")}, {0, scheme("accent1")}}));

  struct PathCase {
    const char* path;
    const char* type;
  };
  // Circle and rect have their own kinds, and another or missing path value gives "path". The
  // unprefixed path element is not recognised, so that row shows the default, "linear".
  for (const PathCase& c : {PathCase{R"(<a:path path="circle"/>)", "radial"}, PathCase{R"(<a:path path="rect"/>)", "rectangular"},
                            PathCase{R"(<a:path path="shape"/>)", "path"}, PathCase{"<a:path/>", "path"},
                            PathCase{"<path path=\"circle\"/>", "linear"}}) {
    const XmlElement& g = read_fixture(std::string(R"(<a:gradFill xmlns:a="urn:a">)") + c.path + "</a:gradFill>");
    EXPECT_EQ(read_gradient_fill(g.children).gradient->type, c.type) << c.path;
  }
}

TEST(DrawingFill, FillPaintReadsEveryKindByLocalName) {
  // The null style rules out the fallback to a fill reference, so the results come from the
  // properties alone.
  auto paint = [](const std::string& children) { return read_fill_paint(&properties(children), nullptr); };

  // Both elements would be ignored by read_shape_fill because of their prefixes. Here both count
  // by local name, and noFill still wins although it comes second.
  auto none = paint(std::string("<x:solidFill>") + kRed + "</x:solidFill><noFill/>");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->kind, "none");

  auto solid = paint(std::string("<solidFill>") + kRed + "</solidFill>");
  EXPECT_EQ(solid->kind, "solid");
  EXPECT_EQ(solid->color, rgb("FF0000"));

  // With both a:lin and a:path present, the path decides the type while the angle is kept: 2700000
  // / 60000 is 45. Stop positions stay raw at 25000, but the focus rectangle becomes fractions,
  // 50000 / 100000 being 0.5.
  auto gradient = paint(R"(<a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="25000">)" + std::string(kRed) +
                        R"(</a:gs></a:gsLst><a:lin ang="2700000"/><a:path path="circle">)"
                        R"(<a:fillToRect l="50000" t="50000"/></a:path></a:gradFill>)");
  EXPECT_EQ(gradient->kind, "gradient");
  EXPECT_EQ(gradient->gradient_type, "radial");
  EXPECT_EQ(gradient->path_shape, "circle");
  EXPECT_EQ(gradient->angle, 45);
  EXPECT_EQ(gradient->stops, (std::vector<PaintStop>{{25000, rgb("FF0000")}}));
  EXPECT_EQ(gradient->focus_rect, (RelativeRect{0.5, 0.5, {}, {}}));
  EXPECT_EQ(gradient->rotate_with_shape, true);

  // A path element without "path" is linear here, "path" for the gradient reader.
  auto bare_path = paint("<a:gradFill><a:path/></a:gradFill>");
  EXPECT_EQ(bare_path->gradient_type, "linear");
  EXPECT_EQ(bare_path->path_shape, std::nullopt);
  EXPECT_EQ(bare_path->stops, std::vector<PaintStop>{});
  EXPECT_EQ(paint(R"(<a:gradFill><a:path path="shape"/></a:gradFill>)")->path_shape, "shape");
  // Boolean spellings are case-sensitive, so "True" leaves the field unset and does not become
  // false.
  EXPECT_EQ(paint(R"(<a:gradFill rotWithShape="True"/>)")->rotate_with_shape, std::nullopt);

  auto pattern = paint(R"(<pattFill prst="dkDnDiag"><fgClr>)" + std::string(kRed) +
                       R"(</fgClr><bgClr><a:schemeClr val="bg1"/></bgClr></pattFill>)");
  EXPECT_EQ(pattern->kind, "pattern");
  EXPECT_EQ(pattern->pattern_preset, "dkDnDiag");
  EXPECT_EQ(*pattern->foreground_color, rgb("FF0000"));
  // The scheme name bg1 is stored under its long form, background1.
  EXPECT_EQ(*pattern->background_color, scheme("background1"));
}

TEST(DrawingFill, PictureFillsTileStretchCropAndOpacity) {
  auto picture = [](const std::string& inner) {
    return read_fill_paint(&properties("<a:blipFill>" + inner + "</a:blipFill>"), nullptr);
  };
  // Nearly every number here is out of range. The opacity 150000 / 100000 is 1.5 and clamps to 1,
  // the crop r of 20 clamps to 10, and the scale sx of 0 is raised to 0.01. One pixel is 9525
  // units, so tx gives 914400 / 9525 = 96. The huge ty is dropped, not clamped, and flip="none"
  // leaves the flip empty.
  auto tiled = picture(R"(<a:blip r:embed="rId7"><a:alphaModFix amt="150000"/></a:blip>)"
                       R"(<a:srcRect l="25000" r="2000000"/>)"
                       R"(<a:tile tx="914400" ty="10000000000000" sx="0" sy="250000" flip="none" algn="tl"/>)");
  ASSERT_TRUE(tiled && tiled->picture);
  EXPECT_EQ(tiled->kind, "picture");
  EXPECT_EQ(tiled->picture->r_id, "rId7");
  EXPECT_EQ(tiled->picture->wrap.type, "inline");
  EXPECT_EQ(tiled->picture_opacity, 1);
  EXPECT_EQ(tiled->src_rect, (RelativeRect{0.25, {}, 10, {}}));
  EXPECT_EQ(tiled->fill_mode, "tile");
  EXPECT_EQ(tiled->tile, (PictureTile{96, {}, 0.01, 2.5, "tl", {}}));

  // An embed attribute without a prefix is accepted too. The opacity has a floor of 0, while a
  // negative stretch edge is kept as a negative fraction.
  auto stretched = picture(R"(<a:blip embed="rId2"><a:alphaModFix amt="-5"/></a:blip>)"
                           R"(<a:stretch><a:fillRect b="-50000"/></a:stretch>)");
  EXPECT_EQ(stretched->picture->r_id, "rId2");
  EXPECT_EQ(stretched->picture_opacity, 0);
  EXPECT_EQ(stretched->fill_mode, "stretch");
  EXPECT_EQ(stretched->stretch_rect, (RelativeRect{{}, {}, {}, -0.5}));
  EXPECT_EQ(stretched->tile, std::nullopt);

  // Tile offsets round to whole pixels and stay within bounds; flips other than x, y, xy drop.
  auto offsets = picture(R"(<a:tile tx="-9525" ty="999999999999" flip="xy"/>)");
  // The 12-digit ty is still read and clamps to 100000 pixels, unlike the 14-digit one above,
  // which is dropped. -9525 / 9525 gives -1.
  EXPECT_EQ(offsets->tile, (PictureTile{-1, 100000, {}, {}, {}, "xy"}));

  // Buries the blip under 40 wrappers, deeper than the search goes. The picture is lost, but the
  // fill is still reported as a picture fill.
  std::string deep = "<a:blip r:embed=\"rId9\"/>";
  for (int i = 0; i < 40; ++i) deep = "<x:g>" + deep + "</x:g>";
  auto lost = picture(deep);
  EXPECT_EQ(lost->kind, "picture");
  EXPECT_FALSE(lost->picture);
  EXPECT_EQ(picture("<a:stretch/>")->stretch_rect, std::nullopt);
}

TEST(DrawingFill, TheStyleFillReferenceWhenThePropertiesGiveNoFill) {
  struct Case {
    const char* name;
    std::string reference;
    std::optional<std::string> kind;
    std::optional<double> index;
    std::optional<ColorValue> color;
  };
  const std::string accent = R"(<a:schemeClr val="accent2"/>)";
  // Index 0 gives kind "none" and discards the accent colour, although the reference holds one. A
  // missing or unusable index still counts as a theme fill, with the index left empty.
  const Case cases[] = {
      {"index 0 is no fill", R"(<a:fillRef idx="0">)" + accent + "</a:fillRef>", "none", 0, std::nullopt},
      {"index 2 is the theme's", R"(<a:fillRef idx="2">)" + accent + "</a:fillRef>", "theme", 2, scheme("accent2")},
      {"no index", "<a:fillRef>" + accent + "</a:fillRef>", "theme", std::nullopt, scheme("accent2")},
      {"an unusable index", R"(<a:fillRef idx="9999999999999"/>)", "theme", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The properties are present but contain just a line, so the reader has to move on to the
    // style.
    auto paint = read_fill_paint(&properties("<a:ln/>"), &style(c.reference));
    ASSERT_TRUE(paint) << c.name;
    EXPECT_EQ(paint->kind, c.kind) << c.name;
    EXPECT_EQ(paint->theme_ref_index, c.index) << c.name;
    EXPECT_EQ(paint->color, c.color) << c.name;
  }
  // A line reference in the style does not stand in for a fill reference.
  EXPECT_EQ(read_fill_paint(nullptr, &style("<a:lnRef idx=\"1\"/>")), std::nullopt);
  EXPECT_EQ(read_fill_paint(nullptr, nullptr), std::nullopt);
  // A fill of the properties wins over the reference.
  EXPECT_EQ(read_fill_paint(&properties("<a:noFill/>"), &style(R"(<a:fillRef idx="2"/>)"))->theme_ref_index, std::nullopt);
}

TEST(DrawingFill, SharedSmallReaders) {
  // The element carries both a and x:a, and z is missing altogether.
  const XmlElement& e = read_fixture(R"(<e a="1" b="true" c="on" d="0" e="false" f="off" g="True" h="" x:a="1" xmlns:x="urn:x"/>)");
  struct Case {
    const char* name;
    std::optional<bool> expected;
  };
  // 1, true and on are true; 0, false and off are false. Other text, an empty value and a missing
  // attribute all give no value, so callers can tell "unset" from "false".
  for (const Case& c : {Case{"a", true}, Case{"b", true}, Case{"c", true}, Case{"d", false}, Case{"e", false},
                        Case{"f", false}, Case{"g", std::nullopt}, Case{"h", std::nullopt}, Case{"z", std::nullopt}}) {
    EXPECT_EQ(optional_boolean_attribute(&e, c.name), c.expected) << c.name;
  }
  EXPECT_EQ(optional_boolean_attribute(nullptr, "a"), std::nullopt);

  const XmlElement& rect = read_fixture(R"(<r l="25000" t="-2000000" r="1e5" b="10000000000000"/>)");
  // Edges are divided by 100000 and held to 10 in size, so t goes from -20 to -10. For r, reading
  // stops at the "e" of 1e5, leaving 1 / 100000 = 0.00001. The oversized b is dropped.
  EXPECT_EQ(read_relative_rect(rect), (RelativeRect{0.25, -10, 0.00001, {}}));

  // Depth first: a child's descendants are searched before its next sibling.
  const XmlElement& tree = read_fixture(R"(<root><a><b><hit n="1"/></b></a><hit n="2"/></root>)");
  const XmlElement* hit = descendant_by_local_name(tree, "hit");
  ASSERT_TRUE(hit);
  EXPECT_EQ(attribute_by_name(*hit, "n"), "1");
  // The starting element is not among its own descendants, so a search for its name finds nothing.
  EXPECT_EQ(descendant_by_local_name(tree, "root"), nullptr);
}

}  // namespace
}  // namespace qmd::docx::drawing_fill_test
