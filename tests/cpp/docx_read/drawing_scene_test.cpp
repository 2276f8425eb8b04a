/*
 * Checks how group, shape, picture and frame markup becomes a scene tree, how such a tree becomes
 * nested shapes, and how a whole drawing is read into one shape. Small builders write the XML;
 * root_of returns the scene's root for the tree tests, and graphic runs the reader on a full
 * w:drawing. Placement is composed from parent to child, so members are compared in the
 * coordinates outside the group and not in those written in their XML. Some tests go past the
 * element and depth limits, where the surplus must be dropped without failing the read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "docx_read/drawing_scene.hpp"
#include "docx_read/graphic_reader.hpp"
#include "opc/media.hpp"
#include "support/package_entries.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::docx::drawing_scene_test {
namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;

constexpr const char* kNamespaces =
    R"( xmlns:wpg="urn:wpg" xmlns:wps="urn:wps" xmlns:a="urn:a" xmlns:pic="urn:pic" xmlns:r="urn:r")"
    R"( xmlns:c="urn:c" xmlns:wp="urn:wp" xmlns:w="urn:w" xmlns:x="urn:x")";

// off and ext are raw attribute text, so empty strings give an a:off and an a:ext without
// coordinates.
std::string wsp(const std::string& off, const std::string& ext, const std::string& xfrm_attributes = "") {
  return R"(<wps:wsp><wps:cNvPr id="5" name="box"/><wps:spPr><a:xfrm)" + xfrm_attributes + "><a:off " + off +
         "/><a:ext " + ext + "/></a:xfrm></wps:spPr></wps:wsp>";
}

// The two property elements come before the members, and the element limit test counts them. The
// picture fill test also relies on the exact opening text written here.
std::string group(const std::string& xfrm_attributes, const std::string& xfrm, const std::string& members) {
  return R"(<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm)" + xfrm_attributes + ">" + xfrm +
         "</a:xfrm></wpg:grpSpPr>" + members + "</wpg:wgp>";
}

// The group's box is half its child space each way, 4000 by 3000 against 8000 by 6000, so member
// lengths are halved and positions then shifted by 1000 and 2000.
const char* kGroupBox = R"(<a:off x="1000" y="2000"/><a:ext cx="4000" cy="3000"/><a:chOff x="0" y="0"/><a:chExt cx="8000" cy="6000"/>)";

// The holder only declares the prefixes; its first child must be an element, and the scene is read
// from that. When there is no root this returns an empty node, so the caller's checks on it fail
// instead of reading an empty optional.
DrawingSceneNode root_of(const std::string& xml) {
  const XmlElement& element = read_fixture("<holder" + std::string(kNamespaces) + ">" + xml + "</holder>");
  const DrawingScene scene = read_drawing_scene(*child_by_local_name(element.children, local_name(
                                                                                           element.children[0].as_element().name)));
  EXPECT_EQ(scene.version, 1);
  return scene.root.value_or(DrawingSceneNode{});
}

// Counts the node itself as 1 and adds the longest chain of groups below it; children of other
// kinds do not count.
size_t group_levels(const DrawingSceneNode& node) {
  size_t levels = 1;
  if (node.children) {
    for (const DrawingSceneNode& child : *node.children) {
      if (child.kind == std::optional<std::string>("group")) levels = std::max(levels, 1 + group_levels(child));
    }
  }
  return levels;
}

TEST(SceneNodes, ComposeGroupPlacementDownTheTree) {
  const DrawingSceneNode g = root_of(group("", kGroupBox, wsp(R"(x="800" y="600")", R"(cx="2000" cy="1000")")));
  ASSERT_EQ(g.kind, "group");
  ASSERT_TRUE(g.children && g.children->size() == 1);
  const DrawingSceneNode& s = g.children->front();
  EXPECT_EQ(s.kind, "shape");
  EXPECT_EQ(s.id, "5");
  // 1000 + 800 / 2 is 1400 and 2000 + 600 / 2 is 2300; the size of 2000 by 1000 halves to 1000 by
  // 500.
  EXPECT_EQ(s.transform, (SceneTransform{.offset_x = 1400, .offset_y = 2300, .width = 1000, .height = 500, .rotation = 0}));
  ASSERT_TRUE(s.shape);
  EXPECT_EQ(s.shape->offset, (ShapeOffset{1400, 2300}));
  EXPECT_EQ(s.shape->size, (ImageSize{1000, 500}));

  const DrawingSceneNode turned = root_of(group(R"( rot="5400000")", kGroupBox, ""));
  // The rotation is written in 60000ths of a degree, so 5400000 is 90. A group also keeps its
  // child space in its transform.
  EXPECT_EQ(turned.transform, (SceneTransform{.offset_x = 1000, .offset_y = 2000, .width = 4000, .height = 3000,
                                              .child_offset_x = 0, .child_offset_y = 0, .child_width = 8000,
                                              .child_height = 6000, .rotation = 90}));
  // A group without members has an empty list, which is not the same as having no list.
  EXPECT_EQ(turned.children, std::vector<DrawingSceneNode>{});

  // A mirrored parent decomposes into a half turn and a horizontal flip.
  const std::string member = wsp(R"(x="0" y="0")", R"(cx="100" cy="100")");
  const DrawingSceneNode flipped = root_of(group(R"( flipH="1")", kGroupBox, member));
  const SceneTransform& f = *flipped.children->front().transform;
  // The angle is computed from the composed placement, so it is compared with a tolerance.
  EXPECT_NEAR(*f.rotation, 180, 1e-9);
  EXPECT_EQ(f.flip_h, true);
  const DrawingSceneNode worded = root_of(group(R"( flipH="true")", kGroupBox, member));
  // The word true is not read as a flip, so the flag stays unset.
  EXPECT_EQ(worded.children->front().transform->flip_h, std::nullopt);

  // A zero child extent scales as 1 by 1.
  const DrawingSceneNode zero = root_of(group(
      "", R"(<a:off x="0" y="0"/><a:ext cx="10" cy="10"/><a:chExt cx="0" cy="0"/>)", wsp(R"(x="3" y="4")", R"(cx="1" cy="1")")));
  // With the child extent taken as 1 the scale is 10 / 1, so an x of 3 lands at 30 and a width of
  // 1 becomes 10. The missing chOff counts as 0.
  EXPECT_EQ(zero.children->front().transform->offset_x, 30);
  EXPECT_EQ(zero.children->front().transform->width, 10);
}

TEST(SceneNodes, PicturesFramesAndUnknownMembers) {
  const DrawingSceneNode g = root_of(group(
      "", kGroupBox,
      R"(<pic:pic><pic:nvPicPr><pic:cNvPr id="9" name="photo"/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rId4"/></pic:blipFill></pic:pic>)"
      R"(<wpg:graphicFrame><wpg:xfrm><a:off x="8000" y="0"/></wpg:xfrm><a:graphic><a:graphicData><c:chart r:id="rId7"/></a:graphicData></a:graphic></wpg:graphicFrame>)"
      R"(<wpg:graphicFrame/><x:AlternateContent/>)"
      R"(<wps:cxnSp><wps:nvCxnSpPr><wps:cNvPr id="3"/></wps:nvCxnSpPr></wps:cxnSp>)"));
  ASSERT_TRUE(g.children);
  // Five members are written and four come back: x:AlternateContent is passed over, while a
  // graphicFrame with nothing in it still gives a node.
  ASSERT_EQ(g.children->size(), 4u);
  const DrawingSceneNode& picture = (*g.children)[0];
  EXPECT_EQ(picture.kind, "picture");
  EXPECT_EQ(picture.id, "9");
  EXPECT_EQ(picture.relationship_id, "rId4");
  // Without an xfrm there is no transform, rather than one filled with zeros.
  EXPECT_FALSE(picture.transform);
  const DrawingSceneNode& chart = (*g.children)[1];
  EXPECT_EQ(chart.kind, "chart");
  EXPECT_EQ(chart.relationship_id, "rId7");
  // 1000 + 8000 / 2 is 5000. The frame has no ext, so width and height stay unset.
  EXPECT_EQ(chart.transform, (SceneTransform{.offset_x = 5000, .offset_y = 2000, .rotation = 0}));
  EXPECT_EQ((*g.children)[2].kind, "graphicFrame");
  EXPECT_EQ((*g.children)[3].kind, "shape");
  // The connector's id sits inside nvCxnSpPr and is not picked up, though the picture's is taken
  // from nvPicPr.
  EXPECT_EQ((*g.children)[3].id, std::nullopt);

  // Every element reached counts towards the limit, members or not.
  const auto crowded = [](size_t fillers) {
    std::string members;
    for (size_t i = 0; i < fillers; ++i) members += "<x:filler/>";
    return root_of(group("", kGroupBox, members + wsp(R"(x="0" y="0")", R"(cx="1" cy="1")")));
  };
  // The group, its two property children and the fillers come before the shape.
  EXPECT_EQ(crowded(kMaxSceneElements - 4).children->size(), 1u);
  // The group, its two properties and the shape add four to the fillers. With kMaxSceneElements -
  // 4 fillers the shape is the last element allowed, and one more filler pushes it out.
  EXPECT_EQ(crowded(kMaxSceneElements - 3).children->size(), 0u);

  std::string nested = wsp(R"(x="0" y="0")", R"(cx="1" cy="1")");
  for (int i = 0; i < 40; ++i) nested = group("", kGroupBox, nested);
  // The outermost group does not use up a level, so of the 40 groups written one more than
  // kMaxDrawingSceneLevels remain.
  EXPECT_EQ(group_levels(root_of(nested)), kMaxDrawingSceneLevels + 1);
}

TEST(SceneNodes, GroupsBecomeNestedShapes) {
  DrawingSceneNode picture;
  picture.kind = "picture";
  DrawingSceneNode empty_shape;
  empty_shape.kind = "shape";
  DrawingSceneNode member;
  member.kind = "shape";
  member.shape = [&] {
    Shape built;
    built.type = "shape";
    built.shape_type = "ellipse";
    return built;
  }();
  DrawingSceneNode inner;
  inner.kind = "group";
  inner.children = std::vector<DrawingSceneNode>{member};
  DrawingSceneNode outer;
  outer.kind = "canvas";
  outer.id = "1";
  outer.children = std::vector<DrawingSceneNode>{member, picture, empty_shape, inner};
  const auto shape = scene_node_to_shape(outer);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->shape_type, "rect");
  EXPECT_EQ(shape->id, "1");
  // The node has no transform, so offset and size become zeros instead of staying unset.
  EXPECT_EQ(shape->offset, (ShapeOffset{0, 0}));
  EXPECT_EQ(shape->size, (ImageSize{0, 0}));
  EXPECT_EQ(shape->transform, Transform2D{});
  // The picture and the shape node without a built shape are left out, which leaves the ellipse
  // and the inner group.
  ASSERT_TRUE(shape->children && shape->children->size() == 2);
  EXPECT_EQ((*shape->children)[0].shape_type, "ellipse");
  ASSERT_TRUE((*shape->children)[1].children);
  EXPECT_EQ((*shape->children)[1].children->size(), 1u);
  EXPECT_FALSE(scene_node_to_shape(picture));
  EXPECT_FALSE(scene_node_to_shape(empty_shape));
}

// wrapper_children go before the graphic. attributes needs its own leading space, because it is
// pasted straight after the tag name.
std::string drawing(const std::string& wrapper, const std::string& wrapper_children, const std::string& data,
                    const std::string& attributes = "") {
  return "<w:drawing" + std::string(kNamespaces) + "><" + wrapper + attributes + ">" + wrapper_children +
         "<a:graphic><a:graphicData>" + data + "</a:graphicData></a:graphic></" + wrapper + "></w:drawing>";
}

std::optional<Shape> graphic(const std::string& xml) { return read_graphic(read_fixture(xml).children); }

TEST(GraphicReader, DispatchesAndPlaces) {
  const auto shape = graphic(drawing("wp:inline", R"(<wp:extent cx="10" cy="20"/><wp:docPr id="4" name="" title=""/>)",
                                     "<x:other/>" + wsp(R"(x="0" y="0")", R"(cx="1" cy="1")")));
  ASSERT_TRUE(shape);
  // The wrapper's extent replaces the shape's own 1 by 1. The docPr id replaces 5 as well, but its
  // empty name leaves box in place, and its empty title counts as none.
  EXPECT_EQ(shape->size, (ImageSize{10, 20}));
  EXPECT_EQ(shape->id, "4");
  EXPECT_EQ(shape->name, "box");
  EXPECT_EQ(shape->title, std::nullopt);
  EXPECT_FALSE(shape->position);
  EXPECT_FALSE(shape->wrap);
  EXPECT_FALSE(shape->scene);
  // A chart gives no shape here, and neither does a shape under a wrapper that is not an inline or
  // an anchor.
  EXPECT_FALSE(graphic(drawing("wp:inline", "", R"(<c:chart r:id="rId1"/>)")));
  EXPECT_FALSE(graphic(drawing("wp:wrapper", "", wsp("", ""))));

  const auto anchored = graphic(drawing(
      "wp:anchor",
      R"(<wp:docPr id="" hidden="1" title="" descr="d"/><wp:effectExtent l="20000000000000" t="1" r="2" b="3"/>)",
      group("", kGroupBox, wsp(R"(x="0" y="0")", R"(cx="1" cy="1")")), R"( hidden="0")"));
  ASSERT_TRUE(anchored);
  // docPr's 1 counts although the anchor says 0, and the later case has the two the other way
  // round: either one is enough to hide the shape.
  EXPECT_EQ(anchored->hidden, true);
  // The l value is too large and is dropped on its own; the other three sides stay.
  EXPECT_EQ(anchored->effect_extent, (ImagePadding{.top = 1, .bottom = 3, .right = 2}));
  EXPECT_TRUE(anchored->wrap);
  EXPECT_EQ(anchored->title, std::nullopt);
  EXPECT_EQ(anchored->description, "d");
  ASSERT_TRUE(anchored->scene);
  // The scene keeps the empty title that the shape treats as missing.
  EXPECT_EQ(anchored->scene->title, "");
  EXPECT_EQ(anchored->scene->hidden, true);
  EXPECT_EQ(anchored->scene->root->kind, "group");
  ASSERT_TRUE(anchored->children);
  EXPECT_EQ(anchored->children->size(), 1u);

  const auto through_anchor =
      graphic(drawing("wp:anchor", R"(<wp:docPr hidden="0"/>)", wsp(R"(x="0" y="0")", R"(cx="1" cy="1")"), R"( hidden="true")"));
  ASSERT_TRUE(through_anchor);
  EXPECT_EQ(through_anchor->hidden, true);

  // The holder itself is read this time, with two shapes and no group around them, and that makes
  // the root a canvas.
  const XmlElement& canvas = read_fixture("<holder" + std::string(kNamespaces) + ">" + wsp("", "") + wsp("", "") + "</holder>");
  const DrawingScene scene = read_drawing_scene(canvas);
  ASSERT_TRUE(scene.root);
  EXPECT_EQ(scene.root->kind, "canvas");
  EXPECT_EQ(scene.root->children->size(), 2u);
}

TEST(GraphicReader, PictureFillsTakeOnlyPackageData) {
  opc::RelationshipMap relationships;
  relationships.put(opc::Relationship{"rId1", "image", "media/image1.png", {}});
  relationships.put(opc::Relationship{"rId2", "image", "media/image1.png", opc::TargetMode::External});
  // The length is given because the data contains zero bytes, and a plain literal would end at the
  // first. The 24 bytes are the PNG signature, the IHDR length and name, a width of 2 and a height
  // of 1.
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x01", 24);
  const opc::MediaEntries media = opc::build_media_entries({qmd::testing::package_entry("word/media/image1.png", png)});
  const auto filled = [](const std::string& id, const std::string& members) {
    // Puts the fill just inside grpSpPr by measuring the opening text that group writes, so a
    // change to that text has to be repeated here.
    return group("", kGroupBox, members).insert(std::string("<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr>").size(),
                                                R"(<a:blipFill><a:blip r:embed=")" + id + R"("/></a:blipFill>)");
  };
  std::string nested;
  for (int i = 0; i < 40; ++i) nested = filled("rId1", nested);
  auto shape = graphic(drawing("wp:inline", "", "<wpg:wpc>" + filled("rId2", "") + nested + "</wpg:wpc>"));
  ASSERT_TRUE(shape);
  // The canvas of two groups: the external one keeps no source.
  resolve_shape_picture_fills(*shape, relationships, media.table, 0);
  const DrawingSceneNode* node = &*shape->scene->root;
  ASSERT_EQ(node->children->size(), 2u);
  // rId2 has the same target as rId1 and differs only in its external mode, so the mode alone must
  // keep the data out.
  EXPECT_FALSE((*node->children)[0].fill->picture->src);
  node = &(*node->children)[1];
  size_t level = 1;
  for (; node->children && !node->children->empty(); ++level) {
    EXPECT_TRUE(node->fill->picture->src && (*node->fill->picture->src)->starts_with("data:")) << level;
    node = &node->children->front();
  }
  // The loop has found data on each level it passed. It ends on the deepest group the scene keeps,
  // which sits at the limit and gets no source.
  EXPECT_EQ(level, kMaxDrawingSceneLevels);
  EXPECT_FALSE(node->fill->picture->src);
}

}  // namespace
}  // namespace qmd::docx::drawing_scene_test
