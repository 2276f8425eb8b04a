// Paragraphs as blocks of a story: break embeds around the pilcrow, break and element anchors,
// identities and their records, fields whose results span the following blocks, move keys and
// tracked run formatting.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "json/value_writer.hpp"
#include "seeding/block_seeding.hpp"
#include "seeding/story_block_seeding.hpp"
#include "json_values.hpp"
#include "story_fixtures.hpp"

namespace qmd::seeding::paragraph_block_seeding_test {
namespace {

using json::Value;
using testing::parsed;

// Seeds JSON blocks as a story named "s" and checks both its segments and the records kept beside
// them: anchors, break embeds, paragraph identities, block origins, move keys and tracked
// formatting. Each test passes its blocks through seeded() and reads the returned context. kinds()
// and break_anchors() shorten that context to strings so that a table of cases can state the
// expected layout. Offsets count the text and the embeds of the whole story, so a paragraph's
// anchors depend on what stands before it.
SeedContext seeded(std::string_view blocks, StoryBlockOptions options) {
  return testing::seed_blocks(blocks, options, {}, "s");
}

// Text segments appear as they are and embeds as their kind in brackets, so "x [pilcrow]
// [pageBreak]" is one text segment and two embeds.
std::string kinds(const SeededStory& story) {
  std::string out;
  for (const SeededSegment& s : story.segments) out += (out.empty() ? "" : " ") + (s.is_text() ? s.text() : "[" + s.embed().kind + "]");
  return out;
}

// Each break anchor as its placement ("lead", "none", "embed@{offset of the embed}") and its
// own offset.
std::string break_anchors(const SeedContext& c) {
  std::string out;
  for (const AnchorRecord& a : c.working.anchors) {
    // The anchor list also holds anchors for elements such as permStart, which have no break
    // placement to report.
    if (!std::holds_alternative<BreakRecord>(a.origin)) continue;
    out += out.empty() ? "" : " ";
    if (std::holds_alternative<anchor_placement::LeadingPageBreak>(a.placement)) {
      out += "lead";
    } else if (auto* e = std::get_if<anchor_placement::BreakEmbed>(&a.placement)) {
      // The placement holds an index into break_embeds, not an offset. Looking it up here checks
      // that the anchor points to the right record as well as to the right place.
      out += "embed@" + std::to_string(c.working.break_embeds.at(e->index).offset);
    } else {
      out += "none";
    }
    out += "/" + std::to_string(a.offset);
  }
  return out;
}

TEST(ParagraphBlockSeeding, BreakEmbedsAroundThePilcrow) {
  const char* page = R"({"type":"break","breakType":"page"})";
  const char* column = R"({"type":"break","breakType":"column"})";
  const char* text = R"({"type":"text","text":"x"})";
  // Puts all items into one run of one paragraph, so the cases differ only in the order of breaks
  // and text.
  auto paragraph = [](std::vector<const char*> items) {
    std::string run;
    for (const char* item : items) run += (run.empty() ? "" : ",") + std::string(item);
    return R"([{"type":"paragraph","content":[{"type":"run","content":[)" + run + "]}]}]";
  };
  struct Case {
    std::string blocks;
    const char* on;
    const char* on_anchors;
    const char* off;
    const char* off_anchors;
  };
  // Only a page break that ends the paragraph gets its embed after the pilcrow; the other embeds
  // go before it. For column then page, the column embed is at 0, the pilcrow at 1 and the page
  // embed at 2. Both breaks are anchored to the pilcrow, hence "embed@0/1 embed@2/1". For column
  // then text, the anchor is at 1 because the embed pushes "x" there.
  const Case cases[] = {
      {paragraph({page}), "[pilcrow] [pageBreak]", "embed@1/0", "[pilcrow]", "none/0"},
      {paragraph({column, page}), "[columnBreak] [pilcrow] [pageBreak]", "embed@0/1 embed@2/1", "[pilcrow]",
       "none/0 none/0"},
      {paragraph({page, column}), "[pageBreak] [columnBreak] [pilcrow]", "embed@0/2 embed@1/2", "[pilcrow]",
       "none/0 none/0"},
      // A page break before visible content has no embed: the paragraph starts the page.
      {paragraph({page, text, page}), "x [pilcrow] [pageBreak]", "lead/0 embed@2/1", "x [pilcrow]", "lead/0 none/1"},
      {paragraph({column, text}), "[columnBreak] x [pilcrow]", "embed@0/1", "x [pilcrow]", "none/0"},
  };
  for (const Case& c : cases) {
    const SeedContext on = seeded(c.blocks, {.break_embeds = true});
    EXPECT_EQ(kinds(on.stories[0]), c.on) << c.blocks;
    EXPECT_EQ(break_anchors(on), c.on_anchors) << c.blocks;
    // Without embeds the breaks still leave their anchors, but at offsets that no embed has
    // shifted. A leading page break reads "lead" in both runs, since it never depended on an
    // embed.
    const SeedContext off = seeded(c.blocks, {});
    EXPECT_EQ(kinds(off.stories[0]), c.off) << c.blocks;
    EXPECT_EQ(break_anchors(off), c.off_anchors) << c.blocks;
    EXPECT_TRUE(off.working.break_embeds.empty());
  }
}

TEST(ParagraphBlockSeeding, IdentitiesAndRecords) {
  // A story with no blocks still gets one paragraph. It is marked synthetic in its payload, and
  // both its record and its block origin say that it does not come from the input.
  const SeedContext empty = seeded("[]", {});
  EXPECT_EQ(json::value_to_text(Value(empty.stories[0].segments[0].embed().payload)),
            R"({"hangingIndent":false,"paraId":"s:p0","paraOrigin":"synthetic"})");
  EXPECT_EQ(empty.paragraphs, (std::vector<ParagraphRecord>{{"s", "s:p0", std::nullopt, std::nullopt, false}}));
  EXPECT_FALSE(empty.working.block_origins.at("s").at(0).real);

  // Covers the identity and ordinal rules together. A repeated id gives way to a generated key,
  // while a unique one such as Q is the key itself. Ordinals are cut to a whole number and clamped
  // to 32 unsigned bits: -3 becomes 0, 1e12 becomes 4294967295 and 7.9 becomes 7. The string "7"
  // counts as no ordinal.
  const SeedContext c = seeded(
      R"([{"type":"paragraph","paraId":"P","repeatedParaId":true,"sourceOrdinal":-3},
          {"type":"paragraph","paraId":"Q","sourceOrdinal":1e12},{"type":"paragraph","sourceOrdinal":7.9},
          {"type":"paragraph","sourceOrdinal":"7"}])",
      {});
  const json::Object& repeated = c.stories[0].segments[0].embed().payload;
  // The original id is not lost: it moves to sourceParaId, and the record keeps it as the source
  // id.
  EXPECT_EQ(repeated.find("paraId")->as_string(), "s:p0");
  EXPECT_EQ(repeated.find("sourceParaId")->as_string(), "P");
  EXPECT_EQ(repeated.find("paraOrigin"), nullptr);
  // The number in a generated key is the paragraph's position, not a count of generated keys: Q
  // uses its own id, yet the next paragraph is p2.
  const std::vector<ParagraphRecord> records{
      {"s", "s:p0", "P", 0u, true},
      {"s", "Q", "Q", 4294967295u, true},
      {"s", "s:p2", std::nullopt, 7u, true},
      {"s", "s:p3", std::nullopt, std::nullopt, true},
  };
  EXPECT_EQ(c.paragraphs, records);
  const std::vector<BlockOrigin> origins{{true, 0}, {true, 1}, {true, 2}, {true, 3}};
  EXPECT_EQ(c.working.block_origins.at("s"), origins);
}

