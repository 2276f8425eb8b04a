// Packages with drawings opened end to end: the run items each kind becomes, text boxes in
// every story, and hostile drawings that must open in linear time or fail with their limit.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "docx_model/drawing_shape.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_read/drawing_scene.hpp"
#include "docx_read/package_opener.hpp"
#include "support/test_zip_builder.hpp"

namespace qmd::docx::drawings_opening_test {
namespace {

using namespace qmd::opc;

// One list serves both the main part and the header part, since each is parsed on its own and has
// to declare the prefixes it uses.
constexpr std::string_view kNs =
    R"( xmlns:w="urn:w" xmlns:r="urn:r" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:pic="urn:pic" xmlns:wps="urn:wps")"
    R"( xmlns:wpg="urn:wpg" xmlns:wpc="urn:wpc" xmlns:c="urn:c" xmlns:mc="urn:mc")"
    R"( xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office")";
// A relationship type is written as this prefix plus a short name such as image or header.
constexpr std::string_view kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The values are pasted in unescaped, so they must not contain quotes or markup characters.
std::string relationship(std::string_view id, std::string_view type, std::string_view target) {
  return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRelTypes) + std::string(type) +
         "\" Target=\"" + std::string(target) + "\"/>";
}

// A package whose body holds `body` and whose default header, when given, holds `header`; the
// main part has a picture, a chart part and a chart relationship whose part is missing.
std::string package(std::string_view body, std::string_view header = "") {
  // The Relationships element stays open here because a header may add an entry below; it is
  // closed where the part is written.
  std::string rels = "<Relationships>" + relationship("rIdPic", "image", "media/image1.png") +
                     relationship("rIdChart", "chart", "charts/chart1.xml") +
                     relationship("rIdGone", "chart", "charts/chart9.xml");
  // A header needs three things that agree: the section refers to rIdH, the relationship maps rIdH
  // to header1.xml, and a part exists under that name. Without a header this stays empty;
  // otherwise it goes after the content, as the last child of w:body.
  std::string sect;
  if (!header.empty()) {
    rels += relationship("rIdH", "header", "header1.xml");
    sect = R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/></w:sectPr>)";
  }
  testing::ZipBuilder b;
  // The officeDocument relationship in _rels/.rels names the main part by its path from the
  // package root, while the targets in document.xml.rels are relative to the word folder.
  b.add_stored("[Content_Types].xml", "<Types/>")
      .add_stored("_rels/.rels", "<Relationships>" + relationship("rId1", "officeDocument", "word/document.xml") +
                                     "</Relationships>")
      .add_deflated("word/document.xml", "<w:document" + std::string(kNs) + "><w:body>" + std::string(body) + sect +
                                             "</w:body></w:document>")
      .add_stored("word/_rels/document.xml.rels", rels + "</Relationships>")
      .add_stored("word/media/image1.png", "PNG")
      .add_deflated("word/charts/chart1.xml",
                    R"(<c:chartSpace xmlns:c="urn:c"><c:chart><c:plotArea><c:barChart><c:ser><c:val><c:numLit>)"
                    R"(<c:pt idx="0"><c:v>4</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>)");
  if (!header.empty()) {
    b.add_deflated("word/header1.xml", "<w:hdr" + std::string(kNs) + ">" + std::string(header) + "</w:hdr>");
  }
  return b.build();
}

// Runs the whole opening on a package built in memory. A failure comes back as a value and not as
// an exception, so a caller has to check ok() before using the result.
Result<OpenResult, PackageError> open(std::string_view body, std::string_view header = "",
                                      const ParseLimits& limits = {}) {
  return open_package(package(body, header), OpenRequest{}, limits);
}

// Wraps one item in a paragraph and a run. The result is block content, so it can go into the
// body, into the header or into another text box.
std::string run(std::string_view inner) { return "<w:p><w:r>" + std::string(inner) + "</w:r></w:p>"; }

