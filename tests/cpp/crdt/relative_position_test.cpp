/*
 * Checks relative positions in two respects: as bytes, and as places in a text that hold through
 * edits. The byte tests compare encoding and decoding with fixed values and fixed refusals. The
 * edit table makes positions in one transaction, edits in a second and resolves in a third,
 * passing each position through its bytes on the way. The last test builds positions from bare
 * clocks and compares what they resolve to with its own map of the texts it created.
 */
#include <map>
#include <string>
#include <vector>

#include "crdt/fixture.hpp"

namespace qmd::crdt::relative_position_test {
namespace {

using Scope = RelativePosition::Scope;

TEST(RelativePositionBytes, ReadBackWhatWasWritten) {
  // The clocks 127 and 128 lie on either side of the step from one LEB128 byte to two, and
  // UINT64_MAX needs the full ten bytes.
  const RelativePosition cases[] = {
      {Scope::unit, {kClient, 0}, Assoc::after},
      {Scope::unit, {kClient, 127}, Assoc::before},
      {Scope::unit, {UINT64_MAX, UINT64_MAX}, Assoc::after},
      {Scope::text, {kClient, 128}, Assoc::before},
      {Scope::text, {0, 0}, Assoc::after},
  };
  for (const auto& p : cases) {
    auto back = RelativePosition::decode(p.encode());
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, p);
  }
  // The form: scope, client and clock in LEB128, association.
  const RelativePosition p{Scope::unit, {1, 300}, Assoc::before};
  // 300 is 2 * 128 + 44: the low seven bits with the continuation bit give 0xAC, the remaining 2
  // gives 0x02.
  EXPECT_EQ(p.encode(), (std::vector<uint8_t>{0x00, 0x01, 0xAC, 0x02, 0x01}));
  // The client 0xFFE0000000000001 keeps all its 64 bits.
  EXPECT_EQ(RelativePosition{}.encode().size(), 4u);
  // A client with its top bit set takes ten bytes at seven bits each; scope, clock 0 and
  // association add one each.
  EXPECT_EQ((RelativePosition{Scope::unit, {kClient, 0}, Assoc::after}.encode().size()), 13u);
}

TEST(RelativePositionBytes, RefuseEveryOtherForm) {
  // The last two rows need care. 0x80 0x00 spells zero in two bytes where one would do. Nine bytes
  // of 0xFF carry 63 bits, so the tenth has room for bit 63 alone, and 0x02 would set bit 64.
  const std::pair<std::vector<uint8_t>, const char*> cases[] = {
      {{}, "relative position: unexpected end of bytes"},
      {{0x00, 0x01}, "relative position: unexpected end of bytes"},
      {{0x00, 0x80}, "relative position: unexpected end of bytes"},
      {{0x02, 0x00, 0x00, 0x00}, "relative position: unknown scope 2"},
      {{0x00, 0x00, 0x00, 0x02}, "relative position: unknown association 2"},
      {{0x01, 0x00, 0x00, 0x00, 0x00}, "relative position: bytes after the end: 1"},
      {{0x00, 0x80, 0x00, 0x00, 0x00}, "relative position: integer is not in its shortest form"},
      {{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00},
       "relative position: integer does not fit in 64 bits"},
  };
  for (const auto& [bytes, message] : cases) {
    auto r = RelativePosition::decode(bytes);
    ASSERT_FALSE(r.ok()) << message;
    EXPECT_EQ(r.error().code, CrdtError::Code::bad_relative_position);
    EXPECT_EQ(r.error().message, message);
  }
}

class Positions : public TextTest {
 protected:
  // Positions made on "abcd", resolved after `edit`.
  std::vector<uint32_t> resolved_after(const std::function<void(WriteTxn&)>& edit) {
    // GoogleTest has already run this once for the test. Running it again puts a new text under
    // "body", so a case starts without the edits of the one before, even when that one removed the
    // text.
    SetUp();
    std::vector<RelativePosition> made;
    {
      auto txn = write();
      must(text.insert(txn, 0, "abcd"));
      for (auto [at, assoc] : kMade) made.push_back(*text.relative_position(txn, at, assoc));
    }
    {
      auto txn = write();
      edit(txn);
    }
    std::vector<uint32_t> out;
    auto txn = doc.read();
    for (const auto& p : made) {
      auto at = txn.resolve(*RelativePosition::decode(p.encode()));
      // 999 marks a position that resolves to nothing; the real indices in the table go no higher
      // than 6.
      out.push_back(at ? at->index : 999);
    }
    return out;
  }

