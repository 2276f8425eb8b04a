/*
 * Checks how a document's maps, transactions and observers behave for a caller. The tests write
 * through a transaction, read back through it or a later one, and compare with literals or a
 * standard container. A write transaction commits when it goes out of scope, and observers run
 * then, so tests that record notices close the transaction in a block before they look. Handles
 * kept from before a removal are used again to see that deleted types read as empty and refuse
 * writes.
 */
#include <algorithm>
#include <functional>
#include <map>

#include "crdt/fixture.hpp"

namespace qmd::crdt::doc_test {
namespace {

// Asking the document for a root declares it, while a read transaction just looks it up: session
// was not declared, so nothing comes back. A root's identity is its name, unlike a nested type,
// whose identity is an item id.
TEST(Doc, RootsAreDeclaredOnceAndFoundByName) {
  Doc doc("guid-1", kClient);
  EXPECT_EQ(doc.guid(), "guid-1");
  EXPECT_EQ(doc.client_id(), kClient);
  Map a = doc.root_map("stories");
  EXPECT_EQ(doc.root_map("stories"), a);
  EXPECT_NE(doc.root_map("comments"), a);
  auto txn = doc.read();
  EXPECT_EQ(txn.root_map("stories"), a);
  EXPECT_FALSE(txn.root_map("session"));
  EXPECT_EQ(std::get<std::string>(a.identity(txn)), "stories");
}

TEST(Doc, VisitedEntriesAreTheListedOnes) {
  Doc doc("g", kClient);
  Map root = doc.root_map("r");
  auto txn = *doc.write("o");
  must(root.insert(txn, "b", 1.0));
  must(root.insert(txn, "a", "x"));
  must(root.insert(txn, "B", Value()));
  must(root.insert_map(txn, "n"));
  // Past the flat table's size the entries move to a tree; keys arrive in reverse order.
  Map large = *root.insert_map(txn, "large");
  for (int i = 40; i-- > 0;) must(large.insert(txn, "k" + std::to_string(100 + i), double(i)));
  for (Map m : {root, large}) {
    std::vector<std::pair<std::string, std::optional<Value>>> listed, visited;
    // An empty optional stands for a nested map and a present null Value for the null entry, so
    // the two cannot be mixed up. In root five entries are listed, and three of them, B, a and b,
    // are plain.
    for (const auto& [k, e] : m.entries(txn)) listed.emplace_back(k, e.value() ? std::optional(*e.value()) : std::nullopt);
    m.visit_entries(txn, [&](std::string_view k, const Entry& e) {
      visited.emplace_back(std::string(k), e.value() ? std::optional(*e.value()) : std::nullopt);
    });
    EXPECT_EQ(visited, listed);
    EXPECT_EQ(visited.size(), m.len(txn));
    // The plain values alone: a nested map is left out, a null value is not.
    std::vector<std::pair<std::string, std::optional<Value>>> plain, values;
    for (const auto& entry : listed) {
      if (entry.second) plain.push_back(entry);
    }
    m.visit_values(txn, [&](std::string_view k, const Value& v) { values.emplace_back(std::string(k), v); });
    EXPECT_EQ(values, plain);
  }
}

// Keys are ordered by byte, so B comes before a, and the two-byte letter, which starts with 0xC3,
// comes last. A null value is a live entry and counts towards the length of 4. Removing an absent
// key succeeds.
TEST(Doc, MapsHoldLiveEntriesInKeyOrder) {
  Doc doc("g", kClient);
  Map root = doc.root_map("r");
  auto txn = *doc.write("o");
  must(root.insert(txn, "b", 1.0));
  must(root.insert(txn, "a", "x"));
  must(root.insert(txn, "\xC3\xA9", true));
  must(root.insert(txn, "B", Value()));
  auto nested = *root.insert_map(txn, "n");
  must(root.insert(txn, "a", "y"));  // replaces
  must(root.remove(txn, "b"));
  must(root.remove(txn, "absent"));
  std::vector<std::string> keys;
  for (const auto& [k, e] : root.entries(txn)) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "n", "\xC3\xA9"}));
  EXPECT_EQ(root.len(txn), 4u);
  EXPECT_EQ(*root.get(txn, "a")->value(), Value("y"));
  EXPECT_TRUE(root.get(txn, "B")->value()->is_null());
  EXPECT_EQ(root.get(txn, "n")->map(), nested);
  EXPECT_FALSE(root.get(txn, "n")->text());
  EXPECT_FALSE(root.contains(txn, "b"));
  // Items are numbered by the one client, each anew.
  const ItemId id = std::get<ItemId>(nested.identity(txn));
  EXPECT_EQ(id.client, kClient);
  EXPECT_EQ(root.get(txn, "n")->id(), id);
  EXPECT_NE(root.get(txn, "a")->id(), id);
}