// The placement is the same in each case that uses this: offsets 10 and 20 from the page, size 30
// by 40, id 3. A simplePos child is written each time, but the attribute that turns it on is left
// to the caller.
std::string anchor(std::string_view attributes, std::string_view wrap, std::string_view graphic_data) {
  return "<w:drawing><wp:anchor " + std::string(attributes) +
         R"(><wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="page"><wp:posOffset>10</wp:posOffset></wp:positionH>)"
         R"(<wp:positionV relativeFrom="page"><wp:posOffset>20</wp:posOffset></wp:positionV><wp:extent cx="30" cy="40"/>)" +
         std::string(wrap) + R"(<wp:docPr id="3" name="D"/><a:graphic><a:graphicData>)" + std::string(graphic_data) +
         "</a:graphicData></a:graphic></wp:anchor></w:drawing>";
}

// The id must match the image relationship that package writes, or the picture would come back
// without its data.
const std::string kPicture = R"(<pic:pic><pic:blipFill><a:blip r:embed="rIdPic"/></pic:blipFill></pic:pic>)";

// content has to be blocks such as paragraphs or tables, since it fills txbxContent. spPr is
// empty, so the rect type expected for these boxes is a default and does not come from the markup.
std::string text_box(std::string_view content) {
  return R"(<w:drawing><wp:inline><wp:extent cx="100" cy="50"/><wp:docPr id="7" name="Box"/><a:graphic><a:graphicData>)"
         R"(<wps:wsp><wps:spPr/><wps:txbx><w:txbxContent>)" + std::string(content) +
         "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing>";
}

// The compact JSON of the first run's items of the body's first paragraph.
std::string first_run_items(const OpenResult& opened) {
  // std::get throws when the first block is not a paragraph or its first inline is not a run, so a
  // wrong kind ends the test instead of giving other JSON. Neither list may be empty, because
  // front() does not check.
  const auto& paragraph = std::get<json::Shared<Paragraph>>(opened.model.package.document.content.front());
  return json::to_json_text(std::get<docx::Run>(std::get<InlineNode>(paragraph->content.front())).content);
}

