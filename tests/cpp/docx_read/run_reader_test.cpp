/*
 * Checks how the children of a w:r element become a run, mostly by comparing the run's whole JSON
 * text with an expected string, so an extra, missing or reordered field fails a case just as a
 * wrong value does. A case travels from an XML fragment through read_fixture and read_run to
 * to_json_text. Two tests leave that path: the drawings test calls read_run_content on the
 * children directly, and the effective formatting test first reads a style sheet and then layers
 * it under each run with effective_run_formatting.
 */
#include "docx_read/run_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "docx_read/settings_styles_numbering.hpp"
#include "docx_read/run_content_reader.hpp"
#include "docx_read/styles_reader.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/document_settings_json.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/run_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::run_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

struct Case {
  std::string xml;  // the children of a w:r
  std::string json;
};

// The helper supplies the enclosing w:r, so a case lists only children and an empty string stands
// for an empty run.
std::string read(const std::string& children) {
  return json::to_json_text(read_run(read_fixture("<w:r>" + children + "</w:r>"), nullptr));
}

// EXPECT_EQ rather than ASSERT_EQ lets the remaining cases run after a failure, and the streamed
// XML tells which entry of the list failed.
void expect_all(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.json) << c.xml;
}

// Fits only runs without formatting or property changes, since those fields come before "content"
// in the output. Items must already be joined by commas; an empty string gives an empty array.
std::string content(const std::string& items) { return R"({"type":"run","content":[)" + items + "]}"; }

TEST(RunContentReader, Text) {
  // Each line end becomes one space, with a CR LF pair counting as one: "a\r\nb" gives "a b", but
  // "a\n\nb" gives two spaces. Spaces at the edges are kept even without xml:space="preserve",
  // which only adds the flag. An empty w:t still yields an item, and text inside a child element
  // or a CDATA section is joined to the text around it.
  expect_all({
      {"<w:t>a\r\nb</w:t>", content(R"({"type":"text","text":"a b"})")},
      {"<w:t>a\n\nb\rc</w:t>", content(R"({"type":"text","text":"a  b c"})")},
      {R"(<w:t xml:space="preserve">  </w:t>)", content(R"({"type":"text","text":"  ","preserveSpace":true})")},
      {R"(<w:t xml:space="default"> x </w:t>)", content(R"({"type":"text","text":" x "})")},
      {"<w:t/>", content(R"({"type":"text","text":""})")},
      {"<w:t>a<x:b>b</x:b><![CDATA[<c>]]></w:t>", content(R"({"type":"text","text":"ab<c>"})")},
      // Deleted text and rendering marks are not content of their own.
      {"<w:delText>gone</w:delText><w:lastRenderedPageBreak/><w:rPr/><w:ptab/><w:annotationRef/>",
       content("")},
  });
}

// Line ends are looked for a word at a time: one past the first word, one in the tail, and
// tabs, which are neither, where the search must look closer.
TEST(RunContentReader, LineEndsAnywhereInLongText) {
  // With eight-byte words, the newline at index 10 lies in the second word, and the carriage
  // return at index 16 comes after two whole words. The inputs hold real tab characters, while the
  // raw strings on the expected side hold the JSON escape \t.
  expect_all({
      {"<w:t>abcdefghij\nk\tl</w:t>", content(R"({"type":"text","text":"abcdefghij k\tl"})")},
      {"<w:t>0123456789abcdef\r</w:t>", content(R"({"type":"text","text":"0123456789abcdef "})")},
      {"<w:t>tab\there, tabs\t\t and no line end</w:t>",
       content(R"({"type":"text","text":"tab\there, tabs\t\t and no line end"})")},
  });
}

TEST(RunContentReader, BreaksTabsSymbolsHyphens) {
  // Break types and clear values match by exact case and spelling, so "Page" and "both" are
  // dropped and a plain break remains. A w:cr is told apart from a bare w:br by its "textWrapping"
  // type. A symbol without attributes keeps both fields as empty strings instead of leaving them
  // out.
  expect_all({
      {R"(<w:br w:type="page"/><w:br w:type="Page"/><w:br/><w:cr/>)",
       content(R"({"type":"break","breakType":"page"},{"type":"break"},{"type":"break"},{"type":"break","breakType":"textWrapping"})")},
      {R"(<w:br w:type="column" w:clear="all"/><w:br w:clear="both"/>)",
       content(R"({"type":"break","breakType":"column","clear":"all"},{"type":"break"})")},
      {R"(<w:tab/><w:sym w:font="Wingdings" w:char="F0E8"/><w:sym/><w:softHyphen/><w:noBreakHyphen/>)",
       content(R"({"type":"tab"},{"type":"symbol","font":"Wingdings","char":"F0E8"},{"type":"symbol","font":"","char":""},{"type":"softHyphen"},{"type":"noBreakHyphen"})")},
  });
}

