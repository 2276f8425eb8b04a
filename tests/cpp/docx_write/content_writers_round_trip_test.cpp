// What the story readers build, written by the content writers and read again, is what they
// built: each case is the children of a w:body, read, written block by block and read back.
// Where the writers leave a field out or spell it their own way, the case gives the record that
// comes back instead, and says what was lost. Left out by the writers: a note reference's custom
// mark, fields' form data, a hyperlink's children other than runs and bookmarks, a run property
// change's rsid, the properties of a content control not stored whole beyond those
// write_sdt_properties knows, and the reduced DrawingML's omissions. Added by them: a comment reference run after a
// range end without one, a table grid where none was stored.
#include <gtest/gtest.h>

#include <string>

#include "docx_model/story_content_json.hpp"
#include "docx_read/block_content_reader.hpp"
#include "docx_write/body_block_writer.hpp"
#include "docx_write/drawing_writer.hpp"
#include "docx_write/run_writer.hpp"
#include "support/content_writer_fixtures.hpp"
#include "support/story_reader_state.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::docx::content_writers_round_trip_test {

namespace {

constexpr std::string_view kBodyStart =
    R"(<w:body xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml">)";

std::string blocks_json(std::string_view children) {
  testing::StoryReaderState state;
  const xml::XmlElement& body = testing::read_fixture(std::string(kBodyStart) + std::string(children) + "</w:body>");
  auto blocks = read_block_content(state.context("word/document.xml"), body, 0, false);
  if (!blocks.ok()) return "read failed: " + opc::package_error_display(blocks.error());
  return json::to_json_text(*blocks);
}

// The body's blocks written one after the other, as a story part writes them.
std::string rewritten(std::string_view children) {
  testing::StoryReaderState state;
  const xml::XmlElement& body = testing::read_fixture(std::string(kBodyStart) + std::string(children) + "</w:body>");
  auto blocks = read_block_content(state.context("word/document.xml"), body, 0, false);
  if (!blocks.ok()) return "read failed: " + opc::package_error_display(blocks.error());
  SerializerContext ctx = testing::fresh_context();
  std::string out;
  for (const BlockContent& block : *blocks) {
    auto written = write_body_blocks(block, ctx);
    if (!written.ok()) return "write failed: " + opc::package_error_display(written.error());
    out += *written;
  }
  return out;
}

struct Case {
  std::string_view source;      // the children of a w:body
  std::string_view lost = {};   // empty: the record comes back equal; else what the writers leave out
  std::string_view back = {};   // the blocks read back, when something is lost
};

void expect_round_trips(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const std::string first = blocks_json(c.source);
    const std::string written = rewritten(c.source);
    const std::string again = blocks_json(written);
    if (c.lost.empty()) {
      EXPECT_EQ(again, first) << c.source << "\nwritten: " << written;
    } else {
      EXPECT_NE(again, first) << c.lost << ": nothing lost\n" << c.source;
      EXPECT_EQ(again, c.back) << c.lost << "\n" << c.source << "\nwritten: " << written;
    }
    // Whatever was lost, writing what came back gives the same markup again.
    EXPECT_EQ(rewritten(written), written) << c.source;
  }
}

TEST(ContentWritersRoundTrip, RunContentOfEveryKind) {
  expect_round_trips({
      {R"(<w:p w14:paraId="1A2B3C4D" w14:textId="77777777" w:rsidR="00AB"><w:pPr><w:jc w:val="center"/></w:pPr>)"
       R"(<w:r><w:rPr><w:b/><w:rPrChange w:id="1" w:author="A" w:date="2024-01-01T00:00:00Z"><w:rPr><w:i/></w:rPr>)"
       R"(</w:rPrChange></w:rPr><w:t xml:space="preserve"> a  b </w:t><w:tab/><w:br/><w:br w:type="page"/>)"
       R"(<w:br w:type="textWrapping" w:clear="all"/><w:br w:type="column"/><w:sym w:font="Wingdings" w:char="F0FC"/>)"
       R"(<w:softHyphen/><w:noBreakHyphen/><w:t>&lt;&amp;&gt;"'</w:t></w:r>)"
       R"(<w:r><w:footnoteReference w:id="2"/><w:endnoteReference w:id="3"/></w:r>)"
       R"(<w:r><w:footnoteRef/><w:endnoteRef/><w:separator/><w:continuationSeparator/></w:r></w:p>)"},
      {R"(<w:p><w:r><w:lastRenderedPageBreak/><w:t>after the break</w:t></w:r><w:r><w:t>next</w:t></w:r></w:p>)"},
      {R"(<w:p><w:r><w:footnoteReference w:customMarkFollows="1" w:id="2"/><w:t>*</w:t></w:r></w:p>)",
       "a note reference's custom mark",
       R"([{"type":"paragraph","content":[{"type":"run","content":[{"type":"footnoteRef","id":2.0},)"
       R"({"type":"text","text":"*"}]}]}])"},
  });
}

