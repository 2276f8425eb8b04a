/*
 * Runs paragraphs with drawings, VML pictures, embedded objects and alternate content through
 * read_inline_content and compares the JSON of the resulting items. A Story supplies what an
 * opened package would hold, one picture and one chart with their relationships, and short string
 * constants supply the markup. The tests cover which kind of item each drawing becomes, what is
 * left without relationships, how deep references are searched for, and whether many drawings
 * share one picture's data.
 */
#include "docx_read/drawing_element_reader.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docx_model/chart.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_read/inline_content_reader.hpp"
#include "opc/media.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::docx::drawing_element_reader_test {
namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;
using namespace qmd::opc;

// The leading space lets it follow a tag name directly. The VML prefixes are bound to their full
// namespace names, the others to short ones.
constexpr const char* kNamespaces =
    R"( xmlns:w="urn:w" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:pic="urn:pic" xmlns:r="urn:r")"
    R"( xmlns:wps="urn:wps" xmlns:wpg="urn:wpg" xmlns:c="urn:c" xmlns:mc="urn:mc" xmlns:dgm="urn:dgm")"
    R"( xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office")";
constexpr const char* kChartType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
constexpr const char* kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// One tiny picture and one chart part, as an opened package holds them.
struct Story {
  ParseLimits limits;
  // Built from the member above it, as `charts` is from `chart_entries`; members are initialised
  // in the order of declaration, so each source has to stay before its user.
  ParseBudget budget{limits};
  RelationshipMap relationships;
  MediaEntries media;
  ChartEntries chart_entries;
  ChartEntriesBuilder charts{chart_entries};

  Story() {
    relationships.put(Relationship{"rIdPic", kImageType, "media/image1.png", {}});
    relationships.put(Relationship{"rIdChart", kChartType, "charts/chart1.xml", {}});
    // The target chart9.xml is not among the chart parts added below: the relationship is valid,
    // but there is no chart to go with it.
    relationships.put(Relationship{"rIdGone", kChartType, "charts/chart9.xml", {}});
    relationships.put(Relationship{"rIdFar", kChartType, "http://example.com/c.xml", TargetMode::External});
    // The content is just the three bytes "PNG", which is why "UE5H", their base64 form, appears
    // in the expected data URLs. They are no real image, so the expected image/png cannot come
    // from inspecting them.
    media = build_media_entries({PackageEntry{"word/media/image1.png", std::make_shared<const std::string>("PNG")}});
    Chart chart;
    chart.type = "chart";
    chart.chart_type = "bar";
    // Registered under the full package path, which is what "charts/chart1.xml" resolves to from
    // word/document.xml.
    charts.add_part("word/charts/chart1.xml", chart);
  }

  // The context holds pointers into this story, so the story must outlive it. The diagram table is
  // not set, and the diagrams in these tests are expected to stay opaque.
  InlineReadContext ctx(bool with_relationships = true) {
    InlineReadContext c;
    c.budget = &budget;
    c.part_name = "word/document.xml";
    c.relationships = with_relationships ? &relationships : nullptr;
    c.charts = &charts;
    c.media = &media.table;
    return c;
  }

  // The compact JSON of the items of a paragraph holding `runs`.
  std::string json(const std::string& runs, bool with_relationships = true) {
    // The namespaces are declared on the paragraph, outside the drawings, so the XML kept for a
    // chart or an opaque drawing is expected without those declarations.
    const XmlElement& p = read_fixture(std::string("<w:p") + kNamespaces + ">" + runs + "</w:p>");
    auto r = read_inline_content(p, ctx(with_relationships), 0, false);
    return r.ok() ? json::to_json_text(*r) : package_error_display(r.error());
  }
};

std::string run(const std::string& inner) { return "<w:r>" + inner + "</w:r>"; }

