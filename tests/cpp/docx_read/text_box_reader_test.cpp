// The text boxes of a paragraph's runs: their blocks read one level deeper into a shape that
// goes to the run holding the drawing, whatever stands before that run.
#include "docx_read/text_box_reader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "docx_model/drawing_shape_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_read/part_tree.hpp"
#include "opc/package_error.hpp"
#include "support/story_reader_state.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::docx::text_box_reader_test {
namespace {

using namespace qmd::xml;
using namespace qmd::opc;
using testing::read_fixture;

// Declared once on the body element, so that the fragments below can use these prefixes without
// declaring them; a new prefix in a test has to be added here.
constexpr const char* kNamespaces =
    R"( xmlns:w="urn:w" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:wps="urn:wps" xmlns:mc="urn:mc")"
    R"( xmlns:v="urn:schemas-microsoft-com:vml" xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";

// Adds parsing to the shared reader state. The tree is a member so that it outlives the call that
// parsed it, and each read replaces the one before. State such as text_id_state and the limits
// belongs to the object, so cases that must not affect each other take a new Reader.
struct Reader : testing::StoryReaderState {
  std::optional<XmlDocument> tree;

  // Parsed under the reader's own limits, which a test may raise for deep markup.
  Result<BlockList, PackageError> read(const std::string& children) {
    ParseBudget parse_budget(limits);
    auto parsed = parse_part_tree(std::string("<w:body") + kNamespaces + ">" + children + "</w:body>",
                                  "word/document.xml", parse_budget);
    // A parse failure leaves by the same error type as a failure of the block reader, so a test
    // sees both alike.
    if (!parsed.ok()) return make_err(std::move(parsed.error()));
    tree = std::move(*parsed);
    // The body starts at depth 0, the base from which the nesting limit counts boxes.
    return read_block_content(context("word/document.xml"), tree->root(), 0, false);
  }
  // Gives the error's display text in place of JSON, so a single string comparison can cover
  // success as well as a limit being hit.
  std::string json(const std::string& children) {
    auto r = read(children);
    return r.ok() ? json::to_json_text(*r) : package_error_display(r.error());
  }
};

// The text goes into the markup unescaped, so it has to be valid XML character data.
std::string text_run(const std::string& text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; }

// A text box drawing holding `content` (blocks), with the body properties `body`.
std::string text_box(const std::string& content, const std::string& body = "<wps:bodyPr/>",
                     const std::string& wrapper = "wp:inline") {
  // The wrapper name is used for both the opening and the closing tag. The extent of 100 by 50,
  // the id 7 and the name Box are fixed, and shape_json repeats them: change one and the other
  // must follow.
  return "<w:drawing><" + wrapper + R"(><wp:extent cx="100" cy="50"/><wp:docPr id="7" name="Box"/>)"
         R"(<a:graphic><a:graphicData><wps:wsp><wps:spPr/><wps:txbx><w:txbxContent>)" + content +
         "</w:txbxContent></wps:txbx>" + body + "</wps:wsp></a:graphicData></a:graphic></" + wrapper + "></w:drawing>";
}

std::string paragraph(const std::string& inner) { return "<w:p>" + inner + "</w:p>"; }

// The shape the graphic reader gives for text_box(), its text body holding `content`: the
// blocks' JSON values, whose keys come in order.
std::string shape_json(const std::string& content) {
  // Matches text_box only with its default empty body properties, which come out as empty margins.
  // An empty `content` gives an empty array, and several blocks must be passed already joined by
  // commas.
  return R"({"type":"shape","shape":{"type":"shape","shapeType":"rect","id":"7","name":"Box",)"
         R"("size":{"width":100.0,"height":50.0},"textBody":{"content":[)" + content +
         R"(]},"textBodyProperties":{"margins":{}}}})";
}

// The paragraph with the run "in" as it looks inside a text body. Its keys are sorted, "content"
// before "type", while blocks outside a box begin with "type"; the two spellings cannot be swapped
// in an expected string.
const std::string kInnerParagraph = R"({"content":[{"content":[{"text":"in","type":"text"}],"type":"run"}],"type":"paragraph"})";

// Each case puts the same box at a different place and expects it in the content of the run that
// held the drawing, with the items around it unchanged.
TEST(TextBoxReader, TheBoxGoesToTheRunHoldingIt) {
  const std::string box = text_box(paragraph(text_run("in")));
  const std::string in_box = shape_json(kInnerParagraph);
  struct Case {
    const char* name;
    std::string xml;
    std::string json;
  };
  // The position of a run among the runs and its position among the paragraph's items drift apart.
  // After a bookmark, the first run is the second item; after a field, three runs have folded into
  // one complexField, so the fourth run is again the second item. In the nested case the inner
  // shape has sorted keys, because it lies within the outer text body. A box without blocks still
  // gives a text body, with an empty content array.
  const Case cases[] = {
      {"in the body", paragraph(text_run("a") + "<w:r>" + box + "</w:r>"),
       R"([{"type":"paragraph","content":[{"type":"run","content":[{"type":"text","text":"a"}]},{"type":"run","content":[)" +
           in_box + "]}]}]"},
      // The run's own item, not the item at its position among the runs.
      {"after a bookmark", paragraph(R"(<w:bookmarkStart w:id="1" w:name="b"/><w:r>)" + box + "</w:r>" + text_run("z")),
       R"([{"type":"paragraph","content":[{"type":"bookmarkStart","id":1.0,"name":"b","position":{"offset":0.0}},{"type":"run","content":[)" +
           in_box + R"(]},{"type":"run","content":[{"type":"text","text":"z"}]}]}])"},
      {"after a field",
       paragraph(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>)"
                 R"(<w:r><w:fldChar w:fldCharType="end"/></w:r><w:r>)" + box + "</w:r>"),
       R"([{"type":"paragraph","content":[{"type":"complexField","instruction":"PAGE","fieldType":"PAGE","fieldCode":[{"type":"run","content":[{"type":"instrText","text":"PAGE"}]}],"fieldResult":[],"structuredCode":{"inline":[{"type":"run","content":[{"type":"instrText","text":"PAGE"}]}]},"fieldTree":{"version":1.0,"code":{"inline":[{"type":"run","content":[{"type":"instrText","text":"PAGE"}]}]},"displayMode":"result"}},{"type":"run","content":[)" +
           in_box + "]}]}]"},
      // A run a field took in holds its box in every copy the field keeps of it.
      {"inside a field result",
       paragraph(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r>)" +
                 box + R"(</w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"),
       R"([{"type":"paragraph","content":[{"type":"complexField","instruction":"","fieldType":"UNKNOWN","fieldCode":[],"fieldResult":[{"type":"run","content":[)" +
           in_box + R"(]}],"structuredResult":{"inline":[{"type":"run","content":[)" + in_box +
           R"(]}]},"fieldTree":{"version":1.0,"result":{"inline":[{"type":"run","content":[)" + in_box +
           R"(]}]},"displayMode":"result"}}]}])"},
      // A run of a tracked change keeps its box (a change inside a change is not kept at all).
      {"in a tracked change",
       paragraph(R"(<w:ins w:id="1" w:author="A">)" + text_run("x") + "<w:r>" + box +
                 R"(</w:r><w:del w:id="2" w:author="A"><w:r>)" + box + "</w:r></w:del></w:ins>"),
       R"([{"type":"paragraph","content":[{"type":"insertion","info":{"id":1.0,"author":"A"},"content":[{"type":"run","content":[{"type":"text","text":"x"}]},{"type":"run","content":[)" +
           in_box + "]}]}]}]"},
      {"in a table cell",
       "<w:tbl><w:tr><w:tc>" + paragraph("<w:r>" + box + "</w:r>") + "</w:tc></w:tr></w:tbl>",
       R"([{"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","content":[{"type":"paragraph","content":[{"type":"run","content":[)" + in_box +
           "]}]}]}]}]}]"},
      {"nested two deep", paragraph("<w:r>" + text_box(paragraph("<w:r>" + box + "</w:r>")) + "</w:r>"),
       R"([{"type":"paragraph","content":[{"type":"run","content":[)" +
           shape_json(R"({"content":[{"content":[{"shape":{"id":"7","name":"Box","shapeType":"rect","size":{"height":50.0,"width":100.0},"textBody":{"content":[)" +
                      kInnerParagraph + R"(]},"textBodyProperties":{"margins":{}},"type":"shape"},"type":"shape"}],"type":"run"}],"type":"paragraph"})") +
           "]}]}]"},
      // Only the Choice's drawing is read; the VML text box of the Fallback gives nothing.
      {"both branches",
       paragraph("<w:r><mc:AlternateContent><mc:Choice>" + box + "</mc:Choice><mc:Fallback>" +
                 text_box(paragraph(text_run("fallback"))) +
                 R"(<w:pict><v:shape><v:textbox/></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>)"),
       R"([{"type":"paragraph","content":[{"type":"run","content":[)" + in_box + "]}]}]"},
      {"an empty box", paragraph("<w:r>" + text_box("") + "</w:r>"),
       R"([{"type":"paragraph","content":[{"type":"run","content":[)" + shape_json("") + "]}]}]"},
  };
  for (const Case& c : cases) {
    // A new reader for each case, so no case depends on the state an earlier one left behind.
    Reader reader;
    EXPECT_EQ(reader.json(c.xml), c.json) << c.name;
  }
}

