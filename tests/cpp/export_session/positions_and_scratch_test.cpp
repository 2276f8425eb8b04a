// Positions anchored in written stories as later edits move them, and the scratch stories the
// exports seed for comment bodies and field results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_edit/story_content.hpp"
#include "docx_source/story_source_map.hpp"
#include "export_session/export_session.hpp"
#include "export_session/scratch_seeding.hpp"
#include "json/value_writer.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/seeding_packages.hpp"
#include "seeding/story_fixtures.hpp"
#include "seeding/story_readings.hpp"

namespace qmd::session::positions_and_scratch_test {
namespace {

using seeding::testing::paragraph;

// Anchors are taken once and resolved again after each edit. An anchor keeps to the unit it was
// set before, so the index it resolves to shifts with text put in or removed ahead of it.
TEST(MovingPositions, FollowTheUnitTheyStandBefore) {
  edit::EditingDoc doc;
  ASSERT_TRUE(edit::create_stories(doc, std::vector<std::string>{"s"}).ok());
  // Each change runs in a write transaction local to this call, so it has ended before the next
  // resolve reads the document.
  auto edit = [&doc](auto change) {
    auto txn = doc.doc().write(doc.local_origin());
    ASSERT_TRUE(txn.ok());
    auto story = edit::story_text(*txn, "s");
    ASSERT_TRUE(story.ok());
    change(*txn, story.value());
  };
  // The new story already holds its closing paragraph mark, so six letters put in at 0 give a
  // length of 7.
  edit([](crdt::WriteTxn& txn, crdt::Text& s) { ASSERT_TRUE(s.insert(txn, 0, "abcdef").ok()); });  // "abcdef¶"

  // The block below closes the read transaction before any step opens a write one; the anchors
  // outlive it.
  MovingPosition at_c, at_end, beyond, elsewhere;
  {
    const crdt::ReadTxn txn = doc.doc().read();
    at_c = anchor_position(txn, "s", 2);
    // 7 is the length itself, past the closing mark: the last index that can be anchored. 8 is out
    // of range, and like a story that does not exist it resolves to nullopt rather than to a
    // clamped index.
    at_end = anchor_position(txn, "s", 7);
    beyond = anchor_position(txn, "s", 8);
    elsewhere = anchor_position(txn, "missing", 0);
  }
  EXPECT_EQ(resolve_moving_position(beyond, doc), std::nullopt);
  EXPECT_EQ(resolve_moving_position(elsewhere, doc), std::nullopt);

  struct Step {
    const char* name;
    void (*change)(crdt::WriteTxn&, crdt::Text&);
    uint32_t c;
    uint32_t end;
  };
  // Steps build on one another, so their order matters. The text runs "abcdef¶", "XYabcdef¶",
  // "XYabZcdef¶", "XYabZdef¶", "XYabZdef!¶", "X¶". Text inserted right at the anchor lands before
  // it, moving it from 4 to 5. Once "c" is deleted the anchor stays at 5, now before "d", and the
  // last removal, units 1 to 8, leaves it at 1 before the mark.
  const Step steps[] = {
      {"nothing yet", [](crdt::WriteTxn&, crdt::Text&) {}, 2, 7},
      {"insert before", [](crdt::WriteTxn& t, crdt::Text& s) { ASSERT_TRUE(s.insert(t, 0, "XY").ok()); }, 4, 9},
      {"insert at", [](crdt::WriteTxn& t, crdt::Text& s) { ASSERT_TRUE(s.insert(t, 4, "Z").ok()); }, 5, 10},
      {"delete the unit", [](crdt::WriteTxn& t, crdt::Text& s) { ASSERT_TRUE(s.remove(t, 5, 1).ok()); }, 5, 9},
      {"insert before the end", [](crdt::WriteTxn& t, crdt::Text& s) { ASSERT_TRUE(s.insert(t, 8, "!").ok()); }, 5, 10},
      {"delete up to the end", [](crdt::WriteTxn& t, crdt::Text& s) { ASSERT_TRUE(s.remove(t, 1, 8).ok()); }, 1, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    edit(step.change);
    EXPECT_EQ(resolve_moving_position(at_c, doc), step.c);
    EXPECT_EQ(resolve_moving_position(at_end, doc), step.end);
  }
}

// The scratch story and its nested stories read back as they were seeded, each with the
// records of the scratch seeding alone.
void expect_scratch_reads_as_seeded(const SessionData* session, std::string_view blocks_text,
                                    const std::string& story_id, const std::vector<std::string>& story_ids) {
  const json::Value blocks = seeding::testing::parsed(blocks_text);
  edit::EditingDoc scratch;
  // A null session is accepted; the expected reading below then uses default styles in place of
  // the session's.
  auto seeded = seed_scratch_story(scratch, session, story_id, blocks.as_array());
  ASSERT_TRUE(seeded.ok()) << seeded.error();
  EXPECT_EQ(seeded->story_ids, story_ids);
  const seeding::SeedContext expected = seeding::testing::seed_blocks(
      blocks_text, {}, session != nullptr ? session->seed_data.styles : seeding::SeedStyles{}, story_id);
  // Without this check a nested story missing from the expected list would go uncompared, as the
  // loop visits only what that list holds.
  ASSERT_EQ(expected.stories.size(), story_ids.size());
  for (const seeding::SeededStory& story : expected.stories)
    EXPECT_EQ(seeding::testing::actual_reading(scratch, story.story_id), seeding::testing::expected_reading(story))
        << story.story_id;

  // A second story of the same id is refused with the edit error's message.
  auto again = seed_scratch_story(scratch, session, story_id, blocks.as_array());
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "story " + story_id + " already exists");
}

TEST(ScratchSeeding, CommentBodiesAndFieldResultsReadBackAsSeeded) {
  edit::EditingDoc doc;
  const std::string bytes = seeding::testing::package_bytes(
      paragraph("Body"), {{"rId5", "comments", "comments.xml"}},
      {{"word/comments.xml",
        seeding::testing::story_part("w:comments", R"(<w:comment w:id="3" w:author="Ann">)" + paragraph("Why?") +
                                                       paragraph("Because.") + "</w:comment>")}});
  auto seeded = seeding::testing::seed_package(bytes);
  ASSERT_TRUE(seeded.ok()) << seeded.error();
  ASSERT_TRUE(open_editing_session(doc, std::move(seeded.value())).ok());
  // Held for the whole test, since the raw pointers passed on below do not keep the session data
  // alive.
  const std::shared_ptr<const SessionData> session = session_data(doc);
  ASSERT_TRUE(session && session->sources->seeded_comments.size() == 1);

  // The helper parses text and seeds from it both ways, so the blocks read from the package are
  // written back to JSON first.
  const std::string comment_blocks = json::value_to_text(json::Value(session->sources->seeded_comments[0].blocks));
  // The id ends in the comment's w:id, 3. Its two paragraphs share one story, with no table to add
  // nested ones.
  expect_scratch_reads_as_seeded(session.get(), comment_blocks, "comment:3", {"comment:3"});

  const std::string run = R"({"type":"run","content":[{"type":"text","text":"cell"}]})";
  // Four top-level blocks: a paragraph with moved-away text, a table of one row and two cells, a
  // raw XML element and an empty paragraph.
  const std::string result_blocks =
      R"([{"type":"paragraph","content":[{"type":"moveFrom","info":{"id":"9","author":"A"},"content":[)" + run +
      R"(]}]},{"type":"table","columnWidths":[1000,1000],"rows":[{"cells":[)"
      R"({"content":[{"type":"paragraph","content":[)" + run + R"(]}]},)"
      R"({"content":[{"type":"paragraph","content":[)" + run + R"(]}]}]}]},)"
      R"({"type":"rawXml","xml":"<x:r xmlns:x=\"urn:x\"/>"},{"type":"paragraph"}])";
  // The cast gives both list entries one type; a bare nullptr would stop the list's type from
  // being deduced.
  for (const SessionData* with : {session.get(), static_cast<const SessionData*>(nullptr)}) {
    SCOPED_TRACE(with != nullptr ? "with a session" : "without one");
    // Each table cell is a story of its own, named by table, row and column within its parent, so
    // one table of two cells adds two ids after the parent's.
    expect_scratch_reads_as_seeded(with, result_blocks, "field:1", {"field:1", "field:1:t0:r0c0", "field:1:t0:r0c1"});
  }

  // The helper keeps its seeding result to itself, so the same blocks are seeded once more to look
  // at the records returned.
  edit::EditingDoc scratch;
  const json::Value blocks = seeding::testing::parsed(result_blocks);
  auto seeded_result = seed_scratch_story(scratch, session.get(), "field:1", blocks.as_array());
  ASSERT_TRUE(seeded_result.ok()) << seeded_result.error();
  const ScratchStory& s = seeded_result.value();
  ASSERT_EQ(s.package_grids.count("field:1:t0"), 1u);
  // Matches the two entries of columnWidths.
  EXPECT_EQ(s.package_grids.at("field:1:t0").column_count, 2u);
  // The single moveFrom yields the one key.
  EXPECT_EQ(s.move_keys.size(), 1u);
  ASSERT_EQ(s.source_records.count("field:1"), 1u);
  const std::vector<SourceBlock>& source_blocks = s.source_records.at("field:1").blocks;
  // One record per top-level block, in order: index 1 is the table, recorded by its grid's id, and
  // index 2 the raw XML, recorded as a gap under its element name.
  ASSERT_EQ(source_blocks.size(), 4u);
  EXPECT_EQ(source_blocks[1], SourceBlock(std::string("field:1:t0")));
  EXPECT_EQ(source_blocks[2], SourceBlock(SourceGap{"x:r", std::nullopt}));
  // The session's own records are not touched by a scratch seeding.
  EXPECT_EQ(session->package_grids.count("field:1:t0"), 0u);
}

}  // namespace
}  // namespace qmd::session::positions_and_scratch_test
