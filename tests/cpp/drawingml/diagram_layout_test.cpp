/*
 * Checks how a list of texts becomes a row of boxes or a root above a row, and which JSON the node
 * and group shapes produce. The layout tests go through boxes_of, which reduces each shape to its
 * type and rectangle; the last test builds shapes directly and compares their serialized text.
 */
#include "drawingml/diagram_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_model/drawing_shape_json.hpp"

namespace qmd::drawingml::diagram_layout_test {
namespace {

using docx::Shape;

struct Box {
  std::string shape_type;
  double x, y, width, height;
  // Coordinates compare exactly, without a tolerance, so expected values have to match the
  // computed doubles.
  friend bool operator==(const Box&, const Box&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Box for failures to print readable rectangles.
void PrintTo(const Box& b, std::ostream* os) {
  *os << b.shape_type << " (" << b.x << ", " << b.y << ") " << b.width << " x " << b.height;
}

std::vector<Box> boxes_of(DiagramLayout layout, std::vector<std::string> texts, double width, double height) {
  std::vector<Box> out;
  for (const Shape& s : diagram_node_boxes(layout, texts, width, height)) {
    // The offset is optional in a shape; reading it here relies on every node box having one.
    out.push_back(Box{s.shape_type, s.offset->x, s.offset->y, s.size.width, s.size.height});
  }
  return out;
}

TEST(DiagramLayout, RowsAndHierarchiesFillTheFrame) {
  const std::vector<std::string> four = {"a", "b", "c", "d"};
  // A frame of 6 by 3.5 inches: the gap is capped at 182880, so four boxes are 1143000 wide.
  EXPECT_EQ(boxes_of(DiagramLayout::list, four, 5486400, 3200400),
            (std::vector<Box>{{"roundRect", 182880, 880110, 1143000, 1440180},
                              {"roundRect", 1508760, 880110, 1143000, 1440180},
                              {"roundRect", 2834640, 880110, 1143000, 1440180},
                              {"roundRect", 4160520, 880110, 1143000, 1440180}}));
  // Below the cap the gap is 4% of the width, 40 here, leaving (1000 - 3 * 40) / 2 = 440 for each
  // box. The height is 45% of the frame, centred at 27.5.
  EXPECT_EQ(boxes_of(DiagramLayout::process, {"a", "b"}, 1000, 100),
            (std::vector<Box>{{"chevron", 40, 27.5, 440, 45}, {"chevron", 520, 27.5, 440, 45}}));
  // The first node is the root above a row of the others.
  EXPECT_EQ(boxes_of(DiagramLayout::hierarchy, {"root", "a", "b"}, 1000, 1000),
            (std::vector<Box>{{"roundRect", 310, 80, 380, 220}, {"roundRect", 40, 580, 440, 220},
                              {"roundRect", 520, 580, 440, 220}}));
  EXPECT_EQ(boxes_of(DiagramLayout::hierarchy, {"root"}, 1000, 1000),
            (std::vector<Box>{{"roundRect", 310, 80, 380, 220}}));
  EXPECT_TRUE(boxes_of(DiagramLayout::list, {}, 1000, 100).empty());
}

TEST(DiagramLayout, AFrameWithoutExtentGivesBoxesOfOneUnit) {
  // The second box starts at 1 because the widened first box pushes it along, even though the gap
  // is 0.
  EXPECT_EQ(boxes_of(DiagramLayout::list, {"a", "b"}, 0, 0),
            (std::vector<Box>{{"roundRect", 0, 0, 1, 1}, {"roundRect", 1, 0, 1, 1}}));
  // In a hierarchy the minimum applies only to the widths in the lower row; the root and the
  // heights shrink to 0 with the frame.
  EXPECT_EQ(boxes_of(DiagramLayout::hierarchy, {"root", "a"}, 0, 0),
            (std::vector<Box>{{"roundRect", 0, 0, 0, 0}, {"roundRect", 0, 0, 1, 0}}));
}

TEST(DiagramLayout, NodeBoxesAndTheGroupHaveTheirFixedForm) {
  EXPECT_EQ(json::to_json_text(diagram_node_box("Plan \"A\"", "chevron", 1.5, 2, 3, 4)),
            R"({"type":"shape","shapeType":"chevron","size":{"width":3.0,"height":4.0},"offset":{"x":1.5,"y":2.0},)"
            R"("fill":{"type":"solid","color":{"themeColor":"accent1"}},"outline":{"width":9525.0,"color":{"themeColor":"dk1"}},)"
            R"("textBody":{"content":[{"content":[{"content":[{"text":"Plan \"A\"","type":"text"}],"type":"run"}],)"
            R"("formatting":{"alignment":"center"},"type":"paragraph"}]}})");
  std::vector<Shape> children;
  children.push_back(diagram_node_box("a", "roundRect", 0, 0, 1, 1));
  // Without a scene or an offset, the JSON has no key for either.
  const Shape group = diagram_group_shape(children, std::nullopt, 10, 20);
  EXPECT_EQ(json::to_json_text(group),
            R"({"type":"shape","shapeType":"rect","size":{"width":10.0,"height":20.0},"fill":{"type":"none"},)"
            R"("outline":{"width":0.0},"children":[)" + json::to_json_text(children[0]) + "]}");
  docx::DrawingScene scene;
  scene.version = 1;
  EXPECT_EQ(diagram_group_shape({}, scene, 1, 1).scene, scene);
}

}  // namespace
}  // namespace qmd::drawingml::diagram_layout_test