TEST(RunContentReader, NoteAndCommentReferences) {
  // A note reference with a missing or non-numeric id falls back to 0, whereas a comment reference
  // without an id leaves the field out. customMarkFollows accepts "OFF" in capitals as false, and
  // a false value is not written.
  expect_all({
      {R"(<w:footnoteReference w:id="2" w:customMarkFollows="OFF"/><w:endnoteReference w:id="3" w:customMarkFollows="on"/>)",
       content(R"({"type":"footnoteRef","id":2.0},{"type":"endnoteRef","id":3.0,"customMarkFollows":true})")},
      {R"(<w:footnoteReference/><w:footnoteReference w:id="x" w:customMarkFollows="1"/>)",
       content(R"({"type":"footnoteRef","id":0.0},{"type":"footnoteRef","id":0.0,"customMarkFollows":true})")},
      {R"(<w:commentReference/><w:commentReference w:id="7"/>)",
       content(R"({"type":"commentReference"},{"type":"commentReference","id":7.0})")},
      {"<w:footnoteRef/><w:endnoteRef/><w:separator/><w:continuationSeparator/>",
       content(R"({"type":"footnoteRefMark"},{"type":"endnoteRefMark"},{"type":"separator"},{"type":"continuationSeparator"})")},
  });
}

TEST(RunContentReader, FieldCharactersAndInstructions) {
  // Instruction text keeps its newline, unlike w:t, where it would turn into a space. The w:dirty
  // on the end character does not reach the output.
  expect_all({
      {R"(<w:fldChar w:fldCharType="begin" w:fldLock="true" w:dirty="1"/><w:instrText xml:space="preserve"> PAGE
</w:instrText><w:fldChar w:fldCharType="end" w:dirty="on"/>)",
       content(R"({"type":"fieldChar","charType":"begin","fldLock":true,"dirty":true},{"type":"instrText","text":" PAGE\n"},{"type":"fieldChar","charType":"end"})")},
      // A type outside the three is kept as written (empty when missing).
      {R"(<w:fldChar w:fldCharType="End"/><w:fldChar/>)",
       content(R"({"type":"fieldChar","charType":"End"},{"type":"fieldChar","charType":""})")},
  });
}

