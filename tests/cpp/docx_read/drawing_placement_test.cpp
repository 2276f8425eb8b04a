/*
 * Checks how the readers of a drawing's placement turn anchor and inline markup into image, wrap,
 * position and chart fields. Each test builds a small XML fragment, hands its element or children
 * to a reader and compares the result, often as whole records, so that a field set by mistake
 * fails as surely as a missing one. Pictures go through a package fixture that supplies
 * relationships and a media table; the wrap, position and chart readers need the XML alone. The
 * cases also show that the readers parse numbers and flags by different rules, so one reader's
 * parsing cannot simply replace another's.
 */
#include "docx_read/drawing_placement.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/xml_fixture.hpp"

namespace qmd::docx::drawing_placement_test {
namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;
using namespace qmd::opc;

// The fragments use these prefixes, so whichever element forms the root has to declare them; both
// builders below paste the list into their opening tag.
constexpr const char* kNamespaces =
    R"( xmlns:w="urn:w" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:pic="urn:pic" xmlns:r="urn:r")"
    R"( xmlns:wps="urn:wps" xmlns:adec="urn:adec")";

// Returns the drawing's children, which is what the picture and chart readers take. The result is
// a reference into the parsed tree, so read_fixture has to keep that tree alive after this call
// returns.
const XmlChildren& drawing(const std::string& inner) {
  return read_fixture(std::string("<w:drawing") + kNamespaces + ">" + inner + "</w:drawing>").children;
}

const XmlElement& anchor_element(const std::string& attributes, const std::string& children) {
  return read_fixture(std::string("<wp:anchor") + kNamespaces + " " + attributes + ">" + children + "</wp:anchor>");
}

// The argument replaces the blip's attributes, which lets a test name another relationship or use
// r:link in place of r:embed.
std::string picture_graphic(const std::string& blip_attributes = R"(r:embed="rId1")") {
  return R"(<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip )" + blip_attributes +
         R"(/></pic:blipFill></pic:pic></a:graphicData></a:graphic>)";
}

// rId1 leads to a media part and rId2 to a target with no entry, so the tests can tell a found
// picture from one that is only named. The targets are relative to the word folder, while the
// entry carries its full path.
struct Package {
  RelationshipMap relationships;
  MediaEntries media;
  Package() {
    relationships.put(Relationship{"rId1", "image", "media/image1.png", {}});
    relationships.put(Relationship{"rId2", "image", "media/missing.png", {}});
    std::vector<PackageEntry> entries{PackageEntry{"word/media/image1.png", std::make_shared<const std::string>("PNG")}};
    media = build_media_entries(entries);
  }
  std::optional<Image> read(const std::string& inner) const {
    return read_picture_drawing(drawing(inner), &relationships, media.table);
  }
};

PositionAxis axis(std::string relative_to, std::optional<std::string> alignment = {}, std::optional<double> offset = {}) {
  return PositionAxis{std::move(relative_to), std::move(alignment), offset, std::nullopt};
}

TEST(DrawingPlacement, InlinePicturesTakeExtentDistancesAndMedia) {
  const Package p;
  auto image = p.read(R"(<wp:inline distT="5" distL="x"><wp:extent cx="914400" cy="12px"/>)"
                      R"(<wp:effectExtent l="19050"/><wp:docPr id="3" name="Picture 3"/>)" + picture_graphic() +
                      "</wp:inline>");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->type, "image");
  EXPECT_EQ(image->r_id, "rId1");
  // cy="12px" gives 12, because an extent is read from its leading number.
  EXPECT_EQ(image->size, (ImageSize{914400, 12}));
  // distT="5" fills the first distance; distL="x" has no number and stays empty rather than
  // becoming 0.
  EXPECT_EQ(image->wrap, (ImageWrap{"inline", {}, 5, {}, {}, {}, {}}));
  EXPECT_FALSE(image->position);
  // Only l is given, so the other three sides become 0; the third field is the left side.
  EXPECT_EQ(image->padding, (ImagePadding{0, 0, 19050, 0}));
  EXPECT_EQ(image->effect_extent, image->padding);
  ASSERT_TRUE(image->src);
  // UE5H is the base64 of the three bytes PNG, the whole content of the media entry. The first
  // star opens the optional, the second the shared value.
  EXPECT_EQ(**image->src, "data:image/png;base64,UE5H");
  EXPECT_EQ(image->mime_type, "image/png");
  EXPECT_EQ(image->filename, "image1.png");
  EXPECT_EQ(image->id, "3");
  EXPECT_EQ(image->name, "Picture 3");

