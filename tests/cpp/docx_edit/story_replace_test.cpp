/*
 * Checks text replacement in paragraph-structured stories by comparing whole results as strings.
 * Replacement tests build a small document, run the edit and spell out the story's runs, paragraph
 * marks and resulting positions, so an unexpected change anywhere in the story fails the
 * comparison. Failures are turned into their display text and compared the same way. Position
 * lookup and the variant that takes a lone paragraph's text and returns the new text are tested
 * separately.
 */
#include "docx_edit/story_replace.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace qmd::edit::story_replace_test {
namespace {

using namespace testing;
using crdt::Value;

// "Hello" ending in paragraph A (style H1, a colour) and "World" ending in paragraph B.
std::unique_ptr<EditingDoc> two_paragraphs() {
  // The new story already holds one paragraph mark, which Delete{0, 1} removes first. Each later
  // offset counts what earlier operations left: "Hello" fills 0 to 4, A's mark sits at 5, "World"
  // fills 6 to 10 and B's mark sits at 11, giving length 12.
  auto doc = doc_with({"body"});
  must(write(*doc, "body",
             {story_op::Delete{0, 1}, story_op::InsertText{"Hello", {{"bold", true}}, 0},
              story_op::InsertEmbed{"pilcrow", {{"paraId", Value("A")}, {"pStyle", Value("H1")}, {"color", Value("red")}},
                                    {}, 5},
              story_op::InsertText{"World", {}, 6},
              story_op::InsertEmbed{"pilcrow", {{"paraId", Value("B")}, {"pStyle", Value("Normal")}}, {}, 11}}));
  return doc;
}

std::string spelled_position(const StoryPosition& p) {
  return p.story_id + ":" + p.para_id + ":" + std::to_string(p.offset);
}

// The story after the replacement and both positions, or the failure.
std::string replaced(EditingDoc& doc, StoryRange range, std::string_view text) {
  // The lambda confines the write transaction, so it is destroyed before spelled_story reads the
  // document.
  Result<ReplacedText, DocumentEditError> r = [&]() -> Result<ReplacedText, DocumentEditError> {
    auto txn = doc.doc().write(doc.local_origin());
    return replace_story_text(doc, txn.value(), range, text);
  }();
  if (!r.ok()) return edit_error_display(r.error());
  return spelled_story(doc, range.story_id) + " " + spelled_position(r->start) + ".." + spelled_position(r->end);
}

TEST(StoryReplace, RangesAcrossParagraphEnds) {
  const std::string a = "[{_kind=pilcrow,color=red,pStyle=H1,paraId=A}]";
  const std::string b = "[{_kind=pilcrow,pStyle=Normal,paraId=B}]";
  struct Case {
    const char* name;
    uint32_t start, end;
    const char* text;
    std::string expected;
  };
  // Ranges are half-open and a mark counts as one unit. For 3 to 8, "lo", A's mark and "Wo" go,
  // leaving "Hel-rld" before the surviving mark, which takes over A's id, style and colour. The
  // story's last mark is never removed, even when the range covers it, as 3 to 12 does.
  const Case cases[] = {
      {"inside one paragraph, formatting carried", 1, 3, "EY",
       "\"HEYlo\"{bold=true}" + a + "\"World\"" + b + " body:A:1..body:A:3"},
      {"across A's end: B's end survives as A", 3, 8, "-",
       "\"Hel-\"{bold=true}\"rld\"" + a + " body:A:3..body:A:4"},
      {"over the last end: it stays and takes A's identity", 3, 12, "x",
       "\"Helx\"{bold=true}" + a + " body:A:3..body:A:4"},
      {"over the last end alone: it keeps its own identity", 6, 12, "Z",
       "\"Hello\"{bold=true}" + a + "\"Z\"" + b + " body:B:0..body:B:1"},
      {"an empty range at a paragraph's start takes no formatting", 6, 6, "+",
       "\"Hello\"{bold=true}" + a + "\"+World\"" + b + " body:B:0..body:B:1"},
      {"an empty text over a range", 0, 5, "", a + "\"World\"" + b + " body:A:0..body:A:0"},
      {"past the end", 0, 13, "x", "index 13 is outside the story length 12"},
      {"an unknown story", 0, 0, "x", "story notes was not found"},
  };
  for (const Case& c : cases) {
    // Every case edits the document, so each needs a fresh one for its offsets to hold.
    auto doc = two_paragraphs();
    StoryRange range{c.name == std::string("an unknown story") ? "notes" : "body", c.start, c.end};
    EXPECT_EQ(replaced(*doc, range, c.text), c.expected) << c.name;
  }
}

TEST(StoryReplace, LinksContinueOnlyInsideThemselves) {
  auto doc = doc_with({"body"});
  must(write(*doc, "body",
             {story_op::InsertText{"ab", {{"hyperlink", Value("L")}}, 0}, story_op::InsertText{"cd", {}, 2}}));
  // This is the mark the story started with. Its id contains a colon, so "body:1:0:2" means
  // paragraph 1:0, offset 2.
  const std::string end = "[{_kind=pilcrow,alignment=left,pStyle=Normal,paraId=1:0}]";
  // Offset 2 is the link's trailing edge, so X stays outside it.
  EXPECT_EQ(replaced(*doc, {"body", 2, 2}, "X"),
            "\"ab\"{hyperlink=L}\"Xcd\"" + end + " body:1:0:2..body:1:0:3");
  // This runs on the result of the previous edit. Offset 1 has linked text on both sides, so Y
  // joins the link.
  EXPECT_EQ(replaced(*doc, {"body", 1, 1}, "Y"),
            "\"aYb\"{hyperlink=L}\"Xcd\"" + end + " body:1:0:1..body:1:0:2");
}

TEST(StoryReplace, PositionsResolveToTheParagraphTheyLieIn) {
  auto doc = two_paragraphs();
  const crdt::ReadTxn txn = doc->doc().read();
  const crdt::Text story = story_text(txn, "body").value();
  // An offset on a mark belongs to the paragraph that mark ends: 5 is A:5, while 6 starts B.
  // Offsets at or past the length of 12 clamp to B:5, just before the last mark.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "body:A:0"}, {5, "body:A:5"}, {6, "body:B:0"}, {11, "body:B:5"}, {12, "body:B:5"}, {400, "body:B:5"}};
  for (const auto& [offset, expected] : cases) {
    auto p = resolve_story_position("body", story, txn, offset);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(spelled_position(p.value()), expected) << offset;
  }

  auto bare = doc_with({"empty"});
  {
    // The inner scope ends the write transaction before the read below begins. Removing the only
    // mark leaves no paragraph to resolve to, which is reported as a story not found.
    auto write_txn = bare->doc().write(bare->local_origin());
    crdt::Text text = story_text(write_txn.value(), "empty").value();
    ASSERT_TRUE(text.remove(write_txn.value(), 0, 1).ok());
  }
  const crdt::ReadTxn bare_txn = bare->doc().read();
  auto missing = resolve_story_position("empty", story_text(bare_txn, "empty").value(), bare_txn, 0);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(edit_error_display(missing.error()), "story empty was not found");
}

TEST(StoryReplace, ParagraphTextRoundTrip) {
  struct Case {
    const char* old_text;
    const char* new_text;
    std::string expected;  // text and end offset, or the failure
  };
  // End offsets count UTF-16 units: the four-byte emoji gives 2, and U+0085 counts as one of the 6
  // in the first row. The literals are split after \x0C because the following c would otherwise be
  // read as another hex digit.
  const Case cases[] = {
      {"old", "a\tb\x0C" "c\xC2\x85", "a\tb\x0C" "c\xC2\x85 6"},
      {"", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80 2"},
      {"old", "", " 0"},
      {"", "", "the range is empty"},
      {"old", "a\nb", "inserted text may not contain paragraph or line breaks"},
      {"old", "a\rb", "inserted text may not contain paragraph or line breaks"},
      {"old", "a\vb", "inserted text may not contain paragraph or line breaks"},
      {"old", "a\xE2\x80\xA8", "inserted text may not contain paragraph or line breaks"},
      {"old", "a\xE2\x80\xA9", "inserted text may not contain paragraph or line breaks"},
  };
  for (const Case& c : cases) {
    auto r = replace_paragraph_story_text("P1", c.old_text, "Heading1", "center", c.new_text, EditOrigin::Agent);
    std::string got;
    if (r.ok()) {
      EXPECT_EQ(spelled_position(r->range.start), "body:P1:0");
      got = r->text + " " + std::to_string(r->range.end.offset);
    } else {
      got = std::visit([](const auto& e) {
        // The error is a variant, and if constexpr discards the other branch so that each display
        // function is compiled only for the type it accepts.
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, StoryEditError>) return story_edit_error_display(e);
        else return edit_error_display(e);
      }, r.error());
    }
    EXPECT_EQ(got, c.expected) << c.new_text;
  }
}

}  // namespace
}  // namespace qmd::edit::story_replace_test
