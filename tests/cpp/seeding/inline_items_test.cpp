// Every kind of run content item as the segment that stands for it, and the content entries of
// an inline content control.
#include <gtest/gtest.h>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/inline_items.hpp"
#include "seeding/run_formatting.hpp"
#include "json_values.hpp"

namespace qmd::seeding::inline_items_test {
namespace {

using json::Value;
using testing::parsed;

// A segment list as its JSON form, each segment followed by its length and comment id.
std::string described(const std::vector<SeededSegment>& segments) {
  // The forms are taken to match the segments one for one, so the same index is used for both
  // below.
  const json::Array forms = segments_to_json(segments);
  std::string out;
  for (size_t i = 0; i < segments.size(); ++i) {
    // The space goes between segments, so an empty list gives "", the text the cases use for an
    // item that yields nothing.
    if (i) out += ' ';
    out += json::value_to_text(forms[i]) + " len=" + std::to_string(segments[i].length);
    // The suffix is written just for a segment that has a comment id, so an expected text without
    // it asserts that the item dropped the comment.
    if (segments[i].comment_id) out += " comment=" + *segments[i].comment_id;
  }
  return out;
}

// The comment is given both as a mark here and as the id "c0" passed to the calls. The expected
// attributes show bold and the font but no comment: it reaches the output through the segment's
// own comment id.
const SeededMarks kBoldInComment{{"bold", {}},
                                 {"fontFamily", {{"ascii", "Arial"}, {"hAnsi", "Arial"}}},
                                 {"comment", {{"id", "c0"}}}};

// Lengths count UTF-16 units, not bytes or characters: "a", "ñ" and an emoji outside the basic
// plane make 1 + 1 + 2 = 4. Tabs and the two hyphens become ordinary text of one unit, U+00AD for
// the soft hyphen and U+2011 for the one that does not break, and carry the run's marks like other
// text.
TEST(InlineItems, TextTabsAndHyphens) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"type\":\"text\",\"text\":\"a\\u00f1\\ud83d\\ude00\"}",
       "{\"attributes\":{\"bold\":true,\"fontFamily\":{\"ascii\":\"Arial\",\"hAnsi\":\"Arial\"}},\"kind\":\"text\","
       "\"text\":\"a\xC3\xB1\xF0\x9F\x98\x80\"} len=4 comment=c0"},
      {"{\"type\":\"tab\"}",
       "{\"attributes\":{\"bold\":true,\"fontFamily\":{\"ascii\":\"Arial\",\"hAnsi\":\"Arial\"}},\"kind\":\"text\","
       "\"text\":\"\\t\"} len=1 comment=c0"},
      {"{\"type\":\"softHyphen\"}",
       "{\"attributes\":{\"bold\":true,\"fontFamily\":{\"ascii\":\"Arial\",\"hAnsi\":\"Arial\"}},\"kind\":\"text\","
       "\"text\":\"\xC2\xAD\"} len=1 comment=c0"},
      {"{\"type\":\"noBreakHyphen\"}",
       "{\"attributes\":{\"bold\":true,\"fontFamily\":{\"ascii\":\"Arial\",\"hAnsi\":\"Arial\"}},\"kind\":\"text\","
       "\"text\":\"\xE2\x80\x91\"} len=1 comment=c0"},
      // Items that give nothing.
      {"{\"type\":\"text\",\"text\":\"\"}", ""},
      {"{\"type\":\"text\"}", ""},
      {"{\"type\":\"text\",\"text\":5}", ""},
      {"{\"type\":5,\"text\":\"a\"}", ""},
      {"{\"text\":\"a\"}", ""},
      {"\"text\"", ""},
      {"{}", ""},
      {"{\"type\":\"footnoteRefMark\"}", ""},
      {"{\"type\":\"endnoteRefMark\"}", ""},
      {"{\"type\":\"separator\"}", ""},
      {"{\"type\":\"fieldChar\"}", ""},
      {"{\"type\":\"instrText\",\"text\":\"PAGE\"}", ""},
      {"{\"type\":\"opaqueDrawing\",\"kind\":\"alternateContent\"}", ""},
  };
  for (const auto& [item, segment] : cases) {
    EXPECT_EQ(described(seed_inline_item(parsed(item), kBoldInComment, "c0", {})), segment) << item;
  }
}

