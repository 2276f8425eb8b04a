/*
 * Checks how the children of w:pPr become paragraph formatting, comparing the result's compact
 * JSON with exact strings, so field order and number format count as well. The table-driven tests
 * go through read, while the frame, explicit-spacing and tracked-change readers get their own
 * elements directly. Throughout, "none" stands for an empty optional and differs from "{}", which
 * is a result that exists but has no field set.
 */
#include "docx_read/paragraph_properties_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/xml_fixture.hpp"
#include "docx_model/property_changes_json.hpp"
#include "docx_model/theme_json.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::paragraph_properties_reader_test {

using qmd::testing::made;

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// Puts the children inside one w:pPr, so a case may list several siblings or repeat an element to
// show which one wins.
std::string read(std::string_view children) {
  const XmlElement& ppr = read_fixture("<w:pPr>" + std::string(children) + "</w:pPr>");
  auto f = read_paragraph_properties(&ppr, nullptr);
  return f ? json::to_json_text(*f) : "none";
}

struct Case {
  std::string xml;
  const char* json;
};

void expect_all(std::initializer_list<Case> cases) {
  // The XML is printed with a mismatch because all cases fail at this same source line, and EXPECT
  // lets the later ones still run.
  for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.json) << c.xml;
}

// Numbers keep their leading integer part, so "240.5" gives 240.0, and text such as "x" leaves the
// field unset. The autospacing attributes accept "1" and "true"; "on" and "yes" give false, while
// an empty value sets nothing. Of two w:spacing elements the first wins whole: the second one's
// w:after is not merged in.
TEST(ParagraphPropertiesReader, SpacingAndIndentation) {
  // A numeric w:hanging overrides w:firstLine and is stored negated: 720 with 360 gives -360.0
  // plus the hangingIndent flag. Zero still sets the flag and prints as -0.0, and an unreadable
  // w:hanging falls back to the first-line value. The Chars variants follow the same sign rule.
  // w:start and w:end are not taken as left and right.
  expect_all({
      {R"(<w:spacing w:before="120" w:after="240.5" w:line="276" w:lineRule="auto"/>)",
       R"({"spaceBefore":120.0,"spaceAfter":240.0,"lineSpacing":276.0,"lineSpacingRule":"auto"})"},
      {R"(<w:spacing w:beforeLines="100" w:afterLines="x"/>)", R"({"spaceBeforeLines":100.0})"},
      {R"(<w:spacing w:beforeAutospacing="1" w:afterAutospacing="true"/>)",
       R"({"beforeAutospacing":true,"afterAutospacing":true})"},
      {R"(<w:spacing w:beforeAutospacing="on" w:afterAutospacing=""/>)", R"({"beforeAutospacing":false})"},
      {R"(<w:spacing w:beforeAutospacing="yes"/>)", R"({"beforeAutospacing":false})"},
      {R"(<w:spacing w:before="1"/><w:spacing w:after="2"/>)", R"({"spaceBefore":1.0})"},
      {R"(<w:ind w:firstLine="720" w:hanging="360"/>)", R"({"indentFirstLine":-360.0,"hangingIndent":true})"},
      {R"(<w:ind w:hanging="360"/>)", R"({"indentFirstLine":-360.0,"hangingIndent":true})"},
      {R"(<w:ind w:firstLine="720"/>)", R"({"indentFirstLine":720.0})"},
      {R"(<w:ind w:hanging="0"/>)", R"({"indentFirstLine":-0.0,"hangingIndent":true})"},
      {R"(<w:ind w:firstLine="720" w:hanging="x"/>)", R"({"indentFirstLine":720.0})"},
      {R"(<w:ind w:hangingChars="100" w:leftChars="200" w:rightChars="-50"/>)",
       R"({"indentLeftChars":200.0,"indentRightChars":-50.0,"indentFirstLineChars":-100.0,"hangingIndentChars":true})"},
      {R"(<w:ind w:start="567" w:end="10"/>)", "none"},
      {R"(<w:ind w:left="1440" w:right="-20"/>)", R"({"indentLeft":1440.0,"indentRight":-20.0})"},
  });
}

