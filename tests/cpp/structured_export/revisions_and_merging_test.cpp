// Revision records read from tracked-change attributes, and the joining of adjacent text
// inlines that nothing visible tells apart.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "structured_export/revisions.hpp"
#include "structured_export/text_merging.hpp"

namespace qmd::structured_export::revisions_and_merging_test {
namespace {

using crdt::Value;
using crdt::ValueMap;
using structured::Anchor;
using structured::Inline;
using structured::Revision;
using structured::RevisionKind;
using structured::TextRange;

// Builds the expected record for the tests below. A part left out is an absent optional, which is
// not the same as an empty string, so comparing whole records also checks that read_revision
// leaves missing parts unset.
Revision revision(RevisionKind kind, std::optional<std::string> id = std::nullopt,
                  std::optional<std::string> author = std::nullopt, std::optional<std::string> date = std::nullopt) {
  return Revision{kind, std::move(id), std::move(author), std::move(date)};
}

TEST(ReadRevision, ReadsIdAuthorAndDate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    Value value;
    Revision expected;
  };
  // Numeric ids become plain decimal text: 3.0 gives "3", and 1e21 is written out with no
  // exponent. -9007199254740993 is -(2^53 + 1), which a double can't hold, so that row fails if
  // integers pass through one. A map under "info" replaces the outer entries altogether, even when
  // it is empty; an "info" that is not a map is ignored. An id that is present but unusable, such
  // as true or NaN, drops the author too, and a "revisionId" beside it is not tried instead.
  const std::vector<Row> rows = {
      {ValueMap{{"id", 3.0}, {"author", "Ann"}}, revision(RevisionKind::insertion, "3", "Ann")},
      {ValueMap{{"id", 2.5}}, revision(RevisionKind::insertion, "2.5")},
      {ValueMap{{"id", int64_t{-9007199254740993}}}, revision(RevisionKind::insertion, "-9007199254740993")},
      {ValueMap{{"id", "r7"}, {"author", 4.0}, {"date", "2026-01-01"}},
       revision(RevisionKind::insertion, "r7", std::nullopt, "2026-01-01")},
      {ValueMap{{"revisionId", 1e21}}, revision(RevisionKind::insertion, "1000000000000000000000")},
      {ValueMap{{"info", ValueMap{{"revisionId", "5"}, {"date", "d"}}}, {"id", "outer"}, {"author", "outer"}},
       revision(RevisionKind::insertion, "5", std::nullopt, "d")},
      {ValueMap{{"info", "not a map"}, {"id", "1"}}, revision(RevisionKind::insertion, "1")},
      {ValueMap{{"info", ValueMap{}}, {"id", "1"}}, revision(RevisionKind::insertion)},
      {ValueMap{{"id", true}, {"author", "Ann"}}, revision(RevisionKind::insertion)},
      {ValueMap{{"id", true}, {"revisionId", "2"}}, revision(RevisionKind::insertion)},
      {ValueMap{{"author", "Ann"}}, revision(RevisionKind::insertion)},
      {ValueMap{{"id", nan}, {"author", "Ann"}}, revision(RevisionKind::insertion)},
      {ValueMap{}, revision(RevisionKind::insertion)},
      {Value(true), revision(RevisionKind::insertion)},
      {Value("x"), revision(RevisionKind::insertion)},
  };
  for (const Row& row : rows) EXPECT_EQ(read_revision(row.value, RevisionSide::insertion), row.expected);
  // The side alone sets the kind here: the same bare true that reads as an insertion above reads
  // as a deletion.
  EXPECT_EQ(read_revision(Value(true), RevisionSide::deletion), revision(RevisionKind::deletion));
}

TEST(ReadRevision, MovesAreTheChangesWhoseKeyIsInTheMoveSet) {
  const Value change = ValueMap{{"id", 4.0}, {"author", "B"}};
  // A move key joins the kind word, id, author and date with \x01. This change has no date, so its
  // key ends in a separator: 3 + 1 + 1 + 1 + 1 + 1 = 8 bytes. The literal is split because a hex
  // escape takes in the hex digits after it, and both 4 and B are hex digits.
  const MoveKeys deleted_move = {std::string("del\x01" "4\x01" "B\x01", 8)};
  EXPECT_EQ(read_revision(change, RevisionSide::deletion, &deleted_move), revision(RevisionKind::move_from, "4", "B"));
  // The kind word is part of the key, so the deletion's key does not turn an insertion with the
  // same id and author into a move.
  EXPECT_EQ(read_revision(change, RevisionSide::insertion, &deleted_move), revision(RevisionKind::insertion, "4", "B"));
  const MoveKeys inserted_move = {std::string("ins\x01" "4\x01" "B\x01", 8)};
  EXPECT_EQ(read_revision(change, RevisionSide::insertion, &inserted_move), revision(RevisionKind::move_to, "4", "B"));
  EXPECT_EQ(read_revision(change, RevisionSide::deletion, &inserted_move), revision(RevisionKind::deletion, "4", "B"));
  const MoveKeys empty;
  EXPECT_EQ(read_revision(change, RevisionSide::deletion, &empty), revision(RevisionKind::deletion, "4", "B"));
  // A value without details still has a key: the kind word and three empty parts.
  const MoveKeys bare = {std::string("del\x01\x01\x01", 6)};
  // The key alone decides, so this is a move_from although it has no id, author or date to report.
  EXPECT_EQ(read_revision(Value(true), RevisionSide::deletion, &bare), revision(RevisionKind::move_from));
}

// Marks, link and revisions stay at their defaults, so two results differ in text and anchor alone
// until a test sets more.
Inline text(std::string s, Anchor anchor) {
  Inline item;
  item.anchor = std::move(anchor);
  item.content = structured::TextInline{std::move(s)};
  return item;
}

// Story and view are fixed at "s0" and accepted; the cases that vary either one build the
// TextRange in full.
Anchor range(std::string start_para, uint32_t start, std::string end_para, uint32_t end) {
  return TextRange{"s0", {std::move(start_para), start}, {std::move(end_para), end}, structured::RangeView::accepted};
}

std::vector<std::string> texts(const std::vector<Inline>& inlines) {
  std::vector<std::string> out;
  for (const Inline& i : inlines) {
    // A non-text inline is shown by its index in the content variant, so one left standing between
    // texts stays visible in the comparison.
    const auto* t = std::get_if<structured::TextInline>(&i.content);
    out.push_back(t != nullptr ? t->text : "<" + std::to_string(i.content.index()) + ">");
  }
  return out;
}

TEST(MergeAdjacentText, JoinsContiguousRangesWithEqualFormatting) {
  // Each range starts at the paragraph and offset where the one before it ends, first at 2 and
  // then at 3. The last one runs on into p2, so the merged anchor must take the first start and
  // the last end.
  std::vector<Inline> in = {text("ab", range("p1", 0, "p1", 2)), text("c", range("p1", 2, "p1", 3)),
                            text("de", range("p1", 3, "p2", 1))};
  for (Inline& i : in) i.marks = std::vector<structured::FormattingMark>{structured::BoldMark{}};
  const std::vector<Inline> out = merge_adjacent_text(std::move(in));
  ASSERT_EQ(texts(out), (std::vector<std::string>{"abcde"}));
  EXPECT_EQ(out[0].anchor, range("p1", 0, "p2", 1));
  EXPECT_EQ(out[0].marks, (std::vector<structured::FormattingMark>{structured::BoldMark{}}));
}

TEST(MergeAdjacentText, KeepsApartWhatAReaderCanTellApart) {
  // Returns how many inlines are left after merging a plain "a" at p1 0 to 1 with the given one: 1
  // means they joined, 2 that they stayed apart.
  const auto pair = [](Inline second) {
    std::vector<Inline> in = {text("a", range("p1", 0, "p1", 1)), std::move(second)};
    return texts(merge_adjacent_text(std::move(in))).size();
  };
  // The baseline: touching and alike in all but text, these two join, so a 2 below comes from what
  // was changed there.
  EXPECT_EQ(pair(text("b", range("p1", 1, "p1", 2))), 1u);
  EXPECT_EQ(pair(text("b", range("p1", 2, "p1", 3))), 2u);  // a gap
  EXPECT_EQ(pair(text("b", range("p2", 1, "p2", 2))), 2u);  // same offset, another paragraph
  EXPECT_EQ(pair(text("b", TextRange{"s0", {"p1", 1}, {"p1", 2}, structured::RangeView::original})), 2u);
  EXPECT_EQ(pair(text("b", TextRange{"s1", {"p1", 1}, {"p1", 2}, structured::RangeView::accepted})), 2u);
  EXPECT_EQ(pair(text("b", structured::ParagraphAnchor{"s0", "p1"})), 2u);
  Inline marked = text("b", range("p1", 1, "p1", 2));
  marked.marks.emplace();  // an empty list is not the absent one
  EXPECT_EQ(pair(marked), 2u);
  // Both sides need a mark here, which pair can't give its first inline. The marks share a type
  // and differ in value, so the merge has to compare their contents as well.
  Inline underlined_a = text("a", range("p1", 0, "p1", 1));
  underlined_a.marks = std::vector<structured::FormattingMark>{structured::UnderlineMark{"single"}};
  Inline underlined_b = text("b", range("p1", 1, "p1", 2));
  underlined_b.marks = std::vector<structured::FormattingMark>{structured::UnderlineMark{"double"}};
  EXPECT_EQ(texts(merge_adjacent_text({underlined_a, underlined_b})).size(), 2u);
  Inline linked = text("b", range("p1", 1, "p1", 2));
  linked.link = structured::Link{"https://example.invalid/", std::nullopt};
  EXPECT_EQ(pair(linked), 2u);

  Inline dated_a = text("a", range("p1", 0, "p1", 1));
  dated_a.revisions = {revision(RevisionKind::insertion, "1", "A", "d1")};
  Inline dated_b = text("b", range("p1", 1, "p1", 2));
  dated_b.revisions = {revision(RevisionKind::insertion, "1", "A", "d2")};
  EXPECT_EQ(texts(merge_adjacent_text({dated_a, dated_b})).size(), 2u);
  // With the dates equal too the texts join, so being revised does not by itself keep them apart.
  dated_b.revisions = dated_a.revisions;
  EXPECT_EQ(texts(merge_adjacent_text({dated_a, dated_b})).size(), 1u);

  // The three ranges touch end to end, so it is the tab's content, not a gap, that stops the join
  // on both sides.
  Inline tab;
  tab.anchor = range("p1", 1, "p1", 2);
  tab.content = structured::TabInline{};
  EXPECT_EQ(texts(merge_adjacent_text({text("a", range("p1", 0, "p1", 1)), tab, text("b", range("p1", 2, "p1", 3))})),
            (std::vector<std::string>{"a", "<1>", "b"}));
}

TEST(MergeAdjacentText, EqualControlAnchorsJoinAndStayAsTheyWere) {
  // Control anchors carry no offsets to line up, so equality takes the place of contiguity and the
  // merged inline keeps the same anchor.
  const Anchor control = structured::ControlAnchor{"s0", "c1"};
  const std::vector<Inline> out = merge_adjacent_text({text("a", control), text("b", control), text("c", control)});
  ASSERT_EQ(texts(out), (std::vector<std::string>{"abc"}));
  EXPECT_EQ(out[0].anchor, control);
  EXPECT_EQ(texts(merge_adjacent_text({text("a", control), text("b", structured::ControlAnchor{"s0", "c2"})})).size(),
            2u);
}

}  // namespace
}  // namespace qmd::structured_export::revisions_and_merging_test