  // `before` holds on to the unit left of the index, `after` to the unit at it: for 2 in "abcd"
  // these are b and c. {0, before} and {4, after} have no such unit and stand for the start and
  // the end of the text.
  static constexpr std::pair<uint32_t, Assoc> kMade[] = {
      {0, Assoc::before}, {0, Assoc::after}, {2, Assoc::before}, {2, Assoc::after}, {4, Assoc::before}, {4, Assoc::after},
  };
};

TEST_F(Positions, FollowTheirUnitsThroughEdits) {
  struct Case {
    const char* name;
    std::function<void(WriteTxn&)> edit;
    std::vector<uint32_t> at;  // in the order of kMade
  };
  // Take the insertions at either end: "abcd" becomes "AabcdZ". The start stays 0, a is now at 1,
  // the place behind b and the place of c are both 3, behind d is 5 and the end is 6.
  const Case cases[] = {
      {"nothing", [](WriteTxn&) {}, {0, 0, 2, 2, 4, 4}},
      {"insertion at 2 stays outside both sides", [&](WriteTxn& t) { must(text.insert(t, 2, "XY")); }, {0, 0, 2, 4, 6, 6}},
      {"insertion at either end", [&](WriteTxn& t) { must(text.insert(t, 4, "Z")); must(text.insert(t, 0, "A")); },
       {0, 1, 3, 3, 5, 6}},
      {"the unit after 2 removed: its tombstone keeps the place",
       [&](WriteTxn& t) { must(text.remove(t, 2, 1)); }, {0, 0, 2, 2, 3, 3}},
      {"the unit before 2 removed", [&](WriteTxn& t) { must(text.remove(t, 1, 1)); }, {0, 0, 1, 1, 3, 3}},
      {"text inserted where a removed unit was goes before its tombstone",
       [&](WriteTxn& t) { must(text.remove(t, 1, 2)); must(text.insert(t, 1, "XY")); }, {0, 0, 3, 3, 4, 4}},
      {"everything removed", [&](WriteTxn& t) { must(text.remove(t, 0, 4)); }, {0, 0, 0, 0, 0, 0}},
      {"the text removed from its map", [&](WriteTxn& t) { must(stories.remove(t, "body")); },
       {999, 999, 999, 999, 999, 999}},
  };
  for (const Case& c : cases) EXPECT_EQ(resolved_after(c.edit), c.at) << c.name;
}

TEST_F(TextTest, PositionsOfOtherDocumentsOrUnknownItemsResolveToNothing) {
  auto txn = write();
  must(text.insert(txn, 0, "ab"));
  const RelativePosition p = *text.relative_position(txn, 1, Assoc::after);
  EXPECT_EQ(txn.resolve(p)->index, 1u);
  EXPECT_FALSE(txn.resolve({Scope::unit, {7, p.id.clock}, Assoc::after}));
  EXPECT_FALSE(txn.resolve({Scope::unit, {kClient, 9999}, Assoc::after}));
  // The clock of the text's own item is no unit; a map's item holds no text.
  EXPECT_FALSE(txn.resolve({Scope::unit, std::get<ItemId>(text.identity(txn)), Assoc::after}));
  auto map = *stories.insert_map(txn, "m");
  EXPECT_FALSE(txn.resolve({Scope::text, std::get<ItemId>(map.identity(txn)), Assoc::after}));
  EXPECT_FALSE(text.relative_position(txn, 3, Assoc::after));
}

// Texts are found by their item's clock among all the document's types, roots among them. Roots
// made while no clock was taken share their place in that order with the type that takes the
// clock next: made first, at the document's start and between writes, and many of them.
TEST(TextPositions, TextsAreFoundByTheirClockAmongRootsMadeAtAnyTime) {
  Doc doc("g", kClient);
  std::vector<Map> roots{doc.root_map("a"), doc.root_map("b")};
  std::map<uint64_t, Text> texts;  // by their item's clock
  auto keep = [&](const Text& text, const Txn& txn) { texts.emplace(std::get<ItemId>(text.identity(txn)).clock, text); };
  for (int round = 0; round < 12; ++round) {
    // The rounds add 0, 1, 2 and 3 roots in turn, before the write opens. Each name carries the
    // root's index in the vector, which the loop at the end of the test relies on.
    for (int r = 0; r < round % 4; ++r) roots.push_back(doc.root_map("root " + std::to_string(roots.size())));
    auto txn = *doc.write("w");
    // Taken after the push_backs above, which may move the vector's elements. There are always
    // more roots than the round's number, so each round writes to a different root.
    Map& root = roots[static_cast<size_t>(round) % roots.size()];
    Text text = *root.insert_text(txn, "t" + std::to_string(round));
    keep(text, txn);
    // Types of other kinds between the texts: an embed, a nested map, a text nested in it.
    must(text.insert(txn, 0, "xy"));
    must(text.insert_embed(txn, 1));
    Map nested = *root.insert_map(txn, "m" + std::to_string(round));
    keep(*nested.insert_text(txn, "inner"), txn);
    // The inner text stays in `texts`, so the scan below meets its clock and expects nothing
    // there.
    if (round % 3 == 0) must(root.remove(txn, "m" + std::to_string(round)));  // its text goes with it
  }
  auto txn = doc.read();
  uint64_t last = texts.rbegin()->first;
  // Clocks that belong to no text are tried as well, and must resolve to nothing.
  for (uint64_t clock = 0; clock <= last + 2; ++clock) {
    const auto at = txn.resolve({RelativePosition::Scope::text, {kClient, clock}, Assoc::after});
    const auto it = texts.find(clock);
    if (it == texts.end() || it->second.deleted(txn)) {
      EXPECT_FALSE(at) << clock;
      continue;
    }
    ASSERT_TRUE(at) << clock;
    EXPECT_EQ(at->text, it->second);
    // The text scope with `after` means the end: 3 for "xy" with an embed inside, 0 for an empty
    // inner text.
    EXPECT_EQ(at->index, it->second.len(txn));
  }
  for (size_t r = 0; r < roots.size(); ++r) {
    EXPECT_EQ(std::get<std::string>(roots[r].identity(txn)), r < 2 ? std::string(r == 0 ? "a" : "b")
                                                                    : "root " + std::to_string(r));
  }
}

}  // namespace
}  // namespace qmd::crdt::relative_position_test