// The code is read as hexadecimal, in either case and with at most one leading plus: "+41" is "A",
// and "1f600" is a single character of length 2. The symbol's font fills all four font slots.
// Without a font, or with an empty one, the attribute is {} and not the run's Arial, so the
// character does not take on the font of the text around it.
TEST(InlineItems, SymbolsNameAScalarValueInTheirFont) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"type\":\"symbol\",\"char\":\"F0E0\",\"font\":\"Wingdings\"}",
       "{\"attributes\":{\"bold\":true,\"fontFamily\":{\"ascii\":\"Wingdings\",\"cs\":\"Wingdings\","
       "\"eastAsia\":\"Wingdings\",\"hAnsi\":\"Wingdings\"}},\"kind\":\"text\",\"text\":\"\xEF\x83\xA0\"} len=1 comment=c0"},
      {"{\"type\":\"symbol\",\"char\":\"+41\"}",
       "{\"attributes\":{\"bold\":true,\"fontFamily\":{}},\"kind\":\"text\",\"text\":\"A\"} len=1 comment=c0"},
      {"{\"type\":\"symbol\",\"char\":\"41\",\"font\":\"\"}",
       "{\"attributes\":{\"bold\":true,\"fontFamily\":{}},\"kind\":\"text\",\"text\":\"A\"} len=1 comment=c0"},
      {"{\"type\":\"symbol\",\"char\":\"1f600\",\"font\":\"Segoe UI Emoji\"}",
       "{\"attributes\":{\"bold\":true,\"fontFamily\":{\"ascii\":\"Segoe UI Emoji\",\"cs\":\"Segoe UI Emoji\","
       "\"eastAsia\":\"Segoe UI Emoji\",\"hAnsi\":\"Segoe UI Emoji\"}},\"kind\":\"text\",\"text\":\"\xF0\x9F\x98\x80\"}"
       " len=2 comment=c0"},
  };
  for (const auto& [item, segment] : cases) {
    EXPECT_EQ(described(seed_inline_item(parsed(item), kBoldInComment, "c0", {})), segment) << item;
  }
  // The run's own font mark gives way to the symbol's.
  const auto segments = seed_inline_item(parsed("{\"type\":\"symbol\",\"char\":\"41\"}"), kBoldInComment, "c0", {});
  // Stops the test here on an empty list, since the next checks read the first segment.
  ASSERT_EQ(segments.size(), 1u);
  // Three marks went in and three come out: the old font mark is removed, bold and the comment
  // stay, and the symbol's font mark is added at the end.
  EXPECT_EQ(segments[0].marks.size(), 3u);
  EXPECT_EQ(segments[0].marks.back().name, "fontFamily");

  // Codes that name no scalar value or are not plain hex: both ends of the surrogate range, the
  // first value past U+10FFFF, a minus, a "0x" prefix, no digits, two signs and spaces on either
  // side. The long ones guard against overflow: "100000000" is 2 to the 32nd and would wrap to 0
  // in 32 bits, and the one ending in 41 would turn into "A" if its high digits were lost. The
  // last three are not strings.
  for (const char* code : {"\"D800\"", "\"dfff\"", "\"110000\"", "\"-41\"", "\"0x41\"", "\"\"", "\"+\"", "\"++41\"",
                           "\" 41\"", "\"41 \"", "\"FFFFFFFF\"", "\"100000000\"",
                           "\"1000000000000000000000000000000000000041\"", "41", "null", "[\"41\"]"}) {
    // The code is pasted in as raw JSON, which is why the string cases bring their own quotes and
    // 41, null and the array stand bare.
    const std::string item = std::string("{\"type\":\"symbol\",\"font\":\"Symbol\",\"char\":") + code + "}";
    EXPECT_TRUE(seed_inline_item(parsed(item), kBoldInComment, "c0", {}).empty()) << code;
  }
  // A symbol without any "char" gives nothing either.
  EXPECT_TRUE(seed_inline_item(parsed("{\"type\":\"symbol\"}"), {}, std::nullopt, {}).empty());
}

