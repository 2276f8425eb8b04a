#include "raster/glyph_coverage_cache.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

#include "base/name_hash.hpp"

namespace qmd::raster {

namespace {

static_assert(std::has_unique_object_representations_v<GlyphCoverageKey>, "a key hashes as its bytes");

// The keyed hash: a display list chooses the glyphs and transforms, and must not be able to make
// every key probe the same run of slots.
uint64_t hash_of(const GlyphCoverageKey& key) {
  return name_hash(std::string_view(reinterpret_cast<const char*>(&key), sizeof key));
}

// A slot's tag is the hash's upper half, its lower half having chosen the first slot probed.
uint32_t tag_of(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

// The pool's first size: pages of text at a few sizes fill a generation slowly.
constexpr size_t kFirstPoolBytes = size_t{256} << 10;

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
      generation_bytes_(limits.bytes / 2),
      slot_count_(std::bit_ceil(std::max<size_t>(2 * generation_entries_, 2))) {}

size_t GlyphCoverageCache::accounted(const CoverageView& coverage) {
  return size_t{coverage.width} * coverage.height + sizeof(Entry);
}

GlyphCoverageCache::Entry* GlyphCoverageCache::Generation::find(const GlyphCoverageKey& key, uint64_t hash) {
  if (slots.empty()) return nullptr;
  const size_t mask = slots.size() - 1;
  const uint32_t tag = tag_of(hash);
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots[at];
    if (slot.place == 0) return nullptr;
    if (slot.tag != tag) continue;
    Entry& entry = entries[slot.place - 1];
    if (entry.live && entry.hash == hash && entry.key == key) return &entry;
  }
}

CoverageView GlyphCoverageCache::Generation::view(const Entry& entry) const {
  return CoverageView{entry.x, entry.y, entry.width, entry.height, pool.data() + entry.at};
}

// The caller has checked that the generation has room: at most half its slots are ever taken,
// so a probe always ends.
void GlyphCoverageCache::Generation::add(const GlyphCoverageKey& key, uint64_t hash, const CoverageView& coverage,
                                         size_t slot_count) {
  if (slots.empty()) {
    slots.resize(slot_count);
    pool.reserve(kFirstPoolBytes);
  }
  const size_t size = size_t{coverage.width} * coverage.height;
  const Entry entry{key, hash, pool.size(), coverage.x, coverage.y, coverage.width, coverage.height, true};
  try {
    pool.insert(pool.end(), coverage.bytes, coverage.bytes + size);
    entries.push_back(entry);
  } catch (...) {
    pool.resize(entry.at);
    throw;
  }
  const size_t mask = slots.size() - 1;
  size_t at = hash & mask;
  while (slots[at].place != 0) at = (at + 1) & mask;
  slots[at] = Slot{tag_of(hash), static_cast<uint32_t>(entries.size())};
  bytes += accounted(coverage);
  ++live;
}

void GlyphCoverageCache::file(const GlyphCoverageKey& key, uint64_t hash, const CoverageView& coverage) {
  const size_t size = accounted(coverage);
  if (generation_entries_ == 0 || size > generation_bytes_) return;
  if (current_.entries.size() >= generation_entries_ || current_.bytes + size > generation_bytes_) {
    previous_ = std::move(current_);
    current_ = Generation{};
    ++counters_.rotations;
  }
  current_.add(key, hash, coverage, slot_count_);
  ++counters_.kept;
}

std::optional<CoverageView> GlyphCoverageCache::find(const GlyphCoverageKey& key) {
  const uint64_t hash = hash_of(key);
  if (const Entry* held = current_.find(key, hash)) {
    ++counters_.hits;
    return current_.view(*held);
  }
  Entry* held = previous_.find(key, hash);
  if (held == nullptr) {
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
  held->live = false;
  --previous_.live;
  previous_.bytes -= accounted(old);
  CoverageView moved = old;
  moved.bytes = moved_.data();
  try {
    file(key, hash, moved);
  } catch (const std::bad_alloc&) {
    // The entry is lost, not the coverage.
  }
  return moved;
}

void GlyphCoverageCache::keep(const GlyphCoverageKey& key, const CoverageView& coverage) noexcept {
  try {
    file(key, hash_of(key), coverage);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace qmd::raster