TEST(RunContentReader, LegacyFormFieldData) {
  // Wraps form field children in a begin character, the only field character type these cases use.
  auto field = [](const std::string& ff) {
    return R"(<w:fldChar w:fldCharType="begin"><w:ffData>)" + ff + "</w:ffData></w:fldChar>";
  };
  auto with = [](const std::string& data) {
    return content(R"({"type":"fieldChar","charType":"begin","formData":)" + data + "}");
  };
  // The list has 1500 entries but only e0 to e999 are expected, which pins the cap at 1000
  // entries. The ternary leaves out the comma before the first one.
  std::string entries;
  std::string expected_entries;
  for (int i = 0; i < 1500; ++i) {
    entries += R"(<w:listEntry w:val="e)" + std::to_string(i) + R"("/>)";
    if (i < 1000) expected_entries += std::string(i ? "," : "") + "\"e" + std::to_string(i) + "\"";
  }
  // Empty form data leaves no formData at all, and w:enabled without a value means true. When
  // w:textInput and w:checkBox both occur, the field is a text control. A checkbox size is trimmed
  // and kept up to 3276; 3277, -1 and "big" are dropped. Drop-down entries end at the first
  // w:listEntry without a value, so "d" is lost after "a" and "b". A result of 999 is kept even
  // with no entries to select from, while 1000 and 2.5 are dropped.
  expect_all({
      {field(""), content(R"({"type":"fieldChar","charType":"begin"})")},
      {field(R"(<w:name w:val="Text1"/><w:enabled/><w:calcOnExit w:val="0"/><w:helpText w:val="h"/><w:statusText/>)"),
       with(R"({"name":"Text1","enabled":true,"helpText":"h","calculateOnExit":false})")},
      {field(R"(<w:textInput><w:default w:val="d"/><w:type w:val="number"/><w:format w:val="0.00"/></w:textInput><w:checkBox/>)"),
       with(R"({"controlType":"text","defaultValue":"d","textType":"number","textFormat":"0.00"})")},
      {field(R"(<w:checkBox><w:size w:val=" 3276 "/><w:default w:val="1"/><w:checked w:val="off"/></w:checkBox>)"),
       with(R"({"controlType":"checkBox","checked":false,"defaultChecked":true,"checkboxSize":3276.0})")},
      {field(R"(<w:checkBox><w:size w:val="3277"/></w:checkBox>)"), with(R"({"controlType":"checkBox"})")},
      {field(R"(<w:checkBox><w:size w:val="-1"/></w:checkBox>)"), with(R"({"controlType":"checkBox"})")},
      {field(R"(<w:checkBox><w:size w:val="big"/></w:checkBox>)"), with(R"({"controlType":"checkBox"})")},
      {field(R"(<w:ddList><w:result w:val="2.5"/><w:listEntry w:val="a"/><w:listEntry w:val="b"/><w:listEntry/><w:listEntry w:val="d"/></w:ddList>)"),
       with(R"({"controlType":"dropDown","listEntries":["a","b"]})")},
      {field(R"(<w:ddList><w:result w:val="1000"/></w:ddList>)"), with(R"({"controlType":"dropDown"})")},
      {field(R"(<w:ddList><w:result w:val=" 999 "/><w:listEntry/></w:ddList>)"),
       with(R"({"controlType":"dropDown","selectedIndex":999.0})")},
      {field("<w:ddList>" + entries + "</w:ddList>"),
       with(R"({"controlType":"dropDown","listEntries":[)" + expected_entries + "]}")},
  });
}

TEST(RunContentReader, DrawingsStayOpaqueHere) {
  // Four children give three items. The first AlternateContent holds only math in its Choice and
  // yields nothing, not even the text of its Fallback; the second is kept because a w:object sits
  // inside it, one level further down.
  const XmlElement& run = read_fixture(
      "<w:r><w:drawing><wp:inline/></w:drawing><w:pict/>"
      "<mc:AlternateContent><mc:Choice><m:oMath/></mc:Choice><mc:Fallback><w:t>x</w:t></mc:Fallback></mc:AlternateContent>"
      "<mc:AlternateContent><mc:Choice><a:b><w:object/></a:b></mc:Choice></mc:AlternateContent></w:r>");
  std::string kinds;
  // Joining the items without a separator checks their number and order along with their content.
  for (const RunContent& item : read_run_content(run.children)) kinds += json::to_json_text(item);
  EXPECT_EQ(kinds,
            R"({"type":"opaqueDrawing","kind":"drawing","xml":"<w:drawing><wp:inline/></w:drawing>"})"
            R"({"type":"opaqueDrawing","kind":"pict","xml":"<w:pict/>"})"
            R"({"type":"opaqueDrawing","kind":"alternateContent","xml":"<mc:AlternateContent><mc:Choice><a:b><w:object/></a:b></mc:Choice></mc:AlternateContent>"})");
}

TEST(RunReader, FormattingAndPropertyChanges) {
  // A change mark with no attributes and an empty w:rPr leaves no propertyChanges entry, but one
  // with an id and author is kept even without previous formatting. A missing author becomes
  // "Unknown", and both entries repeat the run's present formatting, here bold. The outline width
  // 9525 comes out as 1.0.
  expect_all({
      {"", R"({"type":"run","content":[]})"},
      {"<w:rPr><w:rPrChange><w:rPr/></w:rPrChange></w:rPr>", R"({"type":"run","content":[]})"},
      {R"(<w:rPr><w:b/><w:rPrChange w:id="4"><w:rPr><w:i/></w:rPr></w:rPrChange><w:rPrChange w:id="5" w:author="Bo"/></w:rPr><w:t>x</w:t>)",
       R"({"type":"run","formatting":{"bold":true},"propertyChanges":[)"
       R"({"type":"runPropertyChange","info":{"id":4.0,"author":"Unknown"},"previousFormatting":{"italic":true},"currentFormatting":{"bold":true}},)"
       R"({"type":"runPropertyChange","info":{"id":5.0,"author":"Bo"},"currentFormatting":{"bold":true}}],)"
       R"("content":[{"type":"text","text":"x"}]})"},
      // Only the first w:rPr counts.
      {"<w:rPr><w:i/></w:rPr><w:rPr><w:b/></w:rPr>", R"({"type":"run","formatting":{"italic":true},"content":[]})"},
      {R"(<w:rPr><w14:textOutline w14:w="9525"><w14:noFill/></w14:textOutline></w:rPr>)",
       R"({"type":"run","formatting":{"modernEffects":{"textOutline":{"width":1.0,"noFill":true}}},"content":[]})"},
  });
}