// Each embed counts as one unit of length. A break type that is no string is treated like a
// missing one and gives a line break, while an unknown string such as "textwrapping" gives
// nothing. A note reference needs its "id" member: a null id still makes the embed, with an empty
// payload, but a missing one makes none. A comment reference is made even with a null id.
TEST(InlineItems, BreaksReferencesAndRules) {
  const SeededMarks bold{{"bold", {}}};
  const std::pair<const char*, const char*> cases[] = {
      // Only line breaks are story content; page and column breaks are recorded elsewhere.
      {"{\"type\":\"break\"}",
       "{\"attributes\":{\"bold\":true},\"embedKind\":\"break\",\"kind\":\"embed\",\"payload\":{}} len=1 comment=c0"},
      {"{\"type\":\"break\",\"breakType\":\"textWrapping\"}",
       "{\"attributes\":{\"bold\":true},\"embedKind\":\"break\",\"kind\":\"embed\",\"payload\":{}} len=1 comment=c0"},
      {"{\"type\":\"break\",\"breakType\":7}",
       "{\"attributes\":{\"bold\":true},\"embedKind\":\"break\",\"kind\":\"embed\",\"payload\":{}} len=1 comment=c0"},
      {"{\"type\":\"break\",\"breakType\":\"page\"}", ""},
      {"{\"type\":\"break\",\"breakType\":\"column\"}", ""},
      {"{\"type\":\"break\",\"breakType\":\"textwrapping\"}", ""},
      // Note references: the payload keeps the id's kind, the mark its text.
      {"{\"type\":\"footnoteRef\",\"id\":3}",
       "{\"attributes\":{\"bold\":true},\"embedKind\":\"noteRef\",\"kind\":\"embed\",\"payload\":{\"footnoteRefId\":3}}"
       " len=1 comment=c0"},
      {"{\"type\":\"endnoteRef\",\"id\":\"2\"}",
       "{\"attributes\":{\"bold\":true},\"embedKind\":\"noteRef\",\"kind\":\"embed\",\"payload\":{\"endnoteRefId\":\"2\"}}"
       " len=1 comment=c0"},
      {"{\"type\":\"footnoteRef\",\"id\":null}",
       "{\"attributes\":{\"bold\":true},\"embedKind\":\"noteRef\",\"kind\":\"embed\",\"payload\":{}} len=1 comment=c0"},
      {"{\"type\":\"footnoteRef\"}", ""},
      // A comment reference takes nothing of its run, not even its comment range.
      {"{\"type\":\"commentReference\",\"id\":5}",
       "{\"attributes\":{},\"embedKind\":\"field\",\"kind\":\"embed\",\"payload\":{\"commentId\":5,\"dirty\":false,"
       "\"displayMode\":\"result\",\"displayText\":\"\",\"fieldKind\":\"simple\",\"fieldType\":\"COMMENT\","
       "\"fldLock\":false,\"hasCachedResult\":false,\"instruction\":\"\",\"modelKind\":\"commentReference\"}} len=1"},
      {"{\"type\":\"commentReference\",\"id\":null}",
       "{\"attributes\":{},\"embedKind\":\"field\",\"kind\":\"embed\",\"payload\":{\"dirty\":false,"
       "\"displayMode\":\"result\",\"displayText\":\"\",\"fieldKind\":\"simple\",\"fieldType\":\"COMMENT\","
       "\"fldLock\":false,\"hasCachedResult\":false,\"instruction\":\"\",\"modelKind\":\"commentReference\"}} len=1"},
      {"{\"type\":\"horizontalRule\"}",
       "{\"attributes\":{\"bold\":true},\"embedKind\":\"horizontalRule\",\"kind\":\"embed\",\"payload\":{}} len=1"
       " comment=c0"},
      {"{\"type\":\"horizontalRule\",\"rule\":{\"width\":null,\"align\":\"center\"}}",
       "{\"attributes\":{\"bold\":true},\"embedKind\":\"horizontalRule\",\"kind\":\"embed\",\"payload\":{\"rule\":"
       "{\"align\":\"center\"}}} len=1 comment=c0"},
  };
  for (const auto& [item, segment] : cases) {
    EXPECT_EQ(described(seed_inline_item(parsed(item), bold, "c0", {})), segment) << item;
  }
  const auto note = seed_inline_item(parsed("{\"type\":\"footnoteRef\",\"id\":3}"), bold, std::nullopt, {});
  ASSERT_EQ(note.size(), 1u);
  // The reference mark is added behind the run's own marks. It does not show in the attributes of
  // the JSON forms above, so it has to be checked on the segment. Its id is the text "3", although
  // the payload holds the number 3.
  EXPECT_EQ(note[0].marks.back(), (SeededMark{"footnoteRef", {{"id", "3"}, {"noteType", "footnote"}}}));
  const auto comment = seed_inline_item(parsed("{\"type\":\"commentReference\",\"id\":5}"), bold, "c0", {});
  ASSERT_EQ(comment.size(), 1u);
  // Bold and the comment id were both passed in, and the reference still carries no mark.
  EXPECT_TRUE(comment[0].marks.empty());
}

