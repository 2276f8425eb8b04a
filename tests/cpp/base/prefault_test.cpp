#include "base/prefault.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <utility>

namespace qmd::prefault_test {
namespace {

// Mapping pages ahead changes nothing that is written in them, wherever the range starts and
// ends within its pages, and a small or empty range is left alone.
TEST(Prefault, KeepsWhatTheBufferHolds) {
  // Large enough to be mapped in pieces on several threads.
  constexpr size_t kSize = (size_t{33} << 20) + 5;
  auto buffer = std::make_unique<unsigned char[]>(kSize);
  for (size_t i = 0; i < kSize; ++i) buffer[i] = static_cast<unsigned char>(i * 7 + 1);
  for (const auto& [from, size] : {std::pair<size_t, size_t>{0, kSize}, {1, kSize - 3}, {4095, size_t{2} << 20},
                                   {7, size_t{17} << 20}, {100, 10}, {0, 0}}) {
    prefault_for_writing(buffer.get() + from, size);
  }
  for (size_t i = 0; i < kSize; ++i) ASSERT_EQ(buffer[i], static_cast<unsigned char>(i * 7 + 1)) << i;
  prefault_for_writing(nullptr, 0);
}

}  // namespace
}  // namespace qmd::prefault_test
