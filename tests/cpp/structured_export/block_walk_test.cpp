// Walking stories of an editing document without a session: a story that is missing and one
// whose paragraph ids repeat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_edit/story_content.hpp"
#include "structured_export/block_walk.hpp"

namespace qmd::structured_export {
namespace {

using structured::Anchor;
using structured::UnlocatedAnchor;
using structured::UnlocatedReason;

ExportOptions options() {
  ExportOptions o;
  o.max_blocks = 100;
  o.max_bytes = 1 << 20;
  return o;
}

struct Walked {
  std::vector<structured::Block> blocks;
  std::vector<structured::Diagnostic> diagnostics;
};

Walked walk(edit::EditingDoc& doc, const std::string& story, std::optional<Anchor> anchor_override = std::nullopt) {
  const ExportOptions o = options();
  WalkContext ctx(o, nullptr);
  ctx.result.stories.push_back(structured::ExportStory{.story = story});
  ProjectionCache projections(doc);
  const crdt::ReadTxn txn = doc.doc().read();
  walk_story_blocks(ctx, BlockWalk{{doc, txn, projections}, story, nullptr, std::move(anchor_override)});
  return {ctx.result.stories.back().blocks, ctx.result.diagnostics};
}

// Two paragraphs "one" and "two" whose marks carry the same id.
void write_repeated_ids(edit::EditingDoc& doc) {
  ASSERT_TRUE(edit::create_stories(doc, std::vector<std::string>{"body"}).ok());
  auto txn = doc.doc().write(doc.local_origin());
  ASSERT_TRUE(txn.ok());
  auto text = edit::story_text(*txn, "body");
  ASSERT_TRUE(text.ok());
  ASSERT_TRUE(text->insert(*txn, 0, "two").ok());
  auto mark = text->insert_embed(*txn, 0);
  ASSERT_TRUE(mark.ok());
  ASSERT_TRUE(mark->insert(*txn, "_kind", crdt::Value("pilcrow")).ok());
  ASSERT_TRUE(mark->insert(*txn, "paraId", crdt::Value("P")).ok());
  ASSERT_TRUE(text->insert(*txn, 0, "one").ok());
  const auto chunks = text->chunks(*txn);
  ASSERT_TRUE(chunks.back().embed);
  crdt::Map last = *chunks.back().embed;
  ASSERT_TRUE(last.insert(*txn, "paraId", crdt::Value("P")).ok());
}

TEST(BlockWalk, AMissingStoryGivesOneUnsupportedStoryBlock) {
  edit::EditingDoc doc;
  const Walked w = walk(doc, "nowhere");
  const Anchor anchor = UnlocatedAnchor{"nowhere", UnlocatedReason::missing_story};
  ASSERT_EQ(w.blocks.size(), 1u);
  EXPECT_EQ(w.blocks[0].body, structured::BlockBody{structured::UnsupportedBlock{"story"}});
  EXPECT_EQ(w.blocks[0].anchor, anchor);
  ASSERT_EQ(w.diagnostics.size(), 1u);
  EXPECT_EQ(w.diagnostics[0].message, "Story nowhere is missing.");
  EXPECT_EQ(w.diagnostics[0].code, structured::DiagnosticCode::unresolved_reference);
}

TEST(BlockWalk, RepeatedParagraphIdsLoseTheirLocationUnlessOverridden) {
  edit::EditingDoc doc;
  write_repeated_ids(doc);
  const Walked w = walk(doc, "body");
  const Anchor unlocated = UnlocatedAnchor{"body", UnlocatedReason::duplicate_paragraph_id};
  ASSERT_EQ(w.blocks.size(), 2u);
  for (const auto& block : w.blocks) EXPECT_EQ(block.anchor, unlocated);
  const auto& inlines = std::get<structured::ParagraphBlock>(w.blocks[1].body).paragraph.inlines;
  ASSERT_EQ(inlines.size(), 1u);
  EXPECT_EQ(inlines[0].anchor, unlocated);
  ASSERT_EQ(w.diagnostics.size(), 2u);
  EXPECT_EQ(w.diagnostics[0].message,
            "Paragraph id P occurs more than once in story body, so this paragraph and its text have no location of "
            "their own.");

  const Anchor override = structured::ControlAnchor{"body", "c"};
  const Walked overridden = walk(doc, "body", override);
  EXPECT_TRUE(overridden.diagnostics.empty());
  for (const auto& block : overridden.blocks) EXPECT_EQ(block.anchor, override);
}

}  // namespace
}  // namespace qmd::structured_export
