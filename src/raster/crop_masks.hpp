// The masks that cut a cropped image to its box, and the page's cache of them: images that share a
// box and a transform build their mask once.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "base/result.hpp"
#include "raster/borders.hpp"
#include "raster/canvas.hpp"
#include "raster/render_budget.hpp"

namespace qmd::raster {

inline constexpr size_t kMaxCropMasks = 16;
inline constexpr uint64_t kCropMaskBytesPerPixel = 8;

// A target-sized coverage mask of the box under `transform`, combined with `clip` when there is one.
// Fails with "invalid image crop mask size" or "invalid image crop rectangle".
Result<Mask, std::string> image_crop_mask(uint32_t width, uint32_t height, ImageBox box, const Transform& transform,
                                          const Mask* clip);

struct CropMaskKey {
  uint32_t width = 0, height = 0;
  std::array<float, 4> crop{};  // the box
  std::array<float, 6> transform{};
  friend bool operator==(const CropMaskKey&, const CropMaskKey&) = default;
};

// At most kMaxCropMasks masks, most recently used first, holding at most `capacity` mask bytes.
class CropMaskCache {
 public:
  // The capacity: kCropMaskBytesPerPixel × the surface's pixels, saturating.
  explicit CropMaskCache(uint64_t surface_pixels);
  uint64_t total() const { return total_; }
  uint64_t capacity() const { return capacity_; }
  size_t size() const { return entries_.size(); }
  // The mask of the key, made the most recently used; null when there is none.
  std::shared_ptr<const Mask> find(const CropMaskKey& key);
  // Files a mask at the front, then drops the least recently used past the count or the capacity.
  void insert(const CropMaskKey& key, std::shared_ptr<const Mask> mask);

 private:
  struct Entry {
    CropMaskKey key;
    std::shared_ptr<const Mask> mask;
  };
  std::list<Entry> entries_;
  uint64_t total_ = 0;
  uint64_t capacity_;
};

// The crop mask of the box under `transform` on a width × height target: from the cache, or built
// and charged to the budget's crop-mask high water. Under a caller's mask it is built afresh each
// time and never cached.
Result<std::shared_ptr<const Mask>, std::string> crop_mask_for(uint32_t width, uint32_t height, ImageBox box,
                                                                const Transform& transform, const Mask* caller_mask,
                                                                CropMaskCache& cache, RenderBudget& budget);

}  // namespace qmd::raster
