// Fields as the export describes them: where the cached result comes from, what is reported, and
// what a field costs against the limits and the nesting bound.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_edit/story_content.hpp"
#include "export_session/scratch_seeding.hpp"
#include "json/content.hpp"
#include "structured_export/block_walk.hpp"
#include "structured_export/field_export.hpp"

namespace qmd::structured_export::field_export_test {
namespace {

using structured::Anchor;
using structured::DiagnosticCode;
using structured::Inline;

// An embed takes up one position, so the field at offset 4 ends at 5. The tests compare anchors
// against this one range to see that result inlines and diagnostics were put on the field and did
// not keep the place they came from.
const Anchor kFieldAnchor = structured::TextRange{"body", {"P", 4}, {"P", 5}, structured::RangeView::accepted};

// The block limit is wide enough to stay out of the way in these tests; only the byte limit
// varies. Its default of 1 << 20 is 1,048,576 bytes, and the tests about limits pass 0 or 40
// instead.
ExportOptions options(uint64_t max_bytes = 1 << 20) {
  ExportOptions o;
  o.max_blocks = 100;
  o.max_bytes = max_bytes;
  return o;
}

// A walk context and the story state of an empty body, as the inline walk hands them over.
struct Fixture {
  // Members are built in the order of their declaration and not in the order of this list, so opts
  // must stay declared before ctx, which is built from it.
  explicit Fixture(uint64_t max_bytes = 1 << 20) : opts(options(max_bytes)), ctx(opts, nullptr) {}

  // Runs the export on the fixture's own context and state, so diagnostics, byte counts and the
  // scratch counter add up over several calls. A test that checks totals needs a fresh fixture or
  // has to allow for the earlier calls.
  structured::FieldInline field(const crdt::ValueMap& attributes, uint64_t depth = 0) {
    return export_field(ctx, state, attributes, base(), depth);
  }
  // The marks are an empty list and not an absent one, which is how an inline without marks looks
  // while formatting is included.
  static InlineBase base() { return InlineBase{{}, std::vector<structured::FormattingMark>{}, {}, kFieldAnchor}; }

  // Keeps the order in which the diagnostics were raised, so comparing the whole list also checks
  // which message comes first.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& d : ctx.pending) out.push_back(d.message);
    return out;
  }

