/*
 * Opens a small package built in memory and checks what its SmartArt diagrams become, from zip
 * bytes to model, warnings and budget. The string helpers write the XML parts, diagram_package
 * joins them into one archive, and open_package reads it whole, so relationships, part lookup and
 * diagram reading are exercised together. One test compares item kinds, warnings and JSON; the
 * other measures what the package costs in XML events with and without its diagram parts within
 * reach. Ids in the drawings must agree with the relationship parts, except where a diagram is
 * meant to lack a part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_model/parsed_document_json.hpp"
#include "docx_read/diagram_reader.hpp"
#include "docx_read/header_footer_reader.hpp"
#include "docx_read/package_opener.hpp"
#include "opc/part_names.hpp"
#include "support/test_zip_builder.hpp"

namespace qmd::docx::diagram_opening_test {
namespace {

using namespace qmd::opc;
using testing::ZipBuilder;

// Starts with a space so that it can directly follow a tag name, as in "<w:document" +
// kNamespaces.
constexpr const char* kNamespaces =
    R"( xmlns:w="urn:w" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:r="urn:r" xmlns:dgm="urn:dgm" xmlns:dsp="urn:dsp")";

// Gives each diagram a run of its own, so four calls in a paragraph make four runs of one item.
// The extent of 1000 by 1000 is the frame in which the expected fallback box is placed.
std::string diagram(const std::string& data_id, const std::string& layout_id) {
  return R"(<w:r><w:drawing><wp:inline><wp:extent cx="1000" cy="1000"/><wp:docPr id="1" name="D"/><a:graphic>)"
         R"(<a:graphicData><dgm:relIds r:dm=")" + data_id + R"(" r:lo=")" + layout_id +
         R"("/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
}

std::string relationship(const std::string& id, std::string_view type, const std::string& target) {
  return R"(<Relationship Id=")" + id + R"(" Type=")" + std::string(type) + R"(" Target=")" + target + R"("/>)";
}

std::string data_part(const std::string& text) {
  return std::string("<dgm:dataModel") + kNamespaces + "><dgm:ptLst><dgm:pt><dgm:t><a:p><a:r><a:t>" + text +
         "</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst></dgm:dataModel>";
}

// A body with four diagrams (the first with a drawing part, the second a list without one, the
// third without a data part, the fourth of a cycle layout) and a header with one whose layout is
// missing.
std::string diagram_package() {
  // The second and fourth drawings share a data part and differ in layout alone, so only the
  // layout can explain why one becomes a shape and the other stays opaque.
  const std::string document =
      std::string("<w:document") + kNamespaces + "><w:body><w:p>" + diagram("rIdD1", "rIdL1") +
      diagram("rIdD2", "rIdL2") + diagram("rIdGone", "rIdL2") + diagram("rIdD2", "rIdCycle") +
      R"(</w:p><w:sectPr><w:headerReference w:type="default" r:id="rIdH"/></w:sectPr></w:body></w:document>)";
  // The header resolves ids through its own relationships part. That part lists rIdD2 but not
  // rIdNone, so the data is found and the layout is not.
  const std::string header =
      std::string("<w:hdr") + kNamespaces + "><w:p>" + diagram("rIdD2", "rIdNone") + "</w:p></w:hdr>";
  const std::string drawing =
      std::string("<dsp:drawing") + kNamespaces + R"(><dsp:spTree><dsp:sp><dsp:nvSpPr><dsp:cNvPr id="0" name=""/>)"
      R"(</dsp:nvSpPr><dsp:txBody><a:p><a:r><a:t>drawn</a:t></a:r></a:p></dsp:txBody></dsp:sp></dsp:spTree></dsp:drawing>)";
  // rIdGone does have a relationship, but its target data9.xml is not added to the archive. It
  // covers a dangling target, as opposed to an unknown id such as the header's rIdNone.
  const std::string rels = "<Relationships>" + relationship("rIdD1", "dm", "diagrams/data1.xml") +
                           relationship("rIdL1", "lo", "diagrams/layout1.xml") +
                           relationship("rIdD2", "dm", "diagrams/data2.xml") +
                           relationship("rIdL2", "lo", "diagrams/layout2.xml") +
                           relationship("rIdGone", "dm", "diagrams/data9.xml") +
                           relationship("rIdCycle", "lo", "diagrams/layout3.xml") +
                           relationship("rIdH", kHeaderRelationshipType, "header1.xml") + "</Relationships>";
  // No relationship names drawing1.xml, so it is reached through the number it shares with
  // data1.xml. data2.xml has no such partner and depends on its layout. layout1.xml names a cycle,
  // which is refused when consulted, so a shape without a warning for the first diagram shows that
  // the drawing part takes precedence.
  ZipBuilder b;
  b.add_stored("[Content_Types].xml", "<Types/>")
      .add_stored("_rels/.rels", "<Relationships>" + relationship("rId1", kOfficeDocumentType, "word/document.xml") +
                                     "</Relationships>")
      .add_deflated("word/document.xml", document)
      .add_stored("word/_rels/document.xml.rels", rels)
      .add_deflated("word/header1.xml", header)
      .add_stored("word/_rels/header1.xml.rels", "<Relationships>" + relationship("rIdD2", "dm", "diagrams/data2.xml") +
                                                     "</Relationships>")
      .add_deflated("word/diagrams/data1.xml", data_part("ignored"))
      .add_deflated("word/diagrams/drawing1.xml", drawing)
      .add_deflated("word/diagrams/layout1.xml", R"(<dgm:layoutDef uniqueId="cycle2"/>)")
      .add_deflated("word/diagrams/data2.xml", data_part("listed"))
      .add_deflated("word/diagrams/layout2.xml", R"(<dgm:layoutDef uniqueId="layout/vList2"/>)")
      .add_deflated("word/diagrams/layout3.xml", R"(<dgm:layoutDef uniqueId="layout/cycle4"/>)");
  return b.build();
}

std::vector<std::string> item_kinds(const std::vector<BlockContent>& blocks) {
  // Works on the JSON form: the first block's content gives the runs, and each run's content gives
  // the items whose type is collected. The finds are dereferenced unchecked, so the first block
  // must be a paragraph whose items all have a content list.
  std::vector<std::string> kinds;
  const json::Value value = json::to_json_value(blocks);
  for (const json::Value& item : value.as_array().at(0).as_object().find("content")->as_array()) {
    for (const json::Value& content : item.as_object().find("content")->as_array()) {
      kinds.push_back(content.as_object().find("type")->as_string());
    }
  }
  return kinds;
}

TEST(DiagramOpening, DiagramsOfEveryStoryReadWithTheirWarningsInOrder) {
  auto r = open_package(diagram_package(), OpenRequest{}, ParseLimits{});
  ASSERT_TRUE(r.ok()) << package_error_display(r.error());
  EXPECT_EQ(item_kinds(r->model.package.document.content),
            (std::vector<std::string>{"shape", "shape", "opaqueDrawing", "opaqueDrawing"}));
  // The two diagrams that became shapes add nothing. The body's third gives the missing data
  // warning, its fourth the layout warning, and the header's diagram the last one, so the body's
  // warnings stand before the header's.
  EXPECT_EQ(r->model.warnings, (std::vector<std::string>{std::string(kDiagramWithoutDataWarning),
                                                         std::string(kDiagramLayoutUnsupportedWarning),
                                                         std::string(kDiagramLayoutUnsupportedWarning)}));
  const std::string body = json::to_json_text(r->model.package.document.content);
  // The drawn text comes from the drawing part, the listed one from the data part's node.
  EXPECT_NE(body.find(R"({"text":"drawn","type":"text"})"), std::string::npos);
  // A single box in the 1000 by 1000 frame is centred: 40 + 920 + 40 across and 275 + 450 + 275
  // down.
  EXPECT_NE(body.find(
                R"({"type":"run","content":[{"type":"shape","shape":{"type":"shape","shapeType":"rect","size":{"width":1000.0,"height":1000.0},)"
                R"("fill":{"type":"none"},"outline":{"width":0.0},"children":[{"type":"shape","shapeType":"roundRect",)"
                R"("size":{"width":920.0,"height":450.0},"offset":{"x":40.0,"y":275.0},"fill":{"type":"solid","color":{"themeColor":"accent1"}},)"
                R"("outline":{"width":9525.0,"color":{"themeColor":"dk1"}},"textBody":{"content":[{"content":[{"content":)"
                R"([{"text":"listed","type":"text"}],"type":"run"}],"formatting":{"alignment":"center"},"type":"paragraph"}]}}],)"
                R"("scene":{"version":1.0}}}]})"),
            std::string::npos)
      << body;
}

// The fewest XML events that open the package.
uint64_t events_needed(const std::string& bytes) {
  // Binary search that relies on more events never turning a success into a failure. The answer
  // stays within low..high, and the midpoint is below high, so each step shrinks the range and
  // about 20 opens suffice. The upper bound itself is not tried: if no smaller limit opens the
  // package, 1 << 20 is returned as it is.
  uint64_t low = 1, high = 1 << 20;
  while (low < high) {
    ParseLimits limits;
    limits.xml_events = (low + high) / 2;
    if (open_package(bytes, OpenRequest{}, limits).ok()) high = limits.xml_events;
    else low = limits.xml_events + 1;
  }
  return low;
}

TEST(DiagramOpening, DiagramPartsDrawOnTheOpensBudget) {
  const std::string bytes = diagram_package();
  // The same package whose drawings find none of their parts: each is kept as its XML.
  std::string renamed = bytes;
  // Both names are 14 characters long, so every offset and length recorded in the archive stays
  // valid. Relationship targets begin with "diagrams/" and are left alone, which makes them point
  // at parts that no longer exist.
  for (size_t at = renamed.find("word/diagrams/"); at != std::string::npos; at = renamed.find("word/diagrams/", at)) {
    renamed.replace(at, 14, "word/elsewhere");
  }
  const uint64_t without_parts = events_needed(renamed);
  ParseLimits limits;
  // The limit is exactly what the renamed package needs, so the events of a single diagram part
  // are enough to exceed it.
  limits.xml_events = without_parts;
  ASSERT_TRUE(open_package(renamed, OpenRequest{}, limits).ok());
  auto r = open_package(bytes, OpenRequest{}, limits);
  ASSERT_FALSE(r.ok());
  // A position of 0 means that the message starts with this text.
  EXPECT_EQ(package_error_display(r.error()).find("resource limit xmlEvents exceeded"), 0u);
  EXPECT_GT(events_needed(bytes), without_parts);
}

}  // namespace
}  // namespace qmd::docx::diagram_opening_test