// Small records and maps of many keys are kept differently; both must read like one sorted map,
// whatever order the keys arrive in and however often they are replaced or removed.
TEST(Doc, MapsOfAnySizeAndKeyOrderReadLikeASortedMap) {
  struct Case {
    const char* name;
    int keys;
    bool descending;
  };
  for (const Case& c : {Case{"small, ascending", 8, false}, Case{"small, descending", 8, true},
                        Case{"at the edge", 32, true}, Case{"past the edge", 33, true},
                        Case{"many, ascending", 500, false}, Case{"many, descending", 500, true}}) {
    SCOPED_TRACE(c.name);
    Doc doc("g", kClient);
    Map root = doc.root_map("r");
    auto txn = *doc.write("o");
    std::map<std::string, std::string> model;
    std::vector<Map> nested;
    for (int i = 0; i < c.keys; ++i) {
      const int n = c.descending ? c.keys - 1 - i : i;
      // 7919 shares no factor with 1000, so n below 1000 gives distinct keys in a scattered order:
      // 0, 1 and 2 give k0, k919 and k838. Ascending and descending describe n, not the keys.
      const std::string key = "k" + std::to_string(n * 7919 % 1000);
      if (n % 5 == 0) {
        nested.push_back(*root.insert_map(txn, key));
        model[key] = "map";
      } else {
        must(root.insert(txn, key, std::to_string(n)));
        model[key] = std::to_string(n);
      }
    }
    // Every third key replaced by a plain value, every fourth removed: nested maps go with them.
    int index = 0;
    // The index is a position among the keys as they stood before the pass, since the loop header
    // advances it after a removal too. Removal is tested first, so index 12, which both rules
    // match, is removed. With 8 keys, 0 and 4 go, 3 and 6 are replaced, and six remain.
    for (auto it = model.begin(); it != model.end(); ++index) {
      if (index % 4 == 0) {
        must(root.remove(txn, it->first));
        it = model.erase(it);
        continue;
      }
      if (index % 3 == 0) {
        must(root.insert(txn, it->first, "again"));
        it->second = "again";
      }
      ++it;
    }
    std::vector<std::pair<std::string, std::string>> read;
    for (const auto& [key, entry] : root.entries(txn)) {
      read.emplace_back(key, entry.map() ? "map" : entry.value()->as_string());
      EXPECT_EQ(root.get(txn, key)->id(), entry.id());
    }
    EXPECT_EQ(read, (std::vector<std::pair<std::string, std::string>>(model.begin(), model.end())));
    EXPECT_EQ(root.len(txn), model.size());
    // The keys are taken modulo 1000, so k1000 cannot have been inserted.
    EXPECT_FALSE(root.get(txn, "k1000"));
    // The handles kept from the inserts must agree with the entries: those whose map was removed
    // or replaced by a string report deleted, and the number left equals the entries still read as
    // maps.
    const auto live = std::count_if(nested.begin(), nested.end(), [&](const Map& m) { return !m.deleted(txn); });
    EXPECT_EQ(live, std::count_if(read.begin(), read.end(), [](const auto& e) { return e.second == "map"; }));
  }
}

