#include "raster/decoded_image_cache.hpp"

#include <new>

#include "base/name_hash.hpp"

namespace qmd::raster {

namespace {

// The entry's cost: the pixmap, the fixed overhead, and the copy of the source every hit is
// compared with.
uint64_t entry_cost(const DecodedImage* image, size_t source_bytes) {
  const uint64_t pixmap = image ? 4 * uint64_t{image->pixels.width()} * image->pixels.height() : 0;
  return pixmap + kDecodedEntryOverhead + source_bytes;
}

}  // namespace

ImageSource image_source(ImageOrigin origin, std::string_view bytes) {
  // The origin is folded in after the keyed hash of the bytes, so the two origins of one text
  // hash apart.
  const uint64_t h = name_hash(bytes);
  return {origin, bytes, origin == ImageOrigin::registered ? h ^ 0x9E3779B97F4A7C15ull : h};
}

DecodedImageCache::Recency::iterator DecodedImageCache::locate(const ImageSource& source) {
  auto [first, last] = by_hash_.equal_range(source.hash);
  for (; first != last; ++first) {
    const Entry& e = *first->second;
    if (e.origin == source.origin && e.source.size() == source.bytes.size() && e.source == source.bytes)
      return first->second;
  }
  return recency_.end();
}

void DecodedImageCache::erase(Recency::iterator at) {
  auto [first, last] = by_hash_.equal_range(at->hash);
  for (; first != last; ++first)
    if (first->second == at) {
      by_hash_.erase(first);
      break;
    }
  total_ -= at->cost;
  recency_.erase(at);
}

std::optional<DecodedImageCache::Hit> DecodedImageCache::find(const ImageSource& source) {
  const auto at = locate(source);
  if (at == recency_.end()) return std::nullopt;
  at->stamp = next_stamp_++;
  recency_.splice(recency_.begin(), recency_, at);
  return Hit{at->image, at->record};
}

void DecodedImageCache::insert(const ImageSource& source, std::shared_ptr<const DecodedImage> image,
                               const DecodedImageRecord& record) {
  try {
    Entry entry{source.origin, std::string(source.bytes), source.hash, std::move(image), record, 0, next_stamp_};
    entry.cost = entry_cost(entry.image.get(), entry.source.size());
    recency_.push_front(std::move(entry));
    try {
      by_hash_.emplace(source.hash, recency_.begin());
    } catch (...) {
      recency_.pop_front();
      throw;
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  ++next_stamp_;
  total_ += recency_.front().cost;
  // An older entry of the same source goes; so do the least recently used while over the cap.
  const auto fresh = recency_.begin();
  auto [first, last] = by_hash_.equal_range(source.hash);
  for (; first != last; ++first) {
    const auto at = first->second;
    if (at != fresh && at->origin == source.origin && at->source == source.bytes) {
      erase(at);
      break;
    }
  }
  while (total_ > kMaxDecodedCacheBytes && !recency_.empty()) erase(std::prev(recency_.end()));
}

}  // namespace qmd::raster