// The formatting a run shows: inherited, then the default character style (the first of two,
// never a paragraph style flagged default), then w:rStyle, then the run's own.
TEST(RunReader, EffectiveFormattingLaysTheStylesUnderTheRun) {
  ParseLimits limits;
  ParseBudget budget(limits);
  // Each style carries a value that shows if it was wrongly applied: caps would mean the paragraph
  // default was used, and size 40 that the second character default won over the first.
  const XmlElement& root = read_fixture(
      R"(<w:styles><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:rPr><w:caps/></w:rPr></w:style>)"
      R"(<w:style w:type="character" w:default="1" w:styleId="Plain"><w:rPr><w:sz w:val="20"/></w:rPr></w:style>)"
      R"(<w:style w:type="character" w:default="1" w:styleId="Big"><w:rPr><w:sz w:val="40"/></w:rPr></w:style>)"
      R"(<w:style w:type="character" w:styleId="Emph"><w:rPr><w:i/><w:sz w:val="22"/></w:rPr></w:style></w:styles>)");
  auto sheet = read_styles_element(root, nullptr, "word/styles.xml", budget);
  // ASSERT stops the test here, because the next line dereferences the result.
  ASSERT_TRUE(sheet.ok());
  const StyleIndex styles(sheet->styles);
  // Bold appears in no style, so it can only come from this layer. The size of 18 should survive
  // only where no style sets one: the default style raises it to 20, and Emph raises that to 22.
  TextFormatting inherited;
  inherited.bold = true;
  inherited.font_size = 18;

  // This local type hides the outer Case. A false flag passes a null pointer for that layer, and
  // "none" stands for an empty result, which is expected when no layer sets anything.
  struct Case {
    std::string run;  // the children of a w:r
    bool with_styles;
    bool with_inherited;
    std::string effective;
  };
  // In the Emph case the run's explicit w:b of 0 overrides the inherited bold and is written as
  // false rather than left out. Without a style index the style id is still reported, but nothing
  // of the style's own formatting is.
  const Case cases[] = {
      {"", false, false, "none"},
      {"", false, true, R"({"bold":true,"fontSize":18.0})"},
      {"", true, false, R"({"fontSize":20.0})"},
      {"", true, true, R"({"bold":true,"fontSize":20.0})"},
      {R"(<w:rPr><w:rStyle w:val="Emph"/><w:b w:val="0"/></w:rPr>)", true, true,
       R"({"bold":false,"italic":true,"fontSize":22.0,"styleId":"Emph"})"},
      // A style id names a style by exact key; a missing one is passed over.
      {R"(<w:rPr><w:rStyle w:val="emph"/></w:rPr>)", true, false, R"({"fontSize":20.0,"styleId":"emph"})"},
      {R"(<w:rPr><w:rStyle w:val="Emph"/></w:rPr>)", false, false, R"({"styleId":"Emph"})"},
  };
  for (const Case& c : cases) {
    const docx::Run run = read_run(read_fixture("<w:r>" + c.run + "</w:r>"), nullptr);
    const auto effective = effective_run_formatting(run, c.with_styles ? &styles : nullptr,
                                                    c.with_inherited ? &inherited : nullptr);
    EXPECT_EQ(effective ? json::to_json_text(*effective) : "none", c.effective) << c.run;
    // No case sets a size on the run itself, so a size found here would mean that a style or
    // inherited value had been written into the run.
    EXPECT_FALSE(run.formatting && run.formatting->font_size) << "the run keeps its own formatting";
  }
}

}  // namespace
}  // namespace qmd::docx::run_reader_test