// An observer is told of a commit even if nothing changed, and the flag tells the two apart.
// Writes that fail, remove nothing or set formatting already in place count as no change.
TEST(Doc, UpdateObserversHearEveryCommitAndWhetherItChanged) {
  Doc doc("g", kClient);
  Map root = doc.root_map("r");
  Text text;
  {
    auto txn = *doc.write("o");
    text = *root.insert_text(txn, "t");
    must(text.insert(txn, 0, "abc", {{"b", true}}));
  }
  std::vector<std::pair<std::string, bool>> heard;
  Subscription sub = doc.observe_updates([&](const CommitInfo& c) { heard.emplace_back(c.origin, c.changed()); });
  struct Case {
    const char* name;
    std::function<void(WriteTxn&)> edit;
    bool changed;
  };
  // The cases share root and text and depend on their order. The text starts as a bold abc, so
  // bold over 0 to 3 changes nothing and position 9 is past the end. The last case removes k,
  // which the several-writes case put in.
  const Case cases[] = {
      {"nothing", [](WriteTxn&) {}, false},
      {"reads only", [&](WriteTxn& t) { (void)text.chunks(t), (void)root.entries(t); }, false},
      {"a removal of nothing", [&](WriteTxn& t) { must(root.remove(t, "absent")); must(text.remove(t, 1, 0)); }, false},
      {"formatting to what is there", [&](WriteTxn& t) { must(text.format(t, 0, 3, {{"b", true}, {"i", nullptr}})); },
       false},
      {"a failed write", [&](WriteTxn& t) { EXPECT_FALSE(text.insert(t, 9, "x").ok()); }, false},
      {"an empty insertion", [&](WriteTxn& t) { must(text.insert(t, 0, "")); }, false},
      {"an insertion", [&](WriteTxn& t) { must(text.insert(t, 0, "x")); }, true},
      {"several writes", [&](WriteTxn& t) { must(text.insert(t, 0, "x")); must(root.insert(t, "k", 1)); }, true},
      {"formatting", [&](WriteTxn& t) { must(text.format(t, 0, 1, {{"i", true}})); }, true},
      {"a removal", [&](WriteTxn& t) { must(text.remove(t, 0, 1)); }, true},
      {"a key removed", [&](WriteTxn& t) { must(root.remove(t, "k")); }, true},
  };
  for (const Case& c : cases) {
    heard.clear();
    {
      auto txn = *doc.write(c.name);
      c.edit(txn);
    }
    ASSERT_EQ(heard.size(), 1u) << c.name;
    EXPECT_EQ(heard[0], std::make_pair(std::string(c.name), c.changed));
  }
  heard.clear();
  { auto txn = doc.read(); }
  EXPECT_TRUE(heard.empty());
}

TEST(Doc, OneWriteTransactionAtATime) {
  Doc doc("g", kClient);
  std::optional<CrdtError> inner;
  Subscription sub = doc.observe_updates([&](const CommitInfo&) {
    // The outer transaction still counts as open while observers run. If this write could open,
    // its own commit could call the observer again.
    auto r = doc.write("observer");
    if (!r.ok()) inner = r.error();
  });
  {
    auto txn = *doc.write("a");
    auto second = doc.write("b");
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().message, "a write transaction is already open");
  }
  ASSERT_TRUE(inner.has_value());
  EXPECT_EQ(inner->code, CrdtError::Code::transaction_open);
  EXPECT_TRUE(doc.write("c").ok());
}

// Deep observers: what each committed transaction reports as (path, keys).
class DeepObserver : public ::testing::Test {
 protected:
  using Seen = std::vector<std::pair<std::string, std::string>>;

  // Builds the tree whose paths the tests name: comments holds the map c1 with inner inside it,
  // and the text body, which reads a, embed, b. The embed is at index 1, hence the path /body/1.
  void SetUp() override {
    auto txn = *doc.write("setup");
    record = *comments.insert_map(txn, "c1");
    must(record->insert(txn, "done", false));
    inner = *record->insert_map(txn, "inner");
    body = *comments.insert_text(txn, "body");
    must(body->insert(txn, 0, "ab"));
    embed = *body->insert_embed(txn, 1);
  }

