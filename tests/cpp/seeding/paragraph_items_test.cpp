// Hyperlinks, inline content controls and equations as segments, and the source elements that
// no segment shows.
#include <gtest/gtest.h>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/paragraph_items.hpp"
#include "json_values.hpp"

namespace qmd::seeding::paragraph_items_test {
namespace {

using json::Value;
using testing::parsed;

std::string text_of(const Value& v) { return json::value_to_text(v); }

// Joins the names in list order, so a comparison checks the order of the marks as well as their
// presence. Attributes are not looked at.
std::string mark_names(const SeededMarks& marks) {
  std::string out;
  for (const SeededMark& m : marks) out += (out.empty() ? "" : " ") + m.name;
  return out;
}

// A non-empty string href wins; otherwise a non-empty string anchor becomes a fragment, so intro
// gives #intro. A value of another type counts as missing, and with neither the href is the empty
// string.
TEST(HyperlinkSeeding, MarkTakesHrefOrAnchor) {
  struct Case {
    const char* item;
    const char* href;
  };
  const Case cases[] = {
      {R"({"href":"https://a.example/x","anchor":"b"})", "https://a.example/x"},
      {R"({"href":"","anchor":"intro"})", "#intro"},
      {R"({"anchor":""})", ""},
      {R"({"href":7,"anchor":["x"]})", ""},
      // Untrusted targets pass unchanged: the renderer checks schemes.
      {R"({"href":"javascript:void"})", "javascript:void"},
  };
  for (const Case& c : cases) {
    const SeededMark mark = hyperlink_mark(parsed(c.item));
    // The list has three entries even for items without a tooltip or rId, and they are read by
    // position: tooltip at 1, rId at 2. Stopping on a wrong count keeps the indexing below in
    // range.
    ASSERT_EQ(mark.attributes.size(), 3u);
    EXPECT_EQ(mark.attributes[0], (std::pair<std::string, Value>("href", c.href))) << c.item;
  }
  const SeededMark full = hyperlink_mark(parsed(R"({"href":"h","tooltip":"tip","rId":"rId4"})"));
  EXPECT_EQ(full.attributes[1].second, Value("tip"));
  EXPECT_EQ(full.attributes[2].second, Value("rId4"));
  EXPECT_TRUE(hyperlink_mark(parsed("3")).attributes[1].second.is_null());
}

TEST(HyperlinkSeeding, ChildrenRunsFieldsAndEquations) {
  const Value link = parsed(R"({"type":"hyperlink","href":"h","children":[
      {"type":"run","formatting":{"bold":true},"content":[{"type":"text","text":"ab"},{"type":"tab"}]},
      {"type":"simpleField","instruction":"PAGE","content":[{"type":"run","content":[{"type":"text","text":"3"}]}]},
      {"type":"mathEquation","plainText":"x"},
      {"type":"inlineSdt","content":[]},{"type":"break"},{"type":"text","text":"no"},{"type":"hyperlink"},7]})");
  const SeededMarks outer{{"insertion", {{"revisionId", Value("1")}}}};
  const auto segments = seed_hyperlink(link, nullptr, {}, outer, {});
  // The run gives two segments, ab and the tab, and the field and the equation one each. The other
  // five children, a nested hyperlink among them, give none.
  ASSERT_EQ(segments.size(), 4u);
  EXPECT_EQ(segments[0].text(), "ab");
  // The run's own marks, then the given ones, then the link.
  EXPECT_EQ(mark_names(segments[0].marks), "bold insertion hyperlink");
  EXPECT_EQ(segments[2].embed().kind, "field");
  EXPECT_EQ(mark_names(segments[2].marks), "insertion hyperlink");
  EXPECT_EQ(segments[3].embed().kind, "math");
  EXPECT_EQ(mark_names(segments[3].marks), "insertion hyperlink");
  // No comment id is set here. An open comment range reaches link text when the whole paragraph is
  // seeded, as b@3 in the paragraph tests shows.
  for (const SeededSegment& s : segments) EXPECT_FALSE(s.comment_id.has_value());

