// Whole shaped runs kept by the font store, in two generations: a hit in the current generation
// changes nothing, a hit in the previous one moves the entry to the current one, and a full
// current generation becomes the previous one, dropping the older at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/name_hash.hpp"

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

  // `key` identifies the request whole (shape_text builds it); `key_bytes` is its accounted
  // size. A hit returns a copy; a hit in the previous generation moves the entry first.
  std::optional<std::vector<ShapedGlyph>> lookup(std::string_view key, size_t key_bytes);
  // Stores a copy of `glyphs` under `key`, rotating first when the current generation is full.
  // Running out of memory leaves the result uncached; a cache never fails its caller.
  void insert(std::string key, size_t key_bytes, const std::vector<ShapedGlyph>& glyphs) noexcept;

  size_t current_entries() const { return current_.entries.size(); }
  size_t previous_entries() const { return previous_.entries.size(); }
  const ShapeCacheCounters& counters() const { return counters_; }

 private:
  struct Entry {
    std::vector<ShapedGlyph> glyphs;
    size_t key_bytes = 0;
  };
  // A key with its hash, computed once per call however many generations it is looked up in.
  struct KeyRef {
    std::string_view bytes;
    size_t hash = 0;
  };
  struct StoredKey {
    std::string bytes;
    size_t hash = 0;
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(const KeyRef& k) const { return k.hash; }
    size_t operator()(const StoredKey& k) const { return k.hash; }
  };
  struct KeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return a.hash == b.hash && std::string_view(a.bytes) == std::string_view(b.bytes);
    }
  };
  struct Generation {
    std::unordered_map<StoredKey, Entry, KeyHash, KeyEqual> entries;
    size_t key_bytes = 0;
    size_t glyphs = 0;

    void take_out(const Entry& entry);
  };
  // Sub-steps 2 to 4 of a store: rotate when full, then file the entry in the current generation.
  void file(StoredKey key, Entry entry);

  Generation current_;
  Generation previous_;
  ShapeCacheCounters counters_;
};

}  // namespace qmd::text
