// Whole stories seeded from their blocks: block keys, nested cell and control stories, raw XML
// kept out of the text, trailing paragraphs, comment range groups and story offsets.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "json/value_writer.hpp"
#include "seeding/block_seeding.hpp"
#include "seeding/inline_items.hpp"
#include "seeding/paragraph_items.hpp"
#include "seeding/story_block_seeding.hpp"
#include "json_values.hpp"
#include "story_fixtures.hpp"

namespace qmd::seeding::story_block_seeding_test {
namespace {

using json::Value;
using testing::parsed;

// The options a body is seeded with in these tests. Passing {} instead leaves all three off, which
// is how the cases show what each of them adds.
constexpr StoryBlockOptions kBody{.break_embeds = true, .trailing_paragraph = true, .range_groups = true};

SeedContext seeded(std::string_view blocks, StoryBlockOptions options = kBody) {
  return testing::seed_blocks(blocks, options);
}

std::string payload_text(const SeededSegment& s, std::string_view key) {
  const Value* v = s.embed().payload.find(key);
  // A string comes out without quotes, any other value as JSON, and a missing key as "", so a
  // caller cannot tell a missing key from an empty string.
  return v == nullptr ? "" : v->is_string() ? v->as_string() : json::value_to_text(*v);
}

// Per segment: its text, or "[kind]" with a pilcrow's "paraId" (and "*" when synthetic) and a
// control's story.
std::string summary(const SeededStory& story) {
  std::string out;
  for (const SeededSegment& s : story.segments) {
    if (!out.empty()) out += " ";
    if (s.is_text()) {
      out += s.text();
      continue;
    }
    out += "[" + s.embed().kind;
    if (s.embed().kind == "pilcrow") {
      // The star needs "paraOrigin" to be exactly "synthetic"; a pilcrow without that member reads
      // as a real paragraph.
      out += " " + payload_text(s, "paraId") + (payload_text(s, "paraOrigin") == "synthetic" ? "*" : "");
    }
    if (s.embed().kind == "blockSdt") out += " " + payload_text(s, "story");
    out += "]";
  }
  return out;
}

// Every story of the context as "id: summary", joined by " | ".
std::string stories(const SeedContext& context) {
  std::string out;
  // Stories are listed in the order the context holds them, so the expected texts also pin that a
  // parent comes before the stories nested in it.
  for (const SeededStory& s : context.stories) out += (out.empty() ? "" : " | ") + s.story_id + ": " + summary(s);
  return out;
}

// Each kind has its own counter, and a key shows the count before its block. In the first row "P"
// already uses up number 0, so the next paragraph is body:p1, while the table and the control
// still start at 0.
TEST(BlockKeys, CountersPerKind) {
  struct Case {
    const char* blocks;
    const char* keys;
  };
  // An id is given up for a numbered key when "repeatedParaId" is truthy, and an empty array
  // counts as truthy while 0, false, null and "" do not. An empty or non-string "paraId" is no id
  // either, hence body:p4 and body:p5.
  const Case cases[] = {
      // Every paragraph advances the paragraph counter, one that keeps its own id too.
      {R"([{"type":"paragraph","paraId":"P"},{"type":"paragraph"},{"type":"table"},{"type":"blockSdt"}])",
       "P body:p1 body:t0 body:sdt0"},
      {R"([{"type":"paragraph","paraId":"P","repeatedParaId":true},{"type":"paragraph","paraId":"Q","repeatedParaId":1},
           {"type":"paragraph","paraId":"R","repeatedParaId":"x"},{"type":"paragraph","paraId":"S","repeatedParaId":[]}])",
       "body:p0 body:p1 body:p2 body:p3"},
      {R"([{"type":"paragraph","paraId":"P","repeatedParaId":0},{"type":"paragraph","paraId":"Q","repeatedParaId":false},
           {"type":"paragraph","paraId":"R","repeatedParaId":null},{"type":"paragraph","paraId":"S","repeatedParaId":""},
           {"type":"paragraph","paraId":""},{"type":"paragraph","paraId":7}])",
       "P Q R S body:p4 body:p5"},
      // Raw XML takes no key and no number.
      {R"([{"type":"paragraph"},{"type":"rawXml"},{"type":"paragraph"},{"type":"table"},{"type":"rawXml"},{"type":"table"}])",
       "body:p0 - body:p1 body:t0 - body:t1"},
      // Anything else is a block control.
      {R"([{"type":"blockSdt"},{"type":"custom"},{},7,{"type":3},null])",
       "body:sdt0 body:sdt1 body:sdt2 body:sdt3 body:sdt4 body:sdt5"},
  };
  for (const Case& c : cases) {
    // The counters are shared by the blocks of one row and have to be new for the next, or its
    // numbers would run on from this one.
    BlockCounters counters;
    std::string keys;
    const Value blocks = parsed(c.blocks);
    for (const Value& block : blocks.as_array()) {
      const std::optional<std::string> key = block_key(counters, "body", block);
      // Raw XML gives no key, and the dash keeps its place visible among the others.
      keys += (keys.empty() ? "" : " ") + key.value_or("-");
    }
    EXPECT_EQ(keys, c.keys) << c.blocks;
  }
}