  // Structured children are chosen whenever the member is there, even empty or not a list.
  EXPECT_TRUE(seed_hyperlink(parsed(R"({"structuredChildren":[],"children":[{"type":"run","content":
      [{"type":"text","text":"x"}]}]})"), nullptr, {}, {}, {}).empty());
  EXPECT_TRUE(seed_hyperlink(parsed(R"({"structuredChildren":1,"children":[{"type":"run","content":
      [{"type":"text","text":"x"}]}]})"), nullptr, {}, {}, {}).empty());
  EXPECT_EQ(seed_hyperlink(parsed(R"({"structuredChildren":[{"type":"run","content":
      [{"type":"text","text":"y"}]}]})"), nullptr, {}, {}, {}).at(0).text(), "y");
}

TEST(InlineControlSeeding, PayloadHoldsPropertiesAndContentEntries) {
  // The table maps the sorted text of the properties to the text propertiesJson must carry. The
  // properties are given alias first and come out sdtType first, so the string was looked up and
  // not written afresh.
  const FormattingKeyTable table{{R"({"alias":"A","sdtType":"richText"})", R"({"sdtType":"richText","alias":"A"})"}};
  const Value control = parsed(R"({"type":"inlineSdt","properties":{"alias":"A","sdtType":"richText"},"content":[
      {"type":"run","content":[{"type":"text","text":"ab"}]},
      {"type":"run","content":[{"type":"text","text":"c"}]},
      {"type":"inlineSdt","content":[{"type":"mathEquation"}]},
      {"type":"bookmarkStart","name":"x"}]})");
  const json::Object payload = inline_sdt_payload(control, nullptr, StyleContext{}, table);
  // The runs ab and c join into one text entry, the nested control becomes an sdt entry with a
  // payload of its own, and the bookmark leaves no entry. A control without properties gets the
  // text null as its propertiesJson.
  EXPECT_EQ(text_of(Value(payload)),
            R"({"alias":"A","content":[{"attrs":{},"kind":"text","text":"abc"},)"
            R"({"attrs":{},"kind":"sdt","payload":{"content":[{"attrs":{},"kind":"math","payload":{"plainText":""}}],)"
            R"("propertiesJson":"null","showingPlaceholder":false}}],)"
            R"("propertiesJson":"{\"sdtType\":\"richText\",\"alias\":\"A\"}","sdtType":"richText",)"
            R"("showingPlaceholder":false})");
}

// Properties are picked by name, so temporary, label and alias2 are dropped. The type of lock and
// sdtType is not checked: a number and an array pass through.
TEST(InlineControlSeeding, BlockPayloadKeepsTheNamedPropertiesOnly) {
  EXPECT_EQ(text_of(Value(seed_block_sdt(Value(), {}))), R"({"showingPlaceholder":false})");
  const Value properties = parsed(R"({"sdtType":"dropDownList","id":-5,"lock":3,"showingPlaceholder":"true",
      "checked":false,"listItems":[{"text":"a","sourceOrdinal":2}],"dataBinding":{"xpath":"/a"},"temporary":true,
      "label":1})");
  // showingPlaceholder comes out false because the string true is not taken as a boolean.
  // dataBinding and listItems are stored as JSON text, and sourceOrdinal is removed from the list
  // items on the way.
  EXPECT_EQ(text_of(Value(seed_block_sdt(properties, {}))),
            R"({"checked":false,"dataBinding":"{\"xpath\":\"/a\"}","id":-5,"listItems":"[{\"text\":\"a\"}]",)"
            R"("lock":3,"sdtType":"dropDownList","showingPlaceholder":false})");
  // Null members go, nested nulls are stripped, a keyed member keeps the text of its null, and
  // every named key lands in its place.
  const Value more = parsed(R"({"tag":"t","alias":null,"placeholder":{"docPart":"x","gallery":null},
      "rawPropertiesXml":"<w:sdtPr/>","multiLine":true,"dateFormat":"d","rawEndPropertiesXml":"<e/>","checked":null,
      "dataBinding":null,"sdtType":[1,null],"alias2":"no"})");
  // The nulls take different paths: alias and checked vanish, dataBinding becomes the text null,
  // and the null in the sdtType array stays, since stripping takes out object members such as
  // gallery but not array elements.
  EXPECT_EQ(text_of(Value(seed_block_sdt(more, {}))),
            R"({"dataBinding":"null","dateFormat":"d","multiLine":true,"placeholder":{"docPart":"x"},)"
            R"("rawEndPropertiesXml":"<e/>","rawPropertiesXml":"<w:sdtPr/>","sdtType":[1,null],"showingPlaceholder":false,)"
            R"("tag":"t"})");
}