// Runs inside inline containers keep their boxes too, in every copy of the run the container or
// an enclosing field keeps.
TEST(TextBoxReader, RunsOfInlineContainersKeepTheirBoxes) {
  const std::string box = "<w:r>" + text_box(paragraph(text_run("in"))) + "</w:r>";
  // The whole run as the containers keep it; the expected strings repeat it once for each copy.
  const std::string held = R"({"type":"run","content":[)" + shape_json(kInnerParagraph) + "]}";
  // The three field characters are separate runs. Content between begin and separate is the
  // field's code, content between separate and end its result; with no separate, as in the "field
  // code" case, everything inside is code.
  const std::string begin = R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)";
  const std::string separate = R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)";
  const std::string end = R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
  struct Case {
    const char* name;
    std::string xml;
    std::string json;
  };
  // A field holds a run three times: in its plain list, in the structured form and in the field
  // tree, and the box must be in all three. A hyperlink has one list, and a second,
  // structuredChildren, once it also holds a bookmark. For a hyperlink inside a field result, the
  // plain list has the bare run, while the structured forms keep the hyperlink around it.
  const Case cases[] = {
      {"hyperlink", paragraph(R"(<w:hyperlink w:anchor="a">)" + box + "</w:hyperlink>"),
       R"([{"type":"paragraph","content":[{"type":"hyperlink","href":"#a","anchor":"a","children":[)" + held + "]}]}]"},
      {"hyperlink with a bookmark",
       paragraph(R"(<w:hyperlink w:anchor="a"><w:bookmarkStart w:id="1" w:name="b"/>)" + box + "</w:hyperlink>"),
       R"([{"type":"paragraph","content":[{"type":"hyperlink","href":"#a","anchor":"a","children":[{"type":"bookmarkStart","id":1.0,"name":"b"},)" +
           held + R"(],"structuredChildren":[{"type":"bookmarkStart","id":1.0,"name":"b"},)" + held + "]}]}]"},
      {"content control", paragraph("<w:sdt><w:sdtContent>" + box + "</w:sdtContent></w:sdt>"),
       R"([{"type":"paragraph","content":[{"type":"inlineSdt","properties":{"sdtType":"richText"},"content":[)" + held + "]}]}]"},
      {"simple field", paragraph(R"(<w:fldSimple w:instr="PAGE">)" + box + "</w:fldSimple>"),
       R"([{"type":"paragraph","content":[{"type":"simpleField","instruction":"PAGE","fieldType":"PAGE","content":[)" + held +
           R"(],"structuredResult":{"inline":[)" + held + R"(]},"fieldTree":{"version":1.0,"result":{"inline":[)" + held +
           R"(]}}}]}])"},
      {"field code", paragraph(begin + box + end),
       R"([{"type":"paragraph","content":[{"type":"complexField","instruction":"","fieldType":"UNKNOWN","fieldCode":[)" + held +
           R"(],"fieldResult":[],"structuredCode":{"inline":[)" + held + R"(]},"fieldTree":{"version":1.0,"code":{"inline":[)" +
           held + R"(]},"displayMode":"result"}}]}])"},
      {"hyperlink in a field result",
       paragraph(begin + separate + R"(<w:hyperlink w:anchor="a">)" + box + "</w:hyperlink>" + end),
       R"([{"type":"paragraph","content":[{"type":"complexField","instruction":"","fieldType":"UNKNOWN","fieldCode":[],"fieldResult":[)" +
           held + R"(],"structuredResult":{"inline":[{"type":"hyperlink","href":"#a","anchor":"a","children":[)" + held +
           R"(]}]},"fieldTree":{"version":1.0,"result":{"inline":[{"type":"hyperlink","href":"#a","anchor":"a","children":[)" +
           held + R"(]}]},"displayMode":"result"}}]}])"},
      // A run holding a field character gives the field nothing of its content: its box goes to
      // the paragraph's run at its ordinal, past the items to the last run.
      {"with the field's end",
       paragraph(begin + R"(<w:r><w:fldChar w:fldCharType="end"/>)" + text_box(paragraph(text_run("in"))) + "</w:r>" +
                 text_run("z")),
       R"([{"type":"paragraph","content":[{"type":"complexField","instruction":"","fieldType":"UNKNOWN","fieldCode":[],"fieldResult":[],"fieldTree":{"version":1.0,"displayMode":"result"}},)"
       R"({"type":"run","content":[{"type":"text","text":"z"},)" + shape_json(kInnerParagraph) + "]}]}]"},
  };
  for (const Case& c : cases) {
    Reader reader;
    EXPECT_EQ(reader.json(c.xml), c.json) << c.name;
  }
}

