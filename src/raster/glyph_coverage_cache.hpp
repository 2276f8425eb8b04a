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
// to each generation: entries, and bytes (each entry's record: its key and box, then its coverage,
// as the pool holds them). A generation's index, 8 bytes a slot and at least two slots an entry,
// grows with its entries up to four slots an entry of its bound. Coverage larger than a
// generation's bytes is never kept. It sits in the outline cache and is used under the same lock,
// one thread at a time.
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
  // Open addressing over the hashes and one pool of records, each a header (key and box) followed
  // at once by its coverage: a page painted again from a large cache reads one slot and one place
  // of the pool for a glyph, not a record and its bytes apart. A current generation only gains
  // entries and a previous one only loses them (a moved entry leaves its slot and record behind,
  // dead), so nothing is filed twice, unlinked or freed alone.
  struct Generation {
    struct Slot {
      uint32_t tag = 0;    // the hash's upper half, which also chooses the first slot probed
      uint32_t place = 0;  // 1 + the record's offset in the pool in units of its alignment; 0 when empty
    };
    std::vector<Slot> slots;
    std::vector<uint8_t> pool;
    size_t filed = 0;  // records in the pool, live or not
    size_t live = 0;
    size_t bytes = 0;

    // The slot of the live record of `key`, if one is filed.
    std::optional<size_t> find(const GlyphCoverageKey& key, uint32_t tag) const;
    static size_t record_of(const Slot& slot);
    CoverageView view(size_t slot) const;
    void drop(size_t slot);
    // The caller has checked that the generation has room: its index then keeps at most half its
    // slots taken, growing first when it must, up to `max_slots`.
    void add(const GlyphCoverageKey& key, uint32_t tag, const CoverageView& coverage, size_t max_slots);
    void grow_index(size_t max_slots);
  };
  void file(const GlyphCoverageKey& key, uint32_t tag, const CoverageView& coverage);

  size_t generation_entries_;
  size_t generation_bytes_;
  size_t slot_count_;  // a power of two, at least twice the entries of a generation: its index's largest size
  Generation current_;
  Generation previous_;
  // What a hit in the previous generation is copied to before it is filed: filing may drop it.
  std::vector<uint8_t> moved_;
  GlyphCoverageCounters counters_;
};

}  // namespace qmd::raster