  // Flattens an event into two strings. Path steps are map keys or, inside a text, an index; an
  // event on the observed map itself has an empty path. The vector is held by reference, so the
  // tests declare it before the Subscription to make it outlive the callback.
  Map::DeepObserver recorder(Seen& seen) {
    return [&seen](const Txn&, std::span<const Event> events) {
      for (const Event& e : events) {
        std::string path;
        for (const auto& s : e.path) {
          path += "/" + (std::holds_alternative<std::string>(s) ? std::get<std::string>(s)
                                                                 : std::to_string(std::get<uint32_t>(s)));
        }
        std::string keys = e.is_map() ? "" : "text";
        for (const auto& k : e.keys) keys += (keys.empty() ? "" : ",") + k;
        seen.emplace_back(path, keys);
      }
    };
  }

  Doc doc{"g", kClient};
  Map comments = doc.root_map("comments");
  std::optional<Map> record, inner, embed;
  std::optional<Text> body;
};

TEST_F(DeepObserver, ReportsEachChangedTypeWithItsPath) {
  Seen seen;
  Subscription sub = comments.observe_deep(doc.read(), "structured-export-comment-writes", recorder(seen));
  struct Case {
    const char* name;
    std::function<void(WriteTxn&)> edit;
    Seen seen;
  };
  // Order matters here. The embed case comes before the one that inserts z at the start of the
  // text, since after that the embed sits at index 2. The last case replaces c1, which kills
  // record and inner, so the cases that write to them come first. The key x, inserted and removed
  // in one transaction, is still reported.
  const Case cases[] = {
      {"a read-only transaction", [](WriteTxn&) {}, {}},
      {"a root key", [&](WriteTxn& t) { must(comments.insert(t, "c2", 1)); }, {{"", "c2"}}},
      {"an entry of a record", [&](WriteTxn& t) { must(record->insert(t, "done", true)); }, {{"/c1", "done"}}},
      {"deeper", [&](WriteTxn& t) { must(inner->insert(t, "x", 1)); must(inner->remove(t, "x")); }, {{"/c1/inner", "x"}}},
      {"an embed in a text", [&](WriteTxn& t) { must(embed->insert(t, "k", 1)); }, {{"/body/1", "k"}}},
      {"the text itself", [&](WriteTxn& t) { must(body->insert(t, 0, "z")); }, {{"/body", "text"}}},
      {"a new record shows as its key only",
       [&](WriteTxn& t) {
         // The write to author gets no event of its own: the whole map is new, and the key c3 at
         // its parent covers it.
         auto fresh = *comments.insert_map(t, "c3");
         must(fresh.insert(t, "author", "a"));
       },
       {{"", "c3"}}},
      {"a record replaced, then written through its old handle",
       [&](WriteTxn& t) {
         must(comments.insert(t, "c1", 0));
         EXPECT_FALSE(record->insert(t, "done", 1).ok());
       },
       {{"", "c1"}}},
  };
  for (const Case& c : cases) {
    seen.clear();
    {
      auto txn = *doc.write("w");
      c.edit(txn);
    }
    EXPECT_EQ(seen, c.seen) << c.name;
  }
}

