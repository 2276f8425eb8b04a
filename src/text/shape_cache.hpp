// Whole shaped runs kept by the font store, in two generations: a hit in the current generation
// changes nothing, a hit in the previous one moves the entry to the current one, and a full
// current generation becomes the previous one, dropping the older at once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qmd::text {

// One output glyph of the shaper, in px.
struct ShapedGlyph {
  uint32_t glyph_id = 0;
  // Byte offset, in the shaped text, of the first character of the glyph's cluster.
  uint32_t cluster = 0;
  float x_advance = 0;
  float x_offset = 0;
  // Positive upwards, as in the font.
  float y_offset = 0;

  bool operator==(const ShapedGlyph&) const = default;
};

struct ShapeCacheCounters {
  uint64_t current_hits = 0;
  uint64_t previous_hits = 0;
  uint64_t misses = 0;
  uint64_t rotations = 0;
};

class ShapeCache {
 public:
  static constexpr size_t kMaxEntries = 4096;
  static constexpr size_t kMaxKeyBytes = 8388608;
  static constexpr size_t kMaxGlyphs = 1000000;

  // A request's identity (shape_text builds the bytes) with its hash, taken once for the lookup
  // and the store that follows a miss; `accounted` is its size against the key-byte limit.
  struct Key {
    std::string bytes;
    size_t hash = 0;
    size_t accounted = 0;
  };
  static Key make_key(std::string bytes, size_t accounted);

  // A hit returns a copy; a hit in the previous generation moves the entry first.
  std::optional<std::vector<ShapedGlyph>> lookup(const Key& key);
  // Stores a copy of `glyphs` under `key` after a lookup of it missed with no store between, so
  // that neither generation holds it and neither is searched again (a miss costs one search per
  // generation); rotates first when the current generation is full. Running out of memory leaves
  // the result uncached; a cache never fails its caller.
  void insert(const Key& key, const std::vector<ShapedGlyph>& glyphs) noexcept;

  size_t current_entries() const { return current_.live; }
  size_t previous_entries() const { return previous_.live; }
  const ShapeCacheCounters& counters() const { return counters_; }

 private:
  // A cached result, whose key bytes and glyphs sit in its generation's pools.
  struct Entry {
    size_t hash = 0;
    size_t key_bytes = 0;  // accounted
    size_t key_at = 0;
    size_t key_length = 0;
    size_t glyph_at = 0;
    size_t glyph_count = 0;
    bool live = false;
  };
  // Open addressing over the hashes, so that a miss reads a slot or two of the index and no
  // entry, and pools instead of an allocation per key and per glyph list: a current generation
  // only gains entries and a previous one only loses them (a moved entry leaves a dead place
  // behind), so nothing is ever filed twice, unlinked or freed alone.
  struct Generation {
    static constexpr size_t kSlots = 2 * kMaxEntries;  // a power of two: probes stay short
    struct Slot {
      uint32_t tag = 0;
      uint32_t place = 0;  // 1 + the entry's index; 0 when empty
    };
    std::vector<Slot> slots;
    std::vector<Entry> entries;
    std::string key_pool;
    std::vector<ShapedGlyph> glyph_pool;
    size_t live = 0;
    size_t key_bytes = 0;
    size_t glyphs = 0;

    Entry* find(const Key& key);
    std::vector<ShapedGlyph> glyphs_of(const Entry& entry) const;
    void add(const Key& key, std::span<const ShapedGlyph> glyphs);
    void take_out(Entry& entry);
  };
  // Sub-steps 2 to 4 of a store: rotate when full, then file the result, which no generation
  // holds, in the current generation.
  void file(const Key& key, std::span<const ShapedGlyph> glyphs);

  Generation current_;
  Generation previous_;
  ShapeCacheCounters counters_;
};

}  // namespace qmd::text
