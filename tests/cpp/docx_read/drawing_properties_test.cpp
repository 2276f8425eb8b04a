/*
 * Checks the step that copies a drawing's title, description, flags and z-order onto a shape and
 * its scene, along with two tree helpers, one that finds an element by name and one that gathers
 * text. The property tests pass a whole w:drawing element and then compare the shape with its
 * scene, since the two must agree. The helper tests fix how deep each may go: the search gives up
 * below a set level, while the text walk must cope with thousands.
 */
#include "docx_read/drawing_properties.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/xml_fixture.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::drawing_properties_test {

using qmd::testing::made;

namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;
using namespace qmd::opc;

// Gives the w:drawing element itself and not its children, because the property step and the
// search start from that element.
const XmlElement& drawing(const std::string& inner) {
  return read_fixture(R"(<w:drawing xmlns:w="urn:w" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:adec="urn:adec">)" + inner +
                      "</w:drawing>");
}

TEST(DrawingProperties, TitleDescriptionFlagsAndZOrder) {
  struct Case {
    const char* name;
    std::string inner;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<bool> decorative;
    std::optional<bool> hidden;
    std::optional<double> relative_height;
  };
  // The title comes from docPr when there is one, even if it is empty, and otherwise from cNvPr.
  // Hidden works differently: docPr's true is ignored, yet a cNvPr with 1 still sets it. An
  // adec:decorative element counts by being present, so its val of 0 changes nothing.
  const Case cases[] = {
      {"an empty docPr title is final",
       R"(<wp:inline><wp:docPr title="" descr="D"/><a:cNvPr title="Logo" descr="E"/></wp:inline>)", std::nullopt, "D", {}, {}, {}},
      {"cNvPr when there is no docPr", R"(<a:cNvPr title="Logo" hidden="1"/>)", "Logo", std::nullopt, {}, true, {}},
      {"decorative anywhere, its val unread",
       R"(<wp:inline><wp:docPr decorative="0"/><a:x><adec:decorative val="0"/></a:x></wp:inline>)", {}, {}, true, {}, {}},
      {"hidden only when exactly 1", R"(<wp:inline><wp:docPr hidden="true"/><a:cNvPr hidden="1"/></wp:inline>)", {}, {}, {},
       true, {}},
      {"a relativeHeight read whole", R"(<wp:anchor relativeHeight="251659264.5"/>)", {}, {}, {}, {}, 251659264.5},
      {"spaces around a relativeHeight", R"(<wp:anchor relativeHeight=" 12 "/>)", {}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    Shape shape;
    apply_drawing_properties(shape, drawing(c.inner));
    EXPECT_EQ(shape.title, c.title) << c.name;
    EXPECT_EQ(shape.description, c.description) << c.name;
    EXPECT_EQ(shape.decorative, c.decorative) << c.name;
    EXPECT_EQ(shape.hidden, c.hidden) << c.name;
    EXPECT_EQ(shape.relative_height, c.relative_height) << c.name;
    // The shape starts without a scene, so the step has to create one.
    ASSERT_TRUE(shape.scene) << c.name;
    EXPECT_EQ(shape.scene->version, 1) << c.name;
    EXPECT_EQ(shape.scene->title, c.title) << c.name;
    EXPECT_EQ(shape.scene->hidden, c.hidden) << c.name;
  }
}

TEST(DrawingProperties, KeepsWhatTheDrawingDoesNotSayAndTheSceneRoot) {
  Shape shape;
  shape.title = "Kept";
  shape.relative_height = 3;
  DrawingScene scene;
  scene.root = made<DrawingSceneNode>([&](DrawingSceneNode& r) { r.kind = "group"; });
  shape.scene = scene;
  // A title of 5000 characters, each two bytes, keeps its first 4096 characters.
  std::string long_title;
  for (int i = 0; i < 5000; ++i) long_title += "\xC3\xA9";
  // The space before the 7 makes relativeHeight unreadable, so the 3 set above must survive.
  apply_drawing_properties(shape, drawing(R"(<wp:anchor relativeHeight=" 7"><wp:docPr descr=")" + long_title + "\"/></wp:anchor>"));
  EXPECT_EQ(shape.title, "Kept");
  EXPECT_EQ(shape.relative_height, 3);
  // The cut counts characters and not bytes, so 4096 characters of two bytes leave 8192 bytes and
  // none is split.
  EXPECT_EQ(shape.description->size(), 2 * kDrawingTextMaxChars);
  ASSERT_TRUE(shape.scene && shape.scene->root);
  EXPECT_EQ(shape.scene->root->kind, "group");
  // The scene takes the shape's final title, even though this drawing gives none.
  EXPECT_EQ(shape.scene->title, "Kept");
  EXPECT_EQ(shape.scene->description, shape.description);
}

TEST(DrawingProperties, FindByNameStopsSixtyFourLevelsDown) {
  // The written return type keeps this a reference into the fixture; a deduced one would copy the
  // element.
  auto nested = [](int levels) -> const XmlElement& {
    std::string xml = "<a:hit/>";
    for (int i = 0; i < levels; ++i) xml = "<n>" + xml + "</n>";
    return drawing(xml);
  };
  EXPECT_TRUE(find_element_by_name(nested(63), "a:hit"));   // 64 levels below the drawing
  EXPECT_FALSE(find_element_by_name(nested(64), "a:hit"));  // 65 levels below
  EXPECT_FALSE(find_element_by_name(nested(1), "hit"));      // exact names only
  // The search includes the element it starts from.
  EXPECT_EQ(find_element_by_name(drawing(""), "w:drawing")->name, "w:drawing");
}

TEST(DrawingProperties, CollectsTheTextOfTElements) {
  std::string out = "x";
  collect_drawing_text(read_fixture(R"(<m:oMath xmlns:m="urn:m" xmlns:w="urn:w"><m:r><m:t>a</m:t></m:r>)"
                                    R"(<m:r><m:rPr><w:t>b<m:t>hidden</m:t>c</w:t></m:rPr></m:r><t>d</t></m:oMath>)"),
                       out);
  // Text is appended after the x already there. A t element gives its own text under any of these
  // prefixes, but a t nested in another adds nothing, so b and c are kept and hidden is not.
  EXPECT_EQ(out, "xabcd");

  // Deeper than any recursion could go: the walk keeps its own stack.
  std::string deep = "<t>z</t>";
  for (int i = 0; i < 5000; ++i) deep = "<n>" + deep + "</n>";
  ParseLimits limits;
  // The 5000 wrappers and the t inside them make 5001 levels, so the parser's depth limit is set
  // above that.
  limits.xml_depth = 6000;
  ParseBudget budget(limits);
  auto tree = parse_part_tree(deep, "deep.xml", budget);
  ASSERT_TRUE(tree.ok());
  std::string text;
  collect_drawing_text(tree.value().root(), text);
  EXPECT_EQ(text, "z");
}

}  // namespace
}  // namespace qmd::docx::drawing_properties_test