// The changed types' keys are gathered apart from the types: many maps written in one
// transaction, their keys interleaved and repeated, each report their own in byte order, once,
// with the key that names them in the path (many named types, made between many roots).
TEST_F(DeepObserver, ManyMapsWrittenInOneTransactionReportTheirOwnKeys) {
  std::vector<Map> maps;
  {
    auto txn = *doc.write("setup");
    for (int i = 0; i < 40; ++i) {
      doc.root_map("root " + std::to_string(i));
      maps.push_back(*comments.insert_map(txn, "m" + std::to_string(i)));
    }
  }
  Seen seen;
  Subscription sub = comments.observe_deep(doc.read(), "k", recorder(seen));
  {
    auto txn = *doc.write("w");
    // Rounds 0, 1 and 2 write k2, k1 and k0, with k1 again in each round. Odd maps skip round 2,
    // so k0 is missing from theirs.
    for (int round = 0; round < 3; ++round) {
      for (size_t i = 0; i < maps.size(); ++i) {
        if (i % 2 == 1 && round == 2) continue;
        must(maps[i].insert(txn, "k" + std::to_string(2 - round), round));
        must(maps[i].insert(txn, "k1", round));
      }
    }
    // Removing k1 is one more change to a key already written, so map 5 reports the same keys as
    // the other odd maps.
    must(maps[5].remove(txn, "k1"));
  }
  Seen expected;
  for (size_t i = 0; i < maps.size(); ++i)
    expected.emplace_back("/m" + std::to_string(i), i % 2 == 1 ? "k1,k2" : "k0,k1,k2");
  // Sorting leaves the order between maps open; as strings, /m10 comes before /m2. The keys inside
  // an event were joined earlier, so their order is still checked.
  std::sort(seen.begin(), seen.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seen, expected);
  auto txn = doc.read();
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(std::get<std::string>(txn.root_map("root " + std::to_string(i))->identity(txn)),
              "root " + std::to_string(i));
  }
}

// Within one map a name holds a single observer, so the second registration takes the place of the
// first. write_done sets done to true each time, and writing an equal value still counts as a
// change, which is why the counts grow.
TEST_F(DeepObserver, RegisteringAgainReplacesAndDroppingUnsubscribes) {
  Seen first, second, other;
  Subscription a = comments.observe_deep(doc.read(), "k", recorder(first));
  Subscription b = comments.observe_deep(doc.read(), "k", recorder(second));
  Subscription c = record->observe_deep(doc.read(), "k", recorder(other));  // another map: its own key space
  auto write_done = [&] {
    auto txn = *doc.write("w");
    must(record->insert(txn, "done", true));
  };
  write_done();
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, (Seen{{"/c1", "done"}}));
  EXPECT_EQ(other, (Seen{{"", "done"}}));
  a.reset();  // the replaced handle no longer unsubscribes anything
  write_done();
  EXPECT_EQ(second.size(), 2u);
  b = Subscription();
  c.reset();
  write_done();
  EXPECT_EQ(second.size(), 2u);
  EXPECT_EQ(other.size(), 2u);
  EXPECT_FALSE(b.active());
}

TEST(Doc, AnObserverUnsubscribedByAnotherDuringACommitIsNotCalled) {
  Doc doc("g", kClient);
  int second_calls = 0;
  Subscription second;
  // Depends on observers being called in the order they were registered: first runs and drops
  // second while the commit is still notifying.
  Subscription first = doc.observe_updates([&](const CommitInfo&) { second.reset(); });
  second = doc.observe_updates([&](const CommitInfo&) { ++second_calls; });
  { auto txn = *doc.write("w"); }
  EXPECT_EQ(second_calls, 0);
}

// The document is destroyed before its subscriptions. They turn inactive by themselves, and a
// reset after that has nothing left to do.
TEST(Doc, SubscriptionsMayOutliveTheirDocument) {
  Subscription updates, deep;
  {
    Doc doc("g", kClient);
    updates = doc.observe_updates([](const CommitInfo&) {});
    deep = doc.root_map("r").observe_deep(doc.read(), "k", [](const Txn&, std::span<const Event>) {});
    EXPECT_TRUE(updates.active());
  }
  EXPECT_FALSE(updates.active());
  updates.reset();
}

