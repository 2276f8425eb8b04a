// The walk context's diagnostics and block emission on blocks built here: caps, flushes that do
// not fit, ids through tables and field results, and the block and byte limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_edit/story_content.hpp"
#include "docx_source/story_ids.hpp"
#include "structured/structured_io.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::structured_export::walk_context_test {
namespace {

using structured::Block;
using structured::Diagnostic;
using structured::DiagnosticCode;
using structured::DiagnosticSeverity;
using structured::Inline;

// Builds small blocks by hand, pushes them and their diagnostics through a walk context, and
// checks what the context commits, counts and refuses. Each emission test opens a story first,
// because an emitted block lands in the story opened last; ids, block counts and byte counts are
// then read back from the context's result. The two limits set here are what make a pass stop, and
// a stopped pass commits nothing further. The last two tests leave emission aside and check how
// story ids are split into standing-alone and nested ones, and how both kinds are looked up.
ExportOptions options(uint64_t max_blocks = 10000, uint64_t max_bytes = 8388608) {
  ExportOptions o;
  o.categories = {structured::StoryCategory::body};
  o.max_blocks = max_blocks;
  o.max_bytes = max_bytes;
  return o;
}

Inline text_inline(std::string text) {
  Inline item;
  item.content = structured::TextInline{std::move(text)};
  return item;
}

// Ids are left unset here, so any id a test reads back was assigned during emission.
Block paragraph(std::vector<Inline> inlines = {text_inline("x")}) {
  Block b;
  b.body = structured::ParagraphBlock{structured::ParagraphData{std::nullopt, std::move(inlines)}};
  return b;
}

// Nesting runs rows, cells, blocks; an empty innermost list gives a cell without blocks. The
// argument is taken by value so that the cells' blocks can be moved out of it.
Block table(std::vector<std::vector<std::vector<Block>>> rows) {
  structured::TableData data;
  for (auto& row : rows) {
    structured::TableRow r;
    for (auto& cell : row) {
      structured::TableCell c;
      c.blocks = std::move(cell);
      r.cells.push_back(std::move(c));
    }
    data.rows.push_back(std::move(r));
  }
  Block b;
  b.body = structured::TableBlock{std::move(data)};
  return b;
}

void start_story(WalkContext& ctx, std::string id) {
  ctx.result.stories.push_back(structured::ExportStory{std::move(id)});
}

// Goes straight to the current story: the local list must stay empty whether the block is
// committed or dropped, so tests look only at the context's result.
void emit(WalkContext& ctx, Block block, std::vector<Diagnostic> diagnostics = {}) {
  std::vector<EmittedBlock> out;
  emit_block(ctx, out, true, EmittedBlock{std::nullopt, std::move(block), std::move(diagnostics)});
  EXPECT_TRUE(out.empty());
}

const std::vector<Diagnostic>& diagnostics(const WalkContext& ctx) { return ctx.result.diagnostics; }

TEST(ExportDiagnostics, OneCodeKeepsNinetyNineAndTheOmissionNotice) {
  const ExportOptions o = options();
  WalkContext ctx(o, nullptr);
  // Of the 150 messages, w0 to w98 are kept and the notice takes the hundredth place.
  for (int i = 0; i < 150; ++i) {
    push_diagnostic(ctx, DiagnosticCode::parse_warning, DiagnosticSeverity::warning, std::nullopt, "w" + std::to_string(i));
  }
  ASSERT_TRUE(flush_diagnostics(ctx));
  ASSERT_EQ(diagnostics(ctx).size(), 100u);
  EXPECT_EQ(diagnostics(ctx)[98].message, "w98");
  EXPECT_EQ(diagnostics(ctx)[99], (Diagnostic{DiagnosticCode::parse_warning, DiagnosticSeverity::warning, std::nullopt,
                                              "Further diagnostics with this code were omitted."}));
  // Once the notice is in, a further diagnostic of that code is refused when pushed, so it never
  // waits for a flush.
  push_diagnostic(ctx, DiagnosticCode::parse_warning, DiagnosticSeverity::warning, std::nullopt, "late");
  EXPECT_TRUE(ctx.pending.empty());
}

TEST(ExportDiagnostics, ACodeRaisedOncePerBlockReachesItsNotice) {
  const ExportOptions o = options();
  WalkContext ctx(o, nullptr);
  start_story(ctx, "body");
  for (int i = 0; i < 150; ++i) {
    push_diagnostic(ctx, DiagnosticCode::unsupported_content, DiagnosticSeverity::warning, std::nullopt,
                    "b" + std::to_string(i));
    // Pending diagnostics are taken out after every push, so a cap that looked only at the pending
    // list would never be reached. The count has to carry over from block to block. The cap drops
    // diagnostics only: all 150 blocks are still committed.
    emit(ctx, paragraph(), take_pending_diagnostics(ctx));
  }
  EXPECT_EQ(ctx.result.stories[0].blocks.size(), 150u);
  ASSERT_EQ(diagnostics(ctx).size(), 100u);
  EXPECT_EQ(diagnostics(ctx)[98].message, "b98");
  EXPECT_EQ(diagnostics(ctx)[99].message, "Further diagnostics with this code were omitted.");
}

TEST(ExportDiagnostics, AThousandInAll) {
  const ExportOptions o = options();
  WalkContext ctx(o, nullptr);
  for (int code = 0; code < 12; ++code) {
    // 99 per code stays below the cap for a single code, so only the overall cap can act. Twelve
    // codes would give 1188; ten give 990, and the total reaches 1000 during the eleventh.
    // Flushing still succeeds after that, since a reached cap does not stop the pass.
    for (int i = 0; i < 99; ++i) {
      push_diagnostic(ctx, static_cast<DiagnosticCode>(code), DiagnosticSeverity::info, std::nullopt, "d");
    }
    ASSERT_TRUE(flush_diagnostics(ctx));
  }
  EXPECT_EQ(diagnostics(ctx).size(), 1000u);
  push_diagnostic(ctx, DiagnosticCode::markdown_lossy, DiagnosticSeverity::info, std::nullopt, "d");
  EXPECT_TRUE(ctx.pending.empty());
}

TEST(ExportDiagnostics, AFlushThatDoesNotFitStopsThePass) {
  const ExportOptions o = options(10000, 1024);
  WalkContext ctx(o, nullptr);
  // Leaves 24 bytes below the limit of 1024, fewer than the 40 characters of the message alone.
  ctx.bytes_counted = 1000;
  push_diagnostic(ctx, DiagnosticCode::parse_warning, DiagnosticSeverity::warning, std::nullopt, std::string(40, 'w'));
  EXPECT_FALSE(flush_diagnostics(ctx));
  EXPECT_TRUE(ctx.stopped);
  EXPECT_TRUE(ctx.result.truncated);
  EXPECT_TRUE(diagnostics(ctx).empty());
  // The refused flush must not leave its size in the count.
  EXPECT_EQ(ctx.bytes_counted, 1000u);
  // Once stopped, nothing more is committed.
  push_diagnostic(ctx, DiagnosticCode::parse_warning, DiagnosticSeverity::warning, std::nullopt, "w");
  EXPECT_FALSE(flush_diagnostics(ctx));
  EXPECT_TRUE(diagnostics(ctx).empty());
}

TEST(ExportEmission, IdsFollowStoriesTablesAndFieldResults) {
  const ExportOptions o = options();
  WalkContext ctx(o, nullptr);
  start_story(ctx, "body");
  emit(ctx, paragraph());
  emit(ctx, paragraph());
  Inline field;
  field.content = structured::FieldInline{"PAGE", "7", structured::CachedResult{structured::BlocksResult{{paragraph(), paragraph()}}}};
  emit(ctx, paragraph({text_inline("a"), text_inline("b"), text_inline("c"), text_inline("d"), field}));
  // Three top-level paragraphs and the two inside the field's cached result.
  EXPECT_EQ(ctx.blocks_counted, 5u);
  // The second row has a filled cell and an empty one. The table adds three to the block count:
  // itself and its two paragraphs, with rows and cells not counted.
  emit(ctx, table({{{paragraph()}}, {{paragraph()}, {}}}));
  // Block numbers restart in each story, and the id's prefix is the story's position, not its
  // name: s1.b0.
  start_story(ctx, "hf:rId1");
  emit(ctx, paragraph());

  const auto& body = ctx.result.stories[0].blocks;
  ASSERT_EQ(body.size(), 4u);
  EXPECT_EQ(body[0].id, "s0.b0");
  const auto& field_paragraph = std::get<structured::ParagraphBlock>(body[2].body).paragraph;
  const auto& cached = std::get<json::Boxed<structured::FieldInline>>(field_paragraph.inlines[4].content)->cached_result;
  EXPECT_EQ(field_paragraph.inlines[4].id, "s0.b2.i4");
  EXPECT_EQ(std::get<structured::BlocksResult>(cached).blocks[0].id, "s0.b2.i4.b0");
  EXPECT_EQ(std::get<structured::BlocksResult>(cached).blocks[1].id, "s0.b2.i4.b1");
  const auto& rows = std::get<structured::TableBlock>(body[3].body).table.rows;
  const Block& cell_paragraph = rows[1].cells[0].blocks[0];
  EXPECT_EQ(cell_paragraph.id, "s0.b3.r1.c0.b0");
  EXPECT_EQ(std::get<structured::ParagraphBlock>(cell_paragraph.body).paragraph.inlines[0].id, "s0.b3.r1.c0.b0.i0");
  EXPECT_EQ(ctx.result.stories[1].blocks[0].id, "s1.b0");
  EXPECT_EQ(ctx.blocks_counted, 5u + 3u + 1u);
}

TEST(ExportEmission, ABlockThatDoesNotFitStopsThePassAndTakesItsDiagnostics) {
  {
    // The table and the paragraph in its cell make two blocks against a limit of one, so the whole
    // table is refused, not just its content.
    const ExportOptions o = options(1);
    WalkContext ctx(o, nullptr);
    start_story(ctx, "body");
    emit(ctx, table({{{paragraph()}}}));
    EXPECT_TRUE(ctx.result.truncated);
    EXPECT_TRUE(ctx.result.stories[0].blocks.empty());
    emit(ctx, paragraph());  // stopped: dropped
    EXPECT_TRUE(ctx.result.stories[0].blocks.empty());
  }
  {
    const ExportOptions o = options(10000, 1024);
    WalkContext ctx(o, nullptr);
    start_story(ctx, "body");
    emit(ctx, paragraph());
    const uint64_t counted = ctx.bytes_counted;
    // The message alone exceeds the 1024 bytes allowed. The paragraph is the same as the one just
    // committed, so it is the diagnostic that makes the pair too big; neither may be committed
    // without the other.
    const Diagnostic big{DiagnosticCode::unsupported_content, DiagnosticSeverity::warning, std::nullopt, std::string(1100, 'd')};
    emit(ctx, paragraph(), {big});
    EXPECT_TRUE(ctx.result.truncated);
    EXPECT_EQ(ctx.result.stories[0].blocks.size(), 1u);
    EXPECT_TRUE(diagnostics(ctx).empty());
    EXPECT_EQ(ctx.bytes_counted, counted);
  }
}

TEST(ExportEmission, CountsTheExactSizeOfWhatItCommits) {
  const ExportOptions o = options();
  WalkContext ctx(o, nullptr);
  start_story(ctx, "body");
  const Diagnostic d{DiagnosticCode::unsupported_content, DiagnosticSeverity::warning, std::nullopt, "d"};
  emit(ctx, paragraph(), {d});
  emit(ctx, paragraph(), {d});
  // Writes the committed items again and compares lengths. Two of each are needed, since the first
  // item in a list has no comma before it.
  std::string blocks, diags;
  for (const Block& b : ctx.result.stories[0].blocks) structured::write_block(b, blocks);
  for (const Diagnostic& x : diagnostics(ctx)) structured::write_diagnostic(x, diags);
  // One comma between the two blocks and one between the two diagnostics.
  EXPECT_EQ(ctx.bytes_counted, blocks.size() + diags.size() + 2);
}

TEST(ExportStories, StandingAloneIsWhatTheRootIdSays) {
  for (const std::string id : {"", "body", "body:t1:r0c0", "hf:rId7", "hf:rId:t5", "fn:1:sdt2", "fn:1:s", "a:x:tb",
                               ":t", "x:", "comment:8:sdt3:t1:r0c0", "a:sd", "a::t", "t:sdt"}) {
    // Malformed ids such as "x:" and "a::t" are included because both functions must agree on any
    // string, not only on well-formed ids.
    EXPECT_EQ(stands_alone(id), source::root_story_id(id) == id) << id;
  }
}

// Only the stories standing alone are in the set; the nested ones are found in the document.
TEST(ExportStories, NestedStoriesAreFoundInTheDocument) {
  edit::EditingDoc doc;
  const std::vector<std::string> ids = {"body", "body:t1:r0c0", "fn:1:t2", "hf:a", "hf:a:sdt1"};
  ASSERT_TRUE(edit::create_stories(doc, ids).ok());
  // Opened after the stories are created so that it sees them; the context keeps a pointer to it,
  // so it must outlive the lookups below.
  const crdt::ReadTxn txn = doc.doc().read();
  const ExportOptions o = options();
  WalkContext ctx(o, nullptr);
  ctx.stories = txn.root_map(edit::kStoriesRoot);
  ctx.stories_txn = &txn;
  ctx.existing_stories = {"body", "hf:a"};
  for (const std::string& id : ids) EXPECT_TRUE(ctx.story_exists(id)) << id;
  // "fn:1" is absent although "fn:1:t2" exists: a nested story does not imply its root.
  for (const std::string id : {"fn:1", "body:t1:r0c1", "hf:a:sdt2", "hf:b"}) EXPECT_FALSE(ctx.story_exists(id)) << id;
  const std::set<std::string, std::less<>> every(ids.begin(), ids.end());
  EXPECT_EQ(ctx.all_story_ids(), every);
}

}  // namespace
}  // namespace qmd::structured_export::walk_context_test
