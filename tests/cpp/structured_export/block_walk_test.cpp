// Walking stories of an editing document: a story that is missing and one whose paragraph ids
// repeat; block embeds, section breaks and the package blocks the document does not hold, each
// where it stood; nested stories; and the placement that holds a paragraph back for its field
// result.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "docx_edit/story_content.hpp"
#include "export_session/export_session.hpp"
#include "export_session/source_records.hpp"
#include "structured_export/block_walk.hpp"
#include "written_story.hpp"

namespace qmd::structured_export::block_walk_test {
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

using structured::Block;
using structured::ParagraphAnchor;
using structured::RevisionView;
using testing::entries;
using testing::StoryWriter;
using testing::Walking;

std::vector<Block> walk_body(Walking& w, std::optional<Anchor> anchor_override = std::nullopt) {
  walk_story_blocks(w.ctx, BlockWalk{{w.doc, w.txn, w.projections}, "body", nullptr, std::move(anchor_override)});
  return w.ctx.result.stories.back().blocks;
}

// The messages holding `about`, leaving out what the paragraphs' own content raises.
std::vector<std::string> messages(const WalkContext& ctx, std::string_view about = " block ") {
  std::vector<std::string> out;
  for (const auto& d : ctx.result.diagnostics) {
    if (d.message.find(about) != std::string::npos) out.push_back(d.message);
  }
  return out;
}

const std::string* element_of(const Block& block) {
  const auto* unsupported = std::get_if<structured::UnsupportedBlock>(&block.body);
  return unsupported != nullptr ? &unsupported->element : nullptr;
}

TEST(BlockWalk, BlockEmbedsStandBetweenTheParagraphsTheyStoodBetween) {
  edit::EditingDoc doc;
  StoryWriter(doc, "body")
      .text("one").mark("A")
      .embed(entries({{"_kind", "table"}}))
      .embed(entries({{"_kind", "pageBreak"}}))
      .text("two").mark("B")
      .embed(entries({{"_kind", "columnBreak"}}))
      .end("C");
  Walking w(doc);
  const std::vector<Block> blocks = walk_body(w);
  ASSERT_EQ(blocks.size(), 6u);
  const Anchor b = ParagraphAnchor{"body", "B"};
  const Anchor c = ParagraphAnchor{"body", "C"};
  EXPECT_EQ(blocks[0].anchor, Anchor(ParagraphAnchor{"body", "A"}));
  EXPECT_EQ(blocks[1].anchor, Anchor(structured::TableAnchor{"body", 0}));
  EXPECT_EQ(blocks[2].body, (structured::BlockBody{structured::BreakBlock{structured::BreakType::page}}));
  EXPECT_EQ(blocks[2].anchor, b);
  EXPECT_EQ(blocks[3].anchor, b);
  EXPECT_EQ(blocks[4].body, (structured::BlockBody{structured::BreakBlock{structured::BreakType::column}}));
  EXPECT_EQ(blocks[4].anchor, c);
  for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].id, "s0.b" + std::to_string(i));

  // A kind the export does not represent is anchored at the paragraph whose mark follows it.
  auto state = w.open("body");
  const Block unknown = unrepresented_block(w.ctx, *state, "mystery", 4);
  EXPECT_EQ(*element_of(unknown), "mystery");
  EXPECT_EQ(unknown.anchor, b);
  ASSERT_EQ(w.ctx.pending.size(), 1u);
  EXPECT_EQ(w.ctx.pending[0].message, "A mystery block is not represented in the export.");
}

