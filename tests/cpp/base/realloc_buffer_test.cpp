#include "base/realloc_buffer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace qmd::realloc_buffer_test {
namespace {

struct Record {
  uint32_t a;
  uint64_t b;
};

// Records written one by one and in runs keep their values across many growths, through a move
// and after a release.
TEST(ReallocBuffer, KeepsItsRecordsAsItGrows) {
  ReallocBuffer<Record> buffer;
  constexpr uint32_t kCount = 100000;
  for (uint32_t i = 0; i < kCount; ++i) {
    Record& r = buffer.emplace_back(Record{i, uint64_t{i} * 3});
    EXPECT_EQ(&r, &buffer.back());
  }
  const Record tail[] = {{7, 8}, {9, 10}};
  buffer.append(tail, 2);
  buffer.append(nullptr, 0);
  ASSERT_EQ(buffer.size(), kCount + 2);
  EXPECT_GE(buffer.capacity(), buffer.size());
  for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(buffer[i].b, uint64_t{i} * 3) << i;
  EXPECT_EQ(buffer.back().b, 10u);

  ReallocBuffer<Record> moved(std::move(buffer));
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(moved.size(), kCount + 2);
  moved.resize(kCount + 5);  // never lengthens
  EXPECT_EQ(moved.size(), kCount + 2);
  moved.resize(1);
  EXPECT_EQ(moved.end() - moved.begin(), 1);
  EXPECT_EQ(moved[0].a, 0u);
  moved.release();
  EXPECT_EQ(moved.capacity(), 0u);
  moved.push_back(Record{5, 6});
  EXPECT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].a, 5u);
}

}  // namespace
}  // namespace qmd::realloc_buffer_test
