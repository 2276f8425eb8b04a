// Records packed into shared slabs: each lives as long as its holders, apart from the maker and
// from its neighbours, and every slab goes back with the last of its records (the sanitizer run
// checks that none is leaked or freed early).
#include "docx_read/record_slabs.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qmd::docx::record_slabs_test {
namespace {

// Counts the live records, so a release that skips a destructor or runs one twice shows.
struct Counted {
  explicit Counted(std::atomic<int>* live, std::string text) : live(live), text(std::move(text)) { ++*live; }
  Counted(const Counted&) = delete;
  ~Counted() { --*live; }
  std::atomic<int>* live;
  std::string text;
};

struct Large {
  char bytes[20000];
};

TEST(RecordSlabs, RecordsOutliveTheMakerAndGoInAnyOrder) {
  // Enough records to fill many slabs, released from both ends and the middle; each one is
  // checked to still hold its own value after its neighbours are gone.
  const struct {
    const char* name;
    size_t count;
  } cases[] = {{"none", 0}, {"one", 1}, {"within the first slab", 10}, {"many slabs", 5000}};
  for (const auto& c : cases) {
    std::atomic<int> live = 0;
    std::vector<std::shared_ptr<const Counted>> records;
    {
      RecordSlabs slabs;
      for (size_t i = 0; i < c.count; ++i) {
        records.push_back(slabs.make_shared<Counted>(&live, "record " + std::to_string(i)));
      }
    }
    EXPECT_EQ(live, static_cast<int>(c.count)) << c.name;
    for (size_t i = 0; i < records.size(); i += 2) records[i].reset();
    for (size_t i = 1; i < records.size(); i += 2) {
      EXPECT_EQ(records[i]->text, "record " + std::to_string(i)) << c.name;
    }
    for (size_t i = records.size(); i-- > 0;) records[i].reset();
    EXPECT_EQ(live, 0) << c.name;
  }
}

TEST(RecordSlabs, ARecordLargerThanASlabGetsOneOfItsSize) {
  RecordSlabs slabs;
  auto small = slabs.make_shared<int>(7);
  auto large = slabs.make_shared<Large>();
  large->bytes[sizeof(large->bytes) - 1] = 'x';
  auto after = slabs.make_shared<int>(8);
  EXPECT_EQ(*small, 7);
  EXPECT_EQ(large->bytes[sizeof(large->bytes) - 1], 'x');
  EXPECT_EQ(*after, 8);
}

TEST(RecordSlabs, WeakHoldersAndOtherThreadsReleaseSafely) {
  std::atomic<int> live = 0;
  std::vector<std::shared_ptr<Counted>> records;
  std::weak_ptr<Counted> watcher;
  {
    RecordSlabs slabs;
    for (int i = 0; i < 2000; ++i) records.push_back(slabs.make_shared<Counted>(&live, "r"));
    watcher = records.back();
  }
  // Half on another thread while this one releases the rest: the slab counts are shared.
  std::vector<std::shared_ptr<Counted>> theirs(records.begin(), records.begin() + 1000);
  records.erase(records.begin(), records.begin() + 1000);
  std::thread other([moved = std::move(theirs)]() mutable { moved.clear(); });
  records.pop_back();
  EXPECT_TRUE(watcher.expired());
  records.clear();
  other.join();
  EXPECT_EQ(live, 0);
  EXPECT_EQ(watcher.lock(), nullptr);
}

}  // namespace
}  // namespace qmd::docx::record_slabs_test