// Puts the content at a fixed depth, with graphicData three levels below w:drawing; the depth test
// counts on this. The extent of 914400 by 457200 is one inch by half an inch.
std::string inline_wrapper(const std::string& graphic_data, const std::string& doc_pr = R"(<wp:docPr id="1" name="P"/>)") {
  return R"(<wp:inline><wp:extent cx="914400" cy="457200"/>)" + doc_pr +
         R"(<a:graphic><a:graphicData uri="x">)" + graphic_data + "</a:graphicData></a:graphic></wp:inline>";
}

const std::string kPicture =
    R"(<pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="image1.png"/></pic:nvPicPr>)"
    R"(<pic:blipFill><a:blip r:embed="rIdPic"/></pic:blipFill></pic:pic>)";
// Built when the program starts, from kPicture, and therefore has to stay below it.
const std::string kInlinePicture = "<w:drawing>" + inline_wrapper(kPicture) + "</w:drawing>";

std::string chart_drawing(const std::string& id) {
  return "<w:drawing>" + inline_wrapper(R"(<c:chart r:id=")" + id + R"("/>)") + "</w:drawing>";
}

const std::string kShape =
    R"(<wps:wsp><wps:spPr><a:prstGeom prst="rect"/><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></wps:spPr></wps:wsp>)";
// Has neither fill nor geometry, only an empty text box, and so yields no item of its own. That
// makes it the case in which a choice gives nothing and the fallback has to be used.
const std::string kTextBox = R"(<wps:wsp><wps:spPr/><wps:txbx><w:txbxContent/></wps:txbx></wps:wsp>)";
// Sizes in points become 12700 units each, so 10pt by 20pt is expected as 127000 by 254000.
const std::string kVmlPicture = R"(<w:pict><v:shape style="width:10pt;height:20pt"><v:imagedata r:id="rIdPic"/></v:shape></w:pict>)";
// hrpct counts tenths of a percent, so 1000 is the full width. Height, alignment and colour are
// left out, and the expected item shows their defaults: 19050 (1.5pt), left and #C0C0C0.
const std::string kVmlRule = R"(<w:pict><v:rect o:hr="t" o:hrstd="t" o:hrpct="1000"/></w:pict>)";

