#include "base/prefault.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qmd {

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
  // A refusal (an old kernel, memory running out) leaves the pages to fault in one by one.
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

}  // namespace qmd