  ExportOptions opts;
  WalkContext ctx;
  // The projections, the read transaction and the state are all built from doc, so it has to be
  // declared before them. Destruction runs the other way round and ends the read before the
  // document goes away.
  edit::EditingDoc doc;
  ProjectionCache projections{doc};
  crdt::ReadTxn txn = doc.doc().read();
  // Only the document and the story id are set. The rest keeps its defaults, and a test that needs
  // an override or a paragraph style writes it into the state before calling the export.
  StoryState state{.document = {doc, txn, projections}, .story_id = "body"};
};

crdt::Value text(std::string s) { return crdt::Value(std::move(s)); }

// Flattens inlines to strings that compare easily. A tab inline becomes "\t", and a kind that is
// neither text nor tab becomes "?", so that an unexpected inline fails the comparison and is not
// skipped.
std::vector<std::string> texts(const std::vector<Inline>& inlines) {
  std::vector<std::string> out;
  for (const Inline& i : inlines) {
    if (const auto* t = std::get_if<structured::TextInline>(&i.content)) {
      out.push_back(t->text);
    } else if (std::holds_alternative<structured::TabInline>(i.content)) {
      out.push_back("\t");
    } else {
      out.push_back("?");
    }
  }
  return out;
}

// Throws std::bad_variant_access when the result is missing or given as blocks. The reference
// points into the field, so the field has to be kept in a variable while the inlines are read.
const std::vector<Inline>& inline_result(const structured::FieldInline& field) {
  return std::get<structured::InlineResult>(field.cached_result).inlines;
}

// The text is pasted into the JSON without escaping, so the caller writes JSON escapes itself:
// "a\\tb" in C++ is a\tb in the JSON and parses to an a, a tab and a b.
std::string run_item(const std::string& s) {
  return R"({"type":"run","content":[{"type":"text","text":")" + s + R"("}]})";
}

// The tests compare these messages whole. A field with a type is named by it, one without a type
// is called "A field", and the message about a missing result comes after the informational one.
constexpr std::string_view kInfoPage = "PAGE field is exported with its cached result and is not evaluated.";
constexpr std::string_view kInfoAnonymous = "A field is exported with its cached result and is not evaluated.";
constexpr std::string_view kMissingAnonymous = "A field has no cached result.";

TEST(FieldExport, TheCachedResultFollowsWhatTheFieldRecords) {
  struct Case {
    const char* name;
    crdt::ValueMap attributes;
    bool missing;
    std::vector<std::string> result;
    std::vector<std::string> messages;
  };
  // The cases fix which attribute wins. Field data that parses decides alone:
  // {"structuredResult":null} means no result even with hasCachedResult true. Field data that does
  // not parse is passed over, and the result projection or the flag decides. Display text then
  // supplies the content, even against a plain run in the field data ("7" over "x"). A flagged
  // result without display text, as in the last case, is an empty result and not a missing one.
  const std::vector<Case> cases = {
      {"display text of a field that says it has a result",
       {{"fieldType", text("PAGE")}, {"displayText", text("3")}, {"hasCachedResult", crdt::Value(true)}},
       false,
       {"3"},
       {std::string(kInfoPage)}},
      {"no attributes at all", {}, true, {}, {std::string(kInfoAnonymous), std::string(kMissingAnonymous)}},
      {"no result flagged", {{"hasCachedResult", crdt::Value(false)}, {"displayText", text("3")}}, true, {},
       {std::string(kInfoAnonymous), std::string(kMissingAnonymous)}},
      {"field data that is no JSON counts as absent; a result projection says there is a result",
       {{"fieldData", text("{not json")}, {"resultProjection", crdt::Value(crdt::ValueMap{{"id", crdt::Value(7.0)}})},
        {"displayText", text("x")}},
       false,
       {"x"},
       {std::string(kInfoAnonymous)}},
      {"a null result projection is no result", {{"resultProjection", crdt::Value()}}, true, {},
       {std::string(kInfoAnonymous), std::string(kMissingAnonymous)}},
      {"readable field data outweighs the flag", {{"fieldData", text(R"({"structuredResult":null})")},
                                                  {"hasCachedResult", crdt::Value(true)}},
       true, {}, {std::string(kInfoAnonymous), std::string(kMissingAnonymous)}},
      {"a simple field's one plain run takes the display text",
       {{"fieldType", text("PAGE")},
        {"fieldData", text(R"({"type":"simpleField","content":[)" + run_item("x") + "]}")},
        {"displayText", text("7")}},
       false,
       {"7"},
       {std::string(kInfoPage)}},
      {"a field type given as a number is its text",
       {{"fieldType", crdt::Value(int64_t{12})}, {"hasCachedResult", crdt::Value(true)}},
       false,
       {},
       {"12 field is exported with its cached result and is not evaluated."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const structured::FieldInline field = f.field(c.attributes);
    EXPECT_EQ(std::holds_alternative<structured::MissingResult>(field.cached_result), c.missing);
    // Guarded because inline_result would throw on a missing result and hide the comparison of the
    // messages below.
    if (!c.missing) EXPECT_EQ(texts(inline_result(field)), c.result);
    EXPECT_EQ(f.messages(), c.messages);
    for (const auto& d : f.ctx.pending) EXPECT_EQ(d.anchor, std::optional<Anchor>(kFieldAnchor));
    // The counter moves on only when result items are walked as a scratch story. In these cases
    // the display text alone settles the result.
    EXPECT_EQ(f.ctx.field_result_counter, 0u) << "no scratch walk was needed";
  }
}

TEST(FieldExport, TheDisplayTextCarriesTheFieldsMarksAndTheParagraphOverride) {
  Fixture f;
  const Anchor override = structured::ParagraphAnchor{"body", "Q"};
  // The override replaces the anchor of the result's inlines only. The field's diagnostic keeps
  // the anchor from the base, which the last check of this test confirms.
  f.state.paragraph_override = override;
  InlineBase base = Fixture::base();
  base.marks = std::vector<structured::FormattingMark>{structured::BoldMark{}};
  base.link = structured::Link{"https://example.invalid/", std::nullopt};
  // Called directly and not through the fixture's helper, because the helper always passes a base
  // without marks or link.
  const auto field = export_field(f.ctx, f.state, {{"displayText", text("3")}, {"hasCachedResult", crdt::Value(true)}},
                                  base, 0);
  ASSERT_EQ(inline_result(field).size(), 1u);
  const Inline& shown = inline_result(field)[0];
  EXPECT_EQ(shown.anchor, override);
  EXPECT_EQ(shown.marks, base.marks);
  EXPECT_EQ(shown.link, base.link);
  // One byte for "3" and 48 for the inline that holds it. The informational diagnostic is already
  // pending here but adds nothing to this count.
  EXPECT_EQ(f.ctx.pending_bytes, 1u + 48u);
  EXPECT_EQ(f.ctx.pending[0].anchor, std::optional<Anchor>(kFieldAnchor)) << "diagnostics stay on the field";
}

TEST(FieldExport, DirtyAndLockedFollowTheFlagRule) {
  Fixture f;
  // A number other than zero switches a flag on, and so does a map that says nothing about being
  // enabled.
  const auto on = f.field({{"dirty", crdt::Value(int64_t{1})}, {"fldLock", crdt::Value(crdt::ValueMap{})}});
  EXPECT_TRUE(on.dirty);
  EXPECT_TRUE(on.locked);
  // Zero switches a flag off, and so does a map whose "enabled" is false: the presence of the
  // attribute is not enough.
  const auto off = f.field(
      {{"dirty", crdt::Value(0.0)}, {"fldLock", crdt::Value(crdt::ValueMap{{"enabled", crdt::Value(false)}})}});
  EXPECT_FALSE(off.dirty);
  EXPECT_FALSE(off.locked);
}

TEST(FieldExport, TextBeyondTheReadBudgetStopsTheExportWithoutDiagnostics) {
  // Both attributes that can hold long text are tried, each with 1,048,577 bytes, one more than 1
  // << 20.
  for (const char* key : {"displayText", "fieldData"}) {
    SCOPED_TRACE(key);
    // With a byte limit of 0 the export still reads up to 1,048,576 bytes of text, as the last
    // case of this test shows, so the read budget is not simply the export's limit.
    Fixture f(0);
    const auto field = f.field({{"fieldType", text("PAGE")},
                                {"hasCachedResult", crdt::Value(true)},
                                {key, text(std::string(1'048'577, 'x'))}});
    // The result is reported as missing although the flag promises one. The field type is still
    // filled in, and the stop shows in the context's three flags and in no diagnostic.
    EXPECT_TRUE(std::holds_alternative<structured::MissingResult>(field.cached_result));
    EXPECT_EQ(field.field_type, "PAGE");
    EXPECT_TRUE(f.ctx.stopped && f.ctx.result.truncated && f.ctx.story_too_large);
    EXPECT_TRUE(f.ctx.pending.empty());
  }
  // Exactly 1,048,576 bytes lie on the boundary and are still read. Only story_too_large is
  // checked, since with a limit of 0 the other flags are not what this case is about.
  Fixture within(0);
  within.field({{"hasCachedResult", crdt::Value(true)}, {"fieldData", text(std::string(1'048'576, ' '))}});
  EXPECT_FALSE(within.ctx.story_too_large);
}

TEST(FieldExport, ADisplayTextThatDoesNotFitLeavesAnEmptyResultAndStops) {
  // The inline for "3" costs 1 + 48 = 49 bytes, which is over 40. The field still counts as having
  // a result, so the result is an empty list and not a missing one.
  Fixture f(40);
  const auto field = f.field({{"displayText", text("3")}, {"hasCachedResult", crdt::Value(true)}});
  EXPECT_TRUE(inline_result(field).empty());
  EXPECT_TRUE(f.ctx.stopped && f.ctx.result.truncated);
  // Running out of output bytes sets truncated and stopped but leaves story_too_large alone, which
  // the test above sees set for text past the read budget.
  EXPECT_FALSE(f.ctx.story_too_large);
}

// The anchor names another story place on purpose: a piece that kept it would show up, because
// placed pieces must carry the field's anchor.
Inline piece_inline(const std::string& s) {
  return Inline{{}, structured::ParagraphAnchor{"elsewhere", "X"}, std::nullopt, {}, {},
                structured::TextInline{s}};
}

TEST(FieldExport, ResultPiecesStandInForTheNestedFieldsAndHyperlinksOfTheResult) {
  Fixture f;
  // The index names the result item that a piece stands for. Of the three items, 0 takes "a" and
  // "b" in the order they arrived, 1 has no piece and adds nothing, and 2 takes "c". Index 5 is
  // past the end and -1 names no item, so both pieces are dropped.
  f.ctx.pending_result_pieces = {{2, {piece_inline("c")}}, {0, {piece_inline("a")}}, {0, {piece_inline("b")}},
                                 {5, {piece_inline("lost")}}, {-1, {piece_inline("code")}}};
  const std::string data = R"({"structuredResult":{"inline":[{"type":"simpleField"},{"type":"hyperlink"},)"
                           R"({"type":"hyperlink"}]}})";
  const auto field = f.field({{"fieldData", text(data)}, {"displayText", text("ignored")}});
  // The slot belongs to the context, which all fields of a walk share, so it has to be empty once
  // a field has used it.
  EXPECT_TRUE(f.ctx.pending_result_pieces.empty());
  ASSERT_EQ(texts(inline_result(field)), (std::vector<std::string>{"a", "b", "c"})) << "pieces in index order";
  EXPECT_EQ(inline_result(field)[0].anchor, kFieldAnchor);
  EXPECT_EQ(f.ctx.field_result_counter, 0u) << "no items between the pieces to walk";
}

TEST(FieldExport, PiecesAreDroppedWhenTheResultIsMissingOrGivenAsBlocks) {
  Fixture f;
  f.ctx.pending_result_pieces = {{0, {piece_inline("a")}}};
  // Without attributes there is no result to put the piece into, yet the slot is emptied all the
  // same; otherwise the next field would find a piece that is not its own.
  const auto missing = f.field({});
  EXPECT_TRUE(std::holds_alternative<structured::MissingResult>(missing.cached_result));
  EXPECT_TRUE(f.ctx.pending_result_pieces.empty());
  // Filled again because the call above emptied it.
  f.ctx.pending_result_pieces = {{0, {piece_inline("a")}}};
  // Digits in the instruction, with the blanks around them trimmed, together with an array of
  // blocks make this a block result. There is no field data to build the field's own paragraph
  // from, so the list of blocks stays empty.
  const auto blocks = f.field({{"instruction", text(" 12 ")},
                               {"fieldResultBlocks", crdt::Value(crdt::Array{text("P2")})},
                               {"hasCachedResult", crdt::Value(true)}});
  ASSERT_TRUE(std::holds_alternative<structured::BlocksResult>(blocks.cached_result));
  EXPECT_TRUE(std::get<structured::BlocksResult>(blocks.cached_result).blocks.empty());
  EXPECT_EQ(f.messages().back(), std::string(kInfoAnonymous)) << "a result given as blocks is not missing";
}

TEST(FieldExport, ResultsNestedPastTheBoundAreLeftOutWithOneWarningPerWalk) {
  // The tab makes the run more than plain text, so exporting it would need a scratch walk. That is
  // the step the depth bound holds back.
  const std::string tabbed = R"({"type":"simpleField","content":[)" + run_item("a\\tb") + "]}";
  struct Case {
    const char* name;
    crdt::ValueMap attributes;
    bool blocks;
  };
  const std::vector<Case> cases = {
      {"inline result", {{"fieldData", text(tabbed)}}, false},
      {"block result",
       {{"fieldData", text(tabbed)},
        {"instruction", text("3")},
        {"fieldResultBlocks", crdt::Value(crdt::Array{text("P2")})}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // The field itself sits at the bound of 32, so walking its result would go one level deeper.
    // The field is still exported, with an empty result of its proper kind.
    const auto field = f.field(c.attributes, kMaxNestingDepth);
    if (c.blocks) {
      EXPECT_TRUE(std::get<structured::BlocksResult>(field.cached_result).blocks.empty());
    } else {
      EXPECT_TRUE(inline_result(field).empty());
    }
    // The warning about nesting is raised before the informational message, so it is found at
    // index 0.
    ASSERT_EQ(f.ctx.pending.size(), 2u);
    EXPECT_EQ(f.ctx.pending[0].message, "A field result nested more than 32 levels deep is not exported.");
    EXPECT_EQ(f.ctx.pending[0].code, DiagnosticCode::unsupported_content);
    EXPECT_EQ(f.ctx.pending[0].anchor, std::optional<Anchor>(kFieldAnchor));
    // The cut comes before a scratch story is numbered, so a result that is left out uses up no
    // number.
    EXPECT_EQ(f.ctx.field_result_counter, 0u);
  }
}

TEST(FieldExport, ResultItemsThatAreMoreThanPlainTextAreWalkedAsAScratchParagraph) {
  Fixture f;
  const std::string data = R"({"type":"simpleField","content":[)" + run_item("a\\tb") + "]}";
  // The display text holds the same characters, but the run with a tab is walked anyway, as the
  // counter of 1 shows.
  const auto field = f.field({{"fieldData", text(data)}, {"displayText", text("a\tb")}});
  EXPECT_EQ(texts(inline_result(field)), (std::vector<std::string>{"a", "\t", "b"}));
  // The walk ran over a scratch story, so its inlines have to be moved onto the field's anchor to
  // point into the real document.
  for (const Inline& i : inline_result(field)) EXPECT_EQ(i.anchor, kFieldAnchor);
  EXPECT_EQ(f.ctx.field_result_counter, 1u);
  // The scratch paragraph is only a means to read the items. The two block counters and the depth
  // must be back at zero afterwards, or later content would be measured against wrong totals.
  EXPECT_EQ(f.ctx.pending_blocks, 0u) << "an inline result costs no block";
  EXPECT_EQ(f.ctx.excused_blocks, 0u);
  EXPECT_EQ(f.ctx.scratch_depth, 0u);
  EXPECT_GT(f.ctx.pending_bytes, 0u) << "its inlines are charged";
}

TEST(FieldExport, PiecesAndWalkedItemsKeepTheOrderOfTheResult) {
  Fixture f;
  // Given in the wrong order on purpose. The items decide the order: "a" stands for item 0, the
  // walked run x, tab, y is item 1, and "c" stands for item 2.
  f.ctx.pending_result_pieces = {{2, {piece_inline("c")}}, {0, {piece_inline("a")}}};
  const std::string data = R"({"structuredResult":{"inline":[{"type":"simpleField"},)" + run_item("x\\ty") +
                           R"(,{"type":"hyperlink"}]}})";
  const auto field = f.field({{"fieldData", text(data)}});
  EXPECT_EQ(texts(inline_result(field)), (std::vector<std::string>{"a", "x", "\t", "y", "c"}));
  for (const Inline& i : inline_result(field)) EXPECT_EQ(i.anchor, kFieldAnchor);
  // Only the run between the pieces needed a walk, so one scratch story was enough.
  EXPECT_EQ(f.ctx.field_result_counter, 1u);
}

TEST(FieldExport, ABlockResultHoldsTheFieldsOwnParagraphAndCostsItsBlock) {
  Fixture f;
  f.state.current_paragraph_style = "Quote";
  const std::string data = R"({"type":"complexField","fieldResult":[)" + run_item("A") + "]}";
  const auto field = f.field({{"fieldData", text(data)},
                              {"instruction", text("12")},
                              {"fieldResultBlocks", crdt::Value(crdt::Array{text("P2"), text("P3")})}});
  const auto& blocks = std::get<structured::BlocksResult>(field.cached_result).blocks;
  // The listed paragraphs P2 and P3 add nothing here; the export of a single field knows only its
  // own paragraph. They join during the block walk, which the next test covers.
  ASSERT_EQ(blocks.size(), 1u);
  const auto& paragraph = std::get<structured::ParagraphBlock>(blocks[0].body).paragraph;
  EXPECT_EQ(texts(paragraph.inlines), std::vector<std::string>{"A"});
  EXPECT_EQ(paragraph.style_id, "Quote") << "the result takes the style of the field's paragraph";
  EXPECT_EQ(blocks[0].anchor, kFieldAnchor);
  EXPECT_EQ(f.ctx.pending_blocks, 1u);
}

// A paragraph whose two numbered fields both list the two paragraphs after it: the later
// listing wins, so both paragraphs join the second field's blocks.
TEST(FieldExport, FollowingParagraphsJoinTheFieldThatListsThemLast) {
  // Digits as the instruction make the field a block result, and the two empty paragraphs under
  // "blocks" make it span the two paragraphs that follow. The shown run is written both as the
  // field result and as the structured inline result.
  const auto spanning_field = [](const std::string& instruction, const std::string& shown) {
    return R"({"type":"complexField","instruction":")" + instruction + R"(","fieldType":"UNKNOWN","fieldResult":[)" +
           run_item(shown) + R"(],"structuredResult":{"inline":[)" + run_item(shown) +
           R"(],"blocks":[{"type":"paragraph","content":[]},{"type":"paragraph","content":[]}]}})";
  };
  const json::Value story = json::parse_value(
      R"([{"type":"paragraph","paraId":"0000000A","content":[)" + spanning_field("1", "A") + "," +
      spanning_field("2", "B") + R"(]},{"type":"paragraph","paraId":"0000000B","content":[)" + run_item("C") +
      R"(]},{"type":"paragraph","paraId":"0000000C","content":[]}])").value();
  edit::EditingDoc doc;
  // The seeding result is kept in a variable because the block walk below takes the address of its
  // value.
  auto seeded = session::seed_scratch_story(doc, nullptr, "s", story.as_array());
  ASSERT_TRUE(seeded.ok()) << seeded.error();
  const ExportOptions o = options();
  WalkContext ctx(o, nullptr);
  ProjectionCache projections(doc);
  // Opened after the seeding so that the read sees the story "s".
  const crdt::ReadTxn txn = doc.doc().read();
  const std::vector<EmittedBlock> out = walk_story_blocks(
      ctx, BlockWalk{{doc, txn, projections}, "s", &seeded.value(), std::nullopt, nullptr, 0, nullptr, false});
  // Paragraphs B and C were taken into a field's result, so they no longer stand as blocks of
  // their own and only the first paragraph is left.
  ASSERT_EQ(out.size(), 1u);
  const auto& inlines = std::get<structured::ParagraphBlock>(out[0].block.body).paragraph.inlines;
  ASSERT_EQ(inlines.size(), 2u);
  // Nested by field, then by block of its result, then by the texts of that block.
  std::vector<std::vector<std::vector<std::string>>> cached;
  for (const Inline& i : inlines) {
    cached.emplace_back();
    for (const auto& b : std::get<structured::BlocksResult>(std::get<json::Boxed<structured::FieldInline>>(i.content)->cached_result).blocks) {
      cached.back().push_back(texts(std::get<structured::ParagraphBlock>(b.body).paragraph.inlines));
    }
  }
  // The first field keeps only its own "A". The second has its own "B", then "C" from the next
  // paragraph, then an empty list for the last paragraph, which has no content.
  EXPECT_EQ(cached, (std::vector<std::vector<std::vector<std::string>>>{{{"A"}}, {{"B"}, {"C"}, {}}}));
}

// Opens its own read for each question, so it sees the stories that earlier walks have added.
bool has_story(edit::EditingDoc& doc, const std::string& id) {
  const crdt::ReadTxn txn = doc.doc().read();
  return edit::story_text(txn, id).ok();
}

TEST(FieldExport, ScratchStoriesAreNumberedPerPassAndSurviveAReusedDocument) {
  // The tab again forces a scratch walk; a plain run might be settled without one.
  const json::Value item = json::parse_value(run_item("a\\tb")).value();
  Fixture first;
  walk_field_result_blocks(first.ctx, first.state, std::span(&item, 1), kFieldAnchor, 0, false);
  walk_field_result_blocks(first.ctx, first.state, std::span(&item, 1), kFieldAnchor, 0, false);
  // Both walks used the same scratch document, under the story ids field:0 and field:1. The
  // document goes back into the pool after each walk.
  ASSERT_EQ(first.ctx.scratch_pool.size(), 1u);
  EXPECT_TRUE(has_story(*first.ctx.scratch_pool[0], "field:0"));
  EXPECT_TRUE(has_story(*first.ctx.scratch_pool[0], "field:1"));
  EXPECT_EQ(first.ctx.scratch_depth, 0u);
  EXPECT_EQ(first.ctx.excused_blocks, 0u);

  // A second pass numbers from 0 again, even in a document that already holds field:0.
  Fixture second;
  // Hands the used document to a context whose counter starts at 0, so the next story id is one
  // the document already holds.
  second.ctx.scratch_pool.push_back(std::move(first.ctx.scratch_pool[0]));
  walk_field_result_blocks(second.ctx, second.state, std::span(&item, 1), kFieldAnchor, 0, false);
  EXPECT_EQ(second.ctx.field_result_counter, 1u);
  EXPECT_TRUE(has_story(*second.ctx.scratch_pool[0], "field:0"));
  EXPECT_TRUE(second.ctx.pending.empty()) << "seeding did not fail";
}

}  // namespace
}  // namespace qmd::structured_export::field_export_test