TEST(DrawingsOpening, EachDrawingBecomesItsRunItem) {
  // inner is the content of a single run, and json is the full list of items expected from it, so
  // an extra item fails the case too.
  struct Case {
    const char* name;
    std::string inner;
    std::string json;
  };
  // The text must match exactly, so key order and the .0 on whole numbers matter. Some values are
  // converted: the angle 5400000 becomes 90, lumMod 50000 becomes 0.5 and alpha 38000 becomes
  // 0.38. Others stay as written, such as the stop position 100000 and the line width 12700. The
  // pictures carry the point 0,0 as simplePos in their position, while the shape leaves it out,
  // though both come from the same anchor builder.
  const Case cases[] = {
      {"square", anchor(R"(relativeHeight="2")", R"(<wp:wrapSquare wrapText="bothSides"/>)", kPicture),
       R"J([{"type":"drawing","image":{"type":"image","id":"3","name":"D","rId":"rIdPic","src":"data:image/png;base64,UE5H","mimeType":"image/png","filename":"image1.png","size":{"width":30.0,"height":40.0},"wrap":{"type":"square","wrapText":"bothSides"},"position":{"simplePos":{"x":0.0,"y":0.0},"relativeHeight":2.0,"horizontal":{"relativeTo":"page","posOffset":10.0},"vertical":{"relativeTo":"page","posOffset":20.0}}}}])J"},
      {"tight", anchor(R"(relativeHeight="2")", R"(<wp:wrapTight wrapText="left"><wp:wrapPolygon edited="0"><wp:start x="0" y="0"/><wp:lineTo x="5" y="5"/></wp:wrapPolygon></wp:wrapTight>)", kPicture),
       R"J([{"type":"drawing","image":{"type":"image","id":"3","name":"D","rId":"rIdPic","src":"data:image/png;base64,UE5H","mimeType":"image/png","filename":"image1.png","size":{"width":30.0,"height":40.0},"wrap":{"type":"tight","wrapText":"left","polygon":[{"x":0.0,"y":0.0},{"x":5.0,"y":5.0}]},"position":{"simplePos":{"x":0.0,"y":0.0},"relativeHeight":2.0,"horizontal":{"relativeTo":"page","posOffset":10.0},"vertical":{"relativeTo":"page","posOffset":20.0}}}}])J"},
      {"behind", anchor(R"(behindDoc="1" relativeHeight="2")", "<wp:wrapNone/>", kPicture),
       R"J([{"type":"drawing","image":{"type":"image","id":"3","name":"D","rId":"rIdPic","src":"data:image/png;base64,UE5H","mimeType":"image/png","filename":"image1.png","size":{"width":30.0,"height":40.0},"wrap":{"type":"behind"},"position":{"simplePos":{"x":0.0,"y":0.0},"relativeHeight":2.0,"behindDoc":true,"horizontal":{"relativeTo":"page","posOffset":10.0},"vertical":{"relativeTo":"page","posOffset":20.0}}}}])J"},
      {"in front", anchor(R"(behindDoc="0" relativeHeight="9")", "<wp:wrapNone/>", kPicture),
       R"J([{"type":"drawing","image":{"type":"image","id":"3","name":"D","rId":"rIdPic","src":"data:image/png;base64,UE5H","mimeType":"image/png","filename":"image1.png","size":{"width":30.0,"height":40.0},"wrap":{"type":"inFront"},"position":{"simplePos":{"x":0.0,"y":0.0},"relativeHeight":9.0,"horizontal":{"relativeTo":"page","posOffset":10.0},"vertical":{"relativeTo":"page","posOffset":20.0}}}}])J"},
      {"shape with outline and effects",
       anchor(R"(relativeHeight="2")", "<wp:wrapNone/>",
              R"(<wps:wsp><wps:spPr><a:prstGeom prst="ellipse"/><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs>)"
              R"(<a:gs pos="100000"><a:schemeClr val="accent1"><a:lumMod val="50000"/></a:schemeClr></a:gs></a:gsLst><a:lin ang="5400000"/></a:gradFill>)"
              R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="0000FF"/></a:solidFill><a:prstDash val="dash"/></a:ln>)"
              R"(<a:effectLst><a:outerShdw blurRad="40000" dist="20000" dir="5400000"><a:srgbClr val="000000"><a:alpha val="38000"/></a:srgbClr></a:outerShdw>)"
              R"(<a:glow rad="63500"><a:schemeClr val="accent2"/></a:glow></a:effectLst></wps:spPr><wps:bodyPr/></wps:wsp>)"),
       R"J([{"type":"shape","shape":{"type":"shape","shapeType":"ellipse","id":"3","name":"D","size":{"width":30.0,"height":40.0},"position":{"relativeHeight":2.0,"horizontal":{"relativeTo":"page","posOffset":10.0},"vertical":{"relativeTo":"page","posOffset":20.0}},"wrap":{"type":"inFront"},"fill":{"type":"gradient","gradient":{"type":"linear","angle":90.0,"stops":[{"position":0.0,"color":{"rgb":"FF0000"}},{"position":100000.0,"color":{"themeColor":"accent1","luminanceModulation":0.5}}]}},"outline":{"width":12700.0,"color":{"rgb":"0000FF"},"style":"dash"},"textBody":{"content":[]},"scene":{"version":1.0},"effects":[{"kind":"shadow","color":{"rgb":"000000","alpha":0.38},"blurRadius":40000.0,"distance":20000.0,"direction":90.0,"rawName":"outerShdw"},{"kind":"glow","color":{"themeColor":"accent2"},"blurRadius":63500.0}],"textBodyProperties":{"margins":{}},"relativeHeight":2.0}}])J"},
      {"canvas",
       R"(<w:drawing><wp:inline><wp:extent cx="30" cy="40"/><wp:docPr id="4" name="C"/><a:graphic><a:graphicData>)"
       R"(<wpc:wpc><wpc:bg/><wps:wsp><wps:spPr><a:xfrm><a:off x="1" y="2"/><a:ext cx="3" cy="4"/></a:xfrm><a:prstGeom prst="rect"/></wps:spPr></wps:wsp></wpc:wpc>)"
       "</a:graphicData></a:graphic></wp:inline></w:drawing>",
       R"J([{"type":"shape","shape":{"type":"shape","shapeType":"rect","id":"4","name":"C","size":{"width":30.0,"height":40.0},"offset":{"x":0.0,"y":0.0},"transform":{"rotation":0.0},"children":[{"type":"shape","shapeType":"rect","size":{"width":3.0,"height":4.0},"offset":{"x":1.0,"y":2.0},"transform":{"rotation":0.0}}],"scene":{"version":1.0,"root":{"kind":"canvas","children":[{"kind":"shape","shape":{"type":"shape","shapeType":"rect","size":{"width":3.0,"height":4.0},"offset":{"x":1.0,"y":2.0},"transform":{"rotation":0.0}},"transform":{"offsetX":1.0,"offsetY":2.0,"width":3.0,"height":4.0,"rotation":0.0}}],"transform":{"offsetX":0.0,"offsetY":0.0,"rotation":0.0}}}}}])J"},
  };
  for (const Case& c : cases) {
    auto opened = open(run(c.inner));
    // A failed open ends the whole test, since the next line needs a result; the cases after it
    // are then not run.
    ASSERT_TRUE(opened.ok()) << c.name << ": " << package_error_display(opened.error());
    EXPECT_EQ(first_run_items(*opened), c.json) << c.name;
  }
}