  // Two pictures of one part hold one data URL.
  auto again = p.read(R"(<wp:inline>)" + picture_graphic() + "</wp:inline>");
  EXPECT_TRUE(again->src->shares_with(*image->src));

  // A wrapper without a graphic still gives an image. cx="abc" counts as 0 here, and an
  // effectExtent of four zeros leaves the padding unset instead of storing zeros.
  auto bare = p.read(R"(<wp:inline><wp:extent cx="abc" cy="7"/><wp:effectExtent l="0" t="0" r="0" b="0"/></wp:inline>)");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->r_id, "");
  EXPECT_EQ(bare->size, (ImageSize{0, 7}));
  EXPECT_EQ(bare->padding, std::nullopt);
  EXPECT_EQ(bare->src, std::nullopt);

  // A named relationship whose media part is missing keeps its id and nothing else.
  auto missing = p.read("<wp:inline>" + picture_graphic(R"(r:embed="rId2")") + "</wp:inline>");
  EXPECT_EQ(missing->r_id, "rId2");
  EXPECT_EQ(missing->mime_type, std::nullopt);
  EXPECT_EQ(missing->filename, std::nullopt);
  EXPECT_EQ(p.read("<wp:inline>" + picture_graphic(R"(r:link="rId1")") + "</wp:inline>")->r_id, "rId1");
}

TEST(DrawingPlacement, DrawingsThatGiveNoPicture) {
  const Package p;
  EXPECT_FALSE(p.read(""));
  EXPECT_FALSE(p.read("<w:other/>"));
  // A wrapper with no graphic gives an image, but one whose graphic holds a text box shape does
  // not.
  EXPECT_FALSE(p.read(R"(<wp:inline><a:graphic><a:graphicData><wps:wsp><wps:txbx/></wps:wsp></a:graphicData></a:graphic></wp:inline>)"));
  // Only the first wrapper is read.
  auto first = p.read(R"(<wp:anchor><wp:extent cx="1" cy="1"/></wp:anchor><wp:inline><wp:extent cx="2" cy="2"/></wp:inline>)");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size.width, 1);
  EXPECT_EQ(first->wrap.type, "inFront");
}

TEST(DrawingPlacement, AnchorFlagsWrapAndPosition) {
  const Package p;
  struct Case {
    const char* name;
    std::string anchor;
    std::string wrap_type;
    bool positioned;
  };
  // Without a wrap element the type is inFront, or behind when behindDoc is exactly 1. A position
  // appears for a readable relativeHeight, a used simplePos, frame locks or a hidden docPr, but
  // not for behindDoc or wrapNone. The whole relativeHeight must be a number: blanks read as 0,
  // while 12px is unreadable.
  const Case cases[] = {
      {"behindDoc spelled out is not behind", R"(<wp:anchor behindDoc="true"/>)", "inFront", false},
      {"behind alone makes no position", R"(<wp:anchor behindDoc="1"/>)", "behind", false},
      {"behind with wrapNone", R"(<wp:anchor behindDoc="1"><wp:wrapNone/></wp:anchor>)", "behind", false},
      {"a blank relativeHeight is 0", R"(<wp:anchor relativeHeight="  "><wp:wrapSquare/></wp:anchor>)", "square", true},
      {"simplePos", R"(<wp:anchor simplePos="1"><wp:wrapTopAndBottom/></wp:anchor>)", "topAndBottom", true},
      {"frame locks", R"(<wp:anchor><a:graphicFrameLocks/><wp:wrapThrough/></wp:anchor>)", "through", true},
      {"hidden docPr", R"(<wp:anchor><wp:docPr hidden="1"/></wp:anchor>)", "inFront", true},
      {"an unreadable relativeHeight", R"(<wp:anchor relativeHeight="12px"/>)", "inFront", false},
  };
  for (const Case& c : cases) {
    auto image = p.read(c.anchor);
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->wrap.type, c.wrap_type) << c.name;
    EXPECT_EQ(bool(image->position), c.positioned) << c.name;
    if (image->position) {
      // None of the cases has a positionH or positionV, so a position gets the default axes.
      EXPECT_EQ(image->position->horizontal, axis("column")) << c.name;
      EXPECT_EQ(image->position->vertical, axis("paragraph")) << c.name;
    }
  }

  auto full = p.read(R"(<wp:anchor distT="1" distB="2" distL="3" distR="4" simplePos="0" relativeHeight="251658240")"
                     R"( behindDoc="0" locked="1" layoutInCell="1" allowOverlap="true" hidden="1">)"
                     R"(<wp:simplePos x="10" y="y"/><wp:positionH relativeFrom="page"><wp:align>center</wp:align>)"
                     R"(<wp:posOffset>99</wp:posOffset></wp:positionH><wp:positionV><wp:posOffset>n/a</wp:posOffset>)"
                     R"(</wp:positionV><wp:wrapSquare wrapText="bothSides" distL="30"/></wp:anchor>)");
  ASSERT_TRUE(full && full->position);
  EXPECT_EQ(full->layout_in_cell, true);
  // The word true does not set this flag, while layoutInCell="1" sets its own.
  EXPECT_EQ(full->allow_overlap, false);
  // The wrap element's own distL of 30 replaces the anchor's 3; the other distances come from the
  // anchor.
  EXPECT_EQ(full->wrap, (ImageWrap{"square", "bothSides", 1, 2, 30, 4, {}}));
  ImagePosition expected;
  // The point is kept although the simplePos attribute is 0, and its unreadable y stays empty.
  expected.simple_pos = OptionalPoint{10, {}};
  expected.relative_height = 251658240;
  expected.hidden = true;
  // The align wins over the posOffset beside it, so 99 is not kept.
  expected.horizontal = axis("page", "center");
  // positionV has no relativeFrom and takes paragraph; its unreadable posOffset becomes 0 rather
  // than staying empty.
  expected.vertical = axis("paragraph", {}, 0);
  EXPECT_EQ(*full->position, expected);

  // An empty relativeFrom counts as given and is kept; the column default is for a missing one.
  EXPECT_EQ(p.read(R"(<wp:anchor><wp:positionH relativeFrom=""/></wp:anchor>)")->position->horizontal, axis(""));
}