TEST(BlockWalk, TrackedBlockEmbedsFollowTheView) {
  const struct {
    RevisionView view;
    bool shown;
    const char* element;  // the unsupported block the view makes of the table, if any
  } cases[] = {
      {RevisionView::accepted, true, nullptr},
      {RevisionView::original, false, nullptr},
      {RevisionView::markup, true, "w:tbl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.view));
    edit::EditingDoc doc;
    const crdt::ValueMap inserted = entries({{"ins", crdt::Value(entries({{"id", 1}}))}});
    StoryWriter(doc, "body").text("one").mark("A").embed(entries({{"_kind", "table"}}), inserted).text("two").end("B");
    Walking w(doc, nullptr, testing::walk_options(c.view));
    const std::vector<Block> blocks = walk_body(w);
    ASSERT_EQ(blocks.size(), c.shown ? 3u : 2u);
    EXPECT_EQ(w.ctx.revision_content_excluded, !c.shown);
    if (c.element != nullptr) {
      EXPECT_EQ(*element_of(blocks[1]), c.element);
      EXPECT_EQ(messages(w.ctx, "table"),
                std::vector<std::string>{"The table's tracked insertion or deletion cannot be attributed in the markup view."});
    }
  }
}

// A long story's block list is reserved once for everything its walk places: reserved for its
// paragraphs alone, the list was moved and doubled by its tables, and its records are large.
TEST(BlockWalk, TheBlockListIsReservedForEveryBlockTheWalkPlaces) {
  edit::EditingDoc doc;
  StoryWriter(doc, "body")
      .text("one").mark("A")
      .embed(entries({{"_kind", "table"}}))
      .embed(entries({{"_kind", "table"}}))
      .text("two").mark("B")
      .embed(entries({{"_kind", "table"}}))
      .embed(entries({{"_kind", "table"}}))
      .end("C");
  Walking w(doc);
  w.ctx.sections = {SectionEntry{std::nullopt, "oddPage", "A"}, SectionEntry{std::nullopt, std::nullopt, std::nullopt}};
  w.ctx.section_index = {{"A", 0}};
  walk_body(w);
  const std::vector<Block>& blocks = w.ctx.result.stories.back().blocks;
  ASSERT_EQ(blocks.size(), 8u);
  EXPECT_EQ(blocks[1].body, (structured::BlockBody{structured::SectionBreakBlock{1, structured::SectionBreakType::next_page}}));
  EXPECT_EQ(blocks.capacity(), blocks.size());
}

TEST(BlockWalk, ABodyParagraphEndingASectionIsFollowedByItsBreak) {
  const struct {
    std::optional<std::string> next_type;
    structured::SectionBreakType expected;
  } cases[] = {
      {std::nullopt, structured::SectionBreakType::next_page},
      {"continuous", structured::SectionBreakType::continuous},
      {"evenPage", structured::SectionBreakType::even_page},
      {"sideways", structured::SectionBreakType::next_page},
  };
  for (const auto& c : cases) {
    edit::EditingDoc doc;
    StoryWriter(doc, "body").text("one").mark("A").text("two").end("B");
    Walking w(doc);
    w.ctx.sections = {SectionEntry{std::nullopt, "oddPage", "A"}, SectionEntry{std::nullopt, c.next_type, std::nullopt}};
    w.ctx.section_index = {{"A", 0}};
    const std::vector<Block> blocks = walk_body(w);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1].body, (structured::BlockBody{structured::SectionBreakBlock{1, c.expected}}));
    EXPECT_EQ(blocks[1].anchor, Anchor(ParagraphAnchor{"body", "A"}));
    // A story with an anchor override is no body of the document, whatever its id.
    Walking overridden(doc);
    overridden.ctx.sections = w.ctx.sections;
    overridden.ctx.section_index = w.ctx.section_index;
    EXPECT_EQ(walk_body(overridden, Anchor(structured::ControlAnchor{"body", "c"})).size(), 2u);
  }
}

// Package blocks kept only as raw XML, listed among the blocks the story holds: those before a
// block that is still there come out just before it; those before a block an edit removed go
// with the next block still there; those with nothing after them are reported when the story is
// opened, and those whose block the walk never meets when it ends, in the order of the list.
TEST(BlockWalk, OmittedSourceBlocksComeOutBeforeTheBlockTheyPreceded) {
  edit::EditingDoc doc;
  StoryWriter(doc, "body")
      .text("one").mark("A")
      .text("two").embed(entries({{"_kind", "blockSdt"}, {"story", "late"}}))
      .embed(entries({{"_kind", "blockSdt"}, {"story", "early"}})).mark("B")
      .text("three").end("C");
  const Anchor located = structured::SourcePartAnchor{"word/document.xml", "", {0, 1}};
  session::SessionData session;
  session.source_records["body"].blocks = {
      "A",
      session::SourceGap{"x:first", located},
      session::SourceGap{"x:second", std::nullopt},
      "gone",
      session::SourceGap{"x:before-removed", std::nullopt},
      "B",
      session::SourceGap{"x:early", std::nullopt},
      "early",
      session::SourceGap{"x:late", std::nullopt},
      "late",
      "C",
      session::SourceGap{"x:tail", std::nullopt},
  };
  Walking w(doc, &session);
  const std::vector<Block> blocks = walk_body(w);
  std::vector<std::string> kinds;
  for (const Block& b : blocks) kinds.push_back(element_of(b) != nullptr ? *element_of(b) : "p");
  EXPECT_EQ(kinds, (std::vector<std::string>{"p", "x:first", "x:second", "x:before-removed", "p", "p"}));
  EXPECT_EQ(blocks[1].anchor, located);
  EXPECT_EQ(blocks[2].anchor, Anchor(UnlocatedAnchor{"body", UnlocatedReason::provenance_unavailable}));
  EXPECT_EQ(messages(w.ctx), (std::vector<std::string>{
                                 "A x:tail block of story body lost every block after it, so its position is unknown.",
                                 "A x:first block is not represented in the export.",
                                 "A x:second block is not represented in the export.",
                                 "A x:before-removed block is not represented in the export.",
                                 "A x:early block of story body could not be placed.",
                                 "A x:late block of story body could not be placed.",
                             }));
}