TEST(DrawingsOpening, TextBoxesInAHeaderAreReadWithTheHeader) {
  // The body is one empty paragraph, so the text box can come only from the header part.
  auto opened = open("<w:p/>", run(text_box("<w:p><w:r><w:t>boxed</w:t></w:r></w:p>")));
  ASSERT_TRUE(opened.ok()) << package_error_display(opened.error());
  // Each entry is a pair whose second half is the header. The optional and the list are both read
  // unchecked, which relies on the header text passed to open above.
  const auto& header = opened->model.package.header_entries->front().second;
  EXPECT_EQ(json::to_json_text(header.content),
            R"J([{"type":"paragraph","content":[{"type":"run","content":[{"type":"shape","shape":{"type":"shape","shapeType":"rect","id":"7","name":"Box","size":{"width":100.0,"height":50.0},"textBody":{"content":[{"content":[{"content":[{"text":"boxed","type":"text"}],"type":"run"}],"type":"paragraph"}]},"textBodyProperties":{"margins":{}}}}]}]}])J");
}

// The body's blocks written as compact JSON read back equal.
void expect_round_trip(const OpenResult& opened) {
  // Only the body goes through the JSON and not the whole package, so headers are outside this
  // check.
  const ParsedDocumentBody& body = opened.model.package.document;
  const std::string text = json::to_json_text(body);
  // The reader has to accept text as deep as the writer produces. If its depth limit were lower
  // than the opener's, a document could be opened and written but not loaded again.
  auto back = json::read_model_json_text<ParsedDocumentBody>(text);
  // In a helper this returns from the helper alone: the calling test is marked as failed but
  // carries on with its next step.
  ASSERT_TRUE(back.ok()) << back.error().to_string() << " in " << text.size() << " bytes";
  EXPECT_TRUE(*back == body);
}

