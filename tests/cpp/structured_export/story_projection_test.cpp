// Stories of seeded packages projected under both views, and comment ranges located in them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "docx_edit/story_content.hpp"
#include "export_session/export_session.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/seeding_packages.hpp"
#include "structured_export/structured_export.hpp"
#include "written_story.hpp"

namespace qmd::structured_export::story_projection_test {
namespace {

using seeding::testing::paragraph;
using seeding::testing::story_part;

// Positions in the body story that the tests rely on: "Hello " 0 to 6, "new" 6 to 9, " end" 9 to
// 13, the first mark at 13, the table at 14, the second paragraph's text 15 to 19. The emoji is
// four UTF-8 bytes but two UTF-16 units. It sits in an ordinary literal because raw strings don't
// process escapes, and the b after it starts a new literal so that it isn't read as one more hex
// digit of \x80.
const std::string kBody =
    R"(<w:p w14:paraId="00000001"><w:r><w:t xml:space="preserve">Hello </w:t></w:r>)"
    R"(<w:ins w:id="1" w:author="A"><w:r><w:t>new</w:t></w:r></w:ins><w:r><w:t xml:space="preserve"> end</w:t></w:r></w:p>)"
    R"(<w:tbl><w:tr><w:tc>)" + paragraph("cell") + R"(</w:tc></w:tr></w:tbl>)"
    R"(<w:p w14:paraId="00000002"><w:commentRangeStart w:id="3"/><w:r><w:t>a)" "\xF0\x9F\x98\x80" R"(b</w:t></w:r>)"
    R"(<w:commentRangeEnd w:id="3"/></w:p>)"
    R"(<w:p w14:paraId="00000003"><w:r><w:t>x</w:t></w:r><w:commentRangeStart w:id="4"/><w:r><w:t>yz</w:t></w:r>)"
    R"(<w:commentRangeEnd w:id="4"/></w:p>)"
    R"(<w:p w14:paraId="00000004"><w:r><w:t>w</w:t></w:r></w:p>)";

// The comment ids must match the range ids in kBody: 3 spans all the text of paragraph 00000002,
// and 4 covers "yz" in 00000003.
std::string package() {
  return seeding::testing::package_bytes(
      kBody, {{"rId5", "comments", "comments.xml"}},
      {{"word/comments.xml",
        story_part("w:comments", R"(<w:comment w:id="3">)" + paragraph("c3") + R"(</w:comment><w:comment w:id="4">)" +
                                     paragraph("c4") + "</w:comment>")}});
}

// Copies the runs into a plain vector so that they compare with a literal list and print on
// failure as one value.
std::vector<ProjectedRun> runs_of(const ParagraphProjection& paragraph) {
  return {paragraph.runs.begin(), paragraph.runs.end()};
}

// Returns void because gtest's fatal assertions need a void function. The seeded result is moved
// into the session, so each test seeds a package of its own.
void open_session(edit::EditingDoc& doc) {
  const std::string bytes = package();
  auto seeded = seeding::testing::seed_package(bytes);
  ASSERT_TRUE(seeded.ok());
  ASSERT_TRUE(session::open_editing_session(doc, std::move(seeded.value())).ok());
}

TEST(StoryProjection, ViewsShowOrHideAnInsertionAndBothListItsRange) {
  edit::EditingDoc doc;
  open_session(doc);
  const crdt::ReadTxn txn = doc.doc().read();
  const auto accepted = story_projection(doc, txn, "body", ProjectionView::accepted);
  const auto original = story_projection(doc, txn, "body", ProjectionView::original);
  ASSERT_TRUE(accepted && original);
  // The cell's paragraph is not counted: the table is a single embed in the body story, and these
  // four are the body's own paragraphs.
  ASSERT_EQ(accepted->paragraphs.size(), 4u);
  ASSERT_EQ(original->paragraphs.size(), 4u);
  const ParagraphProjection& a = accepted->paragraphs[0];
  const ParagraphProjection& o = original->paragraphs[0];
  EXPECT_EQ(a.paragraph_id, "00000001");
  EXPECT_TRUE(a.has_visible_text && o.has_visible_text);
  // The tracked text is a run of its own; in the original view the text around it does not
  // join across the gap it leaves.
  EXPECT_EQ(runs_of(a), (std::vector<ProjectedRun>{{0, 0, 6, false, false}, {6, 6, 3, true, false}, {9, 9, 4, false, false}}));
  // The first number of a run is its offset in the visible text, the second its position in the
  // story. The hidden "new" still takes up positions 6 to 9, so " end" has offset 6 but position
  // 9, while in the accepted view both are 9.
  EXPECT_EQ(runs_of(o), (std::vector<ProjectedRun>{{0, 0, 6, false, false}, {6, 9, 4, false, false}}));
  // The mark follows the text directly: 6 + 3 + 4 = 13.
  EXPECT_EQ(a.mark_position, 13u);

  // The table after the first mark stands between the paragraphs, outside the next one's text.
  const ParagraphProjection& next = accepted->paragraphs[1];
  // A paragraph starts right after the mark before it, at 13 + 1. The table takes position 14,
  // which moves the start of the text itself to 15.
  EXPECT_EQ(next.start, 14u);
  EXPECT_EQ(next.content_start, 15u);
  EXPECT_EQ(runs_of(next), (std::vector<ProjectedRun>{{0, 15, 4, false, false}}));
}

TEST(StoryProjection, ALimitCutsAndAMissingStoryIsCachedAsAbsent) {
  edit::EditingDoc doc;
  open_session(doc);
  const crdt::ReadTxn txn = doc.doc().read();
  ProjectionCache cache(doc);
  // A limit of 16 falls inside the second paragraph, whose text runs from 15 to 19, so the first
  // paragraph is the last one that fits whole.
  const auto [cut, status] = cache.bounded(txn, "body", ProjectionView::accepted, 16);
  EXPECT_EQ(status, ProjectionStatus::cut);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->paragraphs.size(), 1u);
  EXPECT_FALSE(cut->complete);
  // A cut projection is not kept: the full one comes next.
  EXPECT_EQ(cache.cached(txn, "body", ProjectionView::accepted)->paragraphs.size(), 4u);