TEST(DrawingPlacement, WrapPolygons) {
  struct Case {
    const char* name;
    std::string points;
    std::optional<std::vector<ImageWrapPoint>> expected;
  };
  // A coordinate of -1000000000 is still accepted and 1000000001 is not, which drops its point and
  // leaves one, too few for a polygon. The start comes first wherever it stands in the XML. 2e10
  // gives 2, because reading stops at the e.
  const Case cases[] = {
      {"one valid point is no polygon", R"(<wp:start x="0" y="0"/><wp:lineTo x="1000000001" y="0"/>)", std::nullopt},
      {"start first, then the lines in order",
       R"(<wp:lineTo x="1" y="1"/><wp:start x="-1000000000" y="0"/><wp:lineTo x="2e10" y="3"/>)",
       std::vector<ImageWrapPoint>{{-1000000000, 0}, {1, 1}, {2, 3}}},
      {"points without both coordinates are skipped", R"(<wp:start x="5"/><wp:lineTo x="1" y="1"/><wp:lineTo x="2" y="2"/>)",
       std::vector<ImageWrapPoint>{{1, 1}, {2, 2}}},
  };
  for (const Case& c : cases) {
    const XmlElement& a = anchor_element("", "<wp:wrapTight><wp:wrapPolygon>" + c.points + "</wp:wrapPolygon></wp:wrapTight>");
    const ImageWrap wrap = read_anchor_wrap(a);
    EXPECT_EQ(wrap.type, "tight") << c.name;
    EXPECT_EQ(wrap.polygon, c.expected) << c.name;
  }

  // Only the first 2048 start and lineTo children count, kept or not.
  std::string many = R"(<wp:start x="1" y="1"/>)";
  for (int i = 0; i < 2046; ++i) many += R"(<wp:lineTo x="z" y="0"/>)";
  // One start and 2046 unreadable lines make 2047 points, so the line at 2,2 is the 2048th and
  // still counts, while the one at 3,3 is past the end.
  many += R"(<wp:lineTo x="2" y="2"/><wp:lineTo x="3" y="3"/>)";
  const XmlElement& a = anchor_element("", "<wp:wrapThrough><wp:wrapPolygon>" + many + "</wp:wrapPolygon></wp:wrapThrough>");
  EXPECT_EQ(read_anchor_wrap(a).polygon, (std::vector<ImageWrapPoint>{{1, 1}, {2, 2}}));

  // Start points spend the budget before any line is looked at.
  std::string starts;
  for (int i = 0; i < 2047; ++i) starts += R"(<wp:start x="z" y="0"/>)";
  // The valid start is the 2048th point, so the line after it is not read and a single point
  // remains.
  starts += R"(<wp:start x="1" y="1"/><wp:lineTo x="2" y="2"/>)";
  const XmlElement& spent = anchor_element("", "<wp:wrapTight><wp:wrapPolygon>" + starts + "</wp:wrapPolygon></wp:wrapTight>");
  EXPECT_EQ(read_anchor_wrap(spent).polygon, std::nullopt);
}

