/*
 * Drives the collaborative text type through write transactions and compares what comes back,
 * either as chunks spelled out in a string or as a dump of the whole document. The smaller tests
 * edit the fixture's text, close the write by leaving its block, and then read. The bulk and
 * removed-embed tests build one document along several roads: a shortcut call on one side, the
 * plain sequence of single edits on the other. Those documents share guid and client, so that
 * equal work can give equal item ids, and the tests then compare state dumps and, in most of them,
 * the next item clock.
 */
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "crdt/fixture.hpp"
#include "support/crdt_state.hpp"

namespace qmd::crdt::text_test {
namespace {

TEST_F(TextTest, ChunksCountUtf16UnitsAndAnEmbedAsOne) {
  {
    auto txn = write();
    // The literal is split before "b" because a hex escape swallows the hex digits after it, and b
    // is one. The text is 1 + 2 + 1 = 4 units long, which makes 4 its end and the index of the
    // embed below.
    ASSERT_TRUE(text.insert(txn, 0, "a\xF0\x9F\x98\x80" "b").ok());
    ASSERT_TRUE(text.insert_embed(txn, 4).ok());
  }
  auto chunks = text.chunks(doc.read());
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].text, "a\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(chunks[0].offset, 0u);
  EXPECT_EQ(chunks[0].length, 4u);
  EXPECT_TRUE(chunks[1].embed.has_value());
  EXPECT_EQ(chunks[1].offset, 4u);
  EXPECT_EQ(chunks[1].length, 1u);
  EXPECT_EQ(text.len(doc.read()), 5u);
}

TEST_F(TextTest, UnitsKeepExactlyTheAttributesTheyWereGiven) {
  const ValueMap bold{{"b", true}};
  struct Case {
    const char* name;
    std::function<void(WriteTxn&)> edit;
    const char* chunks;
  };
  // The lambdas reach the fixture's text through the captured object, not through a copy, so after
  // SetUp() replaces it in the loop they edit the new one.
  const Case cases[] = {
      {"no inheritance from the left neighbour",
       [&](WriteTxn& t) { must(text.insert(t, 0, "ab", bold)); must(text.insert(t, 2, "c")); }, R"("ab"{b=true} "c")"},
      {"no inheritance from the right neighbour",
       [&](WriteTxn& t) { must(text.insert(t, 0, "bc", bold)); must(text.insert(t, 0, "a")); }, R"("a" "bc"{b=true})"},
      {"null values are not stored",
       [&](WriteTxn& t) { must(text.insert(t, 0, "a", {{"ins", nullptr}, {"del", nullptr}, {"b", true}})); },
       R"("a"{b=true})"},
      {"equal maps merge whatever the insertion order",
       [&](WriteTxn& t) {
         // The units end up as a, b, c but are created as b, a, c. Merging therefore has to go by
         // position and equal attributes, not by the order in which items were made.
         must(text.insert(t, 0, "b", bold));
         must(text.insert(t, 0, "a", bold));
         must(text.insert(t, 2, "c", bold));
       },
       R"("abc"{b=true})"},
      {"formatting back to the old map merges again",
       [&](WriteTxn& t) {
         // Bolding unit 1 splits the run into a, b and c. A null value in format erases the key,
         // which leaves three equal, empty maps, and the read must give one chunk again.
         must(text.insert(t, 0, "abc"));
         must(text.format(t, 1, 1, bold));
         must(text.format(t, 1, 1, {{"b", nullptr}}));
       },
       R"("abc")"},
      {"a removal joins its neighbours",
       [&](WriteTxn& t) {
         // The plain X cuts the bold run in two. Once it is removed, a and c are still separate
         // pieces with a deleted unit between them, and the read has to join them across it.
         must(text.insert(t, 0, "ac", bold));
         must(text.insert(t, 1, "X"));
         must(text.remove(t, 1, 1));
       },
       R"("ac"{b=true})"},
      {"formatting sets and erases keys, keeping the others",
       [&](WriteTxn& t) {
         // The range covers units 0 and 1: i is erased, color is set and b, which the call does
         // not name, stays. Unit 2 lies outside and keeps its first map, hence two chunks.
         must(text.insert(t, 0, "abc", {{"b", true}, {"i", true}}));
         must(text.format(t, 0, 2, {{"i", nullptr}, {"color", "red"}}));
       },
       R"("ab"{b=true,color=red} "c"{b=true,i=true})"},
      {"embeds carry attributes and are formatted",
       [&](WriteTxn& t) { must(text.insert_embed(t, 0, bold)); must(text.format(t, 0, 1, {{"i", true}})); },
       "[map]{b=true,i=true}"},
      {"two embeds stay two chunks", [&](WriteTxn& t) { must(text.insert_embed(t, 0)); must(text.insert_embed(t, 0)); },
       "[map] [map]"},
  };
  for (const Case& c : cases) {
    SetUp();  // a fresh text under the same key: the old one is deleted
    {
      auto txn = write();
      c.edit(txn);
    }
    EXPECT_EQ(read_chunks(), c.chunks) << c.name;
  }
}

TEST_F(TextTest, OneDeltaMovesOneCursor) {
  auto txn = write();
  // Fills 5 + 1 + 6 = 12 units. The call returns one map for each embed it inserts, here a single
  // one.
  const DeltaOp fill[] = {DeltaOp::insert("Hello"), DeltaOp::insert_map({{"kind", "p"}}), DeltaOp::insert(" world")};
  auto embeds = text.apply_delta(txn, fill);
  ASSERT_TRUE(embeds.ok());
  ASSERT_EQ(embeds->size(), 1u);
  EXPECT_EQ(spelled(text.chunks(txn)), R"("Hello" [map]{kind=p} " world")");

  // Traced over the 12 units: pass H, bold the 4 units of ello, pass the embed and the space, drop
  // w, insert W, pass orl. That consumes 1 + 4 + 2 + 1 + 3 = 11, and the last unit, d, stays as it
  // is without a closing retain.
  const DeltaOp edit[] = {DeltaOp::retain(1), DeltaOp::retain(4, {{"b", true}}), DeltaOp::retain(2), DeltaOp::remove(1),
                          DeltaOp::insert("W", {{"i", true}}), DeltaOp::retain(3)};
  ASSERT_TRUE(text.apply_delta(txn, edit).ok());
  EXPECT_EQ(spelled(text.chunks(txn)), R"("H" "ello"{b=true} [map]{kind=p} " " "W"{i=true} "orld")");
  // The map that the delta returned is the embed in the text.
  auto chunks = text.chunks(txn);
  // The embed was chunk 1 after the fill. Bolding part of Hello split that run in two, so it is
  // chunk 2 here.
  EXPECT_EQ(chunks[2].embed, embeds->front());
}

TEST_F(TextTest, FailuresNameTheIndexAndChangeNothing) {
  {
    auto txn = write();
    ASSERT_TRUE(text.insert(txn, 0, "abc").ok());
  }
  struct Case {
    std::function<Status<CrdtError>(WriteTxn&)> edit;
    const char* message;
  };
  // The message names the place the edit would reach, not where it starts: remove at 2 of 2 units
  // reports 4. With UINT32_MAX the end is 1 + 4294967295 = 4294967296, which needs more than 32
  // bits; a wrapped sum would be 0 and pass the bounds check.
  const Case cases[] = {
      {[&](WriteTxn& t) { return text.insert(t, 4, "x"); }, "index 4 is outside the text length 3"},
      {[&](WriteTxn& t) { return text.remove(t, 2, 2); }, "index 4 is outside the text length 3"},
      {[&](WriteTxn& t) { return text.remove(t, 1, UINT32_MAX); }, "index 4294967296 is outside the text length 3"},
      {[&](WriteTxn& t) { return text.format(t, 3, 1, {{"b", true}}); }, "index 4 is outside the text length 3"},
      {[&](WriteTxn& t) {
         // Retain and remove count units of the text as it was, so the delta reaches 2 + 2 = 4 and
         // the length reported is 3, not 5. The insert comes before the failing step, so this case
         // also shows that xy is not left behind.
         const DeltaOp d[] = {DeltaOp::insert("xy"), DeltaOp::retain(2), DeltaOp::remove(2)};
         return status_of(text.apply_delta(t, d));
       },
       "index 4 is outside the text length 3"},
      {[&](WriteTxn& t) { return status_of(text.insert_embed(t, 9)); }, "index 9 is outside the text length 3"},
  };
  for (const Case& c : cases) {
    // The cases run one after another on the same text, so each relies on the refused edits before
    // it having left abc alone. The chunks are read inside the same transaction, where a
    // half-applied edit would already show.
    auto txn = write();
    auto r = c.edit(txn);
    ASSERT_FALSE(r.ok()) << c.message;
    EXPECT_EQ(r.error().message, c.message);
    EXPECT_EQ(spelled(text.chunks(txn)), R"("abc")") << c.message;
  }
}

TEST_F(TextTest, EditsMaySplitASurrogatePair) {
  {
    auto txn = write();
    ASSERT_TRUE(text.insert(txn, 0, "a\xF0\x9F\x98\x80" "b").ok());
  }
  // The units are a, D83D, DE00, b, so index 2 alone falls between two halves. Index 4 is the end
  // and 5 lies past it; both answer false instead of failing.
  const bool splits[] = {false, false, true, false, false, false};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(text.splits_surrogate_pair(doc.read(), i), splits[i]) << i;

  const std::string lone = "\xEF\xBF\xBD";  // U+FFFD
  {
    auto txn = write();
    // Index 2 separates D83D from DE00. The halves stay stored as units, and each reads as U+FFFD
    // for as long as its partner is not next to it.
    ASSERT_TRUE(text.insert(txn, 2, "x").ok());
  }
  EXPECT_EQ(read_chunks(), "\"a" + lone + "x" + lone + "b\"");
  // Index 2 now stands between D83D and x, which are no pair, although the left neighbour is still
  // a high half.
  EXPECT_FALSE(text.splits_surrogate_pair(doc.read(), 2));
  {
    // Removing what stood between the halves makes them one character again.
    auto txn = write();
    ASSERT_TRUE(text.remove(txn, 2, 1).ok());
  }
  EXPECT_EQ(read_chunks(), "\"a\xF0\x9F\x98\x80" "b\"");
  {
    // Halves with different attributes are two chunks, each a lone surrogate.
    auto txn = write();
    ASSERT_TRUE(text.format(txn, 1, 1, {{"b", true}}).ok());
  }
  EXPECT_EQ(read_chunks(), "\"a\" \"" + lone + "\"{b=true} \"" + lone + "b\"");
  {
    auto txn = write();
    // Takes away the low half for good. The high half keeps its own bold chunk and still reads as
    // U+FFFD, and b is left as a plain chunk.
    ASSERT_TRUE(text.remove(txn, 2, 1).ok());
  }
  EXPECT_EQ(read_chunks(), "\"a\" \"" + lone + "\"{b=true} \"b\"");
}

TEST_F(TextTest, SplitHalvesAndMalformedBytesReadAsTheirUnitsDo) {
  const std::string lone = "\xEF\xBF\xBD";  // U+FFFD
  const std::string grin = "\xF0\x9F\x98\x80";  // U+1F600, D83D DE00
  const ValueMap bold{{"b", true}};
  // A null value erases the key, so formatting with this map undoes bold.
  const ValueMap plain{{"b", nullptr}};
  struct Case {
    const char* name;
    std::string inserted;
    std::function<void(WriteTxn&)> edit;
    std::string chunks;
    uint32_t length;
  };
  // Ranges are in UTF-16 units. In the second case the text is D83D DE00 D83D DE01; removing units
  // 1 and 2 leaves D83D DE01, which is U+1F601, a character made of halves of two others. In the
  // third, units 1 to 4 of six hold a low half, one whole character and a high half, so the bold
  // chunk begins and ends with U+FFFD.
  const Case cases[] = {
      {"a stray byte and a surrogate's own bytes are a U+FFFD each byte", "\xED\xA0\x80x\xFF", [](WriteTxn&) {},
       "\"" + lone + lone + lone + "x" + lone + "\"", 5},
      {"the halves of two characters that meet pair", grin + "\xF0\x9F\x98\x81",
       [&](WriteTxn& t) { must(text.remove(t, 1, 2)); }, "\"\xF0\x9F\x98\x81\"", 2},
      {"a range cut inside a character at both ends", grin + grin + grin,
       [&](WriteTxn& t) { must(text.format(t, 1, 4, bold)); },
       "\"" + lone + "\" \"" + lone + grin + lone + "\"{b=true} \"" + lone + "\"", 6},
      {"halves formatted alike again are their characters", grin + grin + grin,
       [&](WriteTxn& t) {
         // The first call cuts two characters apart, the second makes all six units alike again.
         // The halves must then pair up across the old cuts and read as three whole characters.
         must(text.format(t, 1, 4, bold));
         must(text.format(t, 1, 4, plain));
       },
       "\"" + grin + grin + grin + "\"", 6},
      {"a removal cut inside a character", "a" + grin + grin,
       [&](WriteTxn& t) { must(text.remove(t, 2, 1)); }, "\"a" + lone + grin + "\"", 4},
  };
  for (const Case& c : cases) {
    {
      auto txn = write();
      // Each case gets a text of its own under its name as key. Assigning it to the fixture's
      // member makes read_chunks() and the edit lambdas work on that text.
      text = *stories.insert_text(txn, c.name);
      must(text.insert(txn, 0, c.inserted));
      c.edit(txn);
    }
    EXPECT_EQ(read_chunks(), c.chunks) << c.name;
    EXPECT_EQ(text.len(doc.read()), c.length) << c.name;
  }
}

TEST_F(TextTest, AWindowGivesTheChunksThatOverlapIt) {
  {
    auto txn = write();
    const DeltaOp d[] = {DeltaOp::insert("ab"), DeltaOp::insert("cd", {{"b", true}}), DeltaOp::insert_map(),
                         DeltaOp::insert("ef")};
    ASSERT_TRUE(text.apply_delta(txn, d).ok());
  }
  struct Case {
    // A half-open range of units, from included and to excluded.
    uint32_t from, to;
    const char* chunks;
  };
  // The seven units are ab at 0, cd at 2, the embed at 4 and ef at 5. A chunk that is touched
  // comes back whole: 1..3 covers just b and c but gives ab and cd. An end past the text stops at
  // its end, and an empty range gives nothing even inside a chunk.
  const Case cases[] = {
      {0, 7, R"("ab" "cd"{b=true} [map] "ef")"},
      {1, 3, R"("ab" "cd"{b=true})"},
      {2, 4, R"("cd"{b=true})"},
      {4, 5, "[map]"},
      {5, 99, R"("ef")"},
      {3, 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(spelled(text.chunks(doc.read(), c.from, c.to)), c.chunks) << c.from << ".." << c.to;
}

// One bulk insertion and the road it stands for (one delta, then each embed's entries put one
// by one) leave the same document: the same units, items, attributes, entries and next clock.
TEST(BulkInsertion, EndsAsOneDeltaAndItsEntriesPutOneByOne) {
  // Builds equal pieces anew for each road, so that nothing one insertion does to its list can
  // reach the other.
  const auto pieces = [] {
    std::vector<BulkInsert> p;
    // The null value is not stored, which leaves this run with the same attributes as the next
    // one; that is why the two join.
    p.push_back(BulkInsert::run("ab", ValueMap{{"bold", true}, {"gone", nullptr}}));
    p.push_back(BulkInsert::run("c\xF0\x9F\x98\x80", ValueMap{{"bold", true}}));  // joins its neighbour
    p.push_back(BulkInsert::map(ValueMap{{"ins", nullptr}}, {{"_kind", Value("pilcrow")}, {"id", Value(7)}}));
    // An empty run adds no units. It is here to show that neither road spends a clock or leaves an
    // item for it.
    p.push_back(BulkInsert::run("", ValueMap{{"italic", true}}));
    // A key given twice: the second item replaces the first.
    p.push_back(BulkInsert::map({}, {{"b", Value("x")}, {"a", Value(ValueMap{{"k", Value(1.5)}})}, {"b", Value("y")}}));
    p.push_back(BulkInsert::run("d", {}));
    return p;
  };
  const std::string_view roots[] = {"stories"};
  auto prepared = [](Doc& doc) {
    auto txn = std::move(doc.write("setup")).value();
    Text text = *doc.root_map("stories").insert_text(txn, "body");
    must(text.insert(txn, 0, "xyz"));
    must(text.remove(txn, 1, 1));  // a tombstone where the pieces go
    return text;
  };
  // With y deleted the live text is xz: 0 is its start, 1 the place where the tombstone lies
  // between x and z, and 2 its end.
  for (uint32_t index : {0u, 1u, 2u}) {
    Doc bulk{"guid", kClient}, stepwise{"guid", kClient};
    Text bulk_text = prepared(bulk), stepwise_text = prepared(stepwise);
    {
      auto txn = std::move(bulk.write("w")).value();
      auto p = pieces();
      must(bulk_text.insert_bulk(txn, index, p));
    }
    {
      auto txn = std::move(stepwise.write("w")).value();
      auto p = pieces();
      // One retain moves to the index, then each piece becomes one insert, so the whole list goes
      // in with a single cursor as the bulk call does.
      std::vector<DeltaOp> delta{DeltaOp::retain(index)};
      for (BulkInsert& piece : p)
        delta.push_back(piece.embed ? DeltaOp::insert_map(piece.attributes) : DeltaOp::insert(std::string(piece.text_in_use()), piece.attributes));
      auto maps = stepwise_text.apply_delta(txn, delta);
      ASSERT_TRUE(maps.ok());
      ASSERT_EQ(maps.value().size(), 2u);
      size_t next = 0;
      for (BulkInsert& piece : p) {
        if (!piece.embed) continue;
        // Entries go in as listed, b twice. The first b becomes a replaced item that still used up
        // a clock, and the bulk road has to account for it in the same way.
        for (auto& [key, value] : piece.entries) must(maps.value()[next].insert(txn, key, value));
        ++next;
      }
    }
    EXPECT_EQ(testing::crdt_state(bulk, roots), testing::crdt_state(stepwise, roots)) << "at " << index;
    // The next clock gives away an item that one road made and the other did not, even where the
    // visible content agrees.
    EXPECT_EQ(testing::next_item_clock(bulk), testing::next_item_clock(stepwise));
  }
}

// Embeds filled from prepared entries leave the document a list of their entries put one by one
// leaves: entries that pack, keys that do not increase, and own values that do not match the
// prepared indices. A second write of the same prepared entries finds their keys again, entries
// of the same keys and values elsewhere share their values, and entries of the same keys with
// another value do not. Later writes to the maps (a shared value replaced, a key added, an own and
// a shared one removed, a map deleted) end alike too, and so do writes that carry what they found
// to the next one in a memo, which first served another document. Own values handed over in
// their blocks, which the document then reads in place, end alike, and so do blocks another holder
// shares, which the write does not take.
TEST(BulkInsertion, PreparedEntriesEndAsTheirEntriesPutOneByOne) {
  // The second list holds the indices of entries whose value each map supplies itself. Here 2 and
  // 4 are b and d, null in the prepared list; the other three values are common to the maps
  // written from it.
  PreparedEntries packs{{{"_kind", Value("pilcrow")}, {"a", Value(1)}, {"b", Value()}, {"c", Value("x")}, {"d", Value()}},
                        {2, 4}};
  // Equal in content but a separate object, so sharing of values cannot rest on the address of the
  // prepared entries.
  const PreparedEntries same_elsewhere = packs;
  PreparedEntries other_value = packs;
  // Entry 3 is c. The keys stay those of packs while one common value differs, so the keys can be
  // found again but the values must not be shared.
  other_value.entries[3].second = Value("a longer text than fits a short string");
  PreparedEntries unordered{{{"z", Value(ValueMap{{"k", Value(true)}})}, {"a", Value()}}, {1}};
  PreparedEntries mismatched{{{"a", Value(1)}, {"b", Value()}}, {1}};
  using Entries = std::vector<std::pair<std::string, Value>>;
  // A deque leaves its elements in place as it grows, so the values handed to earlier pieces do
  // not move when later ones are added.
  std::deque<std::vector<Value>> own_values;  // held for as long as the pieces, as a writer holds them
  using Blocks = std::vector<std::shared_ptr<Value[]>>;
  // With `blocks`, each map's own values lie in a block of their own there instead.
  const auto pieces = [&](Blocks* blocks = nullptr) {
    std::vector<BulkInsert> p;
    // The keys in `own` are left blank and are not used; the values are matched to the prepared
    // indices by their order.
    const auto add = [&](const PreparedEntries& prepared, Entries own) {
      if (blocks != nullptr) {
        // The shared pointer in `blocks` owns the array and the piece merely holds a span into it.
        // Growth of the vector moves the pointers, not the arrays, so the spans stay valid.
        auto& block = blocks->emplace_back(std::make_shared<Value[]>(own.size()));
        for (size_t i = 0; i < own.size(); ++i) block[i] = std::move(own[i].second);
        p.push_back(BulkInsert::prepared_map(ValueMap{{"ins", true}}, prepared, std::span(block.get(), own.size())));
        return;
      }
      std::vector<Value>& values = own_values.emplace_back();
      for (auto& [key, value] : own) values.push_back(std::move(value));
      p.push_back(BulkInsert::prepared_map(ValueMap{{"ins", true}}, prepared, values));
    };
    // Eight maps and one run of two units, so a write adds 10 units. The maps from packs are
    // interleaved with the others, so a writer has to return to keys it met earlier.
    add(packs, {{"", Value(Array{Value(ValueMap{{"text", Value("r")}})})}, {"", Value("p1")}});
    p.push_back(BulkInsert::run("ab", {}));
    add(packs, {{"", Value(2.5)}, {"", Value("p2")}});
    add(unordered, {{"", Value("u")}});
    // Two values for one prepared index, the case where the counts disagree.
    add(mismatched, {{"", Value("m")}, {"", Value("extra")}});
    add(packs, {{"", Value()}, {"", Value("p3")}});
    add(same_elsewhere, {{"", Value(3)}, {"", Value("p4")}});
    add(other_value, {{"", Value(4)}, {"", Value("p5")}});
    add(packs, {{"", Value(5)}, {"", Value("p6")}});
    return p;
  };
  const std::string_view roots[] = {"stories"};
  // Road 0 is the plain bulk write, 1 the entry-by-entry yardstick, 2 passes the memo, 3 hands
  // over its blocks and 4 does so while a second holder shares them.
  constexpr int kRoads = 5;
  std::string states[kRoads];
  uint64_t clocks[kRoads] = {};
  BulkMemo memo;
  {
    // Fills the memo from a document that is gone when this block ends, so on road 2 the memo
    // arrives with contents from a document that no longer exists.
    Doc elsewhere{"other", kClient};
    auto txn = std::move(elsewhere.write("w")).value();
    Text other = *elsewhere.root_map("stories").insert_text(txn, "body");
    auto p = pieces();
    must(other.insert_bulk(txn, 0, p, &memo));
  }
  for (int road = 0; road < kRoads; ++road) {
    Doc doc{"guid", kClient};
    Text text;
    {
      auto txn = std::move(doc.write("setup")).value();
      text = *doc.root_map("stories").insert_text(txn, "body");
    }
    // The second pass appends the same pieces to a document that already holds their keys. On road
    // 2 it also uses the memo left by the first.
    for (int write = 0; write < 2; ++write) {
      auto txn = std::move(doc.write("w")).value();
      if (road >= 3) {
        Blocks blocks;
        auto p = pieces(&blocks);
        // Copying the vector gives every block a second owner. On road 3 the copy is empty, so the
        // blocks have one owner.
        const Blocks shared = road == 4 ? blocks : Blocks{};
        must(text.insert_bulk(txn, text.len(txn), p, nullptr, &blocks));
        // The list is emptied when the write takes the blocks over, and keeps them when they are
        // shared.
        EXPECT_EQ(blocks.empty(), road == 3);
        continue;
      }
      auto p = pieces();
      if (road != 1) {
        must(text.insert_bulk(txn, text.len(txn), p, road == 2 ? &memo : nullptr));
        continue;
      }
      std::vector<DeltaOp> delta{DeltaOp::retain(text.len(txn))};
      for (BulkInsert& piece : p)
        delta.push_back(piece.embed ? DeltaOp::insert_map(piece.attributes) : DeltaOp::insert(std::string(piece.text_in_use()), piece.attributes));
      auto maps = text.apply_delta(txn, delta);
      ASSERT_TRUE(maps.ok());
      size_t next = 0;
      for (BulkInsert& piece : p) {
        if (!piece.embed) continue;
        // Turns the prepared entries and the map's own values into the plain entry list that the
        // loop below puts one by one.
        piece.materialize();
        for (auto& [key, value] : piece.entries) must(maps.value()[next].insert(txn, key, value));
        ++next;
      }
    }
    states[road] = testing::crdt_state(doc, roots);
    {
      auto txn = std::move(doc.write("edit")).value();
      std::vector<Map> maps;
      uint32_t last_embed = 0;
      for (const Chunk& chunk : text.chunks(txn)) {
        if (!chunk.embed) continue;
        maps.push_back(*chunk.embed);
        last_embed = chunk.offset;
      }
      // Every fourth map is left as it was written.
      for (size_t i = 0; i < maps.size(); ++i) {
        // These maps all come from packs, where a is a common value. Replacing it in one map must
        // not change the others that share it.
        if (i % 4 == 0) must(maps[i].insert(txn, "a", Value("replaced")));
        // The key e is new to the map, while d held a value of the map's own.
        if (i % 4 == 1) must(maps[i].insert(txn, "e", Value(true))), must(maps[i].remove(txn, "d"));
        // For the maps made from `unordered` the key c is absent, so this also covers a removal
        // that finds nothing.
        if (i % 4 == 2) must(maps[i].remove(txn, "c"));
      }
      // Map edits do not shift text offsets, so the offset collected above still holds. It belongs
      // to the sixteenth map, which the loop left as it was written.
      must(text.remove(txn, last_embed, 1));
    }
    // Appended to the dump taken after the writes, so one comparison covers the document both
    // before and after the edits.
    states[road] += testing::crdt_state(doc, roots);
    clocks[road] = testing::next_item_clock(doc);
  }
  EXPECT_EQ(states[0], states[1]);
  EXPECT_EQ(clocks[0], clocks[1]);
  for (int road = 2; road < kRoads; ++road) {
    EXPECT_EQ(states[road], states[1]) << "road " << road;
    EXPECT_EQ(clocks[road], clocks[1]) << "road " << road;
  }
}

// An embed made removed leaves the document that inserting it, filling it and removing it leave:
// on a fresh text, after a trailing tombstone and among live units, where every clock resolves to
// the same place and a later insertion at each index lands alike.
TEST(RemovedEmbed, EndsAsAnEmbedInsertedFilledAndRemoved) {
  struct Case {
    const char* name;
    std::function<void(WriteTxn&, Text&)> setup;
  };
  const Case cases[] = {
      {"fresh", [](WriteTxn&, Text&) {}},
      {"trailing tombstone", [](WriteTxn& txn, Text& t) { must(t.insert(txn, 0, "xyz")), must(t.remove(txn, 2, 1)); }},
      {"inner tombstone",
       [](WriteTxn& txn, Text& t) { must(t.insert(txn, 0, "x\xF0\x9F\x98\x80z")), must(t.remove(txn, 0, 1)); }},
  };
  const std::string_view roots[] = {"stories"};
  for (const Case& c : cases) {
    std::string states[2];
    // Road 0 makes the embed already removed. Road 1 appends it live, fills it with three entries
    // and removes it in a second transaction.
    for (int road = 0; road < 2; ++road) {
      Doc doc{"guid", kClient};
      Text text;
      {
        auto txn = std::move(doc.write("setup")).value();
        text = *doc.root_map("stories").insert_text(txn, "body");
        c.setup(txn, text);
        if (road == 0) {
          // The 3 matches the number of keys that road 1 puts into its map.
          must(text.insert_removed_embed(txn, 3));
        } else {
          auto map = text.insert_embed(txn, text.len(txn), ValueMap{{"ins", nullptr}});
          ASSERT_TRUE(map.ok());
          for (const char* key : {"_kind", "b", "a"}) must(map.value().insert(txn, key, Value(key)));
        }
      }
      if (road == 1) {
        auto txn = std::move(doc.write("remove")).value();
        // The embed was put at the end of the text, so it is the last live unit.
        must(text.remove(txn, text.len(txn) - 1, 1));
      }
      std::string& state = states[road];
      const uint64_t next = testing::next_item_clock(doc);
      state = testing::crdt_state(doc, roots) + "next " + std::to_string(next) + "\n";
      const ReadTxn txn = doc.read();
      // Covers each clock used so far, the embed's and its entries' included, with both scopes and
      // both sides. A clock that resolves to no place adds a dash, so the roads must also agree on
      // which ones fail.
      for (uint64_t clock = 0; clock < next; ++clock) {
        for (const auto scope : {RelativePosition::Scope::unit, RelativePosition::Scope::text}) {
          for (const Assoc assoc : {Assoc::after, Assoc::before}) {
            const auto at = txn.resolve(RelativePosition{scope, {kClient, clock}, assoc});
            state += at ? std::to_string(at->index) + " " : "- ";
          }
        }
      }
      // Each insertion goes before the units it passes: every place of the text gets one.
      const uint32_t length = text.len(txn);
      // By step i, i earlier Qs stand before the original place i, so it has moved to 2 * i. A
      // text xy takes them at 0, 2 and 4 and becomes QxQyQ. The length is read beforehand because
      // the text grows meanwhile.
      for (uint32_t index = 0; index <= length; ++index) {
        auto write = std::move(doc.write("later")).value();
        must(text.insert(write, 2 * index, "Q"));
      }
      state += "\n" + testing::crdt_state(doc, roots);
    }
    EXPECT_EQ(states[0], states[1]) << c.name;
  }
}

// A map a bulk insertion filled takes later writes as a map filled entry by entry does: each
// edit, in a transaction of its own, leaves both documents the same, and a deep observer hears
// of the same paths and keys on both.
TEST(BulkInsertion, ItsMapsTakeLaterWritesAsMapsFilledOneByOne) {
  using Edit = std::function<void(WriteTxn&, Map&)>;
  // Each edit runs on the first of two maps with equal keys. The last entry has an empty edit and
  // is recognised by its name in the loop below, since it acts on the text and not on a map.
  const std::pair<const char*, Edit> edits[] = {
      {"a key replaced", [](WriteTxn& t, Map& m) { must(m.insert(t, "id", Value(8))); }},
      {"a key added", [](WriteTxn& t, Map& m) { must(m.insert(t, "b", Value("z"))); }},
      {"a key removed", [](WriteTxn& t, Map& m) { must(m.remove(t, "_kind")); }},
      {"an absent key removed", [](WriteTxn& t, Map& m) { must(m.remove(t, "nothing")); }},
      {"a map nested", [](WriteTxn& t, Map& m) { must(m.insert_map(t, "id").value().insert(t, "k", Value(1))); }},
      {"the text removed", [](WriteTxn&, Map&) {}},
  };
  const std::string_view roots[] = {"stories"};
  for (const auto& [name, edit] : edits) {
    std::string states[2], heard[2];
    for (int road = 0; road < 2; ++road) {
      Doc doc{"guid", kClient};
      Map stories = doc.root_map("stories");
      Text text;
      {
        auto txn = std::move(doc.write("w")).value();
        text = *stories.insert_text(txn, "body");
        std::vector<std::pair<std::string, Value>> entries{{"_kind", Value("pilcrow")}, {"id", Value(7)}};
        if (road == 0) {
          std::vector<BulkInsert> p;
          p.push_back(BulkInsert::run("ab", {}));
          p.push_back(BulkInsert::map({}, entries));
          p.push_back(BulkInsert::map({}, entries));  // the same keys
          must(text.insert_bulk(txn, 0, p));
        } else {
          auto maps = text.apply_delta(txn, std::vector<DeltaOp>{DeltaOp::insert("ab"), DeltaOp::insert_map(),
                                                                 DeltaOp::insert_map()});
          ASSERT_TRUE(maps.ok());
          for (Map& m : maps.value())
            for (auto& [key, value] : entries) must(m.insert(txn, key, value));
        }
      }
      // Subscribed after the filling transaction has closed, so what is heard comes from the edit
      // and not from the different ways of filling. `road` is captured by value, while the strings
      // are shared by reference.
      Subscription sub = stories.observe_deep(doc.read(), "k", [&, road](const Txn&, std::span<const Event> events) {
        for (const Event& e : events) {
          // A path segment is either a position or a key. Both are written as text, followed by
          // the changed keys, so that the two roads can be compared as strings.
          for (const PathSegment& s : e.path)
            heard[road] += std::holds_alternative<uint32_t>(s) ? std::to_string(std::get<uint32_t>(s)) : std::get<std::string>(s);
          for (const std::string& k : e.keys) heard[road] += " " + k;
          heard[road] += ";";
        }
      });
      {
        auto txn = std::move(doc.write("edit")).value();
        // Chunk 0 is the run ab, so chunk 1 is the first embed.
        Map first = *text.chunks(txn)[1].embed;
        if (std::string_view(name) == "the text removed") {
          // Two units of text and two embeds, that is everything.
          must(text.remove(txn, 0, 4));
        } else {
          edit(txn, first);
        }
      }
      states[road] = testing::crdt_state(doc, roots) + std::to_string(testing::next_item_clock(doc));
    }
    EXPECT_EQ(states[0], states[1]) << name;
    EXPECT_EQ(heard[0], heard[1]) << name;
  }
}

// Readers of many maps learn a key's presence once per shared key list: maps share one only while
// they hold the same keys, and a write gives a map keys of its own.
TEST(BulkInsertion, MapsShareTheirKeyListOnlyWhileTheyHoldTheSameKeys) {
  Doc doc{"guid", kClient};
  Text text;
  std::vector<Map> maps;
  {
    auto txn = std::move(doc.write("w")).value();
    text = *doc.root_map("stories").insert_text(txn, "body");
    const std::vector<std::pair<std::string, Value>> entries{{"_kind", Value("pilcrow")}, {"id", Value(7)}};
    std::vector<BulkInsert> p;
    p.push_back(BulkInsert::map({}, entries));
    p.push_back(BulkInsert::map({}, {{"_kind", Value("pilcrow")}, {"id", Value(8)}}));  // the same keys
    // Also two keys, but the second one differs, so this map must not get the list of the first
    // two.
    p.push_back(BulkInsert::map({}, {{"_kind", Value("pilcrow")}, {"sectPr", Value(1)}}));
    must(text.insert_bulk(txn, 0, p));
    // The retain passes the three embeds above, one unit each, and puts the fourth map at the end.
    // It is then given the same entries as the first.
    auto loose = text.apply_delta(txn, std::vector<DeltaOp>{DeltaOp::retain(3), DeltaOp::insert_map()});
    ASSERT_TRUE(loose.ok());
    for (auto& [key, value] : entries) must(loose.value()[0].insert(txn, key, value));
    // Every chunk here is an embed, so the dereference holds; adjacent embeds stay separate
    // chunks, which gives the four maps in text order.
    for (const Chunk& c : text.chunks(txn)) maps.push_back(*c.embed);
  }
  ASSERT_EQ(maps.size(), 4u);
  {
    const auto txn = doc.read();
    EXPECT_NE(maps[0].shared_keys(txn), nullptr);
    // The pointers are compared, not the keys: sharing means one and the same list object.
    EXPECT_EQ(maps[0].shared_keys(txn), maps[1].shared_keys(txn));
    EXPECT_NE(maps[2].shared_keys(txn), maps[0].shared_keys(txn));
    EXPECT_EQ(maps[3].shared_keys(txn), nullptr);  // filled one key at a time
  }
  {
    auto txn = std::move(doc.write("edit")).value();
    // The key is already held and just its value changes, yet the write takes the map off the
    // shared list. The second map keeps its list.
    must(maps[0].insert(txn, "id", Value(9)));
  }
  const auto txn = doc.read();
  EXPECT_EQ(maps[0].shared_keys(txn), nullptr);
  EXPECT_NE(maps[1].shared_keys(txn), nullptr);
}

TEST_F(TextTest, ABulkInsertionBeyondTheTextChangesNothing) {
  {
    auto txn = write();
    must(text.insert(txn, 0, "ab"));
  }
  const std::string_view roots[] = {"stories"};
  const std::string before = testing::crdt_state(doc, roots);
  std::vector<BulkInsert> p;
  p.push_back(BulkInsert::map({}, {{"_kind", Value("x")}}));
  auto txn = write();
  // The text has two units, so 2 is the last index that can take an insertion and 3 is refused.
  const auto refused = text.insert_bulk(txn, 3, p);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, errors::index_out_of_range(3, 2).message);
  // Ends the transaction before the dump is taken, so anything the refused call had left pending
  // would appear in the comparison.
  txn.commit();
  EXPECT_EQ(testing::crdt_state(doc, roots), before);
}

}  // namespace
}  // namespace qmd::crdt::text_test
