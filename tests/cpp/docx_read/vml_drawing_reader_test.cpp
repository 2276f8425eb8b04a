/*
 * Checks how a w:pict element is read as a picture or as a horizontal rule. Small builders make
 * image headers byte by byte and wrap them in Base64, others make shape markup, and Package
 * supplies the relationships and media that a picture's id is resolved through. The first test
 * looks at image headers alone; the later ones go from markup to Image or HorizontalRule, where
 * sizes are in EMU (12700 to a point, 9525 to a pixel). The last test covers the entry point that
 * chooses between the two results.
 */
#include "docx_read/vml_drawing_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "support/xml_fixture.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::vml_drawing_reader_test {

using qmd::testing::made;

namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;
using namespace qmd::opc;

// Declares the prefixes that the snippets use, except w10, which the wrap elements declare
// themselves. The result is a reference, so it relies on read_fixture keeping the parsed tree
// alive after the call.
const XmlElement& pict(const std::string& inner) {
  return read_fixture(R"(<w:pict xmlns:w="urn:w" xmlns:v="urn:schemas-microsoft-com:vml")"
                      R"( xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:r="urn:r">)" +
                      inner + "</w:pict>");
}

// The conversion to char keeps the low eight bits, so no masks are needed: be32(200) is 00 00 00
// C8. PNG and JPEG store numbers in this order, GIF and BMP in the reverse one.
std::string be32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string le32(uint32_t v) {
  return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string le16(uint16_t v) { return {char(v), char(v >> 8)}; }
std::string be16(uint16_t v) { return {char(v >> 8), char(v)}; }

// The length 16 is given because the header contains NUL bytes: 8 bytes of signature, 4 of chunk
// length (13) and 4 of chunk type. With the two sizes the result has 24 bytes, all that the reader
// needs.
std::string png(uint32_t width, uint32_t height) {
  return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(width) + be32(height);
}

// Puts the start marker before the segments and 16 zero bytes after them, so a frame placed last
// is not at the very end of the data.
std::string jpeg(const std::string& segments) {
  return std::string("\xFF\xD8", 2) + segments + std::string(16, '\0');
}

// The label says PNG whatever the bytes are. The GIF, BMP and JPEG cases pass through here too,
// which shows that the format is taken from the bytes.
std::string data_url(const std::string& bytes) { return "data:image/png;base64," + base64_encode(bytes); }

TEST(VmlPictureSize, ReadsTheHeadersOfPngGifBmpAndJpeg) {
  using Size = std::optional<std::pair<double, double>>;
  // A JPEG frame stores the height before the width, so 100 and then 200 is read as 200 wide and
  // 100 high. The length 0x0011 counts its own two bytes.
  const std::string frame = std::string("\xFF\xC0\x00\x11\x08", 5) + be16(100) + be16(200);
  // The segment length 16 includes the two length bytes, so 14 filler bytes follow. A wrong count
  // would make the reader land beside the next marker.
  const std::string app0 = std::string("\xFF\xE0", 2) + be16(16) + std::string(14, 'j');
  struct Case {
    const char* name;
    std::string src;
    Size expected;
  };
  // A BMP has its width at offset 18 and its height at 22, hence the 16 zero bytes after "BM" and
  // the minimum of 26 bytes. A negative height means rows from the top, so its magnitude counts;
  // for -2^31 that magnitude does not fit a signed 32-bit integer, but a double holds it. The
  // marker FF C4 is close to the frame marker FF C0 yet is a table and must be skipped. A segment
  // length under 2 cannot cover its own bytes and ends the search, although a good frame follows.
  const Case cases[] = {
      {"png", data_url(png(200, 100)), Size({200, 100})},
      {"png one byte short", data_url(png(200, 100).substr(0, 23)), std::nullopt},
      {"png of width 0", data_url(png(0, 100)), std::nullopt},
      {"bare Base64", base64_encode(png(3, 4)), Size({3, 4})},
      {"a link is no picture", "http://example.com/a.png", std::nullopt},
      {"no comma", "data:image/png;base64", std::nullopt},
      {"not canonical", data_url(png(200, 100)) + "=", std::nullopt},
      {"gif", data_url("GIF89a" + le16(640) + le16(480) + std::string(14, '\0')), Size({640, 480})},
      {"bmp bottom-up", data_url("BM" + std::string(16, '\0') + le32(30) + le32(20) + "xx"), Size({30, 20})},
      {"bmp top-down", data_url("BM" + std::string(16, '\0') + le32(30) + le32(uint32_t(-20)) + "xx"), Size({30, 20})},
      {"bmp height -2^31", data_url("BM" + std::string(16, '\0') + le32(1) + le32(0x80000000u) + "xx"),
       Size({1, 2147483648.0})},
      {"bmp of negative width", data_url("BM" + std::string(16, '\0') + le32(uint32_t(-1)) + le32(1) + "xx"), std::nullopt},
      {"bmp under 26 bytes", data_url("BM" + std::string(16, '\0') + le32(30) + le32(20).substr(0, 3)), std::nullopt},
      {"jpeg past a segment and a DHT", data_url(jpeg(app0 + std::string("\xFF\xC4\x00\x04\x00\x00", 6) + frame)),
       Size({200, 100})},
      {"jpeg with stray bytes before the frame", data_url(jpeg("abc" + frame)), Size({200, 100})},
      {"jpeg with a segment length under 2", data_url(jpeg(std::string("\xFF\xE0\x00\x01", 4) + frame)), std::nullopt},
      {"jpeg without a frame", data_url(jpeg(app0)), std::nullopt},
      {"something else", data_url(std::string(30, 'x')), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(picture_natural_size(c.src), c.expected) << c.name;
}

// Both relationships exist, but only image1.png has bytes in the media table. rId2 is therefore
// the id of a picture whose part is missing. Relationship targets are relative to word/, as the
// entry name shows.
struct Package {
  RelationshipMap relationships;
  MediaEntries media;
  explicit Package(const std::string& picture = png(200, 100)) {
    relationships.put(Relationship{"rId1", "image", "media/image1.png", {}});
    relationships.put(Relationship{"rId2", "image", "media/image2.png", {}});
    media = build_media_entries({PackageEntry{"word/media/image1.png", std::make_shared<const std::string>(picture)}});
  }
  // Parses the snippet in a fresh w:pict and reads it with this package; the result is empty when
  // no shape gives a picture.
  std::optional<Image> picture(const std::string& inner) const {
    return read_vml_picture(pict(inner), &relationships, media.table);
  }
};

// The texts are pasted in unescaped, so quotes must already fit the markup. By default the picture
// is rId1, the one with bytes; children come after the imagedata element.
std::string shape(const std::string& attributes, const std::string& image_data = R"(r:id="rId1")",
                  const std::string& children = "") {
  return "<v:shape " + attributes + "><v:imagedata " + image_data + "/>" + children + "</v:shape>";
}

TEST(VmlPicture, SizeFromTheStyleOrThePicture) {
  const Package p;
  struct Case {
    const char* name;
    std::string style;
    ImageSize expected;
  };
  // The picture is 200 by 100 pixels, and one given side sets the other by that ratio: 96px is
  // 914400 EMU wide, so the height is 457200. With no side given, 200 and 100 pixels become
  // 1905000 and 952500. A width of 200000000px would be about 1.9e12 EMU, past the limit of 1e12,
  // and becomes 0 while the height is still used.
  const Case cases[] = {
      {"both given", "width:100pt;height:50pt", {1270000, 635000}},
      {"width alone", "width:96px", {914400, 457200}},
      {"height alone", "height:1in", {1828800, 914400}},
      {"neither", "", {1905000, 952500}},
      {"a width out of range", "width:200000000px;height:10px", {0, 95250}},
  };
  for (const Case& c : cases) {
    auto image = p.picture(shape("style=\"" + c.style + "\""));
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->size, c.expected) << c.name;
    // A style without a position makes the picture inline, so the wrap has a type and nothing
    // else, and no position is set.
    EXPECT_EQ(image->wrap, (ImageWrap{"inline", {}, {}, {}, {}, {}, {}})) << c.name;
    EXPECT_FALSE(image->position) << c.name;
  }
  auto image = p.picture(shape(""));
  EXPECT_EQ(image->r_id, "rId1");
  EXPECT_EQ(image->mime_type, "image/png");
  EXPECT_EQ(image->filename, "image1.png");
  // Without its media part the picture is still read, at size 0.
  auto missing = p.picture(shape("", R"(r:embed="rId2")"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->r_id, "rId2");
  EXPECT_EQ(missing->src, std::nullopt);
  EXPECT_EQ(missing->size, (ImageSize{0, 0}));
}

TEST(VmlPicture, FloatingPictures) {
  const Package p;
  auto image = p.picture(shape(
      R"(style="position:absolute;margin-left:10pt;left:5pt;top:2pt;mso-position-horizontal-relative:text;)"
      R"(mso-position-vertical-relative:line;z-index:-5;visibility:hidden;rotation:45;flip:Y")",
      R"(r:id="rId1")", R"(<w10:wrap xmlns:w10="urn:w10" type="tight"/>)"));
  ASSERT_TRUE(image && image->position);
  EXPECT_EQ(image->wrap, (ImageWrap{"tight", {}, {}, {}, {}, {}, {}}));
  ImagePosition expected;
  // margin-left wins over left: 10pt is 127000 and fills both fields, while the 5pt (63500)
  // appears nowhere. The relative value text is reported as "character".
  expected.horizontal = PositionAxis{"character", {}, 127000, 127000};
  // No margin-top is given, so top (2pt, 25400) fills the last field and the one before it stays
  // empty.
  expected.vertical = PositionAxis{"line", {}, {}, 25400};
  expected.relative_height = -5;
  expected.hidden = true;
  EXPECT_EQ(*image->position, expected);
  // The flip value is read without regard to case: "Y" sets the vertical flip and leaves the
  // horizontal one unset.
  EXPECT_EQ(image->transform, (Transform2D{45, {}, true}));

  struct Wrap {
    const char* child;
    const char* type;
  };
  // The wrap type none puts the picture in front of the text. A wrap element without a type, or no
  // wrap element, means square. position:relative floats just as absolute does.
  for (const Wrap& w : {Wrap{R"(<w10:wrap xmlns:w10="urn:w10" type="none"/>)", "inFront"},
                        Wrap{R"(<w10:wrap xmlns:w10="urn:w10" type="square"/>)", "square"},
                        Wrap{R"(<w10:wrap xmlns:w10="urn:w10"/>)", "square"}, Wrap{"", "square"}}) {
    EXPECT_EQ(p.picture(shape(R"(style="position:relative")", R"(r:id="rId1")", w.child))->wrap.type, w.type) << w.child;
  }
  // An empty z-index counts as 0 rather than as missing, and mso-hide:all hides the picture just
  // as visibility:hidden does. The axes fall back to column and paragraph.
  auto defaults = p.picture(shape(R"(style="position:absolute;mso-hide:all;z-index:")"));
  EXPECT_EQ(defaults->position->horizontal, (PositionAxis{"column", {}, {}, {}}));
  EXPECT_EQ(defaults->position->vertical, (PositionAxis{"paragraph", {}, {}, {}}));
  EXPECT_EQ(defaults->position->relative_height, 0);
  EXPECT_EQ(defaults->position->hidden, true);
  EXPECT_FALSE(p.picture(shape(R"(style="position:static")"))->position);
}

TEST(VmlPicture, TextCropOutlineAndEffects) {
  const Package p;
  // An alt that is present but empty still decides over o:alt and yields no text. stroked="f"
  // removes the outline although a weight and a colour are given.
  auto image = p.picture(shape(R"(alt="" o:alt="ignored" stroked="f" strokeweight="2pt" strokecolor="red")",
                               R"(r:id="rId1" o:title="Title" cropleft="6554f" gain="19661f" blacklevel="22938f")"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->alt, std::nullopt);
  EXPECT_EQ(image->title, "Title");
  ASSERT_TRUE(image->crop);
  // The suffix f counts in 65536ths, so 6554f is about 0.1 of the width.
  EXPECT_NEAR(*image->crop->left, 6554.0 / 65536, 1e-12);
  EXPECT_EQ(image->crop->top, std::nullopt);
  EXPECT_FALSE(image->outline);
  ASSERT_TRUE(image->effects);
  // Unlike the crop, these values stay undivided. The black level comes first and the gain second,
  // once as direct fields and once more as a single brightnessContrast effect.
  EXPECT_EQ(*image->effects, (ImageEffects{22938, 19661, {}, std::vector<ImageEffect>{{"brightnessContrast", 22938, 19661, {}, {}}}}));

  struct Outline {
    const char* attributes;
    std::optional<ShapeOutline> expected;
  };
  ColorValue red;
  red.rgb = "FF0000";
  // Weight and colour are independent, and either one is enough for an outline. "thick" is no
  // length and no colour is given with it, so nothing remains and there is no outline even with
  // stroked="t". Leading # signs are removed, two as well as one.
  const Outline outlines[] = {
      {R"(strokeweight="1pt" strokecolor="##FF0000")", made<ShapeOutline>([&](ShapeOutline& r) {
        r.width = 12700;
        r.color = red;
      })},
      {R"(strokecolor="#FF0000")", made<ShapeOutline>([&](ShapeOutline& r) { r.color = red; })},
      {R"(strokeweight="1pt")", made<ShapeOutline>([&](ShapeOutline& r) { r.width = 12700; })},
      {R"(stroked="0" strokecolor="#FF0000")", std::nullopt},
      {R"(stroked="t" strokeweight="thick")", std::nullopt},
  };
  for (const Outline& o : outlines) {
    auto read = p.picture(shape(o.attributes));
    // Rebuilt as an optional by value, so that a missing outline and an expected nullopt compare
    // as equal.
    EXPECT_EQ(read->outline ? std::optional<ShapeOutline>(*read->outline) : std::nullopt, o.expected) << o.attributes;
  }

  EXPECT_EQ(p.picture(shape(R"(o:alt="Alt")"))->alt, "Alt");
  // The text must be longer than the limit for the cut to show; a kVmlAltMaxBytes above 5000 would
  // break this check.
  EXPECT_EQ(p.picture(shape(R"(alt=")" + std::string(5000, 'a') + "\""))->alt->size(), kVmlAltMaxBytes);
  EXPECT_EQ(p.picture(shape(R"(style="flip:xy")"))->transform, (Transform2D{{}, true, true}));
}

TEST(VmlPicture, WhichShapeGivesThePicture) {
  const Package p;
  EXPECT_FALSE(p.picture(""));
  EXPECT_FALSE(p.picture(shape("", R"(r:id="")")));
  EXPECT_FALSE(p.picture(R"(<v:shape><v:fill/></v:shape>)"));
  // A watermark is passed over for the next shape with a picture.
  for (const char* watermark : {R"(id="MyWaterMark")", R"(type="#_x0000_t136")"}) {
    auto next = p.picture(shape(watermark) + R"(<v:rect><v:imagedata r:id="rId2"/></v:rect>)");
    ASSERT_TRUE(next) << watermark;
    EXPECT_EQ(next->r_id, "rId2") << watermark;
  }
  // An r:id, even empty, decides over r:embed.
  EXPECT_FALSE(p.picture(shape("", R"(r:id="" r:embed="rId1")")));
  // The attribute is also accepted without a prefix.
  EXPECT_EQ(p.picture(shape("", R"(embed="rId1")"))->r_id, "rId1");
}

TEST(VmlHorizontalRule, RulesAndWhatIsNotOne) {
  struct Case {
    const char* name;
    std::string rect;
    std::optional<HorizontalRule> expected;  // xml aside
  };
  // Fills the fields that vary. The height is in EMU; the 19050 expected when no height is given
  // is 1.5pt. The xml stays empty because the loop checks and clears it first.
  auto rule = [](std::optional<double> percent, double height, std::string alignment, bool no_shade, std::string color) {
    return HorizontalRule{std::nullopt, percent, height, std::move(alignment), no_shade, std::move(color), ""};
  };
  // o:hrpct counts tenths of a percent, so 1000 is 100; 0 and 1001 give no percentage. A
  // percentage in range needs o:hrstd, while one out of range is treated as absent and so does not
  // stop the rule. Alignment compares with case: "right" is taken, "Right" becomes center.
  const Case cases[] = {
      {"standard at 100 %", R"(<v:rect o:hr="t" o:hrstd="t" o:hrpct="1000"/>)", rule(100, 19050, "left", false, "#C0C0C0")},
      {"a percentage without hrstd is no rule", R"(<v:rect o:hr="t" o:hrpct="500"/>)", std::nullopt},
      {"a percentage out of range is none",
       R"(<v:rect o:hr="t" o:hrpct="1001" o:hralign="right" o:hrnoshade="1" fillcolor="red" style="height:2pt"/>)",
       rule({}, 25400, "right", true, "red")},
      {"non-standard of width 0", R"(<v:rect o:hr="true" style="width:0" o:hralign="left"/>)", rule({}, 19050, "left", false, "#C0C0C0")},
      {"non-standard of a width", R"(<v:rect o:hr="t" style="width:100pt"/>)", std::nullopt},
      {"standard ignores the width and the alignment",
       R"(<v:rect o:hr="1" o:hrstd="1" style="width:100pt" o:hralign="right" o:hrpct="0"/>)", rule({}, 19050, "left", false, "#C0C0C0")},
      {"other alignments centre", R"(<v:rect o:hr="t" o:hralign="Right"/>)", rule({}, 19050, "center", false, "#C0C0C0")},
      {"not marked", R"(<v:rect o:hr="yes"/>)", std::nullopt},
      {"two shapes", R"(<v:rect o:hr="t" o:hrstd="t"/><v:oval/>)", std::nullopt},
      {"an oval", R"(<v:oval o:hr="t" o:hrstd="t"/>)", std::nullopt},
      {"with a picture", R"(<v:rect o:hr="t" o:hrstd="t"><v:imagedata/></v:rect>)", std::nullopt},
  };
  for (const Case& c : cases) {
    auto read = read_vml_horizontal_rule(pict(c.rect));
    // Stops at a mismatch, because the lines below read through both optionals. Cases that expect
    // no rule end at the continue.
    ASSERT_EQ(bool(read), bool(c.expected)) << c.name;
    if (!read) continue;
    // The rule carries its source markup, whose exact text is not fixed here. It is checked for
    // the opening tag and then emptied, so that the whole struct can be compared.
    EXPECT_NE(read->xml.find("<w:pict"), std::string::npos) << c.name;
    read->xml.clear();
    EXPECT_EQ(*read, *c.expected) << c.name;
  }

  // The drawing gives the rule first, else the picture, else nothing.
  const Package p;
  auto as_rule = read_vml_drawing(pict(R"(<v:rect o:hr="t" o:hrstd="t"/>)"), &p.relationships, p.media.table);
  ASSERT_TRUE(as_rule);
  EXPECT_TRUE(std::holds_alternative<HorizontalRule>(*as_rule));
  // Marked as a rule, but the imagedata inside rules that out, so the same element goes on to the
  // picture reader.
  auto as_picture = read_vml_drawing(pict(R"(<v:rect o:hr="t"><v:imagedata r:id="rId1"/></v:rect>)"), &p.relationships,
                                     p.media.table);
  ASSERT_TRUE(as_picture);
  EXPECT_TRUE(std::holds_alternative<Image>(*as_picture));
  EXPECT_FALSE(read_vml_drawing(pict(R"(<v:rect o:hr="t" o:hrpct="500"/>)"), &p.relationships, p.media.table));
}

}  // namespace
}  // namespace qmd::docx::vml_drawing_reader_test