TEST(StoryBlockSeeding, StoriesOfBlocks) {
  struct Case {
    const char* blocks;
    StoryBlockOptions options;
    const char* stories;
  };
  // The cell's story is named after the table's key plus row and column, so this table, when it
  // comes first in the body, gives body:t0:r0c0.
  const char* table = R"({"type":"table","rows":[{"cells":[{"content":[{"type":"paragraph","paraId":"C"}]}]}]})";
  // These strings are named locals because the cases keep only their c_str(); a temporary would be
  // gone before the loop reads it.
  const std::string table_then_raw = std::string("[") + table + R"(,{"type":"rawXml","xml":"<w:x/>"}])";
  const std::string paragraph_after_table = std::string("[") + table + R"(,{"type":"paragraph"}])";
  // An added trailing paragraph takes the next free paragraph number, and the star tells it from a
  // real one with the same key: both table rows end in body:p0, starred only where the document
  // has no paragraph of its own. A body with no blocks gets one too, but a body of nothing but raw
  // XML stays without segments.
  const Case cases[] = {
      {"[]", kBody, "body: [pilcrow body:p0*]"},
      {R"([{"type":"rawXml","xml":"<w:a/>"},{"type":"rawXml"}])", kBody, "body: "},
      // Raw XML is not the last block: the table is, so the trailing paragraph comes.
      {table_then_raw.c_str(), kBody, "body: [table] [pilcrow body:p0*] | body:t0:r0c0: [pilcrow C]"},
      {table_then_raw.c_str(), {}, "body: [table] | body:t0:r0c0: [pilcrow C]"},
      {paragraph_after_table.c_str(), kBody, "body: [table] [pilcrow body:p0] | body:t0:r0c0: [pilcrow C]"},
      // A control's story follows its parent; empty or missing content seeds a synthetic paragraph.
      {R"([{"type":"blockSdt","content":[]},{"type":"blockSdt","content":[{"type":"paragraph","paraId":"I"}]},
          {"type":"other","content":{}}])",
       kBody,
       "body: [blockSdt body:sdt0] [blockSdt body:sdt1] [blockSdt body:sdt2] [pilcrow body:p0*] | "
       "body:sdt0: [pilcrow body:sdt0:p0*] | body:sdt1: [pilcrow I] | body:sdt2: [pilcrow body:sdt2:p0*]"},
      {R"([{"type":"paragraph","content":[{"type":"run","content":[{"type":"text","text":"a"}]}]}])", kBody,
       "body: a [pilcrow body:p0]"},
  };
  for (const Case& c : cases) EXPECT_EQ(stories(seeded(c.blocks, c.options)), c.stories) << c.blocks;
}

TEST(StoryBlockSeeding, ControlPayloadAndSourcePath) {
  // The control is segment 1 because the paragraph before it gives a pilcrow.
  const SeedContext c = seeded(R"([{"type":"paragraph"},{"type":"blockSdt","properties":{"tag":"T","id":4,"temporary":true}}])");
  // "temporary" is not carried over, while "showingPlaceholder" is written even though the
  // properties leave it out. "story" links the embed to its nested story.
  EXPECT_EQ(json::value_to_text(Value(c.stories[0].segments[1].embed().payload)),
            R"({"id":4,"showingPlaceholder":false,"story":"body:sdt0","tag":"T"})");
  // The block step is the control's index among the body's blocks, counted from 0 with the
  // paragraph before it.
  const std::vector<SourceStep> path{source_step::Body{}, source_step::Block{1}, source_step::Sdt{}};
  EXPECT_EQ(c.source_paths.at("body:sdt0"), path);
  // A context without source paths records none for nested stories.
  SeedContext bare = new_seed_context({});
  // Without a source path for "x" there is nothing to build nested paths or raw block records
  // from. The element names are still kept, as they need only the story id.
  seed_story_blocks(bare, "x", parsed(R"([{"type":"blockSdt"},{"type":"rawXml"}])").as_array(), {});
  EXPECT_TRUE(bare.source_paths.empty());
  EXPECT_TRUE(bare.working.raw_blocks.empty());
  EXPECT_EQ(bare.working.raw_element_names.at("x"), std::vector<std::string>{"rawXml"});
}