  // The absence is itself a cached answer, and a bounded request afterwards reports missing, not
  // cut, although it also has no whole story to give.
  EXPECT_EQ(cache.cached(txn, "nowhere", ProjectionView::accepted), nullptr);
  EXPECT_EQ(cache.bounded(txn, "nowhere", ProjectionView::accepted, 16).second, ProjectionStatus::missing);
}

// A story its caller has already found and read projects as one looked up here, whole or cut,
// in both views; the cache keeps it as it would have and says so.
TEST(StoryProjection, AStoryReadByTheCallerProjectsAsALookedUpOne) {
  edit::EditingDoc doc;
  open_session(doc);
  const crdt::ReadTxn txn = doc.doc().read();
  auto text = edit::story_text(txn, "body");
  ASSERT_TRUE(text.ok());
  const auto items = edit::read_story_content(doc, "body", text.value(), txn);
  // Pairs the story's text with the content read from it under the same transaction;
  // story_projection then takes both from here in place of a lookup of its own.
  const ReadStory read{text.value(), *items};
  for (const ProjectionView view : {ProjectionView::accepted, ProjectionView::original}) {
    // No limit gives the whole story, 16 cuts inside the second paragraph, and 0 is the smallest
    // limit there is. Even that one must give a projection, not null.
    for (const uint32_t limit : {kNoPositionLimit, uint32_t{16}, uint32_t{0}}) {
      const auto looked_up = story_projection(doc, txn, "body", view, limit);
      const auto handed = story_projection(doc, txn, "body", view, limit, &read);
      ASSERT_TRUE(looked_up && handed);
      EXPECT_EQ(handed->complete, looked_up->complete);
      ASSERT_EQ(handed->paragraphs.size(), looked_up->paragraphs.size());
      for (size_t i = 0; i < handed->paragraphs.size(); ++i) {
        const ParagraphProjection& h = handed->paragraphs[i];
        const ParagraphProjection& l = looked_up->paragraphs[i];
        EXPECT_EQ(h.paragraph_id, l.paragraph_id);
        EXPECT_EQ(h.has_visible_text, l.has_visible_text);
        EXPECT_EQ(runs_of(h), runs_of(l));
        EXPECT_EQ(h.start, l.start);
        EXPECT_EQ(h.content_start, l.content_start);
        EXPECT_EQ(h.mark_position, l.mark_position);
      }
    }
  }
  ProjectionCache cache(doc);
  // What the cache holds is tracked per story and view. The cut result below must not count as
  // held, or a later full request could be answered with one paragraph in place of four.
  EXPECT_FALSE(cache.holds("body", ProjectionView::accepted));
  EXPECT_EQ(cache.bounded(txn, "body", ProjectionView::accepted, 16, &read).second, ProjectionStatus::cut);
  EXPECT_FALSE(cache.holds("body", ProjectionView::accepted));
  const auto [whole, status] = cache.bounded(txn, "body", ProjectionView::accepted, kNoPositionLimit, &read);
  EXPECT_EQ(status, ProjectionStatus::complete);
  EXPECT_TRUE(cache.holds("body", ProjectionView::accepted));
  EXPECT_FALSE(cache.holds("body", ProjectionView::original));
  // The whole projection made from the caller's read is what a plain lookup now returns, with no
  // second one built.
  EXPECT_EQ(cache.cached(txn, "body", ProjectionView::accepted), whole);
  EXPECT_EQ(cache.cached(txn, "nowhere", ProjectionView::original), nullptr);
  // A story that does not exist is held as well, so holds says that the answer is known and not
  // that there is a projection.
  EXPECT_TRUE(cache.holds("nowhere", ProjectionView::original));
  // Forgetting one story leaves the others; once the cache is empty, forgetting is a no-op.
  cache.forget("body");
  EXPECT_FALSE(cache.holds("body", ProjectionView::accepted));
  EXPECT_TRUE(cache.holds("nowhere", ProjectionView::original));
  // Forgets the last entry held, then a story that is already gone.
  cache.forget("nowhere");
  cache.forget("body");
  EXPECT_FALSE(cache.holds("nowhere", ProjectionView::original));
  // Forgetting drops the stored answer and does not block the story: the next lookup projects it
  // again and keeps it.
  EXPECT_NE(cache.cached(txn, "body", ProjectionView::accepted), nullptr);
  EXPECT_TRUE(cache.holds("body", ProjectionView::accepted));
}

// A read that leaves its embeds' kinds to its first projection projects as one that told them,
// whole or cut, with the marks' entries kept or left, and ends with every kind told, those past
// the cut included.
TEST(StoryProjection, KindsLeftToTheProjectionAreToldAsTheReadTellsThem) {
  edit::EditingDoc doc;
  open_session(doc);
  const crdt::ReadTxn txn = doc.doc().read();
  const crdt::Text text = edit::story_text(txn, "body").value();
  // The reference: a read that tells its embeds' kinds at once. It serves all the combinations
  // below because projecting from it leaves nothing to fill in.
  const edit::OnceRead told = edit::read_story_content_once(doc, "body", text, txn);
  ASSERT_NE(told.own, nullptr);
  const ReadStory told_read{text, *told.content};
  for (const ProjectionView view : {ProjectionView::accepted, ProjectionView::original}) {
    for (const uint32_t limit : {kNoPositionLimit, uint32_t{16}, uint32_t{0}}) {
      for (const MarkEntries entries : {MarkEntries::kept, MarkEntries::left}) {
        SCOPED_TRACE(::testing::Message() << int(view) << " " << limit << " " << int(entries));
        // A fresh read for each combination. The first projection fills in the kinds and clears
        // kinds_left, so a read used twice would reach the second projection with its kinds
        // already told.
        const edit::OnceRead left = edit::read_story_content_once(doc, "body", text, txn, edit::EmbedKinds::left);
        ASSERT_NE(left.own, nullptr);
        EXPECT_TRUE(left.own->kinds_left);
        // The third member hands the projection the read's own record, through which it can fill
        // in the kinds; told_read leaves it out.
        const ReadStory left_read{text, *left.content, left.own};
        const auto expected = story_projection(doc, txn, "body", view, limit, &told_read, entries);
        const auto projected = story_projection(doc, txn, "body", view, limit, &left_read, entries);
        ASSERT_TRUE(expected && projected);
        // Holds for the cut limits too: at limit 0 the projection must still have told the kinds
        // of the segments beyond the cut, which the loop below compares one by one.
        EXPECT_FALSE(left.own->kinds_left);
        ASSERT_EQ(left.content->segments.size(), told.content->segments.size());
        for (size_t i = 0; i < told.content->segments.size(); ++i) {
          EXPECT_EQ(left.content->segments[i].kind, told.content->segments[i].kind) << i;
        }
        EXPECT_EQ(projected->complete, expected->complete);
        ASSERT_EQ(projected->paragraphs.size(), expected->paragraphs.size());
        for (size_t i = 0; i < expected->paragraphs.size(); ++i) {
          const ParagraphProjection& p = projected->paragraphs[i];
          const ParagraphProjection& e = expected->paragraphs[i];
          EXPECT_EQ(p.paragraph_id, e.paragraph_id);
          EXPECT_EQ(p.style_id(), e.style_id());
          // With the entries left out a mark may carry less, so the test asks for agreement
          // between the two projections and not for fixed values.
          EXPECT_EQ(p.mark.has_value(), e.mark.has_value());
          EXPECT_EQ(p.mark_attributes.find("pStyle"), e.mark_attributes.find("pStyle"));
          EXPECT_EQ(p.mark_tracked, e.mark_tracked);
          EXPECT_EQ(p.mark_inserted, e.mark_inserted);
          EXPECT_EQ(p.mark_deleted, e.mark_deleted);
          EXPECT_EQ(runs_of(p), runs_of(e));
          EXPECT_EQ(p.start, e.start);
          EXPECT_EQ(p.content_start, e.content_start);
          EXPECT_EQ(p.mark_position, e.mark_position);
        }
        EXPECT_EQ(projected->field_embeds.size(), expected->field_embeds.size());
      }
    }
  }
}

// A mark's own insertion or deletion is read with the paragraph, from its item, for the walk's
// boundary rules: neither, inserted, deleted.
TEST(StoryProjection, AMarkCarriesItsOwnInsertionOrDeletion) {
  // The w:ins and w:del sit in the run properties of the paragraph mark, so they track the mark
  // and not the words. The texts "inserted" and "deleted" are themselves untracked runs.
  const std::string body =
      paragraph("plain") +
      R"(<w:p><w:pPr><w:rPr><w:ins w:id="7" w:author="A"/></w:rPr></w:pPr><w:r><w:t>inserted</w:t></w:r></w:p>)"
      R"(<w:p><w:pPr><w:rPr><w:del w:id="8" w:author="A"/></w:rPr></w:pPr><w:r><w:t>deleted</w:t></w:r></w:p>)";
  const std::string bytes = seeding::testing::package_bytes(body, {}, {});
  auto seeded = seeding::testing::seed_package(bytes);
  ASSERT_TRUE(seeded.ok());
  edit::EditingDoc doc;
  ASSERT_TRUE(session::open_editing_session(doc, std::move(seeded.value())).ok());
  const crdt::ReadTxn txn = doc.doc().read();
  // Both views must list all three paragraphs with the same flags: a view does not drop a
  // paragraph because its mark is inserted or deleted.
  for (const ProjectionView view : {ProjectionView::accepted, ProjectionView::original}) {
    const auto projection = story_projection(doc, txn, "body", view);
    ASSERT_TRUE(projection);
    ASSERT_EQ(projection->paragraphs.size(), 3u);
    // Pairs of inserted and deleted, in paragraph order. mark_tracked must be true when either one
    // is.
    const std::vector<std::pair<bool, bool>> expected = {{false, false}, {true, false}, {false, true}};
    for (size_t i = 0; i < expected.size(); ++i) {
      const ParagraphProjection& p = projection->paragraphs[i];
      EXPECT_EQ(std::pair(p.mark_inserted, p.mark_deleted), expected[i]) << i;
      EXPECT_EQ(p.mark_tracked, expected[i].first || expected[i].second) << i;
    }
  }
}

// Leaves the body out of the export, which is also why a test below finds a notice about it among
// the diagnostics.
ExportOptions comments_only() {
  ExportOptions o;
  o.categories = {structured::StoryCategory::comments};
  return o;
}

// The story at that index must be a comment, since its comment details are read without a check;
// at throws if the index is out of range.
std::vector<structured::Anchor> anchors_of(const structured::DocxStructuredContent& c, size_t story) {
  return c.stories.at(story).comment->anchors;
}

// More run looks than the projection keeps the revision keys of, each met again after others:
// every text is hidden or shown, and tracked or not, by its own look's "ins" and "del".
TEST(StoryProjection, EveryLookTracksAndHidesByItsOwnRevisionKeys) {
  edit::EditingDoc doc;
  testing::StoryWriter writer(doc, "body");
  // Look j is inserted when j % 3 is 1, deleted when it is 2.
  const auto look = [](int j) {
    crdt::ValueMap attributes;
    attributes.put("look", crdt::Value(static_cast<double>(j)));
    if (j % 3 == 1) attributes.put("ins", crdt::Value(testing::entries({{"author", crdt::Value("A")}})));
    if (j % 3 == 2) attributes.put("del", crdt::Value(testing::entries({{"author", crdt::Value("B")}})));
    return attributes;
  };
  constexpr int kItems = 120;  // each of the 40 looks three times, 40 items apart
  // Neighbouring items differ in look and in length, so a result taken from the wrong look shows
  // up as a wrong position or a wrong flag.
  for (int i = 0; i < kItems; ++i) writer.text(i % 2 == 0 ? "x" : "yy", look(i % 40));
  writer.end("P");
  const crdt::ReadTxn txn = doc.doc().read();
  for (const ProjectionView view : {ProjectionView::accepted, ProjectionView::original}) {
    SCOPED_TRACE(static_cast<int>(view));
    const auto projection = story_projection(doc, txn, "body", view);
    ASSERT_TRUE(projection);
    ASSERT_EQ(projection->paragraphs.size(), 1u);
    // Each visible unit's position and whether it is tracked, as the runs give them.
    std::vector<std::pair<uint32_t, bool>> seen;
    // Spreads the runs into single units, so the check does not depend on where the projection
    // joins or splits runs.
    for (const ProjectedRun& run : projection->paragraphs[0].runs) {
      for (uint32_t k = 0; k < run.length; ++k) seen.emplace_back(run.position + k, run.tracked);
    }
    std::vector<std::pair<uint32_t, bool>> expected;
    uint32_t position = 0;
    for (int i = 0; i < kItems; ++i) {
      const uint32_t length = i % 2 == 0 ? 1 : 2;
      const int j = i % 40;
      // The accepted view hides deletions and the original view hides insertions.
      const bool hidden = view == ProjectionView::accepted ? j % 3 == 2 : j % 3 == 1;
      // Hidden text adds nothing here, yet position moves on past it below. In the accepted view
      // item 0 gives unit 0, item 1 the tracked units 1 and 2, and item 2, deleted, leaves out 3,
      // so item 3 starts at 4. In the original view units 1 and 2 are left out and 3 is listed as
      // tracked.
      for (uint32_t k = 0; !hidden && k < length; ++k) expected.emplace_back(position + k, j % 3 != 0);
      position += length;
    }
    EXPECT_EQ(seen, expected);
  }
}

TEST(CommentStories, RangesAnchorToParagraphsAndUtf16Offsets) {
  edit::EditingDoc doc;
  open_session(doc);
  ProjectionCache projections(doc);
  // Locating the ranges needs the body's paragraphs even though the body is not exported.
  const auto c = assemble_export(doc, comments_only(), false, projections);
  ASSERT_EQ(c.stories.size(), 2u);
  using structured::TextPosition;
  using structured::TextRange;
  // The astral character counts two units; a range ending at a mark ends at its text's end.
  EXPECT_EQ(anchors_of(c, 0), (std::vector<structured::Anchor>{structured::Anchor{
                                  TextRange{"body", TextPosition{"00000002", 0}, TextPosition{"00000002", 4}}}}));
  // Offsets count from the start of the paragraph's text, not of the story: "x" stands before the
  // range, so it starts at 1, and the two units of "yz" end it at 3.
  EXPECT_EQ(anchors_of(c, 1), (std::vector<structured::Anchor>{structured::Anchor{
                                  TextRange{"body", TextPosition{"00000003", 1}, TextPosition{"00000003", 3}}}}));
}

TEST(CommentStories, ARangeInAParagraphWhoseIdRepeatsIsUnlocatedWithADeferredWarning) {
  edit::EditingDoc doc;
  open_session(doc);
  {
    // The inner block closes the write transaction before assemble_export goes on to read the
    // document.
    auto txn = doc.doc().write(doc.local_origin());
    ASSERT_TRUE(txn.ok());
    auto story = edit::story_text(*txn, "body");
    ASSERT_TRUE(story.ok());
    for (const edit::StorySegment& s : edit::read_story_content(doc, "body", story.value(), *txn)->segments) {
      // Paragraph marks are the segments that hold a paragraph's id in their map; the rest are
      // passed over.
      if (s.kind != edit::StorySegment::Kind::pilcrow) continue;
      auto id = s.map->get(*txn, "paraId");
      // Checks that the entry is there, is a plain value and is a string before reading it as one.
      if (id && id->value() && id->value()->is_string() && id->value()->as_string() == "00000004") {
        // The segment is const, so the insert goes through a copy of the map handle, which writes
        // to the same mark in the document.
        crdt::Map mark = *s.map;
        // Paragraph 00000004 takes the id of the one before it, where comment 4's range lies. That
        // range is untouched, but its paragraph's id now names two paragraphs.
        ASSERT_TRUE(mark.insert(*txn, "paraId", crdt::Value("00000003")).ok());
      }
    }
  }
  ProjectionCache projections(doc);
  const auto c = assemble_export(doc, comments_only(), false, projections);
  ASSERT_EQ(c.stories.size(), 2u);
  // Comment 3 lies in 00000002, whose id is still its own, so the clash adds no diagnostic for it.
  EXPECT_EQ(anchors_of(c, 0).size(), 1u);
  EXPECT_EQ(anchors_of(c, 1), (std::vector<structured::Anchor>{structured::Anchor{structured::UnlocatedAnchor{
                                  "body", structured::UnlocatedReason::duplicate_paragraph_id}}}));
  // Pushed once every comment plan is built, before the notice that the body is left out.
  ASSERT_EQ(c.diagnostics.size(), 2u);
  EXPECT_EQ(c.diagnostics[0].code, structured::DiagnosticCode::ambiguous_identity);
  // The warning carries the same unlocated anchor as the comment, so the two can be matched.
  EXPECT_EQ(c.diagnostics[0].anchor, anchors_of(c, 1)[0]);
  EXPECT_EQ(c.diagnostics[0].message,
            "A range of comment 4 lies in a paragraph whose id another paragraph shares, so it has no location of its "
            "own.");
}

}  // namespace
}  // namespace qmd::structured_export::story_projection_test