// Of the four marks the insertion alone survives, written as the attribute "ins" with its
// revisionId as "id". The comment goes too: "c0" is passed in, yet no expected text ends in a
// comment id. A shape item without a "shape" member still gives an embed, whose shape text is
// "null".
TEST(InlineItems, DrawingsKeepOnlyTrackedAndHiddenMarks) {
  const SeededMarks marks{{"bold", {}},
                          {"hyperlink", {{"href", "h"}}},
                          {"insertion", {{"revisionId", 1}, {"author", "A"}}},
                          {"comment", {{"id", "c0"}}}};
  // The table maps the text to itself, so the case with a "sourceOrdinal" shows that the ordinal
  // is left out of the shape's text.
  const FormattingKeyTable table{{"{\"kind\":\"rect\"}", "{\"kind\":\"rect\"}"}};
  const std::pair<const char*, const char*> cases[] = {
      {"{\"type\":\"drawing\"}",
       "{\"attributes\":{\"ins\":{\"author\":\"A\",\"id\":1}},\"embedKind\":\"image\",\"kind\":\"embed\",\"payload\":"
       "{\"cssFloat\":\"none\",\"displayMode\":\"block\",\"src\":\"\",\"wrapType\":\"\"}} len=1"},
      {"{\"type\":\"shape\",\"shape\":{\"kind\":\"rect\",\"sourceOrdinal\":2}}",
       "{\"attributes\":{\"ins\":{\"author\":\"A\",\"id\":1}},\"embedKind\":\"shape\",\"kind\":\"embed\",\"payload\":"
       "{\"shapeJson\":\"{\\\"kind\\\":\\\"rect\\\"}\"}} len=1"},
      {"{\"type\":\"shape\"}",
       "{\"attributes\":{\"ins\":{\"author\":\"A\",\"id\":1}},\"embedKind\":\"shape\",\"kind\":\"embed\",\"payload\":"
       "{\"shapeJson\":\"null\"}} len=1"},
      {"{\"type\":\"chart\",\"chart\":{\"chartType\":\"bar\"}}",
       "{\"attributes\":{\"ins\":{\"author\":\"A\",\"id\":1}},\"embedKind\":\"chart\",\"kind\":\"embed\",\"payload\":"
       "{\"chartJson\":\"{\\\"chartType\\\":\\\"bar\\\"}\",\"chartType\":\"bar\",\"height\":220.0,\"width\":320.0}} len=1"},
  };
  for (const auto& [item, segment] : cases) {
    const auto segments = seed_inline_item(parsed(item), marks, "c0", table);
    EXPECT_EQ(described(segments), segment) << item;
    // The check above does not end the loop when it fails, so an empty list must be kept away from
    // the index.
    if (!segments.empty()) EXPECT_EQ(segments[0].marks.size(), 1u) << item;
  }
}