TEST(DrawingsOpening, HostileDrawingsOpenOrFailWithTheirLimit) {
  // A group of 5,000 members.
  std::string members;
  // The members have no xfrm, so this case is about their number and not their placement.
  for (int i = 0; i < 5000; ++i) members += R"(<wps:wsp><wps:spPr><a:prstGeom prst="rect"/></wps:spPr></wps:wsp>)";
  auto group = open(run(R"(<w:drawing><wp:inline><wp:extent cx="1" cy="1"/><a:graphic><a:graphicData><wpg:wgp><wpg:grpSpPr/>)" +
                        members + "</wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing>"));
  ASSERT_TRUE(group.ok()) << package_error_display(group.error());
  // This reference points into the opened model, so group has to stay alive while it is used.
  const auto& group_run = std::get<docx::Run>(std::get<InlineNode>(
      std::get<json::Shared<Paragraph>>(group->model.package.document.content.front())->content.front()));
  // The scene's element bound keeps the first members.
  const size_t read = std::get<ShapeItem>(group_run.content.front()).shape->children->size();
  // A range is checked because the group and its property element use up part of the bound as
  // well, so the number of shapes kept is not the bound itself. The lower end shows that a large
  // group is cut short and not given up.
  EXPECT_GT(read, 4000u);
  EXPECT_LE(read, kMaxSceneElements);

  // A text box holding 60 nested tables opens under the default limits and comes back whole
  // from its compact JSON.
  std::string tables = "<w:p><w:r><w:t>core</w:t></w:r></w:p>";
  // Each pass adds three XML levels, tbl, tr and tc, so 60 tables go 180 levels deep on top of the
  // text box's own.
  for (int i = 0; i < 60; ++i) tables = "<w:tbl><w:tr><w:tc>" + tables + "</w:tc></w:tr></w:tbl>";
  auto deep_tables = open(run(text_box(tables)));
  ASSERT_TRUE(deep_tables.ok()) << package_error_display(deep_tables.error());
  expect_round_trip(*deep_tables);

  // Text boxes nested to the nesting limit: one more fails the open.
  auto nested = [](int levels) {
    std::string xml = "<w:p><w:r><w:t>core</w:t></w:r></w:p>";
    // Each pass adds one text box but nine XML levels, from w:p down to txbxContent.
    for (int i = 0; i < levels; ++i) xml = run(text_box(xml));
    return xml;
  };
  ParseLimits limits;
  // 64 text boxes of nine levels each make 576 XML levels. The XML depth limit is set far above
  // that, because if it were reached first the nesting limit would not be what is tested.
  limits.xml_depth = 100000;
  auto at_limit = open(nested(64), "", limits);
  ASSERT_TRUE(at_limit.ok()) << package_error_display(at_limit.error());
  expect_round_trip(*at_limit);
  auto past = open(nested(65), "", limits);
  ASSERT_FALSE(past.ok());
  // The message names both the limit and the part, which shows that nesting stopped the open and
  // not some other bound.
  EXPECT_EQ(package_error_display(past.error()), "resource limit nestingDepth exceeded in word/document.xml");

  // As deep as a caller may let them go, text boxes around tables, the model still comes back
  // from its JSON; a text box past the text boxes' own ceiling fails the open.
  limits.nesting_depth = kNestingDepthCeiling;
  const int boxes = static_cast<int>(kTextBoxNestingCeiling);
  std::string deepest_xml = "<w:p><w:r><w:t>core</w:t></w:r></w:p>";
  // Starting at boxes makes the number of tables the ceiling less the text boxes, so both kinds
  // together reach kNestingDepthCeiling exactly. With a ceiling of 100 and 40 boxes, for example,
  // the loop would add 60 tables. Starting at 0 would take the total past the ceiling and the open
  // would fail.
  for (int i = boxes; i < static_cast<int>(kNestingDepthCeiling); ++i)
    deepest_xml = "<w:tbl><w:tr><w:tc>" + deepest_xml + "</w:tc></w:tr></w:tbl>";
  // The text boxes go around the finished tables, so all the tables lie inside the innermost box.
  for (int i = 0; i < boxes; ++i) deepest_xml = run(text_box(deepest_xml));
  auto deepest = open(deepest_xml, "", limits);
  ASSERT_TRUE(deepest.ok()) << package_error_display(deepest.error());
  expect_round_trip(*deepest);
  // There are no tables here, so it is the number of text boxes alone that goes one past its
  // ceiling.
  auto past_boxes = open(nested(boxes + 1), "", limits);
  ASSERT_FALSE(past_boxes.ok());
  // The text boxes' ceiling is reported under the same name as the general nesting limit, so the
  // message alone does not tell which of the two was hit.
  EXPECT_EQ(package_error_display(past_boxes.error()), "resource limit nestingDepth exceeded in word/document.xml");
}

}  // namespace
}  // namespace qmd::docx::drawings_opening_test