TEST(ParagraphBlockSeeding, ElementAnchorsStandAtTheirSegment) {
  const SeedContext c = seeded(
      R"([{"type":"paragraph","content":[{"type":"run","content":[{"type":"text","text":"ab"}]}]},
          {"type":"paragraph","content":[{"type":"run","content":[{"type":"text","text":"c"}]},
                                         {"type":"rawXml","xml":"<w:permStart/>"}]}])",
      {});
  // ASSERT ends the test here if the count is wrong, because the next line would index an empty
  // list.
  ASSERT_EQ(c.working.anchors.size(), 1u);
  const AnchorRecord& a = c.working.anchors[0];
  EXPECT_EQ(a.offset, 4u);  // "ab", its pilcrow, "c"
  EXPECT_EQ(a.paragraph_key, "s:p1");
  EXPECT_EQ(std::get<ElementAnchor>(a.origin).name, "w:permStart");
}

// Both arguments are pasted in as raw JSON, so an instruction has to bring its own quotes.
std::string field(const char* instruction, const char* result_blocks) {
  return std::string(R"({"type":"simpleField","instruction":)") + instruction +
         R"(,"structuredResult":{"blocks":)" + result_blocks + "}}";
}

TEST(ParagraphBlockSeeding, FieldResultBlocks) {
  const char* three = R"([{"type":"paragraph","content":[{"type":"run"}]},{"type":"table"},{"type":"paragraph"}])";
  // Four blocks follow the field's paragraph, and a result of n blocks covers the next n of them.
  // The three-block result takes in the paragraph, the raw XML and the table, but lists only s:p1
  // and s:t0. The five-block result does not fit and records nothing.
  const std::string rest =
      R"({"type":"paragraph"},{"type":"rawXml"},{"type":"table","rows":[]},{"type":"paragraph","paraId":"Z"}])";
  struct Case {
    std::string field;
    const char* result_blocks;  // "-" for none
    const char* block_id;
  };
  // The instruction has to be digits, with spaces around them allowed: " 12 " passes, "1a" and an
  // empty one do not. In the last case, content that is an object rather than an array still
  // counts as an empty paragraph.
  const Case cases[] = {
      // Raw XML among the covered blocks has no key to record.
      {field(R"(" 12 ")", three), R"(["s:p1","s:t0"])", "s:t0"},
      {field(R"("1a")", three), "-", "-"},
      {field(R"("")", three), "-", "-"},
      // The result must end in an empty paragraph and fit in the blocks that follow.
      {field(R"("7")", R"([{"type":"table"},{"type":"paragraph","content":[{"type":"run"}]}])"), "-", "-"},
      {field(R"("7")", R"([{"type":"paragraph"},{"type":"paragraph"},{"type":"paragraph"},{"type":"paragraph"},{"type":"paragraph"}])"),
       "-", "-"},
      {field(R"("7")", R"([{"type":"paragraph","content":{}}])"), R"(["s:p1"])", "-"},
  };
  for (const Case& c : cases) {
    const SeedContext seeded_context =
        seeded(R"([{"type":"paragraph","content":[)" + c.field + "]}," + rest, {});
    const SeededStory& story = seeded_context.stories[0];
    const Value* blocks = story.segments[0].embed().payload.find("fieldResultBlocks");
    EXPECT_EQ(blocks ? json::value_to_text(*blocks) : "-", c.result_blocks) << c.field;
    // The table carries a blockId only when a field result covers it. The one-block result stops
    // at s:p1, so there the table has none.
    const Value* id = story.segments[3].embed().payload.find("blockId");
    EXPECT_EQ(story.segments[3].embed().kind, "table");
    EXPECT_EQ(id ? id->as_string() : "-", c.block_id) << c.field;
  }
}

