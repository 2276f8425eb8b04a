// What one face's character map said about the characters asked of it so far.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace qmd::text {

struct CoverageRecord {
  bool covered = false;
  uint16_t glyph = 0;
};

// At most kMaxEntries characters, emptied whole when one more would not fit, never evicted entry
// by entry. Open addressing over one block that doubles up to twice the entry limit: a repeated
// character costs one probe sequence and no allocation.
class CoverageCache {
 public:
  static constexpr size_t kMaxEntries = 8192;

  std::optional<CoverageRecord> find(char32_t c) const;
  // Stores the record of `c`, replacing one it holds; a new character when the cache is full
  // empties it first. Memory exhaustion leaves the record uncached (a cache never fails).
  void store(char32_t c, CoverageRecord record) noexcept;
  size_t size() const { return size_; }
  // Character-map lookups made for this face: misses of the cache.
  uint64_t lookups() const { return lookups_; }
  void count_lookup() { ++lookups_; }

 private:
  size_t slot_of(char32_t c) const;
  bool grow() noexcept;

  // Each slot holds the character + 1 (0 marks an empty slot) and the record packed beside it.
  struct Slot {
    uint32_t key = 0;
    uint16_t glyph = 0;
    bool covered = false;
  };
  std::unique_ptr<Slot[]> slots_;
  size_t capacity_ = 0;  // a power of two, at most 2 * kMaxEntries
  size_t size_ = 0;
  uint64_t lookups_ = 0;
};

}  // namespace qmd::text
