#include "text/shape_cache.hpp"

#include <new>
#include <utility>

namespace qmd::text {

namespace {

size_t saturating_sub(size_t a, size_t b) { return a > b ? a - b : 0; }

}  // namespace

void ShapeCache::Generation::take_out(const Entry& entry) {
  key_bytes = saturating_sub(key_bytes, entry.key_bytes);
  glyphs = saturating_sub(glyphs, entry.glyphs.size());
}

void ShapeCache::file(StoredKey key, Entry entry) {
  if (current_.entries.size() >= kMaxEntries || current_.key_bytes + entry.key_bytes > kMaxKeyBytes ||
      current_.glyphs + entry.glyphs.size() > kMaxGlyphs) {
    previous_ = std::move(current_);
    current_ = Generation{};
    ++counters_.rotations;
  }
  if (auto held = current_.entries.find(KeyRef{key.bytes, key.hash}); held != current_.entries.end()) {
    current_.take_out(held->second);
    current_.entries.erase(held);
  }
  const size_t key_bytes = entry.key_bytes, glyphs = entry.glyphs.size();
  // A generation fills to its entry limit between rotations: its buckets are made once.
  if (current_.entries.empty()) current_.entries.reserve(kMaxEntries);
  current_.entries.emplace(std::move(key), std::move(entry));
  current_.key_bytes += key_bytes;
  current_.glyphs += glyphs;
}

std::optional<std::vector<ShapedGlyph>> ShapeCache::lookup(std::string_view bytes, size_t key_bytes) {
  const KeyRef key{bytes, NameHash{}(bytes)};
  if (auto held = current_.entries.find(key); held != current_.entries.end()) {
    ++counters_.current_hits;
    return held->second.glyphs;
  }
  auto held = previous_.entries.find(key);
  if (held == previous_.entries.end()) {
    ++counters_.misses;
    return std::nullopt;
  }
  ++counters_.previous_hits;
  auto node = previous_.entries.extract(held);
  previous_.take_out(node.mapped());
  node.mapped().key_bytes = key_bytes;
  std::vector<ShapedGlyph> copy = node.mapped().glyphs;
  try {
    file(std::move(node.key()), std::move(node.mapped()));
  } catch (const std::bad_alloc&) {
    // The entry is lost, not the answer.
  }
  return copy;
}

void ShapeCache::insert(std::string key, size_t key_bytes, const std::vector<ShapedGlyph>& glyphs) noexcept {
  try {
    StoredKey owned{std::move(key), 0};
    owned.hash = NameHash{}(owned.bytes);
    Entry entry{glyphs, key_bytes};
    if (auto held = previous_.entries.find(KeyRef{owned.bytes, owned.hash}); held != previous_.entries.end()) {
      previous_.take_out(held->second);
      previous_.entries.erase(held);
    }
    file(std::move(owned), std::move(entry));
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace qmd::text