TEST(DrawingElementReader, EachKindOfDrawingBecomesItsItem) {
  Story story;
  // `runs` is placed in the paragraph as it is, and `json` is the entire text expected, so a new,
  // lost or reordered field in the output fails the case.
  struct Case {
    const char* name;
    std::string runs;
    std::string json;
  };
  // Charts that were read keep their XML beside the data, while a chart whose part is missing is
  // kept as XML alone. A VML shape without a picture leaves nothing, and an object is represented
  // by its preview picture. In alternate content the choice is tried first: its picture suppresses
  // the fallback's rule, but a choice that yields no item gives way to the fallback. A grouped
  // shape without a transform of its own gets zero offset and size.
  const Case cases[] = {
      {"inline picture", run(kInlinePicture), R"J([{"type":"run","content":[{"type":"drawing","image":{"type":"image","id":"1","name":"P","rId":"rIdPic","src":"data:image/png;base64,UE5H","mimeType":"image/png","filename":"image1.png","size":{"width":914400.0,"height":457200.0},"wrap":{"type":"inline"}}}]}])J"},
      {"anchored picture",
       run(R"(<w:drawing><wp:anchor behindDoc="1" relativeHeight="5" distT="0"><wp:simplePos x="0" y="0"/>)"
           R"(<wp:positionH relativeFrom="column"><wp:posOffset>100</wp:posOffset></wp:positionH>)"
           R"(<wp:positionV relativeFrom="paragraph"><wp:align>top</wp:align></wp:positionV>)"
           R"(<wp:extent cx="10" cy="20"/><wp:wrapSquare wrapText="bothSides"/><wp:docPr id="2" name="A"/>)"
           R"(<a:graphic><a:graphicData>)" + kPicture + "</a:graphicData></a:graphic></wp:anchor></w:drawing>"),
       R"J([{"type":"run","content":[{"type":"drawing","image":{"type":"image","id":"2","name":"A","rId":"rIdPic","src":"data:image/png;base64,UE5H","mimeType":"image/png","filename":"image1.png","size":{"width":10.0,"height":20.0},"wrap":{"type":"square","wrapText":"bothSides","distT":0.0},"position":{"simplePos":{"x":0.0,"y":0.0},"relativeHeight":5.0,"behindDoc":true,"horizontal":{"relativeTo":"column","posOffset":100.0},"vertical":{"relativeTo":"paragraph","alignment":"top"}}}}]}])J"},
      {"shape with a fill", run("<w:drawing>" + inline_wrapper(kShape) + "</w:drawing>"), R"J([{"type":"run","content":[{"type":"shape","shape":{"type":"shape","shapeType":"rect","id":"1","name":"P","size":{"width":914400.0,"height":457200.0},"fill":{"type":"solid","color":{"rgb":"FF0000"}},"scene":{"version":1.0}}}]}])J"},
      {"group", run("<w:drawing>" + inline_wrapper(R"(<wpg:wgp><wpg:grpSpPr/>)" + kShape + "</wpg:wgp>") + "</w:drawing>"), R"J([{"type":"run","content":[{"type":"shape","shape":{"type":"shape","shapeType":"rect","id":"1","name":"P","size":{"width":914400.0,"height":457200.0},"offset":{"x":0.0,"y":0.0},"transform":{"rotation":0.0},"children":[{"type":"shape","shapeType":"rect","size":{"width":0.0,"height":0.0},"offset":{"x":0.0,"y":0.0},"fill":{"type":"solid","color":{"rgb":"FF0000"}},"transform":{"rotation":0.0}}],"scene":{"version":1.0,"root":{"kind":"group","children":[{"kind":"shape","shape":{"type":"shape","shapeType":"rect","size":{"width":0.0,"height":0.0},"offset":{"x":0.0,"y":0.0},"fill":{"type":"solid","color":{"rgb":"FF0000"}},"transform":{"rotation":0.0}},"transform":{"offsetX":0.0,"offsetY":0.0,"width":0.0,"height":0.0,"rotation":0.0}}],"transform":{"offsetX":0.0,"offsetY":0.0,"rotation":0.0}}}}}]}])J"},
      {"chart with its part", run(chart_drawing("rIdChart")), R"J([{"type":"run","content":[{"type":"chart","chart":{"type":"chart","chartType":"bar","rId":"rIdChart","path":"word/charts/chart1.xml","series":[],"size":{"width":914400.0,"height":457200.0},"wrap":{"type":"inline"},"plotGroups":[],"drawingXml":"<w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"P\"/><a:graphic><a:graphicData uri=\"x\"><c:chart r:id=\"rIdChart\"/></a:graphicData></a:graphic></wp:inline></w:drawing>"}}]}])J"},
      {"chart whose part was not read", run(chart_drawing("rIdGone")), R"J([{"type":"run","content":[{"type":"opaqueDrawing","kind":"drawing","xml":"<w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"P\"/><a:graphic><a:graphicData uri=\"x\"><c:chart r:id=\"rIdGone\"/></a:graphicData></a:graphic></wp:inline></w:drawing>"}]}])J"},
      // An external chart is no chart: with nothing else in it the drawing reads as a bare picture.
      {"external chart", run(chart_drawing("rIdFar")), R"J([{"type":"run","content":[{"type":"drawing","image":{"type":"image","id":"1","name":"P","rId":"","size":{"width":914400.0,"height":457200.0},"wrap":{"type":"inline"}}}]}])J"},
      {"VML picture", run(kVmlPicture), R"J([{"type":"run","content":[{"type":"drawing","image":{"type":"image","rId":"rIdPic","src":"data:image/png;base64,UE5H","mimeType":"image/png","filename":"image1.png","size":{"width":127000.0,"height":254000.0},"wrap":{"type":"inline"}}}]}])J"},
      {"VML rule", run(kVmlRule), R"J([{"type":"run","content":[{"type":"horizontalRule","rule":{"width":null,"widthPercent":100.0,"height":19050.0,"alignment":"left","noShade":false,"color":"#C0C0C0","xml":"<w:pict xmlns:w=\"urn:w\"><v:rect o:hr=\"t\" o:hrstd=\"t\" o:hrpct=\"1000\"/></w:pict>"}}]}])J"},
      {"object preview",
       run(R"(<w:object><v:shape style="width:1pt;height:1pt"><v:imagedata r:id="rIdPic"/></v:shape><o:OLEObject r:id="rIdOle"/></w:object>)"),
       R"J([{"type":"run","content":[{"type":"drawing","image":{"type":"image","rId":"rIdPic","src":"data:image/png;base64,UE5H","mimeType":"image/png","filename":"image1.png","size":{"width":12700.0,"height":12700.0},"wrap":{"type":"inline"}}}]}])J"},
      {"VML without a picture", run(R"(<w:t>a</w:t><w:pict><v:shape><v:textbox/></v:shape></w:pict>)"), R"J([{"type":"run","content":[{"type":"text","text":"a"}]}])J"},
      {"text box alone", run("<w:drawing>" + inline_wrapper(kTextBox) + "</w:drawing>"), R"J([{"type":"run","content":[]}])J"},
      {"choice text box falls back to VML",
       run("<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>" + inline_wrapper(kTextBox) +
           "</w:drawing></mc:Choice><mc:Fallback>" + kVmlPicture + "</mc:Fallback></mc:AlternateContent>"),
       R"J([{"type":"run","content":[{"type":"drawing","image":{"type":"image","rId":"rIdPic","src":"data:image/png;base64,UE5H","mimeType":"image/png","filename":"image1.png","size":{"width":127000.0,"height":254000.0},"wrap":{"type":"inline"}}}]}])J"},
      {"choice picture wins",
       run("<mc:AlternateContent><mc:Choice>" + kInlinePicture + "</mc:Choice><mc:Fallback>" + kVmlRule +
           "</mc:Fallback></mc:AlternateContent>"),
       R"J([{"type":"run","content":[{"type":"drawing","image":{"type":"image","id":"1","name":"P","rId":"rIdPic","src":"data:image/png;base64,UE5H","mimeType":"image/png","filename":"image1.png","size":{"width":914400.0,"height":457200.0},"wrap":{"type":"inline"}}}]}])J"},
      {"diagram kept whole",
       run("<w:drawing>" + inline_wrapper(R"(<dgm:relIds r:dm="rId7"/>)") + "</w:drawing>"), R"J([{"type":"run","content":[{"type":"opaqueDrawing","kind":"drawing","xml":"<w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"P\"/><a:graphic><a:graphicData uri=\"x\"><dgm:relIds r:dm=\"rId7\"/></a:graphicData></a:graphic></wp:inline></w:drawing>"}]}])J"},
  };
  // One story serves all cases, so its budget and media are shared and the case name identifies a
  // failure.
  for (const Case& c : cases) EXPECT_EQ(story.json(c.runs), c.json) << c.name;
}

