/*
 * Checks what the drawing reader makes of a picture's markup: crop, shape, opacity, effects,
 * outline, rotation, names and links. Two helpers wrap a fragment in a w:drawing of fixed extent,
 * parse it and hand the drawing's children to read_picture_drawing, so a test spells out just the
 * markup it is about. Expected values are mostly optional fields, where an empty one stands for
 * markup that is absent, neutral or unreadable. The link tests also pass a relationship map, since
 * a link's target lies there and not in the drawing.
 */
#include "docx_read/picture_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/xml_fixture.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::picture_reader_test {

using qmd::testing::made;

namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;
using namespace qmd::opc;

// The leading blank matters, as the text is pasted straight after "<w:drawing". The adec prefix is
// not bound here, so markup that uses it has to declare it itself.
constexpr const char* kNamespaces =
    R"( xmlns:w="urn:w" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:pic="urn:pic" xmlns:r="urn:r" xmlns:x="urn:x")";

// A picture whose pic:pic holds `blip_fill` and `shape_properties`, with `doc_pr` in the wrapper.
std::optional<Image> picture(const std::string& blip_fill, const std::string& shape_properties = "",
                             const std::string& doc_pr = "", const RelationshipMap* relationships = nullptr) {
  // The extent of 200 by 100 is the size the rotation bounds are worked out from, so changing it
  // changes the numbers expected there.
  const XmlElement& d = read_fixture(std::string("<w:drawing") + kNamespaces + "><wp:inline><wp:extent cx=\"200\" cy=\"100\"/>" +
                                     doc_pr + "<a:graphic><a:graphicData><pic:pic><pic:blipFill>" + blip_fill +
                                     "</pic:blipFill><pic:spPr>" + shape_properties +
                                     "</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>");
  static const MediaEntries kNoMedia;
  // The reader gets the children of w:drawing, not the element itself. A null relationship map is
  // a valid input and leaves the image without a link.
  return read_picture_drawing(d.children, relationships, kNoMedia.table);
}

std::optional<Image> blip(const std::string& children) {
  return picture("<a:blip r:embed=\"rId1\">" + children + "</a:blip>");
}

TEST(PictureReader, CropAndPresetShape) {
  struct Case {
    const char* src_rect;
    std::optional<ImageCrop> expected;
  };
  // Crop values are in thousandths of a percent: 25000 / 100000 = 0.25. A side of 0 or one that is
  // no number stays empty, a negative side is kept, and four zero sides make no crop at all. An
  // srcRect without its prefix is not recognized.
  for (const Case& c : {Case{R"(<a:srcRect l="25000" r="0"/>)", ImageCrop{0.25, {}, {}, {}}},
                        Case{R"(<a:srcRect l="0" t="0" r="0" b="0"/>)", std::nullopt},
                        Case{R"(<a:srcRect b="-5000" t="x"/>)", ImageCrop{{}, {}, {}, -0.05}},
                        Case{R"(<srcRect l="25000"/>)", std::nullopt}}) {
    EXPECT_EQ(picture(std::string("<a:blip r:embed=\"rId1\"/>") + c.src_rect)->crop, c.expected) << c.src_rect;
  }
  // Without a blip there is no blipFill to crop from.
  EXPECT_EQ(picture(R"(<a:srcRect l="25000"/>)")->crop, std::nullopt);

  struct Shape {
    const char* geometry;
    std::optional<std::string> expected;
  };
  // A plain rectangle is the default and is not recorded. The comparison is case-sensitive, so
  // "Rect" counts as another shape and is kept as written.
  for (const Shape& s : {Shape{R"(<a:prstGeom prst="rect"/>)", std::nullopt}, Shape{R"(<a:prstGeom prst=""/>)", std::nullopt},
                         Shape{R"(<a:prstGeom prst="ellipse"/>)", "ellipse"}, Shape{R"(<a:prstGeom prst="Rect"/>)", "Rect"}}) {
    EXPECT_EQ(picture("<a:blip/>", s.geometry)->shape_type, s.expected) << s.geometry;
  }
}

