/*
 * Reads diagram drawings from a paragraph and checks the shape, the opaque drawing or the error
 * that results. Each test puts data, layout and drawing parts into a DiagramStory, which supplies
 * the relationships and the budget, and passes runs to read_inline_content. A drawing part gives
 * the shapes directly; without one, the data part's texts are laid out in boxes by the kind of
 * layout, and a diagram with neither stays opaque. Warnings gather in the story's diagram table
 * across reads, so tests that count them depend on what was read before.
 */
#include "docx_read/diagram_reader.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_model/drawing_shape_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_read/diagram_nodes.hpp"
#include "docx_read/inline_content_reader.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::docx::diagram_reader_test {
namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;
using namespace qmd::opc;

constexpr const char* kNamespaces =
    R"( xmlns:w="urn:w" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:r="urn:r" xmlns:dgm="urn:dgm" xmlns:dsp="urn:dsp")";
constexpr const char* kDiagramType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData";

// The default ids are those the DiagramStory constructor registers. The r:qs and r:cs ids have no
// relationship there, and the expected results hold without them.
std::string diagram_run(const std::string& data_id = "rIdDm", const std::string& layout_id = "rIdLo",
                        const std::string& extent = R"(<wp:extent cx="5486400" cy="3200400"/>)") {
  return "<w:r><w:drawing><wp:inline>" + extent + R"(<wp:docPr id="3" name="Diagram 1" descr="Steps"/>)"
         R"(<a:graphic><a:graphicData uri="urn:dgm"><dgm:relIds r:dm=")" + data_id + R"(" r:lo=")" + layout_id +
         R"(" r:qs="rIdQs" r:cs="rIdCs"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
}

std::string data_part(const std::vector<std::string>& texts) {
  // The point of type "doc" carries the text "whole", which appears in none of the expected boxes:
  // a reader that took it for a node would add one box to each result.
  std::string points = R"(<dgm:pt modelId="{0}" type="doc"><dgm:t><a:p><a:r><a:t>whole</a:t></a:r></a:p></dgm:t></dgm:pt>)";
  for (size_t i = 0; i < texts.size(); ++i) {
    // Model ids start at {1} because {0} is the document point. The text goes into the XML
    // unescaped, so callers must pass text without markup characters.
    points += R"(<dgm:pt modelId="{)" + std::to_string(i + 1) + R"(}"><dgm:prSet/><dgm:t><a:bodyPr/><a:p><a:r><a:t>)" +
              texts[i] + "</a:t></a:r></a:p></dgm:t></dgm:pt>";
  }
  // The one connection joins the document point to the first text, whatever the number of texts.
  // With four texts the other three are connected to nothing, yet the tests expect a box for each.
  return std::string("<dgm:dataModel") + kNamespaces + "><dgm:ptLst>" + points +
         R"(</dgm:ptLst><dgm:cxnLst><dgm:cxn modelId="{9}" srcId="{0}" destId="{1}"/></dgm:cxnLst></dgm:dataModel>)";
}

// Only the uniqueId varies, and it is what the tests use to choose the layout kind.
std::string layout_part(const std::string& unique_id) {
  return R"(<dgm:layoutDef xmlns:dgm="urn:dgm" uniqueId=")" + unique_id + R"("><dgm:title val=""/></dgm:layoutDef>)";
}

// One shape whose values are easy to follow into the JSON: offset 100,200 and extent 300 by 400
// are kept as they are, and sz="1800", in hundredths of a point, becomes a font size of 36
// half-points.
const std::string kDrawingPart =
    std::string("<dsp:drawing") + kNamespaces + "><dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/></dsp:nvGrpSpPr>"
    R"(<dsp:grpSpPr/><dsp:sp modelId="{1}"><dsp:nvSpPr><dsp:cNvPr id="0" name=""/></dsp:nvSpPr><dsp:spPr>)"
    R"(<a:xfrm><a:off x="100" y="200"/><a:ext cx="300" cy="400"/></a:xfrm><a:prstGeom prst="roundRect"><a:avLst/></a:prstGeom>)"
    R"(<a:solidFill><a:schemeClr val="accent1"/></a:solidFill></dsp:spPr><dsp:txBody><a:bodyPr/><a:p><a:pPr algn="ctr"/>)"
    R"(<a:r><a:rPr lang="en-US" sz="1800"/><a:t>Plan</a:t></a:r></a:p></dsp:txBody></dsp:sp></dsp:spTree></dsp:drawing>)";