TEST(DrawingElementReader, WithoutRelationships) {
  Story story;
  // A diagram cannot be resolved and gives nothing; a picture keeps its id without data.
  EXPECT_EQ(story.json(run("<w:drawing>" + inline_wrapper(R"(<dgm:relIds r:dm="rId7"/>)") + "</w:drawing>"), false),
            R"J([{"type":"run","content":[]}])J");
  // The relationship id survives, but src, mimeType and filename are missing, since nothing can
  // lead from the id to the picture.
  EXPECT_EQ(story.json(run(kInlinePicture), false),
            R"J([{"type":"run","content":[{"type":"drawing","image":{"type":"image","id":"1","name":"P","rId":"rIdPic","size":{"width":914400.0,"height":457200.0},"wrap":{"type":"inline"}}}]}])J");
}

TEST(DrawingElementReader, ChartsAndDiagramsAreLookedForToABoundedDepth) {
  Story story;
  // graphicData stands 3 levels below the drawing; `levels` wrappers put the reference deeper.
  auto kind_at = [&](const std::string& reference, int levels) {
    std::string inner = reference;
    for (int i = 0; i < levels; ++i) inner = "<x>" + inner + "</x>";
    const std::string json = story.json(run("<w:drawing>" + inline_wrapper(inner) + "</w:drawing>"));
    // The text searched for is 20 characters long, so the type's name starts at `at + 20` and runs
    // up to the next quote. When the run is empty the whole JSON is returned, which shows up in
    // the failure message.
    const size_t at = json.find(R"("content":[{"type":")");
    return at == std::string::npos ? json : json.substr(at + 20, json.find('"', at + 20) - at - 20);
  };
  EXPECT_EQ(kind_at(R"(<c:chart r:id="rIdChart"/>)", 60), "chart");  // 64 levels below
  // One level further and the chart is no longer found; the drawing then reads as a picture
  // without data instead of failing.
  EXPECT_EQ(kind_at(R"(<c:chart r:id="rIdChart"/>)", 61), "drawing");
  // Diagram references have a smaller bound than charts: 4 + 29 = 33 levels are still searched, 34
  // are not.
  EXPECT_EQ(kind_at(R"(<dgm:relIds r:dm="rId7"/>)", 29), "opaqueDrawing");  // 33 levels below
  EXPECT_EQ(kind_at(R"(<dgm:relIds r:dm="rId7"/>)", 30), "drawing");
}