TEST(PictureReader, OpacityAndBlipEffectsInOrder) {
  struct Opacity {
    const char* amt;
    std::optional<double> expected;
  };
  // 50000 / 100000 gives 0.5. Full opacity and anything above it are left out as neutral, a
  // negative amount is held at 0, and text that is no number gives nothing.
  for (const Opacity& o : {Opacity{"50000", 0.5}, Opacity{"100000", std::nullopt}, Opacity{"250000", std::nullopt},
                           Opacity{"-10", 0.0}, Opacity{"half", std::nullopt}}) {
    auto image = blip(std::string(R"(<a:alphaModFix amt=")") + o.amt + "\"/>");
    EXPECT_EQ(image->opacity, o.expected) << o.amt;
    EXPECT_FALSE(image->effects) << o.amt;  // alphaModFix is no effect
  }

  // Six characters more than the 64 that a raw name keeps, so the last expected effect shows the
  // cut.
  const std::string long_name(70, 'q');
  auto image = blip(R"(<a:alphaModFix amt="50000"/><a:lum bright="20000" contrast="-10000"/><x:foo/>)"
                    R"(<a:grayscl/><a:biLevel thresh="50000"/><a:duotone><a:srgbClr val="000000"/></a:duotone>)"
                    R"(<a:clrChange/><a:satMod val="3"/><a:blur rad="4"/><x:AlphaInv amt="9"/><x:)" +
                    long_name + "/>");
  ASSERT_TRUE(image->effects);
  // For lum, bright lands in amount and contrast in threshold. A raw name is expected for unknown,
  // duotone and colorChange, not for the others. AlphaInv reads as alpha in spite of its x prefix
  // and its capital letter.
  const std::vector<ImageEffect> expected{
      {.kind = "brightnessContrast", .amount = 20000, .threshold = -10000},
      {.kind = "unknown", .raw_name = "foo"},
      {.kind = "grayscale"},
      {.kind = "biLevel", .threshold = 50000},
      {.kind = "duotone", .raw_name = "duotone"},
      {.kind = "colorChange", .raw_name = "clrChange"},
      {.kind = "saturation", .amount = 3},
      {.kind = "blur", .amount = 4},
      {.kind = "alpha", .amount = 9},
      {.kind = "unknown", .raw_name = std::string(64, 'q')},
  };
  EXPECT_EQ(image->effects->ordered, expected);
  // The lum effect appears in the ordered list alone; the separate brightness field stays empty.
  EXPECT_EQ(image->effects->brightness, std::nullopt);

  // At most 256 element children are looked at, the skipped alphaModFix among them.
  std::string many = R"(<a:alphaModFix amt="1"/>)";
  for (int i = 0; i < 300; ++i) many += "<a:grayscl/>";
  // There are 301 children; the first 256 are looked at, and one of them is the alphaModFix, which
  // leaves 255 effects.
  EXPECT_EQ(blip(many)->effects->ordered->size(), kMaxBlipEffects - 1);
}

TEST(PictureReader, OutlineTransformAndRotationBounds) {
  auto image = picture("<a:blip/>", R"(<a:xfrm rot="5400000" flipH="1" flipV="true"/><a:ln w="9525"/>)");
  ASSERT_TRUE(image->transform && image->rotation_bounds);
  // Rotation is in 60000ths of a degree, so 5400000 is 90. A flip counts when it is "1"; "true"
  // leaves flipV empty.
  EXPECT_EQ(image->transform, (Transform2D{90, true, {}}));
  EXPECT_EQ(*image->outline, made<ShapeOutline>([&](ShapeOutline& r) { r.width = 9525; }));
  // A quarter turn swaps the sides of 200 by 100 into 100 by 200. The offsets are half the
  // differences: (200 - 100) / 2 = 50 and (100 - 200) / 2 = -50. The tolerance is there because
  // the cosine of 90 degrees is not exactly zero in floating point.
  EXPECT_NEAR(*image->rotation_bounds->width, 100, 1e-9);
  EXPECT_NEAR(*image->rotation_bounds->height, 200, 1e-9);
  EXPECT_NEAR(*image->rotation_bounds->offset_x, 50, 1e-9);
  EXPECT_NEAR(*image->rotation_bounds->offset_y, -50, 1e-9);

  auto flat = picture("<a:blip/>", R"(<a:xfrm rot=""/>)");
  EXPECT_EQ(flat->transform, std::nullopt);
  EXPECT_EQ(flat->rotation_bounds, std::nullopt);
  EXPECT_FALSE(flat->outline);
}