// Fields keep copies of the runs they take in, an enclosing field copies of its inner fields: a
// large box in a run deep in fields is bounded as a field's own content is.
TEST(TextBoxReader, CopiesOfBoxesInFieldsAreBounded) {
  // Wraps one run in `levels` complex fields, from the inside out, each placing the previous
  // markup in its result. The default text is 1 MiB (1 << 20 characters), large enough for
  // repeated copies to matter.
  auto in_fields = [](int levels, size_t text = size_t{1} << 20) {
    std::string xml = "<w:r>" + text_box(paragraph(text_run(std::string(text, 'x')))) + "</w:r>";
    for (int i = 0; i < levels; ++i)
      xml = R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)" + xml +
            R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
    return paragraph(xml);
  };
  Reader reader;
  // One level shows that the large text is accepted by itself.
  EXPECT_TRUE(reader.read(in_fields(1)).ok());
  // Eight levels with ten characters pass too, so the depth alone is not what stops the next read.
  EXPECT_TRUE(reader.read(in_fields(8, 10)).ok());
  // Only the large text and the eight levels together fail. The error carries the name fieldDepth,
  // although it is the size of the copies that tips it over.
  EXPECT_EQ(reader.json(in_fields(8)), "resource limit fieldDepth exceeded in word/document.xml");
}