// The types die in different ways: replaced under their key, inside a map that is replaced, or
// removed as an embed. Their handles then behave alike: reads come back empty and writes give an
// error.
TEST_F(TextTest, HandlesOfRemovedAndReplacedTypesReadNothingAndRefuseWrites) {
  auto txn = write();
  Map old_map = *stories.insert_map(txn, "m");
  Map grandchild = *old_map.insert_map(txn, "g");
  Text in_grandchild = *grandchild.insert_text(txn, "t");
  must(text.insert(txn, 0, "abc"));
  Map embed = *text.insert_embed(txn, 1);
  must(embed.insert(txn, "k", 1));
  Text old_text = text;

  must(stories.insert(txn, "m", "replaced"));  // the map and all inside it are deleted
  // With the embed put in at 1 the text reads a, embed, b, c, so removing one unit at 1 takes just
  // the embed.
  must(text.remove(txn, 1, 1));                 // the embed is deleted
  must(stories.insert_text(txn, "body"));       // the text is replaced by a new one

  for (Map m : {old_map, grandchild, embed}) {
    EXPECT_TRUE(m.deleted(txn));
    EXPECT_EQ(m.len(txn), 0u);
    EXPECT_FALSE(m.get(txn, "k"));
    EXPECT_TRUE(m.entries(txn).empty());
    m.visit_entries(txn, [](std::string_view k, const Entry&) { ADD_FAILURE() << "visited " << k; });
    m.visit_values(txn, [](std::string_view k, const Value&) { ADD_FAILURE() << "visited " << k; });
    EXPECT_EQ(m.insert(txn, "k", 2).error().code, CrdtError::Code::type_deleted);
    EXPECT_FALSE(m.insert_map(txn, "x").ok());
    EXPECT_FALSE(m.observe_deep(txn, "k", [](const Txn&, std::span<const Event>) {}).active());
  }
  for (Text t : {old_text, in_grandchild}) {
    EXPECT_TRUE(t.deleted(txn));
    EXPECT_EQ(t.len(txn), 0u);
    EXPECT_TRUE(t.chunks(txn).empty());
    EXPECT_FALSE(t.relative_position(txn, 0, Assoc::after));
    EXPECT_FALSE(t.splits_surrogate_pair(txn, 1));
    EXPECT_EQ(t.insert(txn, 0, "x").error().message, "the shared type was deleted");
    EXPECT_FALSE(t.insert_embed(txn, 0).ok());
    EXPECT_FALSE(t.remove(txn, 0, 1).ok());
    EXPECT_FALSE(t.format(txn, 0, 1, {{"b", true}}).ok());
  }
  // A handle of another document.
  Doc other("other", kClient);
  auto other_txn = *other.write("o");
  // The write is refused with a code of its own, while the read simply finds nothing.
  EXPECT_EQ(stories.insert(other_txn, "k", 1).error().code, CrdtError::Code::foreign_handle);
  EXPECT_FALSE(stories.get(other_txn, "body"));
}

// Work that recursed once per level would need a stack hundreds of thousands of frames deep. Even
// steps add one map; odd steps add a text and an embed in it, so the first chain goes 300000
// levels below top.
TEST(Doc, DeepNestingIsRemovedAndDroppedWithoutRecursion) {
  Doc doc("g", kClient);
  Map root = doc.root_map("r");
  auto txn = *doc.write("o");
  Map at = *root.insert_map(txn, "m");
  // A second handle, since at moves down with each step. Checking both ends shows that the
  // deletion reached the bottom.
  const Map top = at;
  for (int i = 0; i < 200000; ++i) {
    if (i % 2 == 0) {
      at = *at.insert_map(txn, "m");
    } else {
      Text t = *at.insert_text(txn, "t");
      at = *t.insert_embed(txn, 0);
    }
  }
  must(root.remove(txn, "m"));
  EXPECT_TRUE(at.deleted(txn));
  EXPECT_TRUE(top.deleted(txn));
  Map again = *root.insert_map(txn, "n");
  for (int i = 0; i < 200000; ++i) again = *again.insert_map(txn, "m");
  // The document drops this one whole at the end of the test.
}

}  // namespace
}  // namespace qmd::crdt::doc_test