TEST(BlockWalk, AControlStoryIsWalkedOneLevelDeeperUnderTheAnchorItIsGiven) {
  edit::EditingDoc doc;
  StoryWriter(doc, "body")
      .text("one").mark("A")
      .embed(entries({{"_kind", "blockSdt"}, {"story", "ctl"}, {"tag", "t"}, {"value", "authored"}}))
      .end("B");
  StoryWriter(doc, "ctl").text("in").mark("X").text("side").end("Y");
  const Anchor override = structured::ControlAnchor{"body", "outer"};
  for (const auto& anchor : {std::optional<Anchor>(), std::optional<Anchor>(override)}) {
    Walking w(doc);
    const std::vector<Block> blocks = walk_body(w, anchor);
    ASSERT_EQ(blocks.size(), 3u);
    const auto& control = *std::get<json::Boxed<structured::ContentControlBlock>>(blocks[1].body);
    EXPECT_EQ(control.control.control_id, "ctl");
    EXPECT_EQ(control.story, std::optional<std::string>("ctl"));
    ASSERT_EQ(control.blocks.size(), 2u);
    EXPECT_EQ(control.blocks[1].id, "s0.b1.b1");
    if (anchor) {
      EXPECT_EQ(blocks[1].anchor, override);
      for (const Block& b : control.blocks) EXPECT_EQ(b.anchor, override);
    } else {
      EXPECT_EQ(blocks[1].anchor, Anchor(structured::ControlAnchor{"body", "ctl"}));
      EXPECT_EQ(control.blocks[0].anchor, Anchor(ParagraphAnchor{"ctl", "X"}));
    }
    EXPECT_EQ(w.ctx.result.diagnostics.size(), 1u);
    EXPECT_EQ(w.ctx.result.diagnostics[0].code, structured::DiagnosticCode::legacy_control_value);
  }
}

TEST(BlockWalk, ACellStoryWalkedUnderAnOverrideTakesItForEveryBlock) {
  edit::EditingDoc doc;
  const crdt::ValueMap cell = entries({{"story", "body:t0:r0c0"}});
  const crdt::ValueMap row = entries({{"cells", crdt::Value(crdt::Array{crdt::Value(cell)})}});
  StoryWriter(doc, "body").embed(entries({{"_kind", "table"}, {"rows", crdt::Value(crdt::Array{crdt::Value(row)})}}))
      .end("A");
  StoryWriter(doc, "body:t0:r0c0").text("in").mark("X").text("side").end("Y");
  const Anchor override = structured::ControlAnchor{"body", "outer"};
  Walking w(doc);
  const std::vector<Block> blocks = walk_body(w, override);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].anchor, override);
  const auto& cells = std::get<structured::TableBlock>(blocks[0].body).table.rows.at(0).cells;
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].anchor, override);
  ASSERT_EQ(cells[0].blocks.size(), 2u);
  for (const Block& b : cells[0].blocks) EXPECT_EQ(b.anchor, override);
  EXPECT_EQ(cells[0].blocks[1].id, "s0.b0.r0.c0.b1");
}

// Read as far as the byte budget allows: the table right after the last paragraph read still
// fits, and the walk then stops before a story it cannot read whole.
TEST(BlockWalk, AStoryCutByTheReadBudgetRightBeforeATable) {
  edit::EditingDoc doc;
  Walking w(doc);
  const uint64_t budget = w.ctx.read_budget();
  // Deleted text takes positions but gives nothing in the accepted view.
  const crdt::ValueMap deleted = entries({{"del", crdt::Value(entries({{"id", 1}}))}});
  StoryWriter(doc, "body")
      .text(std::string(budget - 2, 'x'), deleted).mark("A")
      .embed(entries({{"_kind", "table"}}))
      .text("tail").end("B");
  Walking cut(doc);
  const std::vector<Block> blocks = walk_body(cut);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].anchor, Anchor(structured::TableAnchor{"body", 0}));
  EXPECT_TRUE(cut.ctx.story_too_large);
  EXPECT_TRUE(cut.ctx.result.truncated);
}

