/*
 * The tests wrap a short piece of markup in a wps:wsp element, read it with read_drawingml_shape
 * and compare the fields of the resulting Shape with literal expectations. shape_of supplies the
 * wrapper and its prefixes, and sp_pr adds the wps:spPr level that geometry, fill and line markup
 * sits in. Related inputs are grouped in local tables whose label is printed on failure. No state
 * passes from one test to another, so cases can be added or reordered freely.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "docx_read/shape_reader.hpp"
#include "drawingml/preset_geometry.hpp"
#include "support/color_values.hpp"
#include "support/xml_fixture.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::shape_reader_test {

using qmd::testing::made;

namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;
using qmd::testing::rgb;
using qmd::testing::scheme;

// Binds wps, a, w and x, so a fragment can use these four prefixes without declaring them; x
// exists to offer a known element name under a foreign prefix. The children are pasted in
// unescaped and must be well-formed XML.
Shape shape_of(const std::string& children) {
  return read_drawingml_shape(read_fixture(
      R"(<wps:wsp xmlns:wps="urn:wps" xmlns:a="urn:a" xmlns:w="urn:w" xmlns:x="urn:x">)" + children + "</wps:wsp>"));
}

std::string sp_pr(const std::string& inner) { return "<wps:spPr>" + inner + "</wps:spPr>"; }

TEST(ShapeReader, ReadsTypeTransformGeometryAndIdentity) {
  // With no wps:spPr at all, this pins the defaults: a rectangle of size zero, with transform and
  // path absent rather than empty.
  const Shape bare = shape_of(R"(<wps:cNvPr id="7" name=""/>)");
  EXPECT_EQ(bare.type, "shape");
  EXPECT_EQ(bare.shape_type, "rect");
  EXPECT_EQ(bare.size, (ImageSize{0, 0}));
  EXPECT_EQ(bare.transform, std::nullopt);
  EXPECT_EQ(bare.geometry_path, std::nullopt);
  EXPECT_EQ(bare.id, "7");
  EXPECT_EQ(bare.name, "");

  struct Case {
    const char* name;
    std::string children;
    std::string shape_type;
    std::optional<Transform2D> transform;
  };
  // Rotation is written in 60000ths of a degree: -5400000 / 60000 = -90. Of "30000.7" only the
  // digits before the point count, giving exactly 0.5. A preset without a prst still counts as the
  // first one, so the ellipse after it is not used. An xfrm that yields no usable value leaves the
  // transform absent, and for a flip "1" is usable while "true" and "10" are not.
  const Case cases[] = {
      {"preset without adjust values", sp_pr(R"(<a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom>)"), "ellipse", {}},
      {"another prefix", sp_pr(R"(<x:prstGeom prst="ellipse"/>)"), "rect", {}},
      {"only the first preset", sp_pr(R"(<a:prstGeom/><a:prstGeom prst="ellipse"/>)"), "rect", {}},
      {"negative rotation", sp_pr(R"(<a:xfrm rot="-5400000"/>)"), "rect", Transform2D{.rotation = -90}},
      {"leading digits", sp_pr(R"(<a:xfrm rot="30000.7"/>)"), "rect", Transform2D{.rotation = 0.5}},
      {"rotation without digits", sp_pr(R"(<a:xfrm rot="x"/>)"), "rect", {}},
      {"flip one", sp_pr(R"(<a:xfrm flipH="1"/>)"), "rect", Transform2D{.flip_h = true}},
      {"flip true is no flip", sp_pr(R"(<a:xfrm flipH="true" flipV="10"/>)"), "rect", {}},
  };
  for (const Case& c : cases) {
    const Shape s = shape_of(c.children);
    EXPECT_EQ(s.shape_type, c.shape_type) << c.name;
    EXPECT_EQ(s.transform, c.transform) << c.name;
    // Naming a preset is not enough for a path: without adjust values the shape carries just its
    // type.
    EXPECT_EQ(s.geometry_path, std::nullopt) << c.name;
  }
}

TEST(ShapeReader, AdjustedPresetsAndCustomGeometry) {
  const std::string adjusted = R"(<a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 25000"/></a:avLst></a:prstGeom>)";
  // The expected path comes from preset_geometry itself, so the test checks the arguments handed
  // over: "val 25000" becomes 25000 / 100000 = 0.25, and the extent gives an aspect of 2000 / 1000
  // = 2.0.
  const Shape preset = shape_of(sp_pr(R"(<a:xfrm><a:ext cx="2000" cy="1000"/></a:xfrm>)" + adjusted));
  EXPECT_EQ(preset.size, (ImageSize{2000, 1000}));
  EXPECT_EQ(preset.geometry_path, drawingml::preset_geometry("roundRect", {{"adj", 0.25}}, 2.0));
  // The expectation above is computed by a call, so the presence of a path is checked separately.
  ASSERT_TRUE(preset.geometry_path);
  // A missing cy makes the aspect infinite; the preset takes that as it is.
  const Shape tall = shape_of(sp_pr(R"(<a:xfrm><a:ext cx="2000"/></a:xfrm>)" + adjusted));
  EXPECT_EQ(tall.size, (ImageSize{2000, 0}));
  EXPECT_EQ(tall.geometry_path, drawingml::preset_geometry("roundRect", {{"adj", 0.25}}, std::numeric_limits<double>::infinity()));
  const Shape custom = shape_of(sp_pr(
      adjusted + R"(<a:custGeom><a:pathLst><a:path w="2" h="2"><a:moveTo><a:pt x="1" y="2"/></a:moveTo></a:path></a:pathLst></a:custGeom>)"));
  // Points are scaled by the path's own w and h: x = 1 / 2 = 0.5 and y = 2 / 2 = 1. The custom
  // path replaces the one from the adjusted preset, while the preset still names the shape type.
  EXPECT_EQ(custom.geometry_path, (std::vector<GeometryPathCommand>{PathMoveTo{0.5, 1}}));
  EXPECT_EQ(custom.shape_type, "roundRect");
}

TEST(ShapeReader, FillsFromPropertiesAndStyle) {
  const std::string fill_ref_1 = R"(<wps:style><a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef></wps:style>)";
  const Shape from_style = shape_of(fill_ref_1);
  // With no fill in the properties, the style reference decides: index 1 gives a solid fill in the
  // referenced colour, and index 0 gives "none" and drops the colour.
  EXPECT_EQ(from_style.fill, (ShapeFill{"solid", scheme("accent1"), {}}));
  EXPECT_EQ(shape_of(R"(<wps:style><a:fillRef idx="0"><a:schemeClr val="accent1"/></a:fillRef></wps:style>)").fill,
            (ShapeFill{"none", {}, {}}));
  const Shape solid = shape_of(sp_pr(R"(<a:solidFill><a:srgbClr val="00FF00"/></a:solidFill>)"));
  EXPECT_EQ(solid.fill, (ShapeFill{"solid", rgb("00FF00"), {}}));
  // A plain solid colour fits in fill and adds no fill_paint. The pattern below needs both: fill
  // names just the kind, and the paint is present beside it.
  EXPECT_FALSE(solid.fill_paint);
  const Shape pattern = shape_of(sp_pr(R"(<a:pattFill prst="pct5"/>)"));
  EXPECT_EQ(pattern.fill, (ShapeFill{"pattern", {}, {}}));
  ASSERT_TRUE(pattern.fill_paint);
  EXPECT_EQ(pattern.fill_paint->kind, "pattern");
}

TEST(ShapeReader, OutlineAndStrokePaint) {
  // The two results are expected independently. std::nullopt means that nothing is produced,
  // whereas ShapeOutline{} means an outline that is present with no field set.
  struct Case {
    const char* name;
    std::string children;
    std::optional<ShapeOutline> outline;
    std::optional<ShapeStrokePaint> stroke;
  };
  ShapeFillPaint theme_accent;
  theme_accent.kind = "theme";
  theme_accent.color = scheme("accent1");
  theme_accent.theme_ref_index = 1;
  // A line reference of zero switches the outline off, yet the stroke paint still records the
  // index and the accent colour. Index 1 gives an outline 9525 wide although the markup states no
  // width.
  ShapeFillPaint theme_none = theme_accent;
  theme_none.theme_ref_index = 0;
  // A noFill beside a solidFill wins, so the width and colour written with it are lost too.
  const Case cases[] = {
      {"plain solid line", sp_pr(R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:ln>)"),
       made<ShapeOutline>([&](ShapeOutline& r) { r.width = 12700; r.color = rgb("FF0000"); }), std::nullopt},
      {"switched off", sp_pr(R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:noFill/></a:ln>)"),
       std::nullopt, std::nullopt},
      {"caps", sp_pr(R"(<a:ln cap="rnd"/>)"), made<ShapeOutline>([&](ShapeOutline& r) {
        // The cap is translated from its file spelling "rnd"; the already translated "round" in
        // the next case is not recognised and leaves the cap unset.
        r.cap = "round";
      }), std::nullopt},
      {"cap written whole", sp_pr(R"(<a:ln cap="round"/>)"), ShapeOutline{}, std::nullopt},
      {"join order and miter", sp_pr(R"(<a:ln><a:miter lim="800000"/><a:round/></a:ln>)"), made<ShapeOutline>([&](ShapeOutline& r) {
        // Round is chosen over miter in both results, but the miter limit is still kept, in the
        // stroke paint alone.
        r.join = "round";
      }),
       made<ShapeStrokePaint>([&](ShapeStrokePaint& r) { r.join = "round"; r.miter_limit = 800000; })},
      {"another prefix", sp_pr(R"(<x:ln cmpd="dbl"/>)"), std::nullopt, made<ShapeStrokePaint>([&](ShapeStrokePaint& r) {
        // The foreign prefix hides the line from the outline but not from the stroke paint, so the
        // two do not match elements alike.
        r.compound = "double";
      })},
      {"compound written whole", sp_pr(R"(<a:ln cmpd="double" algn="ctr"/>)"), ShapeOutline{},
       made<ShapeStrokePaint>([&](ShapeStrokePaint& r) { r.alignment = "center"; })},
      {"custom dash", sp_pr(R"(<a:ln><a:custDash><a:ds d="400000" sp="300000"/><a:ds d="100000" sp="x"/></a:custDash></a:ln>)"),
       ShapeOutline{}, made<ShapeStrokePaint>([&](ShapeStrokePaint& r) {
         // Dashes and gaps are flattened into pairs. The second ds has an unusable sp, so its d of
         // 100000 is dropped as well and the list keeps an even length.
         r.custom_dash = std::vector<double>{400000, 300000};
       })},
      {"width beyond bounds", sp_pr(R"(<a:ln w="2000000000000" algn="in"/>)"), ShapeOutline{},
       made<ShapeStrokePaint>([&](ShapeStrokePaint& r) { r.alignment = "inset"; })},
      {"leading digits of a width", sp_pr(R"(<a:ln w="2e12"/>)"), made<ShapeOutline>([&](ShapeOutline& r) {
        // Reading stops at the "e", so "2e12" is a width of 2, while the same amount written out
        // in the case above is discarded and leaves the width unset.
        r.width = 2;
      }), std::nullopt},
      {"line reference", R"(<wps:style><a:lnRef idx="1"><a:schemeClr val="accent1"/></a:lnRef></wps:style>)",
       made<ShapeOutline>([&](ShapeOutline& r) { r.width = 9525; r.color = scheme("accent1"); }),
       made<ShapeStrokePaint>([&](ShapeStrokePaint& r) { r.fill = theme_accent; r.theme_ref_index = 1; })},
      {"line reference zero", R"(<wps:style><a:lnRef idx="0"><a:schemeClr val="accent1"/></a:lnRef></wps:style>)",
       std::nullopt, made<ShapeStrokePaint>([&](ShapeStrokePaint& r) { r.fill = theme_none; r.theme_ref_index = 0; })},
  };
  for (const Case& c : cases) {
    const Shape s = shape_of(c.children);
    EXPECT_EQ(s.outline, OptionalBox<ShapeOutline>(c.outline)) << c.name;
    EXPECT_EQ(s.stroke_paint, OptionalBox<ShapeStrokePaint>(c.stroke)) << c.name;
  }
}

TEST(ShapeReader, BodyPropertiesAndTextBox) {
  const Shape s = shape_of(
      R"(<wps:bodyPr vert="vert270" anchor="ctr" lIns="91440" tIns="45720" rot="5400000" wrap="square")"
      R"( vertOverflow="ellipsis" horzOverflow="ellipsis" upright="on"><a:noAutofit/>)"
      R"(<a:normAutofit fontScale="62500" lnSpcReduction="20000"/><a:prstTxWarp prst="textWave1"/></wps:bodyPr>)"
      R"(<wps:txbx><w:txbxContent><w:p/><w:p/><w:tbl/><w:p/></w:txbxContent></wps:txbx>)");
  ASSERT_TRUE(s.text_body_properties && s.text_body);
  const ShapeTextBodyProperties& p = *s.text_body_properties;
  EXPECT_EQ(p.vertical, "vertical270");
  EXPECT_EQ(p.anchor, "middle");
  EXPECT_EQ(p.margins, (RelativeRect{.left = 91440, .top = 45720}));
  EXPECT_EQ(p.rotation, 90);
  EXPECT_EQ(p.wrap, "square");
  EXPECT_EQ(p.vertical_overflow, "ellipsis");
  // "ellipsis" is accepted for the vertical overflow above but not for the horizontal one.
  EXPECT_EQ(p.horizontal_overflow, std::nullopt);
  EXPECT_EQ(p.upright, true);
  // Both autofit elements are present: noAutofit decides the mode, and the scale and spacing
  // figures of normAutofit are read all the same.
  EXPECT_EQ(p.auto_fit, "none");
  EXPECT_EQ(p.font_scale, 62500);
  EXPECT_EQ(p.line_spacing_reduction, 20000);
  EXPECT_EQ(p.preset_text_warp, "textWave1");
  const ShapeTextBody& t = *s.text_body;
  EXPECT_EQ(t.vertical, true);
  EXPECT_EQ(t.rotation, 90);
  EXPECT_EQ(t.anchor, "middle");
  EXPECT_EQ(t.margins, (RelativeRect{.left = 91440, .top = 45720}));
  // The text box holds three paragraphs and a table; the count matches the paragraphs alone.
  EXPECT_EQ(t.content.size(), 3u);

  struct Case {
    const char* attributes;
    std::optional<std::string> vertical, anchor, wrap;
    std::optional<bool> text_vertical;
  };
  // Horizontal text is named in the properties but leaves the text body's vertical flag absent,
  // not false. Anchor "top" and wrap "tight" give no value.
  const Case cases[] = {
      {R"(vert="horz" anchor="top" wrap="tight")", "horizontal", {}, {}, {}},
      {R"(vert="wordArtVertRtl" anchor="dist" wrap="none")", "wordArtVertical", "distributed", "none", true},
  };
  for (const Case& c : cases) {
    // Here bodyPr has the a prefix and sits directly under the shape, and it is still found. It
    // also suffices to create a text body without any text box.
    const Shape v = shape_of(std::string("<a:bodyPr ") + c.attributes + "/>");
    ASSERT_TRUE(v.text_body_properties && v.text_body) << c.attributes;
    EXPECT_EQ(v.text_body_properties->vertical, c.vertical) << c.attributes;
    EXPECT_EQ(v.text_body_properties->anchor, c.anchor) << c.attributes;
    EXPECT_EQ(v.text_body_properties->wrap, c.wrap) << c.attributes;
    EXPECT_EQ(v.text_body->vertical, c.text_vertical) << c.attributes;
    EXPECT_EQ(v.text_body->margins, std::nullopt) << c.attributes;
  }
  // A DrawingML text body gives its body properties and no paragraphs.
  const Shape dml = shape_of(R"(<wps:txBody><a:bodyPr anchor="b"/><a:p/></wps:txBody>)");
  ASSERT_TRUE(dml.text_body);
  EXPECT_EQ(dml.text_body->anchor, "bottom");
  EXPECT_TRUE(dml.text_body->content.empty());
  // A text box alone gives only its paragraphs.
  const Shape box = shape_of(R"(<wps:txbx><w:txbxContent><w:p/></w:txbxContent></wps:txbx>)");
  EXPECT_FALSE(box.text_body_properties);
  ASSERT_TRUE(box.text_body);
  EXPECT_EQ(box.text_body->content.size(), 1u);
  EXPECT_FALSE(shape_of("").text_body);
}

}  // namespace
}  // namespace qmd::docx::shape_reader_test
