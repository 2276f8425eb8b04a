// One paragraph seeded whole: its segments with their comment ids, the anchors of what they do
// not show, and the run records and bookmarks its pilcrow carries.
#include <gtest/gtest.h>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/paragraph_seeding.hpp"
#include "json_values.hpp"

namespace qmd::seeding::paragraph_seeding_test {
namespace {

using json::Value;
using testing::parsed;

std::string text_of(const Value& v) { return json::value_to_text(v); }

// "text" or "[kind]" per segment, with "@comment" and "/length"; then the anchors as
// "name@index" ("^" inside a control); then "records" when the run records reached the pilcrow.
std::string summary(const SeededParagraph& p) {
  std::string out;
  for (const SeededSegment& s : p.segments) {
    out += s.is_text() ? s.text() : "[" + s.embed().kind + "]";
    if (s.comment_id) out += "@" + *s.comment_id;
    // size() counts bytes, so ASCII text shows no length as long as its length is one per
    // character.
    if (!s.is_text() || s.length != s.text().size()) out += "/" + std::to_string(s.length);
    out += " ";
  }
  // The index is the number of segments before the element: in the last row below w:object follows
  // a, the control, c and the tab, which gives 4. For an element inside a control it is the index
  // of the control's own embed, 1 in that row.
  for (const ElementAnchor& a : p.anchors) {
    out += "<" + a.name + "@" + std::to_string(a.segment_index) + (a.in_content_control ? "^" : "") + "> ";
  }
  if (p.pilcrow_attributes.find("_originalRunBoundaries") != nullptr) out += "records";
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The text goes into the JSON as it stands, so the caller has to escape it, as the surrogate pair
// in the bookmark test is. A bare quote or backslash would break the JSON.
std::string run(std::string_view text) {
  return R"({"type":"run","content":[{"type":"text","text":")" + std::string(text) + R"("}]})";
}

std::string paragraph(const std::string& items) { return R"({"type":"paragraph","content":[)" + items + "]}"; }

TEST(ParagraphSeeding, SegmentsAnchorsAndRunRecords) {
  const std::string a = run("a");
  const std::string b = run("b");
  struct Case {
    std::string paragraph;
    const char* summary;
  };
  // Input without a usable content list, such as an object in its place or an array as the
  // paragraph, gives no segments rather than an error. Comment ids match by value across types:
  // the range opened with 1.0 and 1 is closed by the string 1. A start without an id opens
  // nothing, so the last a of that row is bare.
  const Case cases[] = {
      {R"({"type":"paragraph"})", ""},
      {paragraph(""), ""},
      {R"({"content":{"type":"run"}})", ""},
      {"[1]", ""},
      {paragraph(a + "," + b), "a b records"},
      // Comment ranges, bookmarks and raw XML keep the run records; everything else drops them.
      {paragraph(a + R"(,{"type":"commentRangeStart","id":1},{"type":"bookmarkStart","id":0},)" + b +
                 R"(,{"type":"rawXml","xml":"<w:permStart/>"},{"type":"commentRangeEnd","id":1},{"type":"bookmarkEnd"})"),
       "a b@1 <w:permStart@2> records"},
      {paragraph(a + R"(,{"type":"hyperlink","href":"h","children":[)" + b + "]}"), "a b"},
      {paragraph(a + R"(,{"type":"inlineSdt"})"), "a [sdt]/2"},
      {paragraph(a + R"(,{"type":"simpleField"})"), "a [field]/1"},
      {paragraph(a + R"(,{"type":"mathEquation"})"), "a [math]/1"},
      {paragraph(a + R"(,{"type":"insertion","content":[)" + b + "]}"), "a b"},
      {paragraph(a + R"(,{"type":"permStart"})"), "a"},
      {paragraph(a + R"(,{"id":1})"), "a"},
      {paragraph(a + ",7"), "a"},
      // Ranges 1 and 2 open together: the first to open names the segments until it ends.
      {paragraph(R"({"type":"commentRangeStart","id":7},)" + a + R"(,{"type":"commentRangeStart","id":"2"},)" + b +
                 R"(,{"type":"commentRangeEnd","id":7},)" + a + R"(,{"type":"commentRangeEnd","id":"2"},)" + b),
       "a@7 b@7 a@2 b records"},
      // A repeated start adds nothing; one end closes the range.
      {paragraph(R"({"type":"commentRangeStart","id":1.0},{"type":"commentRangeStart","id":1},)" + a +
                 R"(,{"type":"commentRangeEnd","id":"1"},)" + b + R"(,{"type":"commentRangeStart"},)" + a),
       "a@1 b a records"},
      // A control's embed carries no comment; hyperlinks and tracked runs carry the open one.
      {paragraph(R"({"type":"commentRangeStart","id":3},{"type":"inlineSdt","content":[)" + a +
                 R"(]},{"type":"hyperlink","children":[)" + b +
                 R"(]},{"type":"deletion","content":[)" + a + R"(,{"type":"hyperlink","children":[)" + b + "]}]}"),
       "[sdt]/2 b@3 a@3 b@3"},
      {paragraph(R"({"type":"rawXml","xml":"<w:customXml>"},)" + a +
                 R"(,{"type":"inlineSdt","content":[{"type":"moveTo"},{"type":"rawXml"}]},)" +
                 R"({"type":"run","content":[{"type":"text","text":"c"},{"type":"tab"},)" +
                 R"({"type":"opaqueDrawing","kind":"object"},{"type":"text","text":"d"}]})"),
       "a [sdt]/2 c \t d <w:customXml@0> <w:moveTo@1^> <rawXml@1^> <w:object@4>"},
  };
  for (const Case& c : cases) {
    const SeededParagraph p = seed_paragraph(parsed(c.paragraph), StyleContext{}, {});
    EXPECT_EQ(summary(p), c.summary) << c.paragraph;
    EXPECT_TRUE(p.breaks.empty());
    // The pilcrow gets this key in every row, even where the paragraph is empty or not an object.
    EXPECT_NE(p.pilcrow_attributes.find("hangingIndent"), nullptr);
  }
}

TEST(ParagraphSeeding, EmbedsOfControlsTrackedChangesAndRecords) {
  const SeededParagraph p = seed_paragraph(
      parsed(paragraph(R"({"type":"commentRangeStart","id":1},{"type":"inlineSdt","properties":{"tag":"t"}},)"
                       R"({"type":"moveTo","content":[)" + run("m") + "]}," +
                       R"({"type":"moveFrom","info":{"id":4,"author":"","date":null},"content":[)" + run("f") +
                       "]}")),
      StyleContext{}, {});
  ASSERT_EQ(p.segments.size(), 3u);
  // The comment range is open at this point but adds nothing to the embed's attributes.
  EXPECT_TRUE(p.segments[0].attributes.empty());
  EXPECT_EQ(text_of(Value(p.segments[0].embed().payload)),
            R"({"content":[],"propertiesJson":"{\"tag\":\"t\"}","showingPlaceholder":false,"tag":"t"})");
  // A move without info: an insertion mark of nulls that is one half of a move.
  EXPECT_EQ(text_of(Value(p.segments[1].attributes)), R"({"ins":{}})");
  ASSERT_EQ(p.segments[1].marks.size(), 1u);
  // The mark keeps its nulls while the ins attribute drops them: without info the attribute is an
  // empty object, yet the mark still has its four entries, in this order.
  const SeededMark move_to{"insertion", {{"revisionId", Value()}, {"author", Value()}, {"date", Value()},
                                         {"isMovePair", true}}};
  EXPECT_EQ(p.segments[1].marks[0], move_to);
  // The id 4 becomes revisionId in the mark and stays id in the del attribute. An empty author is
  // a value and is kept in both; the null date is kept in the mark but left out of the attribute.
  const SeededMark move_from{"deletion", {{"revisionId", 4}, {"author", ""}, {"date", Value()}, {"isMovePair", true}}};
  EXPECT_EQ(p.segments[2].marks.back(), move_from);
  EXPECT_EQ(text_of(Value(p.segments[2].attributes)), R"({"del":{"author":"","id":4}})");

  const SeededParagraph plain = seed_paragraph(parsed(paragraph(run("ab") + "," + run("c"))), StyleContext{}, {});
  // There is one record per run, even though both have the same empty marksKey. A control's
  // payload differs here: it joins such texts into one entry.
  EXPECT_EQ(text_of(*plain.pilcrow_attributes.find("_originalRunBoundaries")),
            R"([{"marksKey":"","text":"ab"},{"marksKey":"","text":"c"}])");
}

// An offset counts the units before the bookmark: UTF-16 units for text and one for an embed. In
// the third row the control gives 1, its xyz uncounted, and the surrogate pair gives 2, so the
// start lies at 3. A control's segment has length 2 in the summaries above, so offsets are not a
// sum of segment lengths.
TEST(ParagraphSeeding, BookmarkOffsetsCountStoryUnits) {
  struct Case {
    std::string items;
    const char* bookmarks;
  };
  const std::string start = R"({"type":"bookmarkStart","id":1,"name":"m"})";
  const std::string end = R"({"type":"bookmarkEnd","id":1})";
  // Raw XML and comment ranges take no unit, so the last row counts the equation alone. A null
  // colLast is left out, and an id keeps its JSON type, number or string.
  const Case cases[] = {
      {start + "," + run("hello") + "," + end,
       R"([{"id":1,"kind":"start","name":"m","offset":0},{"id":1,"kind":"end","offset":5}])"},
      {run("hello") + R"(,{"type":"bookmarkStart","id":"2","colFirst":1,"colLast":null})",
       R"([{"colFirst":1,"id":"2","kind":"start","offset":5}])"},
      // An inline content control is one unit of the story, like every other embed.
      {R"({"type":"inlineSdt","content":[)" + run("xyz") + "]}," + run("\\ud83d\\ude00") + "," + start,
       R"([{"id":1,"kind":"start","name":"m","offset":3}])"},
      {R"({"type":"commentRangeStart","id":1},{"type":"rawXml"},{"type":"mathEquation"},)" + end,
       R"([{"id":1,"kind":"end","offset":1}])"},
  };
  for (const Case& c : cases) {
    const SeededParagraph p = seed_paragraph(parsed(paragraph(c.items)), StyleContext{}, {});
    const Value* bookmarks = p.pilcrow_attributes.find("bookmarks");
    // Ends the test before the pointer is read if a row yields no bookmarks.
    ASSERT_NE(bookmarks, nullptr) << c.items;
    EXPECT_EQ(text_of(*bookmarks), c.bookmarks) << c.items;
  }
}

TEST(ParagraphSeeding, FieldsAndBreaks) {
  const SeededParagraph p = seed_paragraph(
      parsed(paragraph(
          run("a") + R"(,{"type":"complexField","structuredResult":{"inline":[{"type":"hyperlink","href":"h",)" +
          R"("children":[)" + run("l") + R"(]}]},"fieldResult":[{"type":"run","content":[{"type":"break",)" +
          R"("breakType":"page"}]}]},{"type":"run","content":[{"type":"break","breakType":"column"}]})")),
      StyleContext{}, {});
  // The segments are a, the link text l from the structured result, and the field's embed, which
  // follows its result text.
  ASSERT_EQ(p.segments.size(), 3u);
  EXPECT_EQ(text_of(*p.segments[1].attributes.find("fieldResult")), R"({"id":1,"index":0})");
  EXPECT_EQ(p.segments[2].embed().kind, "field");
  // Segments come from the structured result, but the page break is still found in fieldResult, so
  // both forms matter. Its index 1 is where the field begins, after a; the column break at 3 comes
  // after all three segments. The optionals are empty because neither break lies in a content
  // control; the depth test shows a path for one that does.
  const std::vector<BreakRecord> expected{
      {1, BreakKind::page, BreakContext::field, std::nullopt, std::nullopt},
      {3, BreakKind::column, BreakContext::plain, std::nullopt, std::nullopt}};
  EXPECT_EQ(p.breaks, expected);
  // One field is enough to drop the run records of the whole paragraph, plain runs included.
  EXPECT_EQ(p.pilcrow_attributes.find("_originalRunBoundaries"), nullptr);
}

}  // namespace
}  // namespace qmd::seeding::paragraph_seeding_test