TEST(BlockWalk, NestingPastTheBoundWalksNothing) {
  edit::EditingDoc doc;
  StoryWriter(doc, "body").text("one").end("A");
  Walking w(doc);
  auto state = w.open("body");
  ASSERT_NE(state, nullptr);
  const Anchor anchor = structured::TableAnchor{"body", 0};
  EXPECT_EQ(walk_nested_story(w.ctx, *state, "body", kMaxNestingDepth - 1, anchor).size(), 1u);
  EXPECT_TRUE(walk_nested_story(w.ctx, *state, "body", kMaxNestingDepth, anchor).empty());
  ASSERT_EQ(w.ctx.pending.size(), 1u);
  EXPECT_EQ(w.ctx.pending[0].message, "Content nested more than 32 levels deep is not exported.");
  EXPECT_EQ(w.ctx.pending[0].anchor, std::optional<Anchor>(anchor));
}

structured::Inline blocks_field() {
  structured::Inline field;
  field.content = structured::FieldInline{.cached_result = structured::BlocksResult{}};
  return field;
}

EmittedBlock paragraph_block(std::optional<uint64_t> index, std::string message = {}) {
  EmittedBlock e{index, Block{{}, structured::ParagraphAnchor{}, structured::ParagraphBlock{}}, {}};
  if (!message.empty()) e.diagnostics.push_back({structured::DiagnosticCode::unsupported_content, {}, {}, message});
  return e;
}

