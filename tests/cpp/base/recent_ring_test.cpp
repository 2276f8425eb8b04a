#include "base/recent_ring.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qmd::recent_ring_test {
namespace {

struct Entry {
  int key = 0;
  std::string value;
};

auto key_is(int key) {
  return [key](const Entry& e) { return e.key == key; };
}

std::vector<int> keys_in_slot_order(const RecentRing<Entry, 3>& ring) {
  std::vector<int> keys;
  ring.find_if([&](const Entry& e) {
    keys.push_back(e.key);
    return false;
  });
  return keys;
}

// Past its size the ring goes over its oldest entry, slot after slot: what was written over is
// no longer found, what was kept since is, and the reference `keep` gives is the slot the next
// lookup finds.
TEST(RecentRing, WrapsOverItsOldestEntries) {
  RecentRing<Entry, 3> ring;
  EXPECT_EQ(ring.find_if(key_is(0)), nullptr);  // slots not yet taken are never read
  for (int key = 1; key <= 3; ++key) ring.keep({key, std::to_string(key)});
  EXPECT_EQ(ring.size(), 3u);
  EXPECT_EQ(keys_in_slot_order(ring), (std::vector<int>{1, 2, 3}));

  Entry& kept = ring.keep({4, "four"});
  EXPECT_EQ(ring.size(), 3u);
  EXPECT_EQ(ring.find_if(key_is(1)), nullptr);
  EXPECT_EQ(ring.find_if(key_is(4)), &kept);
  EXPECT_EQ(keys_in_slot_order(ring), (std::vector<int>{4, 2, 3}));

  kept.value = "changed in place";
  EXPECT_EQ(ring.find_if(key_is(4))->value, "changed in place");

  for (int key = 5; key <= 9; ++key) ring.keep({key, std::to_string(key)});
  EXPECT_EQ(keys_in_slot_order(ring), (std::vector<int>{7, 8, 9}));
  for (int gone = 1; gone <= 6; ++gone) EXPECT_EQ(ring.find_if(key_is(gone)), nullptr) << gone;
  for (int key = 7; key <= 9; ++key) EXPECT_EQ(ring.find_if(key_is(key))->value, std::to_string(key)) << key;
}

// Of entries the predicate accepts alike, find_if gives the first in slot order and
// find_newest_if the last one kept, before and after the ring wraps.
TEST(RecentRing, EachLookupOrderFindsItsOwnMatch) {
  const auto even = [](const Entry& e) { return e.key % 2 == 0; };
  RecentRing<Entry, 3> ring;
  ring.keep({2, "a"});
  ring.keep({4, "b"});
  EXPECT_EQ(ring.find_if(even)->value, "a");
  EXPECT_EQ(ring.find_newest_if(even)->value, "b");
  EXPECT_EQ(ring.find_newest_if(key_is(3)), nullptr);

  ring.keep({5, "c"});
  ring.keep({6, "d"});  // over "a": slots now hold d, b, c
  EXPECT_EQ(ring.find_if(even)->value, "d");
  EXPECT_EQ(ring.find_newest_if(even)->value, "d");
  ring.keep({8, "e"});  // over "b": slots hold d, e, c
  EXPECT_EQ(ring.find_if(even)->value, "d");
  EXPECT_EQ(ring.find_newest_if(even)->value, "e");

  const RecentRing<Entry, 3>& held = ring;
  EXPECT_EQ(held.find_newest_if(key_is(5))->value, "c");
}

// An entry written over is destroyed then, and the rest when the ring goes: nothing is kept
// alive by a slot the ring no longer reads.
TEST(RecentRing, ReleasesWhatItWritesOver) {
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  std::weak_ptr<int> watch_first = first;
  std::weak_ptr<int> watch_second = second;
  {
    RecentRing<std::shared_ptr<int>, 1> ring;
    ring.keep(std::move(first));
    ring.keep(std::move(second));
    EXPECT_TRUE(watch_first.expired());
    EXPECT_FALSE(watch_second.expired());
  }
  EXPECT_TRUE(watch_second.expired());
}

// A copy holds the same entries in the same slots and goes on wrapping where the original would;
// a moved ring, and one assigned over, hold what they were given and nothing of before.
TEST(RecentRing, CopiesKeepTheSlotsAndTheNextToGo) {
  RecentRing<Entry, 3> ring;
  for (int key = 1; key <= 4; ++key) ring.keep({key, std::to_string(key)});  // slots: 4, 2, 3
  RecentRing<Entry, 3> copy(ring);
  copy.keep({5, "5"});  // over 2, as in the original
  EXPECT_EQ(keys_in_slot_order(copy), (std::vector<int>{4, 5, 3}));
  EXPECT_EQ(keys_in_slot_order(ring), (std::vector<int>{4, 2, 3}));

  RecentRing<Entry, 3> moved(std::move(copy));
  EXPECT_EQ(keys_in_slot_order(moved), (std::vector<int>{4, 5, 3}));
  RecentRing<Entry, 3> assigned;
  assigned.keep({9, "9"});
  assigned = ring;
  EXPECT_EQ(keys_in_slot_order(assigned), (std::vector<int>{4, 2, 3}));
  assigned = std::move(moved);
  assigned.keep({6, "6"});
  EXPECT_EQ(keys_in_slot_order(assigned), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(assigned.find_if(key_is(5))->value, "5");

  RecentRing<Entry, 3> partial;
  partial.keep({1, "1"});
  RecentRing<Entry, 3> partial_copy(partial);
  partial_copy.keep({2, "2"});  // into the next free slot, not over the first
  EXPECT_EQ(keys_in_slot_order(partial_copy), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace qmd::recent_ring_test
