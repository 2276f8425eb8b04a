// A Document's borrow flag: any number of shared holders or one exclusive holder, and nobody
// waits. A refused take is an error the caller raises at once, so a writer that meets a long
// read running on another thread fails instead of blocking with the interpreter lock released.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <string_view>

namespace qmd::document {

enum class BorrowRefusal : uint8_t {
  AlreadyBorrowed,         // an exclusive take met any holder
  AlreadyMutablyBorrowed,  // a shared take met the exclusive holder
};

inline std::string_view borrow_refusal_message(BorrowRefusal r) {
  return r == BorrowRefusal::AlreadyBorrowed ? "Already borrowed" : "Already mutably borrowed";
}

class BorrowFlag {
 public:
  static constexpr uint64_t kFree = 0;
  static constexpr uint64_t kExclusive = std::numeric_limits<uint64_t>::max();

  // False when the flag is held exclusively.
  bool try_share() noexcept {
    uint64_t seen = state_.load(std::memory_order_relaxed);
    do {
      // One below exclusive is as many readers as the counter holds; refusing there keeps
      // the count from ever reading as exclusive.
      if (seen >= kExclusive - 1) return false;
    } while (!state_.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire,
                                           std::memory_order_relaxed));
    return true;
  }
  void release_shared() noexcept { state_.fetch_sub(1, std::memory_order_release); }

  bool try_exclusive() noexcept {
    uint64_t expected = kFree;
    return state_.compare_exchange_strong(expected, kExclusive, std::memory_order_acquire,
                                          std::memory_order_relaxed);
  }
  void release_exclusive() noexcept { state_.store(kFree, std::memory_order_release); }

  uint64_t raw() const noexcept { return state_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> state_{kFree};
};

}  // namespace qmd::document