// A border without w:val gets the style "none", but an empty w:val stays an empty style. Sides
// come out in a fixed order, so right before bottom in the XML is written bottom first. False
// shadow and frame flags are left out, and an empty color does not stop a theme tint from being
// kept.
TEST(ParagraphPropertiesReader, BordersShadingAndTabs) {
  // A tab stop needs a w:val, even an empty one, and a numeric position: of the three stops in the
  // mixed case only the one at -5 survives. When none survives, the list is omitted but the
  // formatting still exists, hence "{}". An empty first w:tabs hides a filled second one.
  expect_all({
      {R"(<w:pBdr><w:insideH w:val="single"/></w:pBdr>)", "none"},
      {R"(<w:pBdr><w:top/></w:pBdr>)", R"({"borders":{"top":{"style":"none"}}})"},
      {R"(<w:pBdr><w:top w:sz="4"/></w:pBdr>)", R"({"borders":{"top":{"style":"none","size":4.0}}})"},
      {R"(<w:pBdr><w:between w:val="double" w:sz="6.5" w:space="1" w:color="FF0000" w:shadow="true" w:frame="1"/><w:bar w:val=""/></w:pBdr>)",
       R"({"borders":{"between":{"style":"double","color":{"rgb":"FF0000"},"size":6.0,"space":1.0,"shadow":true,"frame":true},"bar":{"style":""}}})"},
      {R"(<w:pBdr><w:left w:val="single" w:shadow="0" w:frame="false"/></w:pBdr>)",
       R"({"borders":{"left":{"style":"single"}}})"},
      {R"(<w:pBdr><w:right w:val="single" w:themeColor="accent1"/><w:bottom w:val="single" w:color="auto"/></w:pBdr>)",
       R"({"borders":{"bottom":{"style":"single","color":{"auto":true}},"right":{"style":"single","color":{"themeColor":"accent1"}}}})"},
      {R"(<w:pBdr><w:top w:val="single" w:color="" w:themeTint="99"/></w:pBdr>)",
       R"({"borders":{"top":{"style":"single","color":{"themeTint":"99"}}}})"},
      {R"(<w:shd w:val="clear" w:fill="FFFF00"/>)", R"({"shading":{"fill":{"rgb":"FFFF00"},"pattern":"clear"}})"},
      {R"(<w:shd/>)", "{}"},
      {R"(<w:tabs><w:tab w:val="left" w:pos="720"/><w:tab w:val="clear" w:pos="360" w:leader="dot"/></w:tabs>)",
       R"({"tabs":[{"position":720.0,"alignment":"left"},{"position":360.0,"alignment":"clear","leader":"dot"}]})"},
      {R"(<w:tabs><w:tab w:pos="720"/><w:tab w:val="left" w:pos="x"/><w:tab w:val="" w:pos="-5" w:leader=""/></w:tabs>)",
       R"({"tabs":[{"position":-5.0,"alignment":""}]})"},
      {R"(<w:tabs><w:tab w:pos="720"/></w:tabs>)", "{}"},
      {R"(<w:tabs/><w:tabs><w:tab w:val="left" w:pos="1"/></w:tabs>)", "{}"},
  });
}

// A switch element is on when it has no w:val, and off for "0", "off" or "false". Any other text,
// such as "x", means on, which is the reverse of the autospacing attributes.
TEST(ParagraphPropertiesReader, SwitchesNumberingStyleAndMarkProperties) {
  // The first of two equal elements wins even when it says false, and w14:keepNext counts because
  // the prefix is not compared. An empty w:numPr contributes nothing, whereas an empty w:rPr still
  // yields a formatting. A numId of 0 is kept as a value, and w:framePr is not read here at all.
  expect_all({
      {"", "none"},
      {"<w:unknown/><w:sectPr/>", "none"},
      {"<w:keepNext/>", R"({"keepNext":true})"},
      {R"(<w:keepNext w:val="0"/>)", R"({"keepNext":false})"},
      {R"(<w:keepLines w:val="off"/><w:widowControl w:val="false"/><w:pageBreakBefore w:val="x"/><w:contextualSpacing/>)",
       R"({"keepLines":false,"widowControl":false,"pageBreakBefore":true,"contextualSpacing":true})"},
      {R"(<w:bidi/><w:suppressLineNumbers/><w:suppressAutoHyphens w:val="0"/><w:snapToGrid/><w:autoSpaceDE/><w:autoSpaceDN w:val="off"/>)",
       R"({"bidi":true,"suppressLineNumbers":true,"suppressAutoHyphens":false,"snapToGrid":true,"autoSpaceDE":true,"autoSpaceDN":false})"},
      {R"(<w:keepNext w:val="0"/><w:keepNext/>)", R"({"keepNext":false})"},
      {R"(<w:numPr><w:ilvl w:val="2"/></w:numPr>)", R"({"numPr":{"ilvl":2.0}})"},
      {R"(<w:numPr><w:numId w:val="0"/><w:ilvl w:val="x"/></w:numPr>)", R"({"numPr":{"numId":0.0}})"},
      {R"(<w:numPr/>)", "none"},
      {R"(<w:jc w:val="both"/><w:pStyle w:val="Heading1"/><w:outlineLvl w:val="1"/>)",
       R"({"alignment":"both","outlineLevel":1.0,"styleId":"Heading1"})"},
      {R"(<w:jc w:val="start"/><w:pStyle w:val=""/>)", R"({"alignment":"start"})"},
      {"<w:rPr/>", "{}"},
      {"<w:rPr><w:b/></w:rPr>", R"({"runProperties":{"bold":true}})"},
      {"<w14:keepNext/>", R"({"keepNext":true})"},
      {R"(<w:framePr w:w="100"/>)", "none"},
  });
}

