// Opening a story for the block walk: where reading stops at a position limit and which ids lie
// beyond it, the paragraphs that open field results, the tracked marks, and the package-only
// items put back at the positions they now stand at.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "export_session/export_session.hpp"
#include "export_session/moving_position.hpp"
#include "export_session/source_records.hpp"
#include "structured_export/story_state.hpp"
#include "written_story.hpp"

namespace qmd::structured_export::story_state_test {
namespace {

using testing::entries;
using testing::StoryWriter;
using testing::Walking;

std::set<std::string> sorted(const std::unordered_set<std::string>& ids) { return {ids.begin(), ids.end()}; }

std::vector<std::string> pending_messages(const WalkContext& ctx) {
  std::vector<std::string> out;
  for (const auto& d : ctx.pending) out.push_back(d.message);
  return out;
}

// "one" A, a table, "two" B, "x" A again: the table's embed takes positions 4 to 5.
TEST(StoryOpening, ReadingStopsAtTheLimitAndKeepsTheIdsBeyondIt) {
  edit::EditingDoc doc;
  StoryWriter(doc, "body")
      .text("one").mark("A")
      .embed(entries({{"_kind", "table"}, {"blockId", "T"}}))
      .text("two").mark("B")
      .text("x").end("A");
  const struct {
    uint32_t limit;
    uint32_t read_end;
    std::set<std::string> unread;
  } cases[] = {
      {5, 5, {"A", "B"}},       // the table right after the last read paragraph still fits
      {4, 4, {"A", "B", "T"}},  // it does not
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    Walking w(doc);
    auto state = w.open("body", c.limit);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->accepted->paragraphs.size(), 1u);
    EXPECT_EQ(state->read_end, c.read_end);
    EXPECT_EQ(sorted(state->unread_ids), c.unread);
    // Once before the read end and once after it.
    EXPECT_EQ(sorted(state->duplicate_paragraph_ids), std::set<std::string>{"A"});
  }
  Walking whole(doc);
  auto state = whole.open("body");
  EXPECT_EQ(state->read_end, kNoPositionLimit);
  EXPECT_TRUE(state->unread_ids.empty());
  EXPECT_EQ(sorted(state->duplicate_paragraph_ids), std::set<std::string>{"A"});
  EXPECT_EQ(whole.open("nowhere"), nullptr);
}

// Past a handful of paragraphs the ids are compared through a table of those met so far: every
// id met twice or more is a duplicate, however far apart and however often, and no other is.
TEST(StoryOpening, ALongStorysRepeatedParagraphIdsAreItsDuplicates) {
  edit::EditingDoc doc;
  StoryWriter writer(doc, "body");
  const std::vector<std::string> ids = {"A", "P1", "B", "P2", "P3", "B", "P4", "P5", "P6", "P7",
                                        "A", "P8", "P9", "B", "P10", "P11", "P12", "P13", "P14"};
  for (size_t i = 0; i + 1 < ids.size(); ++i) writer.text("t").mark(ids[i]);
  writer.text("t").end(ids.back());
  Walking w(doc);
  auto state = w.open("body");
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(state->accepted->paragraphs.size(), ids.size());
  EXPECT_EQ(sorted(state->duplicate_paragraph_ids), (std::set<std::string>{"A", "B"}));
}

TEST(StoryOpening, FieldsWithDigitInstructionsAndBlockListsOpenFieldResults) {
  const auto field = [](const char* instruction, crdt::Array blocks) {
    return entries({{"_kind", "field"}, {"instruction", instruction}, {"fieldResultBlocks", crdt::Value(std::move(blocks))}});
  };
  edit::EditingDoc doc;
  StoryWriter(doc, "body")
      .text("plain").mark("P")
      .embed(field(" 12 ", {"B", 5, "C"}))
      .embed(field("PAGE", {"D"}))
      .embed(field("4", {}))
      .embed(field("3", {"E"}))
      .end("Q");
  Walking w(doc);
  auto state = w.open("body");
  ASSERT_NE(state, nullptr);
  const std::unordered_map<std::string, FieldRoute> expected = {
      {"B", {1, 0}}, {"C", {1, 0}}, {"E", {1, 2}}};
  EXPECT_EQ(state->field_result_membership, expected);
  EXPECT_EQ(state->field_result_openers.size(), 1u);
  EXPECT_TRUE(state->field_result_openers.contains(1));
}

TEST(StoryOpening, AMarkIsTrackedByItsOwnChangeOrByItsPropertiesChange) {
  edit::EditingDoc doc;
  const crdt::Value change = crdt::Value(entries({{"id", 1}}));
  StoryWriter(doc, "body")
      .mark("A", {}, entries({{"ins", change}}))
      .mark("B", entries({{"pPrDel", change}}))
      .mark("C", entries({{"pPrIns", nullptr}}))
      .end("D");
  Walking w(doc);
  auto state = w.open("body");
  const auto& paragraphs = state->accepted->paragraphs;
  ASSERT_EQ(paragraphs.size(), 4u);
  const std::vector<std::pair<bool, bool>> expected = {{true, false}, {false, true}, {false, false}, {false, false}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::pair(paragraphs[i].mark_inserted, paragraphs[i].mark_deleted), expected[i]) << i;
  }
}

