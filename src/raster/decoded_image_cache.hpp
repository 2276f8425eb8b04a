// The document's decoded images, kept between pages and renders: at most kMaxDecodedCacheBytes of
// pixmaps (and the sources they are checked against), least recently used out first. Failures are
// kept too, so bytes that are no image are decoded once. An entry is found by the seeded hash of
// its source, then its length and bytes compared: a collision never hands out another image.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "raster/image_decode.hpp"

namespace qmd::raster {

inline constexpr uint64_t kMaxDecodedCacheBytes = 268435456;
// What an entry costs beyond its pixmap (and beyond nothing, for a failure).
inline constexpr uint64_t kDecodedEntryOverhead = 128;

// Where an image's bytes came from: a data URL's Base64 text, or bytes the caller registered.
enum class ImageOrigin : uint8_t { data_url = 0, registered = 1 };

struct ImageSource {
  ImageOrigin origin = ImageOrigin::registered;
  std::string_view bytes;
  uint64_t hash = 0;  // of the origin byte and the bytes
};

ImageSource image_source(ImageOrigin origin, std::string_view bytes);

// What a cached image costs a page that uses it.
struct DecodedImageRecord {
  uint64_t data_url_bytes = 0;  // the estimated decoded size of a data URL's text; 0 when registered
  uint64_t pixels = 0;
  uint64_t decode_bytes = 0;
};

class DecodedImageCache {
 public:
  struct Hit {
    std::shared_ptr<const DecodedImage> image;  // null: the bytes did not decode
    DecodedImageRecord record;
  };

  // The entry of this source, made the most recently used.
  std::optional<Hit> find(const ImageSource& source);
  // Stores (or replaces) the entry, then drops the least recently used while the total passes the
  // cap. Memory running out leaves the cache as it was, without the entry.
  void insert(const ImageSource& source, std::shared_ptr<const DecodedImage> image, const DecodedImageRecord& record);

  uint64_t total() const { return total_; }
  size_t size() const { return recency_.size(); }
  // How many times an image was decoded to fill this cache: bytes that do not decode count once.
  uint64_t decodes() const { return decodes_; }
  void count_decode() { ++decodes_; }

 private:
  struct Entry {
    ImageOrigin origin;
    std::string source;
    uint64_t hash;
    std::shared_ptr<const DecodedImage> image;
    DecodedImageRecord record;
    uint64_t cost;
    uint64_t stamp;
  };
  using Recency = std::list<Entry>;  // most recently used first
  Recency::iterator locate(const ImageSource& source);
  void erase(Recency::iterator at);

  Recency recency_;
  std::unordered_multimap<uint64_t, Recency::iterator> by_hash_;
  uint64_t total_ = 0;
  uint64_t next_stamp_ = 0;
  uint64_t decodes_ = 0;
};

}  // namespace qmd::raster