// The shape of the paragraph's run `index`, when it holds one item and that is a shape.
const Shape* shape_of(const InlineItems& items, size_t index) {
  // An index past the end, or an item that is not an inline run, throws instead of giving null.
  // The pointer returned points into `items` and must not outlive it.
  const auto& content = std::get<docx::Run>(std::get<InlineNode>(items.at(index))).content;
  const auto* item = content.size() == 1 ? std::get_if<ShapeItem>(&content.front()) : nullptr;
  return item ? &*item->shape : nullptr;
}

// A story whose relationships name a diagram's parts, with the package's diagram table.
struct DiagramStory {
  // Must be declared before the budget that is built from it. A test lowers a limit after
  // construction and expects the next read to obey it, so the budget has to see this object and
  // not a snapshot of it.
  ParseLimits limits;
  ParseBudget budget{limits};
  RelationshipMap relationships;
  // Both the store of parts and the place where warnings and layout classes are found after a
  // read.
  DiagramTable diagrams;

  DiagramStory() {
    // Targets are relative to the part being read: from word/document.xml, "diagrams/data1.xml"
    // becomes "word/diagrams/data1.xml", the path under which the tests store it.
    relationships.put(Relationship{"rIdDm", kDiagramType, "diagrams/data1.xml", {}});
    relationships.put(Relationship{"rIdLo", "layout", "diagrams/layout1.xml", {}});
    // The file name has no number, so there is nothing from which to derive a drawing part's name.
    relationships.put(Relationship{"rIdBare", kDiagramType, "diagrams/data.xml", {}});
    // External, although its address ends like the name of a real part; it must not be matched
    // with the one in the package.
    relationships.put(Relationship{"rIdWeb", kDiagramType, "http://example.com/data1.xml", TargetMode::External});
  }

  // Puts the part into the table directly, without the normalising that building from package
  // entries does, so the path must already be in its final form. Returns the story so that calls
  // can be chained.
  DiagramStory& part(std::string path, std::string xml) {
    diagrams.put(std::move(path), std::make_shared<const std::string>(std::move(xml)));
    return *this;
  }

  Result<InlineItems, PackageError> read(const std::string& runs, bool with_relationships = true) {
    InlineReadContext ctx;
    // The context only points at the story's members, so successive reads share one budget and one
    // diagram table.
    ctx.budget = &budget;
    ctx.part_name = "word/document.xml";
    ctx.relationships = with_relationships ? &relationships : nullptr;
    ctx.diagrams = &diagrams;
    const XmlElement& p = read_fixture(std::string("<w:p") + kNamespaces + ">" + runs + "</w:p>");
    return read_inline_content(p, ctx, 0, false);
  }

  // The compact JSON of the paragraph's items, or the error.
  std::string json(const std::string& runs, bool with_relationships = true) {
    auto r = read(runs, with_relationships);
    return r.ok() ? json::to_json_text(*r) : package_error_display(r.error());
  }

  // The kind of the run's one item, and its shape's child boxes as type and geometry.
  std::string summary(const std::string& runs = diagram_run()) {
    auto r = read(runs);
    if (!r.ok()) return package_error_display(r.error());
    const Shape* shape = shape_of(*r, 0);
    // "opaque" stands for any run that does not hold exactly one shape, an empty run included;
    // tests that need to tell these apart compare the JSON.
    if (!shape) return "opaque";
    std::string out;
    // A shape without children gives an empty text. Each child must have an offset, since it is
    // dereferenced without a check.
    for (const Shape& box : shape->children.value_or(std::vector<Shape>{})) {
      out += box.shape_type + " " + json::to_json_text(*box.offset) + " " + json::to_json_text(box.size) + "\n";
    }
    return out;
  }
};

