/*
 * Feeds lists of insertions and deletions to the story writer and checks the story that results,
 * the failure text and how many deltas and direct calls the work cost. Fixed cases pin single
 * rules; two randomized tests then hold the writer against plainer models of the same work,
 * apply_directly with one document call per operation and write_in_passes with one formatting
 * delta per attribute name. Stories are compared in spelled form, and numbering adds the clocks of
 * the items behind them. The random generators start from constant seeds, so a failing round comes
 * back on the next run.
 */
#include "docx_edit/story_writes.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "base/utf16.hpp"

#include "docx_edit/pilcrow_identity.hpp"
#include "fixture.hpp"

namespace qmd::edit::story_writes_test {
namespace {

using namespace testing;
using crdt::Value;
using crdt::ValueMap;

// The spelled form of the one pilcrow a new story holds. It is one unit long, so index 1 is the
// end of an untouched story, and expected texts append it wherever a case leaves it in place.
constexpr const char* kPilcrow = "[{_kind=pilcrow,alignment=left,pStyle=Normal,paraId=1:0}]";

// The deletion empties the story and is the one direct operation. The empty text then places the
// cursor at 0, "Hello " covers units 0 to 5, "world" 6 to 10 and the embed stands at 11, so the
// four insertions join into one delta. The null "ins" costs a formatting pass of its own although
// the spelled story shows no trace of it.
TEST(StoryWrites, BatchedRunsCostOneInsertionAndOneFormattingPassPerAttribute) {
  auto doc = doc_with({"body"});
  StoryWriteCounts counts;
  must(write(*doc, "body",
             {story_op::Delete{0, 1}, story_op::InsertText{"", {}, 0}, story_op::InsertText{"Hello ", {{"bold", true}}, 0},
              story_op::InsertText{"world", {{"italic", true}}, 6},
              story_op::InsertEmbed{"pilcrow", {{"paraId", Value("p1")}}, {{"ins", nullptr}}, 11}},
             &counts));
  EXPECT_EQ(spelled_story(*doc, "body"), "\"Hello \"{bold=true}\"world\"{italic=true}[{_kind=pilcrow,paraId=p1}]");
  EXPECT_EQ(counts.insertion_deltas, 1u);
  EXPECT_EQ(counts.formatting_deltas, 3u);  // bold, ins, italic
  EXPECT_EQ(counts.direct_operations, 1u);  // the deletion
}

TEST(StoryWrites, EdgeCases) {
  struct Case {
    const char* name;
    std::vector<StoryOp> ops;
    std::string story;   // after the call, failed or not
    std::string result;  // "ok" or the failure
    StoryWriteCounts counts;
  };
  const std::string emoji = "\xF0\x9F\x98\x80";
  // In the third case "12345" goes in at 0 and the pilcrow, now at 5, is deleted; "x" at 5 and "y"
  // at 6 then form a second batch, which gives two insertion deltas and one direct operation.
  // Splitting the surrogate pair leaves U+FFFD for each half. A deletion of 4294967295 units from
  // 1 would end at 4294967296, which 32 bits cannot hold; the message names 4294967295 rather than
  // a wrapped 0. Of two payload entries named "rId" the later one stays.
  Case cases[] = {
      {"nothing to do", {}, kPilcrow, "ok", {0, 0, 0}},
      {"an empty text sets the cursor",
       {story_op::InsertText{"", {}, 1}, story_op::InsertText{"ab", {}, 1}},
       std::string(kPilcrow) + "\"ab\"", "ok", {1, 0, 0}},
      {"a first insertion past the start",
       {story_op::InsertText{"12345", {}, 0}, story_op::Delete{5, 1}, story_op::InsertText{"x", {}, 5},
        story_op::InsertText{"y", {}, 6}},
       "\"12345xy\"", "ok", {2, 0, 1}},
      {"inside a surrogate pair, directly",
       {story_op::InsertText{emoji, {}, 0}, story_op::Delete{2, 1}, story_op::InsertText{"x", {}, 1}},
       "\"\xEF\xBF\xBDx\xEF\xBF\xBD\"", "ok", {1, 0, 2}},
      {"an insertion away from the cursor flushes",
       {story_op::InsertText{"ab", {}, 0}, story_op::InsertText{"c", {}, 0}}, std::string("\"cab\"") + kPilcrow, "ok",
       {1, 0, 1}},
      {"a deletion past the last unit",
       {story_op::Delete{1, 4294967295u}}, kPilcrow, "index 4294967295 is outside the story length 1", {0, 0, 1}},
      {"a deletion past the end",
       {story_op::InsertText{"ab", {}, 0}, story_op::Delete{1, 3}}, std::string("\"ab\"") + kPilcrow,
       "index 4 is outside the story length 3", {1, 0, 1}},
      {"a direct insertion past the end",
       {story_op::InsertText{"a", {}, 0}, story_op::InsertText{"b", {}, 3}}, std::string("\"a\"") + kPilcrow,
       "index 3 is outside the story length 2", {1, 0, 1}},
      {"a direct embed past the end",
       {story_op::InsertEmbed{"image", {}, {}, 2}}, kPilcrow, "index 2 is outside the story length 1", {0, 0, 1}},
      {"a direct embed",
       {story_op::InsertText{"ab", {}, 0}, story_op::InsertEmbed{"image", {{"rId", Value("r1")}, {"rId", Value("r2")}}, {{"bold", true}}, 1}},
       std::string("\"a\"[{_kind=image,rId=r2}]{bold=true}\"b\"") + kPilcrow, "ok", {1, 0, 1}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = doc_with({"body"});
    StoryWriteCounts counts;
    EXPECT_EQ(failure(write(*doc, "body", std::move(c.ops), &counts)), c.result);
    // A failing list is not rolled back: when "ab" is inserted and a deletion then ends at 4 in a
    // story of length 3, "ab" stays and the pilcrow is still there.
    EXPECT_EQ(spelled_story(*doc, "body"), c.story);
    EXPECT_EQ(counts.insertion_deltas, c.counts.insertion_deltas);
    EXPECT_EQ(counts.formatting_deltas, c.counts.formatting_deltas);
    EXPECT_EQ(counts.direct_operations, c.counts.direct_operations);
  }
}

TEST(StoryWrites, AStoryThatIsNotThereFailsBeforeAnythingIsWritten) {
  auto doc = doc_with({"body"});
  const uint64_t revision = doc->revision();
  EXPECT_EQ(failure(write(*doc, "hf:9", {story_op::InsertText{"x", {}, 0}})), "story hf:9 was not found");
  EXPECT_EQ(doc->revision(), revision);
}

TEST(StoryWrites, PilcrowPayloadsKeepOnlyWellFormedIdentities) {
  const std::pair<const char*, Value> payload[] = {
      {"paraOrigin", Value("synthetic")}, {"sourceParaId", Value("00C0FFEE")}, {"ooxmlParaId", Value("0C0FFEE")},
      {"pStyle", Value("Heading1")},     {"paraId", Value("1:0")},            {"paraOrigin", Value("authored")},
  };
  std::vector<std::pair<std::string, Value>> pairs;
  for (const auto& [k, v] : payload) pairs.emplace_back(k, v);
  auto doc = doc_with({"body"});
  // Both embeds go in at 0, so the image, inserted second, ends up in front of the pilcrow.
  // "0C0FFEE" has seven digits and is missing from the pilcrow, while the image keeps it.
  must(write(*doc, "body", {story_op::InsertEmbed{"pilcrow", pairs, {}, 0}, story_op::InsertEmbed{"image", pairs, {}, 0}}));
  // The later "paraOrigin" is dropped from the pilcrow, so the earlier one stays; other embeds keep everything.
  EXPECT_EQ(spelled_story(*doc, "body"),
            "[{_kind=image,ooxmlParaId=0C0FFEE,pStyle=Heading1,paraId=1:0,paraOrigin=authored,sourceParaId=00C0FFEE}]"
            "[{_kind=pilcrow,pStyle=Heading1,paraId=1:0,paraOrigin=synthetic,sourceParaId=00C0FFEE}]" +
                std::string(kPilcrow));
}

// "sourceParaId" and "ooxmlParaId" take a string of exactly eight hexadecimal digits, in either
// case, below 80000000: 7FFFFFFF passes, 80000000 does not. "+1234567" has eight characters but
// one is a sign, and a number is refused even when its digits would fit. "paraOrigin" passes here
// only as the exact string "synthetic". The other two keys are let through with a string, a number
// or null.
TEST(PilcrowIdentity, IdentityAttributesKeepTheirForm) {
  const std::tuple<const char*, Value, bool> cases[] = {
      {"sourceParaId", Value("7FFFFFFF"), true},  {"sourceParaId", Value("7fffffff"), true},
      {"sourceParaId", Value("00000000"), true},  {"sourceParaId", Value("80000000"), false},
      {"ooxmlParaId", Value("FFFFFFFF"), false},  {"ooxmlParaId", Value("8000ABCD"), false},
      {"ooxmlParaId", Value("00c0ffee"), true},   {"ooxmlParaId", Value("1234567"), false},
      {"ooxmlParaId", Value("123456789"), false}, {"sourceParaId", Value("+1234567"), false},
      {"sourceParaId", Value(12345678.0), false}, {"paraOrigin", Value("synthetic"), true},
      {"paraOrigin", Value("Synthetic"), false},  {"paraOrigin", Value(""), false},
      {"paraOrigin", Value(1.0), false},          {"paraId", Value("1:0"), true},
      {"paraId", Value(3.0), true},               {"pStyle", Value(nullptr), true},
  };
  for (const auto& [key, value, kept] : cases) {
    SCOPED_TRACE(std::string(key) + "=" + spelled(value));
    EXPECT_EQ(keep_identity_attribute(key, value), kept);
  }
}

// Each operation carried out alone with the document's own calls, as the writer would without
// batching.
void apply_directly(EditingDoc& doc, std::vector<StoryOp> ops) {
  auto txn = doc.doc().write(doc.local_origin());
  crdt::Text story = story_text(txn.value(), "body").value();
  for (StoryOp& op : ops) {
    if (auto* t = std::get_if<story_op::InsertText>(&op)) {
      ASSERT_TRUE(story.insert(txn.value(), t->index, t->text, t->attributes).ok());
    } else if (auto* d = std::get_if<story_op::Delete>(&op)) {
      ASSERT_TRUE(story.remove(txn.value(), d->index, d->length).ok());
    } else if (auto* e = std::get_if<story_op::InsertEmbed>(&op)) {
      auto map = story.insert_embed(txn.value(), e->index, e->attributes);
      ASSERT_TRUE(map.ok());
      ASSERT_TRUE(map->insert(txn.value(), "_kind", Value(e->kind)).ok());
      for (auto& [k, v] : e->payload) {
        // Pilcrows need the writer's identity filter here as well, since the generator gives some
        // of them a "paraOrigin" of "other". Without it the two stories would differ in that
        // entry.
        if (e->kind != "pilcrow" || keep_identity_attribute(k, v)) ASSERT_TRUE(map->insert(txn.value(), k, v).ok());
      }
    }
  }
}

TEST(StoryWrites, BatchingChangesNothingButTheCost) {
  std::mt19937 rng(20261215);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  // The texts mix byte and unit counts that disagree: the emoji has four bytes and two UTF-16
  // units, the last text three bytes and two units. An index kept in bytes would soon miss the
  // cursor.
  const char* texts[] = {"a", "bc", "\xF0\x9F\x98\x80", "", "d\xC3\xA9"};
  const char* names[] = {"bold", "ins", "italic"};
  const Value values[] = {Value(true), Value(nullptr), Value("x"), Value(2.0)};
  int single_batches = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<StoryOp> ops;
    uint32_t length = 1;  // the new story's pilcrow
    std::optional<uint32_t> cursor;
    size_t batched_names = 0;
    bool one_batch = true;  // every operation continues the first one's batch
    std::set<std::string> names_used;
    const int count = 1 + static_cast<int>(pick(20));
    for (int i = 0; i < count; ++i) {
      const uint32_t kind = pick(10);
      // Most insertions continue at the cursor, so batches grow long.
      const uint32_t index = cursor && pick(4) != 0 ? *cursor : pick(length + 1);
      ValueMap attributes;
      for (const char* name : names) {
        if (pick(3) == 0) attributes.put(name, values[pick(4)]);
      }
      if (kind < 6) {
        const std::string text = texts[pick(5)];
        cursor = index + static_cast<uint32_t>(qmd::utf16_length(text));
        length += static_cast<uint32_t>(qmd::utf16_length(text));
        // An empty text moves the cursor but has no units to format, so its attributes cost no
        // pass and must stay out of the expected count.
        if (!text.empty()) {
          for (const auto& [name, value] : attributes) names_used.insert(name);
        }
        ops.push_back(story_op::InsertText{text, attributes, index});
      } else if (kind < 9) {
        cursor = index + 1;
        length += 1;
        for (const auto& [name, value] : attributes) names_used.insert(name);
        const std::string embed_kind = pick(2) ? "pilcrow" : "image";
        ops.push_back(story_op::InsertEmbed{
            embed_kind, {{"paraOrigin", Value(pick(2) ? "synthetic" : "other")}, {"n", Value(double(i))}}, attributes, index});
      } else {
        const uint32_t from = pick(length + 1);
        const uint32_t n = pick(length - from + 1);
        ops.push_back(story_op::Delete{from, n});
        length -= n;
        cursor.reset();
        one_batch = false;
      }
    }
    // Batches are detected the way the writer forms them, for the cost check below.
    {
      std::optional<uint32_t> c;
      uint32_t len = 1;
      for (size_t i = 0; i < ops.size() && one_batch; ++i) {
        if (auto* t = std::get_if<story_op::InsertText>(&ops[i])) {
          // The first operation may start anywhere up to the length; later ones must stand exactly
          // at the cursor. For "bc" at 1 followed by an embed, the embed has to be at 3 and the
          // next operation at 4.
          if (c ? *c != t->index : t->index > len) one_batch = false;
          const auto n = static_cast<uint32_t>(qmd::utf16_length(t->text));
          c = t->index + n;
          len += n;
        } else if (auto* e = std::get_if<story_op::InsertEmbed>(&ops[i])) {
          if (c ? *c != e->index : e->index > len) one_batch = false;
          c = e->index + 1;
          len += 1;
        }
      }
      batched_names = names_used.size();
    }

    auto batched = doc_with({"body"});
    auto direct = doc_with({"body"});
    StoryWriteCounts counts;
    must(write(*batched, "body", ops, &counts));
    apply_directly(*direct, ops);
    ASSERT_EQ(spelled_story(*batched, "body"), spelled_story(*direct, "body"));
    if (one_batch) {
      ++single_batches;
      EXPECT_EQ(counts.direct_operations, 0u);
      // At most one, not exactly one, because a batch made of empty texts has nothing to insert.
      EXPECT_LE(counts.insertion_deltas, 1u);
      EXPECT_EQ(counts.formatting_deltas, batched_names);
    }
  }
  EXPECT_GT(single_batches, 30);  // the cost check saw enough whole batches
}

// Where every unit, embed, embed entry and the next item made stand in the document's numbering.
std::string numbering(EditingDoc& doc) {
  std::string s;
  {
    const crdt::ReadTxn txn = doc.doc().read();
    const crdt::Text story = story_text(txn, "body").value();
    for (uint32_t i = 0; i < story.len(txn); ++i) {
      // The clock of the item at each unit shows how the text was cut into items and in what order
      // they were made, which two equal spelled stories can hide.
      s += std::to_string(story.relative_position(txn, i, crdt::Assoc::after)->id.clock) + " ";
    }
    for (const crdt::Chunk& chunk : story.chunks(txn)) {
      if (!chunk.embed) continue;
      s += "[" + std::to_string(std::get<crdt::ItemId>(chunk.embed->identity(txn)).clock);
      for (const auto& [key, entry] : chunk.embed->entries(txn)) s += " " + key + ":" + std::to_string(entry.id().clock);
      s += "] ";
    }
  }
  // An entry made now takes the next free clock, so it exposes items that were created but left no
  // mark in the story. The probe itself writes to the document, outside the story, and so uses up
  // a number.
  auto txn = doc.doc().write("probe");
  std::optional<crdt::Map> session = txn.value().root_map(kSessionRoot);
  EXPECT_TRUE(session->insert(txn.value(), "probe", 1).ok());
  return s + "next " + std::to_string(session->get(txn.value(), "probe")->id().clock);
}

// The batch the way it reads most plainly: its units inserted bare, its embeds filled, then one
// formatting delta per attribute name over the units that carry it.
void write_in_passes(EditingDoc& doc, const std::vector<StoryOp>& ops) {
  auto txn = doc.doc().write(doc.local_origin());
  crdt::Text story = story_text(txn.value(), "body").value();
  std::vector<crdt::DeltaOp> insertions;
  // The ordered map makes the passes run by name, bold before ins before italic, and the clocks
  // the test compares depend on that order.
  std::map<std::string, std::vector<std::pair<uint32_t, Value>>> units_by_name;
  // Positions count from 0 and the operations' own indexes are not read, so the list must form one
  // batch at the start of the story.
  uint32_t at = 0;
  for (const StoryOp& op : ops) {
    const auto* text = std::get_if<story_op::InsertText>(&op);
    const auto* embed = std::get_if<story_op::InsertEmbed>(&op);
    const uint32_t n = text ? static_cast<uint32_t>(qmd::utf16_length(text->text)) : 1;
    if (n == 0) continue;
    for (const auto& [name, value] : text ? text->attributes : embed->attributes) {
      for (uint32_t u = 0; u < n; ++u) units_by_name[name].emplace_back(at + u, value);
    }
    if (embed) {
      insertions.push_back(crdt::DeltaOp::insert_map());
    } else if (!insertions.empty() && insertions.back().kind == crdt::DeltaOp::Kind::insert_text) {
      // Neighbouring texts join into one insertion whatever their formatting, and an embed ends
      // the run: "a", "bc", an embed and "d" become "abc", a map and "d".
      insertions.back().text += text->text;
    } else {
      insertions.push_back(crdt::DeltaOp::insert(text->text));
    }
    at += n;
  }
  std::vector<crdt::Map> maps = story.apply_delta(txn.value(), insertions).value();
  size_t next_map = 0;
  for (const StoryOp& op : ops) {
    if (const auto* embed = std::get_if<story_op::InsertEmbed>(&op)) {
      crdt::Map& map = maps[next_map++];
      ASSERT_TRUE(map.insert(txn.value(), "_kind", Value(embed->kind)).ok());
      for (const auto& [k, v] : embed->payload) ASSERT_TRUE(map.insert(txn.value(), k, v).ok());
    }
  }
  for (const auto& [name, units] : units_by_name) {
    std::vector<crdt::DeltaOp> delta;
    uint32_t p = 0;
    for (const auto& [unit, value] : units) {
      // A delta walks from the start of the story, so units without the name are passed over by a
      // plain retain. For bold on units 0 and 3 it reads retain 1 with bold, retain 2, retain 1
      // with bold.
      if (unit > p) delta.push_back(crdt::DeltaOp::retain(unit - p));
      crdt::ValueMap formatting;
      formatting.put(name, value);
      delta.push_back(crdt::DeltaOp::retain(1, std::move(formatting)));
      p = unit + 1;
    }
    ASSERT_TRUE(story.apply_delta(txn.value(), delta).ok());
  }
}

TEST(StoryWrites, ABatchNumbersItsItemsAsSeparateFormattingPassesWould) {
  std::mt19937 rng(1215);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  const char* texts[] = {"a", "bc", "\xF0\x9F\x98\x80", "", "d\xC3\xA9", "\xEF\xBF\xBD"};
  const char* names[] = {"bold", "ins", "italic", "textColor"};
  const Value values[] = {Value(true), Value(nullptr), Value("x"), Value(2.0)};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::vector<StoryOp> ops;
    // Each operation stands where the last one ended, starting at 0, so the whole list is a single
    // batch in front of the new story's pilcrow.
    uint32_t at = 0;
    const int count = 1 + static_cast<int>(pick(12));
    for (int i = 0; i < count; ++i) {
      ValueMap attributes;
      for (const char* name : names) {
        if (pick(3) == 0) attributes.put(name, values[pick(4)]);
      }
      if (pick(4) == 0) {
        ops.push_back(story_op::InsertEmbed{pick(2) ? "pilcrow" : "image", {{"n", Value(double(i))}}, attributes, at});
        at += 1;
      } else {
        const std::string text = texts[pick(6)];
        ops.push_back(story_op::InsertText{text, attributes, at});
        at += static_cast<uint32_t>(qmd::utf16_length(text));
      }
    }
    auto batched = doc_with({"body"});
    auto in_passes = doc_with({"body"});
    must(write(*batched, "body", ops));
    write_in_passes(*in_passes, ops);
    ASSERT_EQ(spelled_story(*batched, "body"), spelled_story(*in_passes, "body"));
    ASSERT_EQ(numbering(*batched), numbering(*in_passes));
  }
}

// Bytes that are not well-formed UTF-8 are decoded after the batch's texts are joined, however
// their runs are formatted.
TEST(StoryWrites, TextsThatAreNotWellFormedAreJoinedBeforeTheyAreDecoded) {
  struct Case {
    const char* name;
    std::vector<StoryOp> ops;
    std::string story;
    std::string result;
  };
  // In the first two cases the runs alone count 3 units and 1 unit, but joined they decode to 2,
  // for a story of 3 with the pilcrow, and formatting that ends at 4 fails. With two names, bold
  // over units 0 to 2 still fits and so reaches the pilcrow; the italic at unit 3 is what fails.
  // The stray byte counts one unit alone and joined, so the third case lines up.
  Case cases[] = {
      // The runs' formatting counts the units each run holds alone: here it reaches past the story.
      {"a character cut across two runs of one format",
       {story_op::InsertText{"a\xE2\x82", {{"bold", true}}, 0}, story_op::InsertText{"\xAC", {{"bold", true}}, 3}},
       "\"a\xE2\x82\xAC\"" + std::string(kPilcrow), "index 4 is outside the story length 3"},
      {"a character cut across two formats",
       {story_op::InsertText{"a\xE2\x82", {{"bold", true}}, 0}, story_op::InsertText{"\xAC", {{"italic", true}}, 3}},
       "\"a\xE2\x82\xAC\"{bold=true}" + std::string(kPilcrow) + "{bold=true}", "index 4 is outside the story length 3"},
      {"a stray byte between formats",
       {story_op::InsertText{"a\xFF", {{"bold", true}}, 0}, story_op::InsertText{"b", {{"italic", true}}, 2}},
       "\"a\xEF\xBF\xBD\"{bold=true}\"b\"{italic=true}" + std::string(kPilcrow), "ok"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = doc_with({"body"});
    EXPECT_EQ(failure(write(*doc, "body", std::move(c.ops))), c.result);
    EXPECT_EQ(spelled_story(*doc, "body"), c.story);
  }
}

}  // namespace
}  // namespace qmd::edit::story_writes_test
