/*
 * Checks the reading of diagram parts: the path of a part from its relationship target, the text
 * nodes of a data part, and the shapes of a drawing part. For shapes, the part is read into a
 * scene and its elements are also collected by id; flattening then joins the two, so that each
 * shape receives text and connector geometry from an element of its id. The last tests cover the
 * conversion of one DrawingML paragraph into the JSON value used for shape text. Small builders
 * supply the XML, and expected values are compared as text.
 */
#include "docx_read/diagram_nodes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_model/drawing_shape_json.hpp"
#include "docx_read/drawing_scene.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::docx::diagram_nodes_test {
namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;

// Begins with a space because it is appended straight after a tag name.
constexpr const char* kNamespaces = R"( xmlns:dgm="urn:dgm" xmlns:dsp="urn:dsp" xmlns:a="urn:a")";

// The root and the list put the points on level 2, which the depth counts in the bounds test rely
// on.
const XmlElement& data_part(const std::string& points) {
  return read_fixture(std::string("<dgm:dataModel") + kNamespaces + "><dgm:ptLst>" + points + "</dgm:ptLst></dgm:dataModel>");
}

// The attributes, when given, must begin with a space.
std::string point(const std::string& attributes, const std::string& text) {
  return "<dgm:pt" + attributes + "><dgm:t><a:p><a:r><a:t>" + text + "</a:t></a:r></a:p></dgm:t></dgm:pt>";
}

TEST(DiagramNodes, PartPathsComeFromTargetsUnderWord) {
  // Targets are resolved under word/, whether or not they already name it, and "..", "." and empty
  // segments are removed. A target that starts with a URI scheme has no part path. A scheme is a
  // letter followed by letters, digits, "+", "." or "-" up to the colon, which is why "1http:x"
  // and ":x" count as file names.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"diagrams/data1.xml", "word/diagrams/data1.xml"},
      {"/word/diagrams/data1.xml", "word/diagrams/data1.xml"},
      {"../diagrams/data1.xml", "word/diagrams/data1.xml"},
      {"diagrams/./layout1.xml", "word/diagrams/layout1.xml"},
      {"word//diagrams/../x.xml", "word/x.xml"},
      {"http://example.com/data1.xml", std::nullopt},
      {"file:data1.xml", std::nullopt},
      {"a+b.c-d:x", std::nullopt},
      {"1http:x", "word/1http:x"},  // a scheme begins with a letter
      {":x", "word/:x"},
  };
  for (const auto& [target, path] : cases) EXPECT_EQ(diagram_part_path(target), path) << target;
}

TEST(DiagramNodes, DataPointsKeepTheNodesWithText) {
  const XmlElement& root = data_part(
      point(R"( modelId="{D}" type="doc")", "the document") + point("", "first") + point(R"( type="parTrans")", "  ") +
      point(R"( modelId="{B}")", " second ") + point("", "third") +
      // A "t" holding elements gives only what the "t" elements below it hold.
      R"(<dgm:pt><dgm:t>outer<dgm:t>inner</dgm:t></dgm:t></dgm:pt>)");
  // A point without a modelId is named by its place among the kept nodes, not in the list: the
  // document point and the blank one take no number, so "first" is 0. The point {B} still uses up
  // 1, so "third" is 2. Text is trimmed.
  EXPECT_EQ(collect_data_points(root), (std::vector<DiagramNode>{
                                           {"0", "first"}, {"{B}", "second"}, {"2", "third"}, {"3", "inner"}}));
}

