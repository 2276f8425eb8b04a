#include "base/split_across_cores.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace qmd::split_across_cores_test {
namespace {

// The pieces cover the range once, in order, the inner cuts on the alignment, and there are
// never more of them than the cores, the limit or the minimum length allow.
TEST(SplitAcrossCores, PiecesCoverTheRangeOnce) {
  const size_t cores = usable_cores();
  struct Case {
    size_t size, min_piece, most, align;
  };
  for (const Case& c : {Case{0, 1, 4, 1}, Case{10, 100, 4, 1}, Case{1000, 100, 4, 1}, Case{1000, 100, 3, 64},
                        Case{4096 * 9 + 5, 4096, 4, 4096}, Case{7, 1, 16, 1}}) {
    std::mutex m;
    std::vector<std::array<size_t, 3>> seen;
    const size_t pieces = split_across_cores(c.size, c.min_piece, c.most, [&](size_t begin, size_t end, size_t i) {
      std::lock_guard lock(m);
      seen.push_back({i, begin, end});
    }, c.align);
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), pieces) << c.size;
    EXPECT_LE(pieces, std::max<size_t>({1, std::min({c.most, cores, c.size / c.min_piece})})) << c.size;
    size_t at = 0;
    for (const auto& [i, begin, end] : seen) {
      EXPECT_EQ(begin, at) << c.size << " piece " << i;
      if (i + 1 < pieces) EXPECT_EQ(end % c.align, 0u) << c.size << " piece " << i;
      at = end;
    }
    EXPECT_EQ(at, c.size);
  }
}

}  // namespace
}  // namespace qmd::split_across_cores_test
