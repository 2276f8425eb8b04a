#include "base/freed_memory.hpp"

#include <atomic>

namespace qmd {

namespace {
std::atomic<MemoryRelease> memory_release{nullptr};
}  // namespace

void set_memory_release(MemoryRelease release) noexcept { memory_release.store(release, std::memory_order_release); }

void release_freed_memory() noexcept {
  if (const MemoryRelease release = memory_release.load(std::memory_order_acquire)) release();
}

}  // namespace qmd