// Paragraph 0 opens a field result: it waits while the blocks routed to it join its fields
// (by ordinal among the fields whose result is blocks), and leaves with the first block that
// does not belong to it.
TEST(BlockWalk, APendingParagraphCollectsTheBlocksOfItsFieldResult) {
  edit::EditingDoc doc;
  StoryWriter(doc, "body").embed(entries({{"_kind", "field"}, {"instruction", "7"},
                                          {"fieldResultBlocks", crdt::Value(crdt::Array{"B"})}}))
      .mark("A").text("b").mark("B").text("c").end("C");
  Walking w(doc);
  auto state = w.open("body");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->field_result_membership.at("B"), (FieldRoute{0, 0}));
  std::vector<EmittedBlock> out;
  std::optional<PendingBlock> pending;
  EmittedBlock opener = paragraph_block(0, "opener");
  std::get<structured::ParagraphBlock>(opener.block.body).paragraph.inlines = {structured::Inline{}, blocks_field(),
                                                                                blocks_field()};
  place_emitted_block(w.ctx, *state, out, pending, false, std::move(opener), std::nullopt);
  ASSERT_TRUE(pending.has_value());
  place_emitted_block(w.ctx, *state, out, pending, false, paragraph_block(1, "first"), FieldRoute{0, 1});
  EXPECT_TRUE(out.empty());
  // No third field of that kind: the held paragraph goes first, then the block on its own.
  place_emitted_block(w.ctx, *state, out, pending, false, paragraph_block(2, "second"), FieldRoute{0, 2});
  EXPECT_FALSE(pending.has_value());
  ASSERT_EQ(out.size(), 2u);
  const auto& inlines = std::get<structured::ParagraphBlock>(out[0].block.body).paragraph.inlines;
  EXPECT_TRUE(std::get<structured::BlocksResult>(std::get<json::Boxed<structured::FieldInline>>(inlines[1].content)->cached_result)
                  .blocks.empty());
  EXPECT_EQ(std::get<structured::BlocksResult>(std::get<json::Boxed<structured::FieldInline>>(inlines[2].content)->cached_result)
                .blocks.size(),
            1u);
  ASSERT_EQ(out[0].diagnostics.size(), 2u);
  EXPECT_EQ(out[0].diagnostics[1].message, "first");
  EXPECT_EQ(out[1].paragraph_index, std::optional<uint64_t>(2));
}

}  // namespace
// A long story read and projected for its walk alone, which thins both behind it as it goes,
// gives the blocks a read the document keeps gives: the page breaks' paragraphs are found among
// those the walk still holds, and the paragraphs of a field result that the view hides are
// anchored at their opener after its block of paragraphs has gone.
TEST(BlockWalk, ALongStoryReadForItsWalkAloneGivesWhatAKeptReadGives) {
  edit::EditingDoc doc;
  ASSERT_TRUE(edit::create_stories(doc, std::vector<std::string>{"body"}).ok());
  {
    auto txn = doc.doc().write(doc.local_origin());
    ASSERT_TRUE(txn.ok());
    auto body = edit::story_text(*txn, "body");
    ASSERT_TRUE(body.ok());
    for (int i = 0; i < 9000; ++i) {
      const uint32_t at = body->len(*txn) - 1;
      const std::string text = "Paragraph " + std::to_string(i) + ", long enough to be held apart";
      ASSERT_TRUE(body->insert(*txn, at, text, i % 3 == 0 ? crdt::ValueMap{{"bold", true}} : crdt::ValueMap{}).ok());
      if (i % 7 == 0) ASSERT_TRUE(body->insert(*txn, at + 11, "\t").ok());
      auto mark = body->insert_embed(*txn, body->len(*txn) - 1);
      ASSERT_TRUE(mark.ok());
      ASSERT_TRUE(mark->insert(*txn, "_kind", crdt::Value("pilcrow")).ok());
      ASSERT_TRUE(mark->insert(*txn, "paraId", crdt::Value("P" + std::to_string(i))).ok());
      if (i % 5 == 0) ASSERT_TRUE(mark->insert(*txn, "outlineLevel", crdt::Value(int64_t{i % 9})).ok());
      if (i % 11 == 0) {
        auto page = body->insert_embed(*txn, body->len(*txn) - 1);
        ASSERT_TRUE(page.ok());
        ASSERT_TRUE(page->insert(*txn, "_kind", crdt::Value("pageBreak")).ok());
      }
      if (i == 1500 || i == 5000) {
        // In the paragraph after the mark just made, deleted: its result's paragraphs lie past
        // the next edge of the projection's blocks.
        const crdt::ValueMap deleted = entries({{"del", crdt::Value(entries({{"id", 1}}))}});
        auto field = body->insert_embed(*txn, body->len(*txn) - 1, deleted);
        ASSERT_TRUE(field.ok());
        ASSERT_TRUE(field->insert(*txn, "_kind", crdt::Value("field")).ok());
        ASSERT_TRUE(field->insert(*txn, "instruction", crdt::Value("7")).ok());
        const int first = i == 1500 ? 2049 : 7000;
        crdt::Array members;
        for (int m = first; m < first + 3; ++m) members.push_back(crdt::Value("P" + std::to_string(m)));
        ASSERT_TRUE(field->insert(*txn, "fieldResultBlocks", crdt::Value(std::move(members))).ok());
      }
    }
  }
  const auto walk_body_whole = [&] {
    ExportOptions o = options();
    o.max_blocks = 100000;
    o.max_bytes = 64 << 20;
    WalkContext ctx(o, nullptr);
    ctx.result.stories.push_back(structured::ExportStory{.story = "body"});
    ProjectionCache projections(doc);
    const crdt::ReadTxn txn = doc.doc().read();
    walk_story_blocks(ctx, BlockWalk{{doc, txn, projections}, "body", nullptr, std::nullopt});
    EXPECT_FALSE(ctx.stopped);
    return std::move(ctx.result.stories.back().blocks);
  };
  const std::vector<Block> own = walk_body_whole();
  {
    const crdt::ReadTxn txn = doc.doc().read();
    ASSERT_NE(edit::read_story_content(doc, "body", edit::story_text(txn, "body").value(), txn), nullptr);
  }
  const std::vector<Block> kept = walk_body_whole();
  ASSERT_EQ(own.size(), 9000u + 819u + 1u);
  EXPECT_TRUE(own == kept);
  // The result's paragraphs stand where they are, under their opener's anchor.
  for (const size_t at : {2049u, 2050u, 2051u, 7000u}) {
    const size_t block = at + at / 11 + 1;
    const std::string opener = at < 7000 ? "P1501" : "P5001";
    ASSERT_LT(block, own.size());
    EXPECT_EQ(own[block].anchor, (Anchor{ParagraphAnchor{"body", opener}})) << at;
  }
  EXPECT_TRUE(std::any_of(own.begin(), own.end(), [](const Block& b) {
    return std::holds_alternative<structured::HeadingBlock>(b.body);
  }));
}

}  // namespace qmd::structured_export::block_walk_test