TEST(InlineItems, ReplaceMarkPutsTheNewMarkLast) {
  // Two marks share the name, and both must go. Replacing just the first would leave "B" beside
  // the new "C".
  const SeededMarks marks{{"fontFamily", {{"ascii", "A"}}}, {"bold", {}}, {"fontFamily", {{"ascii", "B"}}}};
  EXPECT_EQ(replace_mark(marks, {"fontFamily", {{"ascii", "C"}}}),
            (SeededMarks{{"bold", {}}, {"fontFamily", {{"ascii", "C"}}}}));
  // With no mark of that name to remove, the new one is simply added.
  EXPECT_EQ(replace_mark({}, {"x", {}}), (SeededMarks{{"x", {}}}));
}

TEST(InlineItems, ContentEntriesJoinNeighbouringTextOfEqualAttributes) {
  const SeededMarks bold{{"bold", {}}};
  const SeededMarks italic{{"italic", {}}};
  auto text = [](const char* t, const SeededMarks& m) { return seed_text_segment(t, m, std::nullopt); };
  // Pushes the segments one by one onto the given entries, so the result depends on their order
  // and on what the list already ends with.
  auto entries_of = [](std::vector<SeededSegment> segments, json::Array entries = {}) {
    for (auto& s : segments) push_content_op(entries, std::move(s));
    return json::value_to_text(Value(std::move(entries)));
  };
  // Equal attributes let the second text extend the last entry instead of adding one.
  EXPECT_EQ(entries_of({text("x", bold), text("y", bold)}),
            "[{\"attrs\":{\"bold\":true},\"kind\":\"text\",\"text\":\"xy\"}]");
  // Different attributes keep the two texts apart.
  EXPECT_EQ(entries_of({text("x", bold), text("y", italic)}),
            "[{\"attrs\":{\"bold\":true},\"kind\":\"text\",\"text\":\"x\"},"
            "{\"attrs\":{\"italic\":true},\"kind\":\"text\",\"text\":\"y\"}]");
  // A tab is text as a segment but an entry of its own kind here. It also ends the run of text:
  // "y" has the attributes of "x", but the last entry is now the tab, so "y" starts a new one.
  EXPECT_EQ(entries_of({text("x", bold), text("\t", bold), text("y", bold)}),
            "[{\"attrs\":{\"bold\":true},\"kind\":\"text\",\"text\":\"x\"},{\"attrs\":{\"bold\":true},\"kind\":\"tab\"},"
            "{\"attrs\":{\"bold\":true},\"kind\":\"text\",\"text\":\"y\"}]");
  // An embed's kind becomes the entry's kind, with its payload beside it, and it parts the texts
  // around it in the same way as a tab.
  EXPECT_EQ(entries_of({text("x", {}), make_embed_segment("break", json::Object(), {}, std::nullopt, 1), text("y", {})}),
            "[{\"attrs\":{},\"kind\":\"text\",\"text\":\"x\"},{\"attrs\":{},\"kind\":\"break\",\"payload\":{}},"
            "{\"attrs\":{},\"kind\":\"text\",\"text\":\"y\"}]");
  // An entry already there joins too, even one without a text.
  EXPECT_EQ(entries_of({text("y", {})}, json::Array{parsed("{\"kind\":\"text\",\"attrs\":{}}")}),
            "[{\"attrs\":{},\"kind\":\"text\",\"text\":\"y\"}]");
  // Attributes equal only as numbers of another kind are not equal.
  EXPECT_EQ(entries_of({text("y", {{"fontSize", {{"size", 20}}}})},
                       json::Array{parsed("{\"kind\":\"text\",\"text\":\"x\",\"attrs\":{\"fontSize\":{\"size\":20.0}}}")}),
            "[{\"attrs\":{\"fontSize\":{\"size\":20.0}},\"kind\":\"text\",\"text\":\"x\"},"
            "{\"attrs\":{\"fontSize\":{\"size\":20}},\"kind\":\"text\",\"text\":\"y\"}]");
}

}  // namespace
}  // namespace qmd::seeding::inline_items_test