TEST(DiagramNodes, DataPointWalksAreBounded) {
  std::string many;
  for (int i = 0; i < 5000; ++i) many += point("", "n" + std::to_string(i));
  const std::vector<DiagramNode> nodes = collect_data_points(data_part(many));
  ASSERT_EQ(nodes.size(), kMaxDiagramNodes);
  // Nodes are kept from the front until the limit; numbering from 0 makes 4095 the last of 4096.
  EXPECT_EQ(nodes.back(), (DiagramNode{"4095", "n4095"}));

  // Points nested inside points: each is a node with the text below it, down to 32 levels.
  std::string nested;
  // Each point stays open, so the next one becomes its child and point i lies on level i + 2. Its
  // digit is i % 10.
  for (int i = 0; i < 60; ++i) nested += "<dgm:pt><dgm:t>" + std::to_string(i % 10) + "</dgm:t>";
  for (int i = 0; i < 60; ++i) nested += "</dgm:pt>";
  const std::vector<DiagramNode> deep = collect_data_points(data_part(nested));
  // The root is level 0 and the list level 1, so the points on levels 2 to 32 are read; each
  // point's own walk takes the texts of the points below it within its own 32 levels.
  ASSERT_EQ(deep.size(), 31u);
  // Seen from the first point, point i is on level i and its text on level i + 1, so level 32 is
  // reached by the text of point 31: 32 digits in all.
  EXPECT_EQ(deep.front().text, "01234567890123456789012345678901");
  // The last node is point 30, with points 30 to 59 at or below it. That is 30 digits, fewer than
  // its own 32 levels would allow.
  EXPECT_EQ(deep.back().text, "012345678901234567890123456789");
}

const XmlElement& shape_tree(const std::string& members) {
  return read_fixture(std::string("<dsp:spTree") + kNamespaces + "><dsp:nvGrpSpPr/><dsp:grpSpPr/>" + members +
                      "</dsp:spTree>");
}

// The element name selects the kind of shape, but the id always sits in dsp:nvSpPr, also for
// connectors.
std::string shape(const std::string& id, const std::string& inner, const std::string& name = "sp") {
  return "<dsp:" + name + "><dsp:nvSpPr><dsp:cNvPr id=\"" + id + "\" name=\"S" + id + "\"/></dsp:nvSpPr>" + inner +
         "</dsp:" + name + ">";
}

TEST(DiagramNodes, ShapeIdsKeepTheElementsOfAnIdInOrder) {
  const XmlElement& tree = shape_tree(shape("1", "<a:first/>") + shape("2", "") + shape("1", "<a:second/>") +
                                      R"(<dsp:sp><dsp:nvSpPr><dsp:cNvPr name="no id"/></dsp:nvSpPr></dsp:sp>)");
  const DiagramShapeIds ids = collect_shape_ids(tree);
  // The shape without an id gets no entry, and the two elements of id "1" share one entry in
  // document order.
  ASSERT_EQ(ids.size(), 2u);
  ASSERT_EQ(ids.at("1").size(), 2u);
  EXPECT_NE(child_by_local_name(ids.at("1")[1]->children, "second"), nullptr);

  std::string many;
  for (int i = 0; i < 5000; ++i) many += shape(std::to_string(i), "");
  // The limit applies to distinct ids, since each of the 5000 shapes has its own.
  EXPECT_EQ(collect_shape_ids(shape_tree(many)).size(), kMaxDiagramShapeIds);
}

// Gives one line per shape: its type, its text as JSON or "-", and " path" if it has a geometry
// path. A scene without a root is passed on as null.
std::string flattened(const XmlElement& tree) {
  DrawingScene scene = read_drawing_scene(tree);
  const std::vector<Shape> shapes = flatten_scene_shapes(scene.root ? &*scene.root : nullptr, collect_shape_ids(tree));
  std::string out;
  for (const Shape& s : shapes) {
    out += s.shape_type + " " + (s.text_body ? json::to_json_text(s.text_body->content) : "-") +
           (s.geometry_path ? " path" : "") + "\n";
  }
  return out;
}