TEST(StoryBlockSeeding, RawBlocksGiveIdentityAndKeyLists) {
  const SeedContext c = seeded(
      R"([{"type":"paragraph"},{"type":"rawXml","xml":"<w:customXml w:element=\"a\"/>"},{"type":"paragraph","paraId":"P"},
          {"type":"rawXml","xml":5}])");
  // Four blocks give only two segments: raw XML leaves no trace in the text, which is why the
  // lists below have to record where it stood.
  EXPECT_EQ(summary(c.stories[0]), "[pilcrow body:p0] [pilcrow P]");
  // There is one entry for each block, in block order. The first paragraph has no id of its own
  // and is None here, while the key list below gives it the generated body:p0.
  const std::vector<BlockIdentity> ids{block_identity::None{}, block_identity::Raw{}, std::string("P"),
                                       block_identity::Raw{}};
  EXPECT_EQ(c.paragraph_ids.at("body"), ids);
  const std::vector<std::optional<std::string>> keys{"body:p0", std::nullopt, "P", std::nullopt};
  EXPECT_EQ(c.working.block_keys.at("body"), keys);
  // Only raw blocks are listed here, by the tag their XML starts with. The second one's "xml" is a
  // number and not text, so its name falls back to "rawXml".
  const std::vector<std::string> names{"w:customXml", "rawXml"};
  EXPECT_EQ(c.working.raw_element_names.at("body"), names);
  ASSERT_EQ(c.working.raw_blocks.size(), 2u);
  // The index 3 counts every block of the body, raw or not, so it finds the element in the source
  // and not in the seeded text.
  const std::vector<SourceStep> path{source_step::Body{}, source_step::Block{3}};
  EXPECT_EQ(c.working.raw_blocks[1], (RawBlockRecord{"body", path, "", 1}));
  EXPECT_EQ(c.working.raw_blocks[0].xml, R"(<w:customXml w:element="a"/>)");

  // Stories without raw XML keep no lists.
  const SeedContext plain = seeded(R"([{"type":"paragraph","paraId":"P"}])");
  EXPECT_TRUE(plain.paragraph_ids.empty());
  EXPECT_TRUE(plain.working.block_keys.empty());
}

std::string groups(const SeededStory& story) {
  std::string out;
  for (const RangeGroup& g : story.range_groups) {
    out += (out.empty() ? "" : " ") + ("'" + g.key + "'") + ":";
    // Every range ends in a comma, the last one too, so the expected texts end in one as well. The
    // end is exclusive: one character at offset 0 reads as 0-1.
    for (const StoryRange& r : g.ranges) out += std::to_string(r.start) + "-" + std::to_string(r.end) + ",";
  }
  return out;
}