TEST(TextBoxReader, TextBoxParagraphsTakeGeneratedTextIdsInReadingOrder) {
  Reader reader;
  // A copy of the state, so drawing the expected ids does not advance the reader's own. It has to
  // be taken before the read, which starts from the same value.
  uint32_t state = reader.text_id_state;
  // The order of these three draws is the expectation: the outer paragraph takes its id before the
  // paragraph in its box, and the paragraph that follows comes last.
  const std::string outer = next_generated_text_id(state);
  const std::string inner = next_generated_text_id(state);
  const std::string after = next_generated_text_id(state);
  // This textId is not kept by the reader; a generated one takes its place, which makes the
  // numbering visible.
  const std::string bad = R"(<w:p w14:textId="FFFFFFFF">)";
  // In the boxed paragraph the keys are sorted, so its textId stands after its content, while the
  // outer paragraphs have it right after the type.
  EXPECT_EQ(reader.json(bad + "<w:r>" + text_box(bad + "</w:p>") + "</w:r></w:p>" + bad + "</w:p>"),
            R"([{"type":"paragraph","textId":")" + outer +
                R"(","content":[{"type":"run","content":[{"type":"shape","shape":{"type":"shape","shapeType":"rect","id":"7","name":"Box","size":{"width":100.0,"height":50.0},"textBody":{"content":[{"content":[],"textId":")" +
                inner + R"(","type":"paragraph"}]},"textBodyProperties":{"margins":{}}}}]}]},{"type":"paragraph","textId":")" +
                after + R"(","content":[]}])");
}

