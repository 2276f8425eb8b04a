#include "base/prefault.hpp"

#include <cstdint>

#include "base/split_across_cores.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qmd {

namespace {

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
// A refusal (an old kernel, memory running out) leaves the pages to fault in one by one.
void populate(uintptr_t first, uintptr_t last) {
  if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}
#endif

}  // namespace

void prefault_for_writing([[maybe_unused]] void* data, [[maybe_unused]] size_t size) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  // Below this the faults are few and the call would cost more than it saves.
  constexpr size_t kWorthwhile = size_t{1} << 20;
  if (size < kWorthwhile) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  if (page == 0 || (page & (page - 1)) != 0) return;
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t last = (start + size) & ~(page - 1);
  if (last <= first) return;
  // The kernel clears and charges each page, which takes longer than writing it: the pieces of
  // a buffer of many megabytes are mapped on several cores at once.
  constexpr size_t kPieceBytes = size_t{8} << 20;
  split_across_cores(last - first, kPieceBytes, 4, [&](size_t begin, size_t end, size_t) { populate(first + begin, first + end); }, page);
#endif
}

}  // namespace qmd