TEST(ContentWritersRoundTrip, InlineItems) {
  expect_round_trips({
      {R"(<w:p><w:bookmarkStart w:id="0" w:name="_Top"/><w:hyperlink r:id="rId9" w:tooltip="tip" w:history="1">)"
       R"(<w:r><w:t>link</w:t></w:r></w:hyperlink><w:hyperlink w:anchor="_Top"><w:r><w:t>back</w:t></w:r>)"
       R"(</w:hyperlink><w:bookmarkEnd w:id="0"/></w:p>)"},
      {R"(<w:p><w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>)"},
      {R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:rPr><w:b/></w:rPr>)"
       R"(<w:instrText xml:space="preserve"> NUMPAGES </w:instrText></w:r><w:r><w:rPr><w:b/></w:rPr>)"
       R"(<w:fldChar w:fldCharType="separate"/></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>4</w:t></w:r>)"
       R"(<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType="end"/></w:r></w:p>)"},
      {R"(<w:p><w:sdt><w:sdtPr><w:alias w:val="Pick"/><w:tag w:val="t"/><w:id w:val="42"/><w:lock w:val="sdtLocked"/>)"
       R"(<w:dropDownList><w:listItem w:displayText="One" w:value="1"/><w:listItem w:displayText="Two" w:value="2"/>)"
       R"(</w:dropDownList></w:sdtPr><w:sdtContent><w:r><w:t>One</w:t></w:r></w:sdtContent></w:sdt></w:p>)"},
      {R"(<w:p><m:oMath xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"><m:r><m:t>x</m:t></m:r></m:oMath></w:p>)"},
      {R"(<w:p><w:ins w:id="5" w:author="Ann" w:date="2024-02-03T04:05:06Z"><w:r><w:t>new</w:t></w:r></w:ins>)"
       R"(<w:del w:id="6" w:author="Bob"><w:r><w:delText>old</w:delText></w:r></w:del>)"
       R"(<w:moveFromRangeStart w:id="7" w:name="move1"/><w:moveFrom w:id="8" w:author="C"><w:r><w:delText>m</w:delText>)"
       R"(</w:r></w:moveFrom><w:moveFromRangeEnd w:id="7"/><w:moveToRangeStart w:id="9" w:name="move1"/>)"
       R"(<w:moveTo w:id="10" w:author="C"><w:r><w:t>m</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id="9"/></w:p>)"},
      {R"(<w:p><w:commentRangeStart w:id="3"/><w:r><w:t>noted</w:t></w:r><w:commentRangeEnd w:id="3"/>)"
       R"(<w:r><w:rPr><w:rStyle w:val="CommentReference"/></w:rPr><w:commentReference w:id="3"/></w:r></w:p>)"},
      // A range end without its reference run gets one.
      {R"(<w:p><w:commentRangeStart w:id="4"/><w:commentRangeEnd w:id="4"/></w:p>)", "the missing reference run",
       R"([{"type":"paragraph","content":[{"type":"commentRangeStart","id":4.0,"offset":0.0},)"
       R"({"type":"commentRangeEnd","id":4.0,"offset":0.0},)"
       R"({"type":"run","formatting":{"styleId":"CommentReference"},"content":[{"type":"commentReference","id":4.0}]}]}])"},
      // A field gains its separate character; its form data, which the field record does not keep, is
      // not written either.
      {R"(<w:p><w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="Check1"/><w:checkBox><w:default w:val="1"/>)"
       R"(</w:checkBox></w:ffData></w:fldChar></w:r><w:r><w:instrText>FORMCHECKBOX</w:instrText></w:r>)"
       R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)"},
      // A hyperlink keeps only its runs and bookmarks.
      {R"(<w:p><w:hyperlink w:anchor="a"><w:r><w:t>x</w:t></w:r><w:fldSimple w:instr="PAGE"><w:r><w:t>2</w:t></w:r>)"
       R"(</w:fldSimple></w:hyperlink></w:p>)",
       "a hyperlink's nested field",
       R"([{"type":"paragraph","content":[{"type":"hyperlink","href":"#a","anchor":"a","children":[{"type":"run",)"
       R"("content":[{"type":"text","text":"x"}]}]}]}])"},
  });
}