// plainText falls back to the empty string when it is missing or, like 5, not a string, so a
// reader of the payload can count on the member. A null display is left out.
TEST(EquationSeeding, PayloadAlwaysHasPlainText) {
  EXPECT_EQ(text_of(Value(equation_payload(parsed(R"({"type":"mathEquation"})")))), R"({"plainText":""})");
  EXPECT_EQ(text_of(Value(equation_payload(parsed(R"({"display":true,"ommlXml":"<m:oMath/>","plainText":"x"})")))),
            R"({"display":true,"ommlXml":"<m:oMath/>","plainText":"x"})");
  EXPECT_EQ(text_of(Value(equation_payload(parsed(R"({"display":null,"plainText":5})")))), R"({"plainText":""})");
}

// Both members have to match: a text item with breakType page has no kind, and neither has a break
// whose breakType is missing or a number. A JSON null is accepted as input.
TEST(BreakKind, OnlyPageAndColumnBreaks) {
  EXPECT_EQ(break_kind(parsed(R"({"type":"break","breakType":"page"})")), BreakKind::page);
  EXPECT_EQ(break_kind(parsed(R"({"type":"break","breakType":"column"})")), BreakKind::column);
  for (const char* other : {R"({"type":"break","breakType":"textWrapping"})", R"({"type":"break"})",
                            R"({"type":"break","breakType":1})", R"({"type":"text","breakType":"page"})", "null"}) {
    EXPECT_EQ(break_kind(parsed(other)), std::nullopt) << other;
  }
}

// A raw XML name runs from an optional opening bracket to the first space, slash or closing
// bracket; without text the name is rawXml. A drawing gives w: plus its kind, so a missing kind
// leaves just w:, while alternateContent maps to mc:AlternateContent.
TEST(ElementNames, WhatNoSegmentShows) {
  struct Case {
    const char* item;
    std::vector<std::string> names;
  };
  // Where an item stands decides how it is reported. A top-level insertion is searched for what
  // lies inside it, but within a control it is reported itself, as w:ins, and its raw XML is not.
  // A value that is no object gives nothing at the top level and an empty name within a control. A
  // complex field reports from its result, not its code.
  const Case cases[] = {
      {R"({"type":"rawXml","xml":"<w:customXml w:element=\"x\"><w:r/></w:customXml>"})", {"w:customXml"}},
      {R"({"type":"rawXml","xml":""})", {"rawXml"}},
      {R"({"type":"rawXml"})", {"rawXml"}},
      {R"({"type":"rawXml","xml":"w:bdo/>"})", {"w:bdo"}},
      {R"({"type":"run","content":[{"type":"opaqueDrawing","kind":"object"},{"type":"opaqueDrawing"},
          {"type":"opaqueDrawing","kind":"alternateContent"},{"type":"text","text":"x"}]})",
       {"w:object", "w:", "mc:AlternateContent"}},
      {R"({"type":"insertion","content":[{"type":"run","content":[{"type":"opaqueDrawing","kind":"pict"}]},
          {"type":"rawXml","xml":"<w:smartTag>"}]})",
       {"w:pict", "w:smartTag"}},
      {R"({"type":"complexField","fieldCode":[{"type":"rawXml"}],"fieldResult":[{"type":"rawXml","xml":"<a:b/>"}]})",
       {"a:b"}},
      {R"({"type":"hyperlink","structuredChildren":[],"children":[{"type":"rawXml"}]})", {}},
      {R"({"type":"inlineSdt","content":[{"type":"moveTo"},{"type":"insertion","content":[{"type":"rawXml"}]},
          {"type":"deletion"},{"type":"moveFrom"},{"type":"bookmarkStart"},{"type":"mathEquation"},
          {"type":"permStart"},{"type":7},3,{"type":"rawXml","xml":"<w:x>"},
          {"type":"inlineSdt","content":[{"type":"commentRangeEnd"},{"type":"other"}]},
          {"type":"run","content":[{"type":"opaqueDrawing","kind":"object"}]}]})",
       {"w:moveTo", "w:ins", "w:del", "w:moveFrom", "permStart", "", "", "w:x", "other", "w:object"}},
      {R"({"type":"mathEquation"})", {}},
      {R"("run")", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    collect_element_names(parsed(c.item), names);
    EXPECT_EQ(names, c.names) << c.item;
  }
}

}  // namespace
}  // namespace qmd::seeding::paragraph_items_test