TEST(DrawingPlacement, ShapeAnchorPositionRules) {
  struct Case {
    const char* name;
    std::string attributes;
    std::string children;
    std::optional<ImagePosition> expected;
  };
  // A shape anchor's position carries both default axes when the markup gives none. Each case
  // changes a copy of this record, so it has to be filled before the table below is built.
  ImagePosition base;
  base.horizontal = axis("column");
  base.vertical = axis("paragraph");
  auto with = [&](auto set) {
    ImagePosition p = base;
    set(p);
    return p;
  };
  // These rules differ from those for pictures: a hidden attribute of any value creates a position
  // even when the flag stays unset, 12px reads as 12, behindDoc alone is enough, and the simplePos
  // child is stored only when the attribute turns it on.
  const Case cases[] = {
      {"nothing positions it", "", "<wp:wrapNone/>", std::nullopt},
      {"a hidden attribute of any value", R"(hidden="no")", "", base},
      {"true counts for hidden and locked", R"(hidden="true" locked="1")", "",
       with([](ImagePosition& p) { p.hidden = true; p.locked = true; })},
      {"a leading-number relativeHeight", R"(relativeHeight="12px")", "", with([](ImagePosition& p) { p.relative_height = 12; })},
      {"simplePos only when used", "", R"(<wp:simplePos x="1" y="2"/>)", base},
      {"simplePos used", R"(simplePos="1")", R"(<wp:simplePos x="1" y="2"/>)",
       with([](ImagePosition& p) { p.use_simple_pos = true; p.simple_pos = OptionalPoint{1, 2}; })},
      {"behind", R"(behindDoc="1")", "", with([](ImagePosition& p) { p.behind_doc = true; })},
  };
  for (const Case& c : cases) EXPECT_EQ(read_anchor_position(anchor_element(c.attributes, c.children)), c.expected) << c.name;
}

TEST(DrawingPlacement, ChartPlacement) {
  struct Case {
    const char* value;
    std::optional<double> expected;
  };
  // The whole text must be a number once outer spaces are removed. A prefix chooses the base, as
  // 0x10 gives 16 and 0b101 gives 5, and a sign may follow 0x if digits come after it. An empty
  // text, a digit outside the base and a value too large to hold give nothing, rather than 0 or
  // infinity.
  for (const Case& c : {Case{"0x10", 16}, Case{"0x", {}}, Case{"0x+", {}}, Case{"0X+1F", 31}, Case{"0b101", 5},
                        Case{"0o17", 15}, Case{"0o8", {}}, Case{" 7.5 ", 7.5}, Case{"", {}}, Case{"0", 0},
                        Case{"0x1FFFFFFFFFFFFFFFF", {}}, Case{"1e999", {}}}) {
    EXPECT_EQ(chart_relative_height(c.value), c.expected) << c.value;
  }

  Chart chart;
  apply_chart_placement(chart, drawing(R"(<wp:anchor relativeHeight="0x10" behindDoc="1" distL="9">)"
                                       R"(<wp:docPr descr="" decorative="1" hidden="1"/><wp:wrapNone/></wp:anchor>)"));
  // An empty descr is kept as an empty string and not treated as missing.
  EXPECT_EQ(chart.description, "");
  EXPECT_EQ(chart.decorative, true);
  EXPECT_EQ(chart.relative_height, 16);
  // The anchor's distL of 9 does not reach a wrap made from wrapNone.
  EXPECT_EQ(chart.wrap, (ImageWrap{"behind", {}, {}, {}, {}, {}, {}}));
  ASSERT_TRUE(chart.position);
  EXPECT_EQ(chart.position->relative_height, 16);
  EXPECT_EQ(chart.position->behind_doc, true);
  EXPECT_EQ(chart.position->hidden, true);

  EXPECT_EQ(drawing_extent(drawing(R"(<wp:inline><wp:extent cx="5" cy="6"/></wp:inline>)")), std::pair(5.0, 6.0));
  // Both sides are needed: without cy there is no extent at all, not a pair with a 0 in it.
  EXPECT_EQ(drawing_extent(drawing(R"(<wp:inline><wp:extent cx="5"/></wp:inline>)")), std::nullopt);
}

}  // namespace
}  // namespace qmd::docx::drawing_placement_test
