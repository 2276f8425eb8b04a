/*
 * Checks how AddComment operations become records under the "comments" root, and how later writes
 * to those records are observed. Most tests write to a small story, then resolve the stored
 * anchors back to indexes in a fresh read transaction, so the expected strings show where a
 * comment sits now and not where it was made. The rest feed hand-made values to read_anchor, or
 * subscribe a recorder and compare the set of writes it has gathered.
 */
#include "docx_edit/comment_anchors.hpp"

#include <gtest/gtest.h>

#include "docx_edit/export_session.hpp"
#include "fixture.hpp"

namespace qmd::edit::comment_anchors_test {
namespace {

using namespace testing;
using crdt::Value;

// Leaves the date empty and the body null, for tests that look only at ranges and authors.
story_op::AddComment comment(std::string id, std::vector<std::pair<uint32_t, uint32_t>> ranges, std::string author = "") {
  return {std::move(id), std::move(ranges), std::move(author), "", Value(nullptr)};
}

// A body "0123456789" followed by its pilcrow: 11 units.
std::unique_ptr<EditingDoc> ten_digits() {
  auto doc = doc_with({"body"});
  // Inserting at 0 puts the digits before the pilcrow that doc_with already made, so valid range
  // ends go up to 11.
  must(write(*doc, "body", {story_op::InsertText{"0123456789", {}, 0}}));
  return doc;
}

// The comment's anchors resolved to story positions, "story:start-end" each.
std::string anchors_of(EditingDoc& doc, std::string_view id) {
  const crdt::ReadTxn txn = doc.doc().read();
  auto record = txn.root_map("comments")->get(txn, id);
  if (!record || !record->map()) return "<none>";
  auto anchors = record->map()->get(txn, "anchors");
  std::string s;
  for (const Value& a : anchors->value()->as_array()) {
    auto anchor = read_anchor(a);
    if (!anchor.ok()) return "<" + anchor.error().message + ">";
    auto start = txn.resolve(anchor->start);
    auto end = txn.resolve(anchor->end);
    // A position that no longer resolves shows as "?". Each anchor ends with a space, the last one
    // too, which is why the expected strings end in one.
    s += anchor->story_id + ":" + (start ? std::to_string(start->index) : "?") + "-" +
         (end ? std::to_string(end->index) : "?") + " ";
  }
  return s;
}

TEST(CommentAnchors, RecordsHoldTheirFieldsAndAnchorsInRangeOrder) {
  auto doc = ten_digits();
  // The ranges are given out of story order on purpose: they must be stored as given, not sorted.
  must(write(*doc, "body", {story_op::AddComment{"c1", {{4, 6}, {1, 2}}, "Ann", "2026-01-01", Value("hi")}}));
  EXPECT_EQ(anchors_of(*doc, "c1"), "body:4-6 body:1-2 ");
  const crdt::ReadTxn txn = doc->doc().read();
  auto record = txn.root_map("comments")->get(txn, "c1")->map();
  std::string fields;
  for (const auto& [key, entry] : record->entries(txn)) fields += key + "=" + spelled(*entry.value()) + " ";
  // The anchors show as "?" because spelled has no form for arrays. The done and parentId entries
  // are not part of the operation; the write adds them with these starting values.
  EXPECT_EQ(fields, "anchors=? author=Ann body=hi date=2026-01-01 done=false parentId=null ");
}

TEST(CommentAnchors, AnchorsKeepTheirCharactersWhileTheStoryChanges) {
  auto doc = ten_digits();
  // A range ending at the story's length ends on its last unit.
  must(write(*doc, "body", {story_op::AddComment{"c1", {{2, 5}}, "", "", Value(nullptr)},
                            story_op::AddComment{"c2", {{9, 11}}, "", "", Value(nullptr)}}));
  // Two units before the range move it from 2-5 to 4-7. Had the insertion counted as inside, the
  // start would have stayed at 2.
  must(write(*doc, "body", {story_op::InsertText{"ab", {}, 2}}));    // at the start edge: outside
  EXPECT_EQ(anchors_of(*doc, "c1"), "body:4-7 ");
  must(write(*doc, "body", {story_op::InsertText{"cd", {}, 7}}));    // at the end edge: outside
  EXPECT_EQ(anchors_of(*doc, "c1"), "body:4-7 ");
  // Index 5 lies between the edges 4 and 7, so only the end moves, to 8.
  must(write(*doc, "body", {story_op::InsertText{"e", {}, 5}}));     // inside: the range grows
  EXPECT_EQ(anchors_of(*doc, "c1"), "body:4-8 ");
  // All three insertions came before this range and added 2 + 2 + 1 = 5 units, taking 9-11 to
  // 14-16.
  EXPECT_EQ(anchors_of(*doc, "c2"), "body:14-16 ");
}

TEST(CommentAnchors, RefusedCommentsWriteNothing) {
  // The last case has a valid first range, so it shows that one bad range refuses the whole
  // comment. Its end of 12 is just past the length; 11 would still be accepted.
  const std::pair<story_op::AddComment, std::string> cases[] = {
      {comment("c", {}), "invalid comment: at least one anchored range is required"},
      {comment("c", {{3, 3}}), "invalid range 3..3"},
      {comment("c", {{5, 3}}), "invalid range 5..3"},
      {comment("c", {{0, 2}, {3, 12}}), "index 12 is outside the story length 11"},
  };
  for (const auto& [op, message] : cases) {
    SCOPED_TRACE(message);
    auto doc = ten_digits();
    // A comment with the same id is there beforehand, so a refused write that had touched the
    // record would show in its anchors.
    must(write(*doc, "body", {comment("c", {{0, 1}}, "first")}));
    EXPECT_EQ(failure(write(*doc, "body", {op})), message);
    EXPECT_EQ(anchors_of(*doc, "c"), "body:0-1 ");
  }
}

TEST(CommentAnchors, ACommentWrittenAgainReplacesTheWholeRecord) {
  auto doc = ten_digits();
  // The first version has two ranges and the second has one, so anything merged from the old
  // record would leave extra anchors.
  must(write(*doc, "body", {comment("c", {{0, 1}, {2, 3}}, "first"), comment("c", {{5, 6}}, "second")}));
  EXPECT_EQ(anchors_of(*doc, "c"), "body:5-6 ");
  const crdt::ReadTxn txn = doc->doc().read();
  EXPECT_EQ(txn.root_map("comments")->get(txn, "c")->map()->get(txn, "author")->value()->as_string(), "second");
}

TEST(CommentAnchors, CommentsSeeTheBatchWrittenBeforeThem) {
  auto doc = doc_with({"body"});
  // The range 1-3 is valid only once "abc" is in, as the story starts out with a single unit. The
  // "d" then lands on the end edge and stays outside the comment.
  must(write(*doc, "body", {story_op::InsertText{"abc", {}, 0}, comment("c", {{1, 3}}), story_op::InsertText{"d", {}, 3}}));
  EXPECT_EQ(anchors_of(*doc, "c"), "body:1-3 ");
}

TEST(CommentAnchors, AnchorsThatDoNotReadFailWithTheirMessage) {
  // The item id {1, 2} belongs to no document here. That is enough, because read_anchor is given
  // only the value and has no transaction to resolve it in.
  const crdt::Bytes position = crdt::RelativePosition{crdt::RelativePosition::Scope::unit, {1, 2}, crdt::Assoc::after}.encode();
  // A field of the wrong type is reported as missing, just like an absent one: a number as story,
  // or the string "0" as start. Only bytes that fail to decode bring up the decoder's own message.
  const std::pair<Value, std::string> cases[] = {
      {Value("x"), "anchor must be a map"},
      {Value(crdt::ValueMap{{"start", Value(position)}, {"end", Value(position)}}), "anchor story is missing"},
      {Value(crdt::ValueMap{{"story", Value(1.0)}, {"start", Value(position)}}), "anchor story is missing"},
      {Value(crdt::ValueMap{{"story", Value("body")}, {"start", Value("0")}, {"end", Value(position)}}),
       "anchor start is missing"},
      {Value(crdt::ValueMap{{"story", Value("body")}, {"start", Value(position)}}), "anchor end is missing"},
      {Value(crdt::ValueMap{{"story", Value("body")}, {"start", Value(crdt::Bytes{7})}, {"end", Value(position)}}),
       "relative position: unknown scope 7"},
  };
  for (const auto& [anchor, message] : cases) {
    auto r = read_anchor(anchor);
    ASSERT_FALSE(r.ok()) << message;
    EXPECT_EQ(r.error().message, message);
  }
}

TEST(CommentWrites, OnlyWritesAfterTheObserverOpenedAreRecorded) {
  auto doc = ten_digits();
  must(write(*doc, "body", {comment("c1", {{0, 1}}), comment("c2", {{1, 2}})}));
  auto recorder = std::make_shared<CommentWriteRecorder>();
  // The subscription has to be kept for as long as writes should be recorded; resetting it further
  // down ends the recording.
  crdt::Subscription subscription = observe_comment_writes(*doc, recorder);
  EXPECT_TRUE(recorder->empty());

  {
    // The enclosing block ends the transaction before the recorder is asked for its writes.
    auto txn = doc->doc().write("agent");
    auto comments = txn->root_map("comments");
    auto c1 = comments->get(txn.value(), "c1")->map();
    ASSERT_TRUE(c1->insert(txn.value(), "done", Value(true)).ok());
  }
  using Write = CommentWriteRecorder::Write;
  // A write is a pair of comment id and field key; nullopt in place of the key stands for the
  // record itself, as when it is added or removed.
  EXPECT_EQ(recorder->writes(), (std::set<Write>{{"c1", "done"}}));
  {
    auto txn = doc->doc().write("agent");
    ASSERT_TRUE(txn->root_map("comments")->remove(txn.value(), "c1").ok());
  }
  // Writes accumulate: removing c1 adds an entry and leaves the earlier one for its done field.
  EXPECT_EQ(recorder->writes(), (std::set<Write>{{"c1", "done"}, {"c1", std::nullopt}}));

  // A new record shows as its key only; changes deeper than a record's entries are not writes.
  must(write(*doc, "body", {comment("c3", {{0, 1}})}));
  EXPECT_EQ(recorder->writes().count({"c3", std::nullopt}), 1u);
  // The three are c1 with done, c1 itself and c3 itself; the fields of the new c3 add none.
  EXPECT_EQ(recorder->writes().size(), 3u);

  subscription.reset();
  must(write(*doc, "body", {comment("c4", {{0, 1}})}));
  EXPECT_EQ(recorder->writes().size(), 3u);
}

TEST(CommentWrites, ASessionHoldsTheRecorderAndItsObserver) {
  auto doc = ten_digits();
  auto session = std::make_shared<ExportSession>();
  session->comment_observer = observe_comment_writes(*doc, session->comment_writes);
  doc->store_session(session);
  // With the local pointer gone, only the document's hold keeps the session, and with it the
  // subscription, alive during the next write.
  session.reset();
  must(write(*doc, "body", {comment("c1", {{0, 1}})}));
  auto held = doc->lock_session();
  ASSERT_TRUE(held);
  EXPECT_EQ(held->comment_writes->writes().size(), 1u);
}

}  // namespace
}  // namespace qmd::edit::comment_anchors_test