TEST(ContentWritersRoundTrip, TablesAndBlockControls) {
  expect_round_trips({
      // A table without a grid is given one.
      {R"(<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)", "the missing grid",
       R"([{"type":"table","columnWidths":[9360.0],"rows":[{"type":"tableRow","cells":[{"type":"tableCell",)"
       R"("content":[{"type":"paragraph","content":[]}]}]}]}])"},
      {R"(<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/><w:tblW w:w="5000" w:type="dxa"/></w:tblPr>)"
       R"(<w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="3000"/></w:tblGrid>)"
       R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="5000" w:type="dxa"/><w:gridSpan w:val="2"/></w:tcPr><w:p><w:r><w:t>wide</w:t>)"
       R"(</w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:tcPr><w:vMerge w:val="restart"/></w:tcPr><w:p/></w:tc>)"
       R"(<w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc>)"
       R"(<w:tc><w:tbl><w:tblGrid><w:gridCol w:w="300"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>nested</w:t></w:r></w:p>)"
       R"(</w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl>)"},
      {R"(<w:sdt><w:sdtPr><w:alias w:val="Block"/><w:id w:val="7"/><w:showingPlcHdr/><w:text w:multiLine="1"/></w:sdtPr>)"
       R"(<w:sdtContent><w:p><w:r><w:t>inside</w:t></w:r></w:p></w:sdtContent></w:sdt>)"},
      {R"(<w:sdt><w:sdtContent><w:p/><w:p/></w:sdtContent></w:sdt>)"},
      {R"(<w:altChunk r:id="rId3"/><w:p/>)"},
  });
}