TEST(DiagramReader, ADrawingPartGivesTheGroupOfItsShapes) {
  DiagramStory story;
  // The data part must exist for the diagram to be read, but its text "ignored" does not show up:
  // with a drawing part, the text comes from the drawn shape, here "Plan".
  story.part("word/diagrams/data1.xml", data_part({"ignored"})).part("word/diagrams/drawing1.xml", kDrawingPart);
  // The layout part is never consulted: there is none, and no warning.
  EXPECT_EQ(
      story.json(diagram_run()),
      R"J([{"type":"run","content":[{"type":"shape","shape":{"type":"shape","shapeType":"rect","size":{"width":5486400.0,"height":3200400.0},)J"
      R"J("fill":{"type":"none"},"outline":{"width":0.0},"children":[{"type":"shape","shapeType":"roundRect","id":"0","name":"",)J"
      R"J("size":{"width":300.0,"height":400.0},"offset":{"x":100.0,"y":200.0},"fill":{"type":"solid","color":{"themeColor":"accent1"}},)J"
      R"J("transform":{"rotation":0.0},"textBody":{"content":[{"content":[{"content":[{"text":"Plan","type":"text"}],)J"
      R"J("formatting":{"fontSize":36.0,"language":{"latin":"en-US"}},"type":"run"}],"formatting":{"alignment":"center"},"type":"paragraph"}]},)J"
      R"J("textBodyProperties":{"margins":{}}}],"scene":{"version":1.0,"root":{"kind":"group","id":"0","name":"",)J"
      R"J("children":[{"kind":"shape","id":"0","name":"",)J"
      R"J("shape":{"type":"shape","shapeType":"roundRect","id":"0","name":"","size":{"width":300.0,"height":400.0},"offset":{"x":100.0,"y":200.0},)J"
      R"J("fill":{"type":"solid","color":{"themeColor":"accent1"}},"transform":{"rotation":0.0},"textBody":{"content":[{"content":[{"content":)J"
      R"J([{"text":"Plan","type":"text"}],"formatting":{"fontSize":36.0,"language":{"latin":"en-US"}},"type":"run"}],)J"
      R"J("formatting":{"alignment":"center"},"type":"paragraph"}]},"textBodyProperties":{"margins":{}}},)J"
      R"J("transform":{"offsetX":100.0,"offsetY":200.0,"width":300.0,"height":400.0,"rotation":0.0}}],)J"
      R"J("transform":{"offsetX":0.0,"offsetY":0.0,"rotation":0.0}},"description":"Steps"},"description":"Steps"}}]}])J");
  EXPECT_TRUE(story.diagrams.warnings.empty());

  // Stored under another letter case, the drawing part is still found.
  DiagramStory other_case;
  // The table itself compares paths exactly, so the reader has to look for the drawing part
  // without regard to case for this to succeed.
  other_case.part("word/diagrams/data1.xml", data_part({"ignored"})).part("word/diagrams/Drawing1.XML", kDrawingPart);
  EXPECT_EQ(other_case.json(diagram_run()), story.json(diagram_run()));
}

TEST(DiagramReader, WithoutADrawingPartTheLayoutChoosesTheFallback) {
  const std::vector<std::string> four = {"Plan", "Build", "Test", "Ship"};
  DiagramStory story;
  // The diagram read first uses data1.xml, for which there is no drawing1.xml, so the choice falls
  // to the layout.
  story.part("word/diagrams/data1.xml", data_part(four))
      .part("word/diagrams/layout1.xml", layout_part("urn:microsoft.com/office/officeart/2005/8/layout/default"))
      // A drawing part beside a data part without a number is never looked for.
      .part("word/diagrams/data.xml", data_part(four))
      .part("word/diagrams/drawing.xml", kDrawingPart);
  // "default" names no layout kind: the fallback is refused.
  EXPECT_EQ(story.summary(), "opaque");
  EXPECT_EQ(story.diagrams.warnings, std::vector<std::string>{std::string(kDiagramLayoutUnsupportedWarning)});

  struct Case {
    const char* layout;
    std::string boxes;
  };
  // The frame is 5486400 by 3200400. Lists and chevrons fill one row: four widths of 1143000 and
  // five gaps of 182880 make up 5486400, and a height of 1440180 centred leaves 880110 above. In a
  // hierarchy the first text stands alone on top, centred at (5486400 - 2084832) / 2 = 1700784,
  // and the others share the row below. The y ending in .9999999998 is double rounding, so
  // reordering that arithmetic can change the expected text. "HIERARCHY1" shows that case does not
  // matter.
  const Case cases[] = {
      {"urn:microsoft.com/office/officeart/2005/8/layout/vList2",
       R"(roundRect {"x":182880.0,"y":880110.0} {"width":1143000.0,"height":1440180.0})" "\n"
       R"(roundRect {"x":1508760.0,"y":880110.0} {"width":1143000.0,"height":1440180.0})" "\n"
       R"(roundRect {"x":2834640.0,"y":880110.0} {"width":1143000.0,"height":1440180.0})" "\n"
       R"(roundRect {"x":4160520.0,"y":880110.0} {"width":1143000.0,"height":1440180.0})" "\n"},
      {"urn:microsoft.com/office/officeart/2005/8/layout/hChevron3",
       R"(chevron {"x":182880.0,"y":880110.0} {"width":1143000.0,"height":1440180.0})" "\n"
       R"(chevron {"x":1508760.0,"y":880110.0} {"width":1143000.0,"height":1440180.0})" "\n"
       R"(chevron {"x":2834640.0,"y":880110.0} {"width":1143000.0,"height":1440180.0})" "\n"
       R"(chevron {"x":4160520.0,"y":880110.0} {"width":1143000.0,"height":1440180.0})" "\n"},
      {"urn:microsoft.com/office/officeart/2005/8/layout/HIERARCHY1",
       R"(roundRect {"x":1700784.0,"y":256032.0} {"width":2084832.0,"height":704088.0})" "\n"
       R"(roundRect {"x":182880.0,"y":1856231.9999999998} {"width":1584960.0,"height":704088.0})" "\n"
       R"(roundRect {"x":1950720.0,"y":1856231.9999999998} {"width":1584960.0,"height":704088.0})" "\n"
       R"(roundRect {"x":3718560.0,"y":1856231.9999999998} {"width":1584960.0,"height":704088.0})" "\n"},
  };
  for (const Case& c : cases) {
    // A fresh story for each case keeps one layout's warnings out of the next.
    DiagramStory s;
    s.part("word/diagrams/data1.xml", data_part(four)).part("word/diagrams/layout1.xml", layout_part(c.layout));
    EXPECT_EQ(s.summary(), c.boxes) << c.layout;
    EXPECT_TRUE(s.diagrams.warnings.empty());
  }
  DiagramStory bare;
  // drawing.xml would give a single box with the text "Plan"; getting the four list boxes instead
  // shows that it was passed over.
  bare.part("word/diagrams/data.xml", data_part(four)).part("word/diagrams/drawing.xml", kDrawingPart);
  bare.part("word/diagrams/layout1.xml", layout_part("basicList"));
  EXPECT_EQ(bare.summary(diagram_run("rIdBare")), cases[0].boxes);
}

