#include "text/shape_cache.hpp"

#include <new>
#include <utility>

#include "base/name_hash.hpp"

namespace qmd::text {

namespace {

size_t saturating_sub(size_t a, size_t b) { return a > b ? a - b : 0; }

// What a word and its key fields take, for the pools' first size.
constexpr size_t kKeyBytesPerEntry = 32;
constexpr size_t kGlyphsPerEntry = 8;

// A slot's tag is the hash's upper half, its lower half having chosen the first slot probed.
uint32_t tag_of(size_t hash) { return static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32); }

}  // namespace

ShapeCache::Entry* ShapeCache::Generation::find(const Key& key) {
  if (slots.empty()) return nullptr;
  const uint32_t tag = tag_of(key.hash);
  for (size_t at = key.hash & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
    const Slot& slot = slots[at];
    if (slot.place == 0) return nullptr;
    if (slot.tag != tag) continue;
    Entry& entry = entries[slot.place - 1];
    if (entry.live && entry.hash == key.hash &&
        std::string_view(key_pool).substr(entry.key_at, entry.key_length) == key.bytes) {
      return &entry;
    }
  }
}

std::vector<ShapedGlyph> ShapeCache::Generation::glyphs_of(const Entry& entry) const {
  const auto first = glyph_pool.begin() + static_cast<ptrdiff_t>(entry.glyph_at);
  return std::vector<ShapedGlyph>(first, first + static_cast<ptrdiff_t>(entry.glyph_count));
}

// The caller has checked that the generation has room: at most kMaxEntries of kSlots slots are
// ever taken, so a probe always ends.
void ShapeCache::Generation::add(const Key& key, std::span<const ShapedGlyph> added) {
  if (slots.empty()) {
    // Room for a generation of words at once: growing by doubling would copy the pools a dozen
    // times over, and pages not yet written cost nothing.
    slots.resize(kSlots);
    entries.reserve(kMaxEntries);
    key_pool.reserve(kMaxEntries * kKeyBytesPerEntry);
    glyph_pool.reserve(kMaxEntries * kGlyphsPerEntry);
  }
  const Entry entry{key.hash, key.accounted, key_pool.size(), key.bytes.size(), glyph_pool.size(), added.size(), true};
  try {
    key_pool.append(key.bytes);
    glyph_pool.insert(glyph_pool.end(), added.begin(), added.end());
    entries.push_back(entry);
  } catch (...) {
    key_pool.resize(entry.key_at);
    glyph_pool.resize(entry.glyph_at);
    throw;
  }
  size_t at = key.hash & (kSlots - 1);
  while (slots[at].place != 0) at = (at + 1) & (kSlots - 1);
  slots[at] = Slot{tag_of(key.hash), static_cast<uint32_t>(entries.size())};
  key_bytes += entry.key_bytes;
  glyphs += entry.glyph_count;
  ++live;
}

void ShapeCache::Generation::take_out(Entry& entry) {
  key_bytes = saturating_sub(key_bytes, entry.key_bytes);
  glyphs = saturating_sub(glyphs, entry.glyph_count);
  entry.live = false;
  --live;
}

void ShapeCache::file(const Key& key, std::span<const ShapedGlyph> glyphs) {
  if (current_.entries.size() >= kMaxEntries || current_.key_bytes + key.accounted > kMaxKeyBytes ||
      current_.glyphs + glyphs.size() > kMaxGlyphs) {
    previous_ = std::move(current_);
    current_ = Generation{};
    ++counters_.rotations;
  }
  current_.add(key, glyphs);
}

ShapeCache::Key ShapeCache::make_key(std::string bytes, size_t accounted) {
  const size_t hash = NameHash{}(bytes);
  return Key{std::move(bytes), hash, accounted};
}

std::optional<std::vector<ShapedGlyph>> ShapeCache::lookup(const Key& key) {
  if (const Entry* held = current_.find(key)) {
    ++counters_.current_hits;
    return current_.glyphs_of(*held);
  }
  Entry* held = previous_.find(key);
  if (held == nullptr) {
    ++counters_.misses;
    return std::nullopt;
  }
  ++counters_.previous_hits;
  // Copied out before filing: a rotation drops the previous generation's pools.
  std::vector<ShapedGlyph> copy = previous_.glyphs_of(*held);
  previous_.take_out(*held);
  try {
    file(key, copy);
  } catch (const std::bad_alloc&) {
    // The entry is lost, not the answer.
  }
  return copy;
}

void ShapeCache::insert(const Key& key, const std::vector<ShapedGlyph>& glyphs) noexcept {
  try {
    file(key, glyphs);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace qmd::text