// "abc" A (with pageBreakBeforeRun), "de" B, a page break embed at 7, "f" C.
TEST(StoryOpening, PackageOnlyItemsAreKeptWhereTheyCanStillBePlaced) {
  edit::EditingDoc doc;
  StoryWriter(doc, "body")
      .text("abc").mark("A", entries({{"pageBreakBeforeRun", true}}))
      .text("de").mark("B")
      .embed(entries({{"_kind", "pageBreak"}}))
      .text("f").end("C");
  session::SessionData session;
  Walking w(doc, &session);
  const auto at = [&](uint32_t offset) { return session::anchor_position(w.txn, "body", offset); };
  const auto element = [&](uint32_t offset) {
    return session::PackageOnlyItem{session::UnsupportedElement{"x:e"}, at(offset)};
  };
  const auto page_break = [&](uint32_t offset, session::PlacementRule rule) {
    return session::PackageOnlyItem{session::PackageBreak{seeding::BreakKind::page, std::nullopt, std::move(rule)},
                                    at(offset)};
  };
  auto& records = session.source_records["body"];
  records.package_only_items["A"] = {element(1), page_break(2, session::placement::WhilePageBreakBeforeRun{})};
  records.package_only_items["B"] = {page_break(5, session::placement::WhilePageBreakBeforeRun{}),
                                     page_break(6, session::placement::WhileBreakEmbed{0, at(7)}),
                                     element(8)};
  records.package_only_items["Z"] = {element(0), page_break(0, session::placement::Always{})};

  auto state = w.open("body");
  ASSERT_NE(state, nullptr);
  std::vector<std::pair<std::string, uint32_t>> kept;
  for (const char* id : {"A", "B", "C"}) {
    for (const PackageOnlyInline& item : state->package_only_items[id]) kept.emplace_back(id, item.position);
  }
  EXPECT_EQ(kept, (std::vector<std::pair<std::string, uint32_t>>{{"A", 1}, {"A", 2}, {"B", 6}}));
  EXPECT_EQ(state->placed_embeds, std::unordered_set<uint32_t>{7});
  EXPECT_EQ(pending_messages(w.ctx), (std::vector<std::string>{"Source content of paragraph B can no longer be placed.",
                                                                "Omitted source content lost its paragraph to an edit."}));

  // A break embed the seeding wrote for a paragraph's own break is placed by that paragraph,
  // unless the record is left to an item's rule.
  records.package_only_items.clear();
  records.break_records = {{at(7), "B"}};
  EXPECT_EQ(Walking(doc, &session).open("body")->placed_embeds, std::unordered_set<uint32_t>{7});
  records.leave_aside = {0};
  EXPECT_TRUE(Walking(doc, &session).open("body")->placed_embeds.empty());
  // Records the session does not vouch for are not used.
  records.leave_aside.clear();
  session.package_only_usable = false;
  EXPECT_TRUE(Walking(doc, &session).open("body")->placed_embeds.empty());
}

}  // namespace
}  // namespace qmd::structured_export::story_state_test