TEST(DrawingElementReader, ManyDrawingsShareOnePictureAndDeepGroupsRead) {
  Story story;
  std::string runs;
  // Every drawing refers to rIdPic, so a copy of the data URL for each would multiply the
  // picture's size by ten thousand.
  for (int i = 0; i < 10000; ++i) runs += run(kInlinePicture);
  const XmlElement& p = read_fixture(std::string("<w:p") + kNamespaces + ">" + runs + "</w:p>");
  auto items = read_inline_content(p, story.ctx(), 0, false);
  ASSERT_TRUE(items.ok());
  ASSERT_EQ(items->size(), 10000u);
  // The address of the media entry's own text. Comparing addresses is what tells sharing from
  // copying, since the contents would be equal in both cases.
  const std::string* held = &story.media.table.items().front().second->data_url;
  for (const ParagraphContentItem& item : *items) {
    // std::get throws if an item is not an inline run or its content is not a drawing, so a wrong
    // kind fails the test here as well.
    const docx::Run& r = std::get<docx::Run>(std::get<InlineNode>(item));
    ASSERT_EQ(r.content.size(), 1u);
    const Image& image = *std::get<DrawingItem>(r.content[0]).image;
    ASSERT_TRUE(image.src);
    ASSERT_EQ(&image.src->get(), held);  // a handle on the media entry's text, never a copy
  }

  std::string group = kShape;
  // Each pass wraps what is there in one more group. With the outer wgp, the shape ends up inside
  // 41 groups.
  for (int i = 0; i < 40; ++i) group = "<wpg:grpSp><wpg:grpSpPr/>" + group + "</wpg:grpSp>";
  const std::string nested = story.json(run("<w:drawing>" + inline_wrapper("<wpg:wgp>" + group + "</wpg:wgp>") + "</w:drawing>"));
  // Only the start is compared: it is enough that the nested groups are read as a shape and do not
  // end in an error or an opaque drawing.
  EXPECT_TRUE(nested.starts_with(R"([{"type":"run","content":[{"type":"shape",)")) << nested.substr(0, 200);
}

}  // namespace
}  // namespace qmd::docx::drawing_element_reader_test
