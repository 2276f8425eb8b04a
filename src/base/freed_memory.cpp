/*
 * Keeps process-wide hooks, installed from outside, through which freed memory goes back to the
 * system, and runs them on request or around a scope. The hooks are atomics, so one thread may
 * install them while others call. Page advice at the end works without any hook.
 */
#include "base/freed_memory.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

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
  // The end is stored first, so a thread that sees the new beginning also sees its end.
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

std::byte* hand_back_pages(std::byte* begin, size_t bytes) noexcept {
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, 10000 bytes from address 5000 cover only the page from 8192 to 12288.
  const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(begin) + bytes) / page * page;
  if (end <= first) return reinterpret_cast<std::byte*>(first);
  // Only advice: pages it fails to hand back simply stay.
  madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
  return reinterpret_cast<std::byte*>(end);
}

}  // namespace qmd