// Pictures and text boxes as Word writes them (every distance, flag and effect extent spelled
// out, as the drawing writer spells them) come back as the records read.
TEST(ContentWritersRoundTrip, PicturesAndTextBoxes) {
  const std::string frame_end = "</a:graphicData></a:graphic>";
  const std::string picture =
      R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
      R"(<pic:nvPicPr><pic:cNvPr id="0" name="image1.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rId5"/>)"
      R"(<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="457200"/></a:xfrm>)"
      R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)" + frame_end;
  const std::string anchor_head =
      R"(<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="column"><wp:posOffset>100</wp:posOffset></wp:positionH>)"
      R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>200</wp:posOffset></wp:positionV><wp:extent cx="914400" cy="457200"/>)"
      R"(<wp:effectExtent l="0" t="0" r="0" b="0"/>)";
  const std::string anchor_flags = R"(simplePos="0" locked="0" layoutInCell="1" allowOverlap="1")";
  const std::string inline_picture = R"(<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">)"
                                     R"(<wp:extent cx="914400" cy="457200"/><wp:effectExtent l="0" t="0" r="0" b="0"/>)"
                                     R"(<wp:docPr id="1" name="Picture 1"/>)" + picture + "</wp:inline></w:drawing></w:r></w:p>";
  const std::string anchored_picture =
      R"(<w:p><w:r><w:drawing><wp:anchor behindDoc="0" relativeHeight="3" distT="0" distB="0" distL="114300" distR="114300" )" +
      anchor_flags + ">" + anchor_head + R"(<wp:wrapSquare wrapText="bothSides"/><wp:docPr id="2" name="Picture 2"/>)" + picture +
      "</wp:anchor></w:drawing></w:r></w:p>";
  const std::string behind_picture =
      R"(<w:p><w:r><w:drawing><wp:anchor behindDoc="1" relativeHeight="4" distT="0" distB="0" distL="0" distR="0" )" +
      anchor_flags + ">" + anchor_head +
      R"(<wp:wrapNone/><wp:docPr id="3" name="Picture 3"/>)" + picture + "</wp:anchor></w:drawing></w:r></w:p>";
  const std::string text_box =
      R"(<w:p><w:r><w:t>see</w:t></w:r><w:r><w:drawing><wp:anchor behindDoc="0" relativeHeight="5" distT="0" distB="0" )"
      R"(distL="0" distR="0" )" + anchor_flags + ">" + anchor_head +
      R"(<wp:wrapSquare wrapText="bothSides"/><wp:docPr id="4" name="Text Box 4"/><a:graphic><a:graphicData>)"
      R"(<wps:wsp><wps:cNvSpPr txBox="1"/><wps:spPr><a:prstGeom prst="rect"/><a:solidFill><a:srgbClr val="FFFF00"/></a:solidFill></wps:spPr>)"
      R"(<wps:txbx><w:txbxContent><w:p w14:paraId="0000000B"><w:r><w:t>inside</w:t></w:r></w:p><w:tbl><w:tblGrid><w:gridCol w:w="100"/></w:tblGrid>)"
      R"(<w:tr><w:tc><w:p w14:paraId="0000000C"/></w:tc></w:tr></w:tbl></w:txbxContent></wps:txbx>)"
      R"(<wps:bodyPr rot="0" vert="horz" anchor="ctr" lIns="91440" tIns="45720"/></wps:wsp>)" + frame_end +
      "</wp:anchor></w:drawing></w:r></w:p>";
  expect_round_trips({{inline_picture}, {anchored_picture}, {behind_picture}, {text_box}});

  // A text box in a run of an inline container or of a field comes back where it was.
  const size_t run_start = text_box.find("<w:r><w:drawing>");
  const std::string box_run = text_box.substr(run_start, text_box.size() - run_start - std::string_view("</w:p>").size());
  const std::string fields[] = {
      R"(<w:p><w:hyperlink w:anchor="a">)" + box_run + "</w:hyperlink></w:p>",
      R"(<w:p><w:sdt><w:sdtPr><w:tag w:val="t"/></w:sdtPr><w:sdtContent>)" + box_run + "</w:sdtContent></w:sdt></w:p>",
      R"(<w:p><w:fldSimple w:instr=" PAGE ">)" + box_run + "</w:fldSimple></w:p>",
      R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r>)"
      R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)" + box_run + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)",
  };
  for (const std::string& source : fields) {
    ASSERT_NE(blocks_json(source).find("Text Box 4"), std::string::npos) << source;
    expect_round_trips({{source}});
  }
}

// A written text box's blocks come back as the ones it was given.
TEST(ContentWritersRoundTrip, TextBoxBlocks) {
  const std::string blocks =
      R"([{"type":"paragraph","paraId":"0000000A","content":[{"type":"run","formatting":{"bold":true},)"
      R"("content":[{"type":"text","text":"boxed ","preserveSpace":true}]}]},{"type":"table","columnWidths":[100.0],"rows":[{"type":"tableRow",)"
      R"("cells":[{"type":"tableCell","content":[{"type":"paragraph","content":[]}]}]}]}])";
  const auto shape = testing::from_json<Shape>(
      R"({"type":"shape","shapeType":"textBox","size":{"width":1,"height":1},"wrap":{"type":"square"},)"
      R"("textBody":{"content":)" + blocks + "}}");
  SerializerContext ctx = testing::fresh_context();
  const std::string written = write_shape_drawing(shape, ctx).value();
  const size_t start = written.find("<w:txbxContent>");
  const size_t end = written.find("</w:txbxContent>");
  ASSERT_NE(start, std::string::npos) << written;
  const std::string box = written.substr(start + std::string_view("<w:txbxContent>").size(),
                                         end - start - std::string_view("<w:txbxContent>").size());
  EXPECT_EQ(blocks_json(box), blocks) << written;
}

}  // namespace

}  // namespace qmd::docx::content_writers_round_trip_test
