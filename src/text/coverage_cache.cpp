#include "text/coverage_cache.hpp"

#include <new>

namespace qmd::text {

namespace {

constexpr size_t kFirstCapacity = 64;
constexpr size_t kLastCapacity = 2 * CoverageCache::kMaxEntries;

}  // namespace

size_t CoverageCache::slot_of(char32_t c) const {
  // Fibonacci hashing: characters of one script are neighbours, and the multiply spreads them.
  return static_cast<size_t>((uint64_t(c) * 0x9E3779B97F4A7C15ull) >> 40) & (capacity_ - 1);
}

std::optional<CoverageRecord> CoverageCache::find(char32_t c) const {
  if (capacity_ == 0) return std::nullopt;
  const uint32_t key = static_cast<uint32_t>(c) + 1;
  for (size_t i = slot_of(c);; i = (i + 1) & (capacity_ - 1)) {
    const Slot& slot = slots_[i];
    if (slot.key == key) return CoverageRecord{slot.covered, slot.glyph};
    if (slot.key == 0) return std::nullopt;
  }
}

bool CoverageCache::grow() noexcept {
  const size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
  std::unique_ptr<Slot[]> slots(new (std::nothrow) Slot[capacity]);
  if (!slots) return false;
  std::unique_ptr<Slot[]> old = std::move(slots_);
  const size_t old_capacity = capacity_;
  slots_ = std::move(slots);
  capacity_ = capacity;
  for (size_t i = 0; i < old_capacity; ++i) {
    if (old[i].key == 0) continue;
    size_t j = slot_of(old[i].key - 1);
    while (slots_[j].key != 0) j = (j + 1) & (capacity_ - 1);
    slots_[j] = old[i];
  }
  return true;
}

void CoverageCache::store(char32_t c, CoverageRecord record) noexcept {
  // Characters beyond Unicode are never asked by callers; they are answered, not cached.
  if (c > 0x10FFFF) return;
  const uint32_t key = static_cast<uint32_t>(c) + 1;
  if (capacity_ != 0) {
    for (size_t i = slot_of(c);; i = (i + 1) & (capacity_ - 1)) {
      if (slots_[i].key == key) {
        slots_[i] = Slot{key, record.glyph, record.covered};
        return;
      }
      if (slots_[i].key == 0) break;
    }
  }
  if (size_ >= kMaxEntries) {
    for (size_t i = 0; i < capacity_; ++i) slots_[i] = Slot{};
    size_ = 0;
  }
  // Keep the load at one half or below, so probe sequences stay short.
  if ((size_ + 1) * 2 > capacity_ && capacity_ < kLastCapacity && !grow()) return;
  size_t i = slot_of(c);
  while (slots_[i].key != 0) i = (i + 1) & (capacity_ - 1);
  slots_[i] = Slot{key, record.glyph, record.covered};
  ++size_;
}

}  // namespace qmd::text