// Font size goes from hundredths of a point to half points, so 1800 becomes 36. The second
// paragraph has a run without text and is dropped. A connector without a preset becomes
// straightConnector1 and gets a path, while one with a preset keeps its type and gets none.
TEST(DiagramNodes, SceneShapesTakeTheirElementsTextAndConnectorsTheirGeometry) {
  const std::string text =
      R"(<dsp:txBody><a:bodyPr/><a:p><a:pPr algn="ctr"/><a:r><a:rPr lang="en-US" b="1" sz="1800"/><a:t>Bold</a:t></a:r></a:p>)"
      R"(<a:p><a:r><a:t></a:t></a:r></a:p></dsp:txBody>)";
  const XmlElement& tree = shape_tree(
      shape("1", R"(<dsp:spPr><a:prstGeom prst="ellipse"/></dsp:spPr>)" + text) +
      shape("2", "", "cxnSp") + shape("3", R"(<dsp:spPr><a:prstGeom prst="bentConnector3"/></dsp:spPr>)", "cxnSp") +
      shape("4", R"(<dsp:txBody><a:bodyPr lIns="5"/><a:p/></dsp:txBody>)"));
  EXPECT_EQ(flattened(tree),
            "ellipse "
            R"([{"content":[{"content":[{"text":"Bold","type":"text"}],"formatting":{"bold":true,"fontSize":36.0,)"
            R"("language":{"latin":"en-US"}},"type":"run"}],"formatting":{"alignment":"center"},"type":"paragraph"}])"
            "\nstraightConnector1 - path\nbentConnector3 -\n"
            // Without a paragraph that holds a run the shape keeps the text body it was read with.
            "rect []\n");
}

// The first shape with an id takes the first element of that id, the second shape the second, and
// so on; using the id alone would give all three the text "one".
TEST(DiagramNodes, ShapesOfOneIdTakeTheElementsOfThatIdInTurn) {
  // As producers write them: every shape of the part has the id 0.
  const auto text = [](const std::string& t) { return "<dsp:txBody><a:p><a:r><a:t>" + t + "</a:t></a:r></a:p></dsp:txBody>"; };
  const XmlElement& tree = shape_tree(shape("0", text("one")) + shape("0", text("two")) + shape("0", text("three")));
  EXPECT_EQ(flattened(tree),
            R"(rect [{"content":[{"content":[{"text":"one","type":"text"}],"type":"run"}],"formatting":{"alignment":"left"},"type":"paragraph"}])" "\n"
            R"(rect [{"content":[{"content":[{"text":"two","type":"text"}],"type":"run"}],"formatting":{"alignment":"left"},"type":"paragraph"}])" "\n"
            R"(rect [{"content":[{"content":[{"text":"three","type":"text"}],"type":"run"}],"formatting":{"alignment":"left"},"type":"paragraph"}])" "\n");
}

TEST(DiagramNodes, ShapesNamingOneElementShareItsText) {
  // Word shapes are scene shapes the id map does not hold: past the one element of their id (a
  // connector without a preset), they all take its text, read once and shared, and its geometry.
  std::string members = shape("7", "<dsp:txBody><a:p><a:r><a:t>" + std::string(1000, 'x') + "</a:t></a:r></a:p></dsp:txBody>", "cxnSp");
  // One connector and 49 wsp shapes make the 50 shapes expected below.
  for (int i = 0; i < 49; ++i) members += shape("7", "", "wsp");
  const XmlElement& tree = shape_tree(members);
  DrawingScene scene = read_drawing_scene(tree);
  const std::vector<Shape> shapes = flatten_scene_shapes(&*scene.root, collect_shape_ids(tree));
  ASSERT_EQ(shapes.size(), 50u);
  for (const Shape& s : shapes) {
    // Tests that the body is the same shared object, which equal text alone would not prove.
    EXPECT_TRUE(s.text_body.shares_with(shapes.front().text_body));
    EXPECT_EQ(s.shape_type, "straightConnector1");
  }
  // The scene's own shapes are changed in place, sharing the same text.
  EXPECT_TRUE((*scene.root->children)[2].shape->text_body.shares_with(shapes.front().text_body));
}