TEST(TextBoxReader, TheTextBodyTakesTheBoxsOwnBodyRules) {
  // The shape keeps its own body properties; the text body is built from the box's rules:
  // flags only when written "1", insets past 1e12 dropped.
  const std::string drawing =
      R"(<w:drawing><wp:anchor behindDoc="1"><wp:extent cx="1e13" cy="x"/><wp:docPr id="" name="N"/><wp:wrapNone/>)"
      R"(<a:graphic><a:graphicData><wps:other/><wps:wsp><wps:spPr><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill>)"
      R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:ln></wps:spPr><wps:txbx><w:txbxContent/></wps:txbx>)"
      R"(<wps:bodyPr vert="vert270" anchor="ctr" anchorCtr="true" upright="1" lIns="20000000000000" tIns="45720">)"
      R"(<a:noAutofit/><a:normAutofit fontScale="62500"/></wps:bodyPr></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>)";
  Reader reader;
  // The extent reads leading integers, so "1e13" gives 1 and "x" gives 0, and the empty id is left
  // out. With behindDoc set, wrapNone becomes the wrap "behind". The first autofit element decides
  // the mode, "none", yet the font scale of the second is still kept in the body properties. The
  // left inset of 2e13 is missing from both sets of margins. anchorCtr="true" reaches the shape's
  // properties as anchorCenter, but not the text body, where vert270 is a plain true.
  EXPECT_EQ(reader.json(paragraph("<w:r>" + drawing + "</w:r>")),
            R"([{"type":"paragraph","content":[{"type":"run","content":[{"type":"shape","shape":{"type":"shape","shapeType":"rect","name":"N","size":{"width":1.0,"height":0.0},"position":{"behindDoc":true,"horizontal":{"relativeTo":"column"},"vertical":{"relativeTo":"paragraph"}},"wrap":{"type":"behind"},"fill":{"type":"solid","color":{"rgb":"00FF00"}},"outline":{"width":12700.0,"color":{"rgb":"000000"}},"textBody":{"vertical":true,"anchor":"middle","autoFit":"none","margins":{"top":45720.0},"content":[]},"textBodyProperties":{"vertical":"vertical270","upright":true,"anchor":"middle","anchorCenter":true,"margins":{"top":45720.0},"autoFit":"none","fontScale":62500.0}}}]}]}])");

  struct Case {
    const char* body;
    std::string json;  // of the box's own body properties; empty for none
  };
  // Flags spelled "true" or "on", the anchor "middle" and an unknown vert are all ignored, and
  // when nothing else is left the result is absent, like that of an empty element. One recognised
  // value is enough for a result, which then always has margins. Rotation is divided by 60000, so
  // 5400000 gives 90 degrees, and a number too large to hold is dropped. A negative inset is kept,
  // and so is an empty warp preset.
  const Case cases[] = {
      {R"(<wps:bodyPr/>)", ""},
      {R"(<wps:bodyPr upright="true" anchorCtr="on" fromWordArt="0" anchor="middle" vert="x"/>)", ""},
      {R"(<wps:bodyPr wrap="square"/>)", R"({"wrap":"square","margins":{}})"},
      {R"(<wps:bodyPr rot="99999999999999999999" upright="1" fromWordArt="1"><a:prstTxWarp prst=""/></wps:bodyPr>)",
       R"({"upright":true,"margins":{},"fromWordArt":true,"presetTextWarp":""})"},
      {R"(<wps:bodyPr rot="5400000" anchor="dist" lIns="1" bIns="-2"><a:spAutoFit/></wps:bodyPr>)",
       R"({"rotation":90.0,"anchor":"distributed","margins":{"left":1.0,"bottom":-2.0},"autoFit":"shape"})"},
  };
  for (const Case& c : cases) {
    // The first 11 characters of each body are "<wps:bodyPr". They are replaced by the same tag
    // with the namespace declarations, and the rest is appended, so every case has to begin with
    // exactly that text.
    const auto properties = read_text_box_body_properties(read_fixture(
        std::string(R"(<wps:bodyPr xmlns:wps="urn:wps" xmlns:a="urn:a")") + std::string(c.body).substr(11)));
    // An absent result is compared as an empty string, which no JSON object can equal.
    EXPECT_EQ(properties ? json::to_json_text(*properties) : "", c.json) << c.body;
  }
}

TEST(TextBoxReader, NestedBoxesStopAtTheNestingLimit) {
  // Each box reads its blocks one level deeper: boxes nested past the limit fail the read.
  auto nested = [](int levels) {
    std::string xml = paragraph(text_run("core"));
    // Each pass adds one box, and with it nine elements of markup: paragraph, run, drawing,
    // wrapper, graphic, graphicData, wsp, txbx and txbxContent.
    for (int i = 0; i < levels; ++i) xml = paragraph("<w:r>" + text_box(xml) + "</w:r>");
    return xml;
  };
  Reader reader;
  reader.limits.nesting_depth = 8;
  // Raised so that the XML depth does not fail first. Nine boxes already stand more than 80
  // elements deep, and the test is about the limit on blocks.
  reader.limits.xml_depth = 100000;
  // The body is at depth 0, so the paragraph in the eighth box is at depth 8, which is still
  // allowed; the ninth box goes one past it.
  EXPECT_TRUE(reader.read(nested(8)).ok());
  EXPECT_EQ(reader.json(nested(9)), "resource limit nestingDepth exceeded in word/document.xml");

  Reader deep;
  deep.limits.nesting_depth = 1000;  // the ceiling holds whatever the caller sets
  deep.limits.xml_depth = 100000;
  // 300 boxes are well under the 1000 asked for, so this failure can only come from a ceiling
  // lower than the setting.
  EXPECT_EQ(deep.json(nested(300)), "resource limit nestingDepth exceeded in word/document.xml");
}

}  // namespace
}  // namespace qmd::docx::text_box_reader_test
