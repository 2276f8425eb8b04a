// The document's glyph outlines as paths, read from the font once and reused by every render:
// (face, glyph) to the outline in font units, first in first out; beside them, the coverage the
// glyphs were filled with, for pages painted again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/result.hpp"
#include "raster/canvas.hpp"
#include "raster/glyph_coverage_cache.hpp"
#include "text/font_store.hpp"

namespace qmd::raster {

class GlyphOutlineCache {
 public:
  static constexpr size_t kMaxEntries = 8192;
  // Path points and verbs held at once: a font may give one glyph millions of points through
  // composites, and the entry bound alone would then hold gigabytes. Entries past it leave
  // oldest first, as past the entry bound; the one just stored always stays.
  static constexpr size_t kMaxPathBytes = size_t{64} << 20;

  explicit GlyphOutlineCache(GlyphCoverageLimits coverage = {}) : coverage_(coverage) {}

  struct Entry {
    // In font units, y up, x already times the face's horizontal factor; none for a glyph
    // without contours (a space).
    std::optional<Path> path;
    PathBox bounds;  // of the path, when there is one
    float units_per_em = 0;
  };

  // The entry of `glyph` of `face`: from the cache, or read from the store, made a path and
  // stored. Fails with the glyph, face and outline texts; a failed glyph is not stored. Refuses
  // every glyph once bound to another store than `store`.
  Result<const Entry*, std::string> outline(const text::FontStore& store, text::FontId face, uint32_t glyph);

  // Identity of the store whose glyphs are held; none before the first is stored.
  std::optional<uint64_t> bound_store() const { return bound_store_; }
  size_t size() const { return entries_.size(); }
  size_t path_bytes() const { return path_bytes_; }
  bool contains(text::FontId face, uint32_t glyph) const { return entries_.count(key_of(face, glyph)) != 0; }
  // Outlines read from a store: misses of the cache.
  uint64_t reads() const { return reads_; }
  // The coverage of glyphs of the bound store's faces.
  GlyphCoverageCache& coverage() { return coverage_; }
  const GlyphCoverageCache& coverage() const { return coverage_; }

 private:
  static uint64_t key_of(text::FontId face, uint32_t glyph) { return uint64_t{face} << 32 | glyph; }
  static size_t path_bytes(const Entry& entry);
  const Entry& keep(uint64_t key, Entry entry);

  std::unordered_map<uint64_t, Entry> entries_;
  std::deque<uint64_t> order_;  // oldest first
  size_t path_bytes_ = 0;
  std::optional<uint64_t> bound_store_;
  uint64_t reads_ = 0;
  GlyphCoverageCache coverage_;
};

}  // namespace qmd::raster