// Returns "none" where the conversion yields no value, as for a paragraph without run text.
std::string paragraph(const std::string& inner) {
  const XmlElement& p = read_fixture(std::string("<a:p") + kNamespaces + ">" + inner + "</a:p>");
  auto value = drawingml_paragraph_value(p.children);
  return value ? json::to_json_text(*value) : "none";
}

TEST(DiagramNodes, ParagraphsBecomeParagraphValues) {
  // A break becomes a run holding a newline and a field becomes an ordinary run. The alignment
  // "dist" has no counterpart here and falls back to left.
  EXPECT_EQ(paragraph(R"(<a:pPr algn="dist"/><a:r><a:t>a</a:t></a:r><a:br/><a:fld type="x"><a:t>b</a:t></a:fld>)"),
            R"({"content":[{"content":[{"text":"a","type":"text"}],"type":"run"},)"
            R"({"content":[{"text":"\n","type":"text"}],"type":"run"},)"
            R"({"content":[{"text":"b","type":"text"}],"type":"run"}],"formatting":{"alignment":"left"},"type":"paragraph"})");
  // A run with empty text does not count, so nothing is left to make a paragraph from.
  EXPECT_EQ(paragraph(R"(<a:pPr/><a:r><a:t></a:t></a:r><a:endParaRPr/>)"), "none");
  struct Case {
    const char* alignment;
    const char* expected;
  };
  for (const Case& c : {Case{"r", "right"}, Case{"just", "both"}, Case{"ctr", "center"}, Case{"l", "left"}}) {
    EXPECT_NE(paragraph(std::string(R"(<a:pPr algn=")") + c.alignment + R"("/><a:r><a:t>x</a:t></a:r>)")
                  .find(std::string(R"("alignment":")") + c.expected + "\""),
              std::string::npos)
        << c.alignment;
  }
}

TEST(DiagramNodes, RunFormattingKeepsWhatTheRunStates) {
  // The paragraph has a formatting of its own, written after its runs. The first match therefore
  // belongs to the run only if it comes before the run's type; otherwise the run has none. This
  // depends on the JSON writing content, formatting and type in that order, and on there being a
  // single run.
  const auto formatting = [](const std::string& properties) {
    const std::string p = paragraph("<a:r>" + properties + "<a:t>x</a:t></a:r>");
    const size_t at = p.find(R"("formatting":)");
    return at < p.find(R"("type":"run")") ? p.substr(at, p.find(R"(,"type":"run")") - at) : "none";
  };
  // A false bold, an italic "true" and an unreadable size are tested together here, and the run
  // ends up with no formatting at all.
  EXPECT_EQ(formatting(R"(<a:rPr b="0" i="true" sz="big"/>)"), "none");
  // The latin typeface fills both ascii and hAnsi, the cs typeface just its own slot, and 2400
  // hundredths of a point become 48 half points.
  EXPECT_EQ(formatting(R"(<a:rPr i="1" sz="2400"><a:latin typeface="Calibri"/><a:cs typeface="Arial"/></a:rPr>)"),
            R"("formatting":{"fontFamily":{"ascii":"Calibri","cs":"Arial","hAnsi":"Calibri"},"fontSize":48.0,"italic":true})");
  EXPECT_EQ(formatting(R"(<a:rPr><a:ea typeface="MS Mincho"/><a:solidFill><a:schemeClr val="tx1"/></a:solidFill></a:rPr>)"),
            R"("formatting":{"color":{"themeColor":"text1"},"fontFamily":{"eastAsia":"MS Mincho"}})");
  // A fill without a colour still counts: the run has an empty formatting.
  EXPECT_EQ(formatting(R"(<a:rPr><a:solidFill><a:bogusClr/></a:solidFill></a:rPr>)"), R"("formatting":{})");
}

}  // namespace
}  // namespace qmd::docx::diagram_nodes_test