TEST(DiagramReader, AListFallbackReadsInFull) {
  DiagramStory story;
  story.part("word/diagrams/data1.xml", data_part({"A"})).part("word/diagrams/layout1.xml", layout_part("list"));
  EXPECT_EQ(
      story.json(diagram_run("rIdDm", "rIdLo", R"(<wp:extent cx="1000" cy="1000"/>)")),
      R"J([{"type":"run","content":[{"type":"shape","shape":{"type":"shape","shapeType":"rect","size":{"width":1000.0,"height":1000.0},)J"
      R"J("fill":{"type":"none"},"outline":{"width":0.0},"children":[{"type":"shape","shapeType":"roundRect","size":{"width":920.0,"height":450.0},)J"
      R"J("offset":{"x":40.0,"y":275.0},"fill":{"type":"solid","color":{"themeColor":"accent1"}},"outline":{"width":9525.0,"color":{"themeColor":"dk1"}},)J"
      R"J("textBody":{"content":[{"content":[{"content":[{"text":"A","type":"text"}],"type":"run"}],"formatting":{"alignment":"center"},)J"
      R"J("type":"paragraph"}]}}],"scene":{"version":1.0,"description":"Steps"},"description":"Steps"}}]}])J");
}

TEST(DiagramReader, ASkippedDiagramKeepsItsDrawingAndWarns) {
  struct Case {
    const char* name;
    std::string data;
    std::string layout;
    std::vector<std::string_view> warnings;
  };
  // Contains both words, and "hierarchy" alone would be accepted, so the expected warning shows
  // that the cycle test is made first.
  const std::string cycle_and_hierarchy = layout_part("hierarchy inside a cycle");
  // Missing or unsupported parts warn, while data that is present but yields no text is kept
  // without a warning. That holds for a blank text and for a part with only an XML declaration,
  // which is not treated as a parse error either.
  const Case cases[] = {
      {"no data part", "", layout_part("list"), {kDiagramWithoutDataWarning}},
      {"no layout part", data_part({"a"}), "", {kDiagramLayoutUnsupportedWarning}},
      {"cycles come first", data_part({"a"}), cycle_and_hierarchy, {kDiagramLayoutUnsupportedWarning}},
      {"no node with text", data_part({" "}), layout_part("list"), {}},
      {"no root", "<?xml version=\"1.0\"?>", layout_part("list"), {}},
  };
  for (const Case& c : cases) {
    DiagramStory story;
    // An empty text in a case means that the part is left out of the table, not that it is stored
    // empty.
    if (!c.data.empty()) story.part("word/diagrams/data1.xml", c.data);
    if (!c.layout.empty()) story.part("word/diagrams/layout1.xml", c.layout);
    // Compares only up to the start of the kept XML, which is enough to tell the item's kind.
    EXPECT_TRUE(story.json(diagram_run()).starts_with(R"J([{"type":"run","content":[{"type":"opaqueDrawing","kind":"drawing","xml")J"))
        << c.name;
    EXPECT_EQ(story.diagrams.warnings, std::vector<std::string>(c.warnings.begin(), c.warnings.end())) << c.name;
  }
  // An id naming nothing and a target outside the package are parts that do not exist.
  DiagramStory story;
  story.part("word/diagrams/data1.xml", data_part({"a"})).part("word/diagrams/layout1.xml", layout_part("list"));
  EXPECT_EQ(story.summary(diagram_run("rIdNone")), "opaque");
  EXPECT_EQ(story.summary(diagram_run("rIdWeb")), "opaque");
  // One warning for each of the two reads above.
  EXPECT_EQ(story.diagrams.warnings.size(), 2u);
  // Read without relationships, a diagram gives nothing and says nothing.
  EXPECT_EQ(story.json(diagram_run(), false), R"([{"type":"run","content":[]}])");
  EXPECT_EQ(story.diagrams.warnings.size(), 2u);
}