TEST(ParagraphBlockSeeding, MoveKeysAndTrackedRunFormatting) {
  // A move key is the kind, id, author and date joined by \x01, with "ins" for moveTo and "del"
  // for moveFrom. Missing parts stay as empty fields, so a moveFrom with only a date has three
  // separators before it.
  const SeedContext c = seeded(
      R"([{"type":"paragraph","content":[
            {"type":"moveTo","info":{"id":"5","author":"A"},"content":[]},
            {"type":"run","content":[{"type":"text","nested":{"type":"moveFrom","info":{"date":"D","author":""}}}]}]},
          {"type":"paragraph","paraId":"T","content":[
            {"type":"run","content":[{"type":"text","inner":[{"type":"run","propertyChanges":[{}]}]}]}]},
          {"type":"paragraph","content":[{"type":"run","propertyChanges":[]}]},
          {"type":"paragraph","paraId":"U","content":[],
           "formatting":{"note":[{"type":"moveTo","info":{"id":"9"}}]},
           "extra":{"type":"run","propertyChanges":[{}]}}])",
      {});
  // A move counts wherever it stands in the paragraph; a tracked run only inside its content.
  const std::set<std::string, std::less<>> moves{std::string("ins\x01" "5\x01" "A\x01"),
                                                 std::string("del\x01\x01\x01" "D"), std::string("ins\x01" "9\x01\x01")};
  // The expected literals are split after \x01 because a hex escape takes in every hex digit that
  // follows: written in one piece, \x01 and 5 would be read as a single escape.
  EXPECT_EQ(c.working.move_keys, moves);
  // Only T qualifies, through a run nested inside a text item. The third paragraph's change list
  // is empty, and U's tracked run lies under "extra", outside its content.
  const std::set<std::pair<std::string, std::string>, std::less<>> tracked{{"s", "T"}};
  EXPECT_EQ(c.tracked_run_formatting, tracked);
}

}  // namespace
}  // namespace qmd::seeding::paragraph_block_seeding_test
