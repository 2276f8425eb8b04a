// The coverage bytes of glyphs as fill_small_path made them, kept so that a page painted again
// composites them instead of flattening and scan-converting each glyph anew. An entry is keyed by
// everything its bytes depend on: the face and glyph (whose outline the outline cache holds, for
// one font store) and the glyph's transform less its whole-pixel translation, as exact bits; the
// fill has one anti-aliasing mode. Nothing of the clip, mask, colour or target is in the bytes,
// so the pixels are the same whether an entry is found or made.
//
// Two generations, as the shaper's cache keeps runs: a hit in the current one changes nothing, a
// hit in the previous one moves the entry to the current one, and a full current generation
// becomes the previous one, dropping the older at once. The bounds are on the whole cache, half
// to each generation: entries, and bytes (coverage and entry records; the index of a generation,
// 8 bytes a slot and two to four slots an entry of its bound, is made at its first entry).
// Coverage larger than a generation's bytes is never kept. It sits in the outline cache and is used under the same lock, one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "raster/canvas.hpp"
#include "text/font_store.hpp"

namespace qmd::raster {

struct GlyphCoverageKey {
  uint32_t face = 0, glyph = 0;
  // The bits of the rest transform's sx, ky, kx, sy, tx, ty (split_at_pixel): -0 and 0 are two
  // keys of the same bytes, which costs a miss and nothing else.
  uint32_t rest[6] = {};
  static GlyphCoverageKey of(text::FontId face, uint32_t glyph, const Transform& rest);
  friend bool operator==(const GlyphCoverageKey&, const GlyphCoverageKey&) = default;
};

struct GlyphCoverageLimits {
  size_t entries = 131072;
  size_t bytes = size_t{32} << 20;
};

struct GlyphCoverageCounters {
  uint64_t hits = 0;
  uint64_t misses = 0;
  uint64_t kept = 0;
  uint64_t rotations = 0;
};

class GlyphCoverageCache {
 public:
  explicit GlyphCoverageCache(GlyphCoverageLimits limits = {});

  // The coverage kept under `key`, valid until the next call of find or keep.
  std::optional<CoverageView> find(const GlyphCoverageKey& key);
  // Keeps a copy of `coverage` under `key` after a find of it missed with no keep between (so no
  // generation holds it); rotates first when the current generation is full. Running out of
  // memory leaves it unkept; a cache never fails its painter.
  void keep(const GlyphCoverageKey& key, const CoverageView& coverage) noexcept;

  // What an entry of this coverage counts against the byte bound.
  static size_t accounted(const CoverageView& coverage);

  size_t entries() const { return current_.live + previous_.live; }
  size_t bytes() const { return current_.bytes + previous_.bytes; }
  const GlyphCoverageCounters& counters() const { return counters_; }

 private:
  struct Entry {
    GlyphCoverageKey key;
    uint64_t hash = 0;
    size_t at = 0;  // in the generation's pool
    int32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
    bool live = false;
  };
  // Open addressing over the hashes and one pool of coverage bytes: a current generation only
  // gains entries and a previous one only loses them (a moved entry leaves a dead place behind),
  // so nothing is filed twice, unlinked or freed alone.
  struct Generation {
    struct Slot {
      uint32_t tag = 0;
      uint32_t place = 0;  // 1 + the entry's index; 0 when empty
    };
    std::vector<Slot> slots;
    std::vector<Entry> entries;
    std::vector<uint8_t> pool;
    size_t live = 0;
    size_t bytes = 0;

    Entry* find(const GlyphCoverageKey& key, uint64_t hash);
    CoverageView view(const Entry& entry) const;
    void add(const GlyphCoverageKey& key, uint64_t hash, const CoverageView& coverage, size_t slot_count);
  };
  void file(const GlyphCoverageKey& key, uint64_t hash, const CoverageView& coverage);

  size_t generation_entries_;
  size_t generation_bytes_;
  size_t slot_count_;  // a power of two, at least twice the entries of a generation
  Generation current_;
  Generation previous_;
  // What a hit in the previous generation is copied to before it is filed: filing may drop it.
  std::vector<uint8_t> moved_;
  GlyphCoverageCounters counters_;
};

}  // namespace qmd::raster