TEST(ParagraphPropertiesReader, FrameAndExplicitSpacingOfAParagraph) {
  auto frame = [](std::string_view attributes) {
    const XmlElement& e = read_fixture("<w:framePr " + std::string(attributes) + "/>");
    auto f = read_paragraph_frame(&e);
    return f ? json::to_json_text(*f) : "none";
  };
  // Anchoring to the column is not enough to make a frame, while anchoring to the page is.
  EXPECT_EQ(frame(R"(w:hAnchor="column")"), "none");
  EXPECT_EQ(frame(R"(w:hAnchor="page")"), R"({"hAnchor":"page"})");
  EXPECT_EQ(frame(R"(w:dropCap="drop")"), "none");
  // An unreadable height drops only that field; the other attributes, including the negative
  // offset, are kept.
  EXPECT_EQ(frame(R"(w:w="2880" w:h="x" w:vAnchor="margin" w:x="-10" w:y="5" w:xAlign="center" w:yAlign="top" w:wrap="around")"),
            R"({"width":2880.0,"vAnchor":"margin","x":-10.0,"y":5.0,"xAlign":"center","yAlign":"top","wrap":"around"})");
  auto spacing = [](std::string_view attributes) {
    const XmlElement& e = read_fixture("<w:spacing " + std::string(attributes) + "/>");
    auto s = read_spacing_explicit(&e);
    return s ? json::to_json_text(*s) : "none";
  };
  // The result holds flags rather than amounts: it tells which of the two spacings the paragraph
  // sets itself. Line spacing alone sets neither flag.
  EXPECT_EQ(spacing(R"(w:before="120")"), R"({"before":true})");
  EXPECT_EQ(spacing(R"(w:line="240")"), "none");
  // The Lines variants feed the same flags, but only when the value is a number, so "x" does not
  // mark before.
  EXPECT_EQ(spacing(R"(w:beforeLines="x" w:afterLines="50")"), R"({"after":true})");
  EXPECT_EQ(read_spacing_explicit(nullptr), std::nullopt);
}

TEST(ParagraphPropertiesReader, PropertyChanges) {
  ParagraphChangeContext context;
  // The earlier formatting inside a change is read through this callback, which has to be set
  // before the first call below.
  context.read_paragraph_pr_element = [](const XmlElement& ppr) { return read_paragraph_properties(&ppr, nullptr); };
  // The context is captured by reference, so the current formatting set further down reaches later
  // calls of this lambda.
  auto change = [&](std::string_view xml) {
    const XmlElement& e = read_fixture(xml);
    auto c = read_paragraph_property_change(context, e);
    return c ? json::to_json_text(*c) : "none";
  };
  // The id "7a" is read as 7, and the white space around author and date is trimmed. In the cases
  // below, an id of -3 or a missing one becomes 0 and a blank or missing author becomes "Unknown".
  const char* kChange = R"(<w:pPrChange w:id="7a" w:author="  Ann " w:date=" 2024-01-01T00:00:00Z"><w:pPr><w:jc w:val="center"/></w:pPr></w:pPrChange>)";
  EXPECT_EQ(change(kChange),
            R"({"type":"paragraphPropertyChange","info":{"id":7.0,"author":"Ann","date":"2024-01-01T00:00:00Z"},"previousFormatting":{"alignment":"center"}})");
  // An empty w:pPr records that the paragraph had no properties before; only a missing one
  // leaves the earlier formatting unknown.
  EXPECT_EQ(change(R"(<w:pPrChange w:id="-3" w:author=" "><w:pPr/></w:pPrChange>)"),
            R"({"type":"paragraphPropertyChange","info":{"id":0.0,"author":"Unknown"},"previousFormatting":{}})");
  // With neither a w:pPr nor a current formatting in the context there is nothing to report, so
  // the change itself is dropped.
  EXPECT_EQ(change(R"(<w:pPrChange w:id="-3" w:author=" "/>)"), "none");
  context.current_formatting.emplace(made<ParagraphFormatting>([&](ParagraphFormatting& r) { r.keep_next = true; }));
  // The current formatting alone is now enough for a change, even without a w:pPr. The empty date
  // is left out.
  EXPECT_EQ(change(R"(<w:pPrChange w:date=""/>)"),
            R"({"type":"paragraphPropertyChange","info":{"id":0.0,"author":"Unknown"},"currentFormatting":{"keepNext":true}})");
  const XmlElement& e = read_fixture(kChange);
  auto a = read_paragraph_property_change(context, e);
  auto b = read_paragraph_property_change(context, e);
  ASSERT_TRUE(a && b);
  // Equal JSON would not reveal a copy, so this asks whether both changes refer to the same
  // formatting storage.
  EXPECT_TRUE(a->current_formatting->shares_with(*b->current_formatting));
}

}  // namespace
}  // namespace qmd::docx::paragraph_properties_reader_test
