#include "base/freed_memory.hpp"

#include <atomic>

namespace qmd {

namespace {
std::atomic<MemoryRelease> memory_release{nullptr};
std::atomic<MemoryRelease> burst_begin{nullptr};
std::atomic<MemoryRelease> burst_end{nullptr};
}  // namespace

void set_memory_release(MemoryRelease release) noexcept { memory_release.store(release, std::memory_order_release); }

void release_freed_memory() noexcept {
  if (const MemoryRelease release = memory_release.load(std::memory_order_acquire)) release();
}

void set_frees_handed_back(MemoryRelease begin, MemoryRelease end) noexcept {
  burst_end.store(end, std::memory_order_release);
  burst_begin.store(begin, std::memory_order_release);
}

FreesHandedBack::FreesHandedBack() noexcept {
  if (const MemoryRelease begin = burst_begin.load(std::memory_order_acquire)) {
    end_ = burst_end.load(std::memory_order_acquire);
    begin();
  }
}

FreesHandedBack::~FreesHandedBack() {
  if (end_ != nullptr) end_();
}

}  // namespace qmd