TEST(DiagramReader, PartsThatDoNotParseFailTheRead) {
  DiagramStory bad_drawing;
  // The data part is well formed, but a drawing part that exists and is broken fails the whole
  // read; it is not treated as absent.
  bad_drawing.part("word/diagrams/data1.xml", data_part({"a"})).part("word/diagrams/drawing1.xml", "<dsp:drawing><oops></dsp:drawing>");
  EXPECT_EQ(bad_drawing.json(diagram_run()).substr(0, 36), "malformed XML in SmartArt drawing at");
  DiagramStory bad_data;
  // A document type declaration is refused as unsafe, a different error from malformed XML.
  bad_data.part("word/diagrams/data1.xml", "<!DOCTYPE d><d/>").part("word/diagrams/layout1.xml", layout_part("list"));
  EXPECT_EQ(bad_data.json(diagram_run()).substr(0, 27), "unsafe XML in SmartArt data");
  // The parts draw on the open's budget.
  DiagramStory small;
  // Set after the budget was built, yet before anything is read. The data part's namespace
  // declarations alone are longer than 100 bytes.
  small.limits.xml_bytes = 100;
  small.part("word/diagrams/data1.xml", data_part({"a"})).part("word/diagrams/layout1.xml", layout_part("list"));
  EXPECT_EQ(small.json(diagram_run()), "resource limit xmlBytes exceeded in SmartArt data");
}

TEST(DiagramReader, HostileDiagramsStayBounded) {
  // Very many points, each also nested in the next, and connections that form a cycle.
  std::vector<std::string> many;
  // With the nested points added below, the part holds over 6000 texts, far more than the boxes
  // expected.
  for (int i = 0; i < 6000; ++i) many.push_back("n" + std::to_string(i));
  std::string data = data_part(many);
  std::string cycle;
  // The remainder closes the ring: 999 connects back to 0, so a walk along the connections would
  // have no natural end.
  for (int i = 0; i < 1000; ++i) {
    cycle += R"(<dgm:cxn srcId="{)" + std::to_string(i) + R"(}" destId="{)" + std::to_string((i + 1) % 1000) + R"(}"/>)";
  }
  // The insertion relies on the closing tag being present in what data_part writes; if it were
  // missing, insert would throw.
  data.insert(data.find("</dgm:cxnLst>"), cycle);
  std::string nested;
  // Each point is opened inside the one before and has its own text, so the 200 closing tags
  // follow together.
  for (int i = 0; i < 200; ++i) nested += "<dgm:pt><dgm:t>x</dgm:t>";
  for (int i = 0; i < 200; ++i) nested += "</dgm:pt>";
  data.insert(data.find("</dgm:ptLst>"), nested);
  DiagramStory story;
  story.part("word/diagrams/data1.xml", data).part("word/diagrams/layout1.xml", layout_part("list"));
  auto r = story.read(diagram_run() + diagram_run());
  ASSERT_TRUE(r.ok()) << package_error_display(r.error());
  for (size_t i : {0, 1}) {
    const Shape* shape = shape_of(*r, i);
    ASSERT_NE(shape, nullptr);
    // Exactly the maximum: surplus nodes are cut off, and the diagram is neither refused nor
    // dropped.
    EXPECT_EQ(shape->children->size(), kMaxDiagramNodes);
  }
  // Two drawings naming one layout: its text is searched once.
  EXPECT_EQ(story.diagrams.layout_classes.size(), 1u);
}

}  // namespace
}  // namespace qmd::docx::diagram_reader_test
