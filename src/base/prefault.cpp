#include "base/prefault.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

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
  constexpr uintptr_t kPieceBytes = uintptr_t{8} << 20;
  constexpr unsigned kMostPieces = 4;
  const size_t pieces = std::min<size_t>({(last - first) / kPieceBytes, kMostPieces, std::thread::hardware_concurrency()});
  if (pieces < 2) return populate(first, last);
  const uintptr_t piece = ((last - first) / pieces) & ~(page - 1);
  try {
    std::vector<std::jthread> helpers;
    helpers.reserve(pieces - 1);
    for (size_t i = 1; i < pieces; ++i) {
      const uintptr_t from = first + i * piece;
      const uintptr_t to = i + 1 < pieces ? from + piece : last;
      helpers.emplace_back([from, to] { populate(from, to); });
    }
    populate(first, first + piece);
  } catch (const std::exception&) {  // no thread to be had, or no room for the list: mapped here
    populate(first, last);
  }
#endif
}

}  // namespace qmd
