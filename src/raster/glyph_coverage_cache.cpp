#include "raster/glyph_coverage_cache.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <type_traits>

#include "base/name_hash.hpp"

namespace qmd::raster {

namespace {

static_assert(std::has_unique_object_representations_v<GlyphCoverageKey>, "a key hashes and compares as its bytes");

// A record's header in the pool, copied in and out as bytes: the pool holds no objects.
struct RecordHeader {
  GlyphCoverageKey key;
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
};
// Records start at multiples of this, so that a slot's 32-bit place reaches a pool of 32 GiB.
constexpr size_t kRecordAlign = 8;
static_assert(sizeof(RecordHeader) % kRecordAlign == 0);
constexpr size_t kMaxPoolBytes = (size_t{std::numeric_limits<uint32_t>::max()} - 1) * kRecordAlign;

// The tag of the keyed hash: a display list chooses the glyphs and transforms, and must not be
// able to make every key probe the same run of slots.
uint32_t tag_of(const GlyphCoverageKey& key) {
  return static_cast<uint32_t>(name_hash(std::string_view(reinterpret_cast<const char*>(&key), sizeof key)) >> 32);
}

// The pool's first size: pages of text at a few sizes fill a generation slowly.
constexpr size_t kFirstPoolBytes = size_t{256} << 10;
// The index's first size, in slots: a page of one size of text needs some thousands of entries.
constexpr size_t kFirstSlots = 4096;

}  // namespace

GlyphCoverageKey GlyphCoverageKey::of(text::FontId face, uint32_t glyph, const Transform& rest) {
  GlyphCoverageKey key;
  key.face = face;
  key.glyph = glyph;
  const float parts[6] = {rest.sx, rest.ky, rest.kx, rest.sy, rest.tx, rest.ty};
  for (size_t i = 0; i < 6; ++i) key.rest[i] = std::bit_cast<uint32_t>(parts[i]);
  return key;
}

GlyphCoverageCache::GlyphCoverageCache(GlyphCoverageLimits limits)
    : generation_entries_(std::min<size_t>(limits.entries / 2, uint32_t{1} << 30)),
      generation_bytes_(std::min(limits.bytes / 2, kMaxPoolBytes)),
      slot_count_(std::bit_ceil(std::max<size_t>(2 * generation_entries_, 2))) {}

size_t GlyphCoverageCache::accounted(const CoverageView& coverage) {
  const size_t size = sizeof(RecordHeader) + size_t{coverage.width} * coverage.height;
  return (size + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
}

std::optional<size_t> GlyphCoverageCache::Generation::find(const GlyphCoverageKey& key, uint32_t tag) const {
  if (slots.empty()) return std::nullopt;
  const size_t mask = slots.size() - 1;
  for (size_t at = tag & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots[at];
    if (slot.place == 0) return std::nullopt;
    if (slot.tag == tag && std::memcmp(pool.data() + record_of(slot), &key, sizeof key) == 0) return at;
  }
}

size_t GlyphCoverageCache::Generation::record_of(const Slot& slot) { return size_t{slot.place - 1} * kRecordAlign; }

CoverageView GlyphCoverageCache::Generation::view(size_t at) const {
  const size_t record = record_of(slots[at]);
  RecordHeader header;
  std::memcpy(&header, pool.data() + record, sizeof header);
  return CoverageView{header.x, header.y, header.width, header.height, pool.data() + record + sizeof header};
}

// The slot keeps its place, so that the probes through it still go on, under a tag its key never
// has: no search finds the record again.
void GlyphCoverageCache::Generation::drop(size_t at) {
  bytes -= accounted(view(at));
  slots[at].tag = ~slots[at].tag;
  --live;
}

// Twice the slots, each filed record placed again: a failure to allocate leaves the index as it
// was.
void GlyphCoverageCache::Generation::grow_index(size_t max_slots) {
  const size_t count = std::min(slots.empty() ? kFirstSlots : 2 * slots.size(), max_slots);
  std::vector<Slot> grown(count);
  const size_t mask = count - 1;
  for (const Slot& slot : slots) {
    if (slot.place == 0) continue;
    size_t at = slot.tag & mask;
    while (grown[at].place != 0) at = (at + 1) & mask;
    grown[at] = slot;
  }
  slots = std::move(grown);
}

void GlyphCoverageCache::Generation::add(const GlyphCoverageKey& key, uint32_t tag, const CoverageView& coverage,
                                         size_t max_slots) {
  if (2 * (filed + 1) > slots.size()) grow_index(max_slots);
  if (pool.capacity() == 0) pool.reserve(kFirstPoolBytes);
  const size_t record = pool.size();
  const size_t size = accounted(coverage);
  const RecordHeader header{key, coverage.x, coverage.y, coverage.width, coverage.height};
  const size_t coverage_size = size_t{coverage.width} * coverage.height;
  pool.resize(record + size);
  std::memcpy(pool.data() + record, &header, sizeof header);
  if (coverage_size != 0) std::memcpy(pool.data() + record + sizeof header, coverage.bytes, coverage_size);
  const size_t mask = slots.size() - 1;
  size_t at = tag & mask;
  while (slots[at].place != 0) at = (at + 1) & mask;
  slots[at] = Slot{tag, static_cast<uint32_t>(record / kRecordAlign + 1)};
  ++filed;
  bytes += size;
  ++live;
}

void GlyphCoverageCache::file(const GlyphCoverageKey& key, uint32_t tag, const CoverageView& coverage) {
  const size_t size = accounted(coverage);
  if (generation_entries_ == 0 || size > generation_bytes_) return;
  if (current_.filed >= generation_entries_ || current_.bytes + size > generation_bytes_) {
    previous_ = std::move(current_);
    current_ = Generation{};
    ++counters_.rotations;
  }
  current_.add(key, tag, coverage, slot_count_);
  ++counters_.kept;
}

std::optional<CoverageView> GlyphCoverageCache::find(const GlyphCoverageKey& key) {
  const uint32_t tag = tag_of(key);
  if (const auto held = current_.find(key, tag)) {
    ++counters_.hits;
    return current_.view(*held);
  }
  const auto held = previous_.find(key, tag);
  if (!held) {
    ++counters_.misses;
    return std::nullopt;
  }
  ++counters_.hits;
  // Copied out before filing: a rotation drops the previous generation's pool.
  const CoverageView old = previous_.view(*held);
  try {
    moved_.assign(old.bytes, old.bytes + size_t{old.width} * old.height);
  } catch (const std::bad_alloc&) {
    return old;  // not moved: it stays where it is until the next rotation
  }
  previous_.drop(*held);
  CoverageView moved = old;
  moved.bytes = moved_.data();
  try {
    file(key, tag, moved);
  } catch (const std::bad_alloc&) {
    // The entry is lost, not the coverage.
  }
  return moved;
}

void GlyphCoverageCache::keep(const GlyphCoverageKey& key, const CoverageView& coverage) noexcept {
  try {
    file(key, tag_of(key), coverage);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace qmd::raster