TEST(StoryBlockSeeding, RangeGroups) {
  auto run = [](const char* text) { return std::string(R"({"type":"run","content":[{"type":"text","text":")") + text + "\"}]}"; };
  // The id is pasted in as JSON and not quoted here, so a case can pass a number such as 0 or,
  // with its own quotes, the empty string.
  auto start = [](const char* id) { return std::string(R"({"type":"commentRangeStart","id":)") + id + "}"; };
  auto end = [](const char* id) { return std::string(R"({"type":"commentRangeEnd","id":)") + id + "}"; };
  auto paragraph = [](const std::string& items) { return R"({"type":"paragraph","content":[)" + items + "]}"; };
  struct Case {
    std::string blocks;
    const char* groups;
  };
  // In the first row "ab" covers 0-2 and "cd" covers 2-4, which join into 0-4. Across two
  // paragraphs "a" is 0-1, the pilcrow takes 1-2 and "b" is 2-3, so the ranges stay apart. In the
  // last row the emoji takes two units, which puts "x" at 2-3.
  const Case cases[] = {
      // Adjacent segments of one comment make one range; a segment outside it splits the range.
      {"[" + paragraph(start("1") + "," + run("ab") + "," + run("cd") + "," + end("1")) + "]", "'1':0-4,"},
      {"[" + paragraph(start("1") + "," + run("a") + "," + end("1") + "," + run("b") + "," + start("1") + "," +
                       run("c") + "," + end("1")) + "]",
       "'1':0-1,2-3,"},
      // The pilcrow between two paragraphs belongs to no comment.
      {"[" + paragraph(start("1") + "," + run("a")) + "," + paragraph(start("1") + "," + run("b")) + "]", "'1':0-1,2-3,"},
      // Comment 0 is a comment like any other, and so is the empty id.
      {"[" + paragraph(start("0") + "," + run("a") + "," + end("0") + "," + start("\"\"") + "," + run("b")) + "]",
       "'0':0-1, '':1-2,"},
      // Offsets count UTF-16 units.
      {"[" + paragraph(run("\xF0\x9F\x98\x80") + "," + start("2") + "," + run("x")) + "]", "'2':2-3,"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(groups(seeded(c.blocks).stories[0]), c.groups) << c.blocks;
    // The same comments without the option must give no groups, which shows that it is the option
    // that turns them on.
    EXPECT_TRUE(seeded(c.blocks, {}).stories[0].range_groups.empty());
  }
}

// Only a boolean true sets the placeholder flag; 1 and "true" read as false. The flag is always
// written, even for properties that are not an object, whereas "checked" is copied when it is
// there, false included.
TEST(BlockControlAttributes, PlaceholderFlagAndKeyedLists) {
  struct Case {
    const char* properties;
    const char* map;
  };
  const Case cases[] = {
      {"null", R"({"showingPlaceholder":false})"},
      {"[1]", R"({"showingPlaceholder":false})"},
      {R"({"showingPlaceholder":true,"checked":false})", R"({"checked":false,"showingPlaceholder":true})"},
      {R"({"showingPlaceholder":1})", R"({"showingPlaceholder":false})"},
      {R"({"showingPlaceholder":"true","listItems":null})", R"({"listItems":"null","showingPlaceholder":false})"},
      // Recorded values keep the document's member order; others are written sorted.
      {R"({"listItems":[{"value":"v","display":"d"}],"dataBinding":{"xpath":"/x","prefix":"p"}})",
       R"({"dataBinding":"{\"prefix\":\"p\",\"xpath\":\"/x\"}","listItems":"[{\"value\":\"v\",\"display\":\"d\"}]","showingPlaceholder":false})"},
  };
  // The key is the list's text with sorted members and the value is the same list as the document
  // ordered it. A list is looked up by the first and written as the second; the data binding above
  // has no entry, so it comes out sorted.
  const FieldOrderTexts texts{{R"([{"display":"d","value":"v"}])", R"([{"value":"v","display":"d"}])"}};
  for (const Case& c : cases) {
    EXPECT_EQ(json::value_to_text(Value(seed_block_sdt(parsed(c.properties), texts))), c.map) << c.properties;
  }
  // Lists equal but for their source ordinals carry one text.
  const json::Object a = seed_block_sdt(parsed(R"({"listItems":[{"display":"d","sourceOrdinal":1}]})"), texts);
  const json::Object b = seed_block_sdt(parsed(R"({"listItems":[{"sourceOrdinal":9,"display":"d"}]})"), texts);
  // Ordinals 1 and 9 are the only difference, so equal texts show that they are taken out before
  // the list is written.
  EXPECT_EQ(*a.find("listItems"), *b.find("listItems"));
}

TEST(StoryLength, CountsUtf16UnitsIncrementally) {
  // The two zeros at the end start the running count, with nothing measured yet.
  SeededStory story{"s", {seed_text_segment("\xF0\x9F\x98\x80", {}, std::nullopt)}, {}, 0, 0};
  EXPECT_EQ(story_length(story), 2u);
  story.segments.push_back(make_embed_segment("pilcrow", {}, {}, std::nullopt, 1));
  EXPECT_EQ(story_length(story), 3u);
  // The count has moved past both segments, so the next call has only newer ones to add.
  EXPECT_EQ(story.counted_segments, 2u);
  // An inline control's embed is one unit of the story, whatever length the segment carries.
  story.segments.push_back(make_embed_segment("sdt", {}, {}, std::nullopt, 2));
  story.segments.push_back(seed_text_segment("ab", {}, std::nullopt));
  // The steps add up as 2 for the emoji, 1 for the pilcrow, 1 for the control despite its length
  // of 2, and 2 for "ab".
  EXPECT_EQ(story_length(story), 6u);
  // Asking again with nothing appended must not add the counted segments a second time.
  EXPECT_EQ(story_length(story), 6u);
}

}  // namespace
}  // namespace qmd::seeding::story_block_seeding_test