TEST(PictureReader, NonVisualProperties) {
  auto image = picture("<a:blip/>", "",
                       R"(<wp:docPr id="" name="Logo" title="T" descr="D" decorative="0"><adec:decorative xmlns:adec="urn:adec" val="0"/></wp:docPr>)");
  EXPECT_EQ(image->id, std::nullopt);
  EXPECT_EQ(image->name, "Logo");
  EXPECT_EQ(image->title, "T");
  EXPECT_EQ(image->alt, "D");
  // The adec:decorative child marks the picture although its val is 0. The next check shows that
  // the attribute alone, even as "true", leaves the field empty.
  EXPECT_EQ(image->decorative, true);
  EXPECT_EQ(picture("<a:blip/>", "", R"(<wp:docPr decorative="true"/>)")->decorative, std::nullopt);
}

TEST(PictureReader, HyperlinkSchemesAndHistory) {
  struct Case {
    const char* target;
    bool kept;
  };
  // The scheme is compared without regard to case and after leading blanks. A target with no valid
  // scheme counts as relative and is kept: "1abc" starts with a digit, and ":colon" has nothing
  // before the colon. A tab inside the scheme does not get "javascript" through.
  const Case cases[] = {
      {"https://example.com/", true},     {"MAILTO:someone@example.com", true}, {"tel:+1", true},
      {"javascript:alert(1)", false},     {"file:///etc/passwd", false},        {"data:text/html,x", false},
      {"  \t https://example.com/", true}, {"java\tscript:alert(1)", false},    {"images/a.png", true},
      {"1abc:def", true},                  {":colon", true},                     {"   ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    RelationshipMap relationships;
    relationships.put(Relationship{"rId5", "hyperlink", c.target, TargetMode::External});
    auto image = picture("<a:blip/>", "", R"(<wp:docPr id="1"><a:hlinkClick r:id="rId5" tooltip="" tgtFrame="_blank"/></wp:docPr>)",
                         &relationships);
    EXPECT_EQ(bool(image->hyperlink), c.kept) << c.target;
    // Leaving here keeps the checks below from dereferencing an empty hyperlink.
    if (!c.kept) {
      EXPECT_EQ(image->hlink_href, std::nullopt) << c.target;
      continue;
    }
    EXPECT_EQ(image->hlink_href, c.target);  // as written, blanks included
    EXPECT_EQ(*image->hyperlink, (ImageHyperlink{c.target, "", "_blank", true, {}})) << c.target;
  }

  RelationshipMap relationships;
  relationships.put(Relationship{"rId5", "hyperlink", "http://a/", TargetMode::External});
  struct History {
    const char* doc_pr;
    std::optional<bool> expected;
  };
  // History is on unless the attribute is exactly "0"; "false" does not turn it off.
  for (const History& h : {History{R"(<wp:docPr><a:hlinkClick r:id="rId5" history="0"/></wp:docPr>)", false},
                           History{R"(<wp:docPr><a:hlinkClick r:id="rId5" history="false"/></wp:docPr>)", true},
                           History{R"(<wp:docPr><a:hlinkClick r:id="rId5"/></wp:docPr>)", true}}) {
    EXPECT_EQ(picture("<a:blip/>", "", h.doc_pr, &relationships)->hyperlink->history, h.expected) << h.doc_pr;
  }
  // No relationships, or an id that names none: no link.
  EXPECT_FALSE(picture("<a:blip/>", "", R"(<wp:docPr><a:hlinkClick r:id="rId5"/></wp:docPr>)")->hyperlink);
  EXPECT_FALSE(picture("<a:blip/>", "", R"(<wp:docPr><a:hlinkClick r:id="rId6"/></wp:docPr>)", &relationships)->hyperlink);
}

}  // namespace
}  // namespace qmd::docx::picture_reader_test
