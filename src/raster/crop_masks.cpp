/*
 * Rasterises an image's box under a transform into a coverage mask the size of the target, and
 * keeps recent results for reuse. crop_mask_for asks the cache first; on a miss it charges the
 * budget, builds the mask through image_crop_mask and files it. Masks are held by shared pointer,
 * so one the cache drops lives on while a caller still has it.
 */
#include "raster/crop_masks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace qmd::raster {

namespace {

const std::string kBadMaskSize = "invalid image crop mask size";
const std::string kBadRectangle = "invalid image crop rectangle";

// A negative or NaN side fails, while a zero side passes. The far edges are checked as sums, since
// two finite floats can add up to infinity.
bool forms_rectangle(const ImageBox& b) {
  constexpr float kMax = std::numeric_limits<float>::max();
  const float r = b.x + b.w, bottom = b.y + b.h;
  return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(r) && std::isfinite(bottom) && b.x <= r &&
         b.y <= bottom && r - b.x < kMax && bottom - b.y < kMax;
}

// The device pixels [x0, x1) × [y0, y1) of the mask that the box under `t` may cover.
struct Span {
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Span covered(const ImageBox& b, const Transform& t, uint32_t width, uint32_t height) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const auto& [px, py] : {std::pair{b.x, b.y}, {b.x + b.w, b.y}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}}) {
    const double dx = double{t.sx} * px + double{t.kx} * py + t.tx, dy = double{t.ky} * px + double{t.sy} * py + t.ty;
    x0 = std::min(x0, dx), x1 = std::max(x1, dx), y0 = std::min(y0, dy), y1 = std::max(y1, dy);
  }
  const auto clampi = [](double v, uint32_t hi) {
    return static_cast<uint32_t>(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, static_cast<double>(hi)));
  };
  return {clampi(std::floor(x0) - 1, width), clampi(std::floor(y0) - 1, height), clampi(std::ceil(x1) + 1, width),
          clampi(std::ceil(y1) + 1, height)};
}

}  // namespace

Result<Mask, std::string> image_crop_mask(uint32_t width, uint32_t height, ImageBox box, const Transform& transform,
                                          const Mask* clip) {
  if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return make_err(kBadMaskSize);
  std::optional<Mask> made;
  try {
    made.emplace(width, height);
  } catch (const std::bad_alloc&) {
    return make_err(kBadMaskSize);
  }
  Mask& mask = *made;
  if (!forms_rectangle(box)) return make_err(kBadRectangle);
  // The polygon is filled on a surface over the pixels it may cover, and its coverage is the alpha
  // the canvas gives an opaque fill there.
  const Span s = covered(box, transform, width, height);
  if (s.x0 < s.x1 && s.y0 < s.y1) {
    Surface cover(s.x1 - s.x0, s.y1 - s.y0);
    // Moves the target's pixel (x0, y0) to the cover's origin: with x0 = 3, a corner at 3.5 is
    // drawn at 0.5.
    const Transform onto = Transform::translate(-static_cast<float>(s.x0), -static_cast<float>(s.y0)).after(transform);
    fill_path(cover, Path::rect(box.x, box.y, box.w, box.h), Color{0, 0, 0, 1}, onto, nullptr);
    for (uint32_t y = s.y0; y < s.y1; ++y) {
      const uint32_t* from = cover.words() + size_t{y - s.y0} * cover.width();
      uint8_t* to = mask.row(y);
      for (uint32_t x = s.x0; x < s.x1; ++x) to[x] = static_cast<uint8_t>(from[x - s.x0] >> 24);
    }
  }
  if (clip) {
    // Outside the box's pixels the crop covers nothing already, so only they are combined (with
    // the clip where the two masks overlap): a primitive under a clip pays for its own bounds.
    const uint32_t x1 = std::min(s.x1, clip->width()), y1 = std::min(s.y1, clip->height());
    for (uint32_t y = s.y0; y < y1; ++y) {
      uint8_t* to = mask.row(y);
      const uint8_t* by = clip->row(y);
      // The product is rounded to nearest: 200 under 100 gives 20127 / 255 = 78, and 255 leaves
      // the other value unchanged.
      for (uint32_t x = s.x0; x < x1; ++x) to[x] = static_cast<uint8_t>((to[x] * uint32_t{by[x]} + 127) / 255);
    }
  }
  return std::move(mask);
}

// A mask counts one byte per pixel, so a 100 × 50 surface gives 40000 bytes, room for eight masks
// of its own size.
CropMaskCache::CropMaskCache(uint64_t surface_pixels)
    : capacity_(saturating_mul(kCropMaskBytesPerPixel, surface_pixels)) {}

std::shared_ptr<const Mask> CropMaskCache::find(const CropMaskKey& key) {
  for (auto at = entries_.begin(); at != entries_.end(); ++at)
    if (at->key == key) {
      entries_.splice(entries_.begin(), entries_, at);
      return entries_.front().mask;
    }
  return nullptr;
}

// Does not look for an equal key, so call it only after find has missed.
void CropMaskCache::insert(const CropMaskKey& key, std::shared_ptr<const Mask> mask) {
  entries_.push_front({key, std::move(mask)});
  total_ = saturating_add(total_, uint64_t{key.width} * key.height);
  while (entries_.size() > kMaxCropMasks || total_ > capacity_) {
    const CropMaskKey& last = entries_.back().key;
    total_ -= std::min(total_, uint64_t{last.width} * last.height);
    entries_.pop_back();
  }
}

Result<std::shared_ptr<const Mask>, std::string> crop_mask_for(uint32_t width, uint32_t height, ImageBox box,
                                                                const Transform& transform, const Mask* caller_mask,
                                                                CropMaskCache& cache, RenderBudget& budget) {
  const uint64_t bytes = uint64_t{width} * height;
  const auto build = [&]() -> Result<std::shared_ptr<const Mask>, std::string> {
    // Charged before the build, so a refusal comes before the mask is allocated; the sum counts
    // the cache before insert evicts anything.
    QMD_TRY(budget.charge_high_water(HighWater::crop_mask, saturating_add(cache.total(), bytes)));
    auto mask = image_crop_mask(width, height, box, transform, caller_mask);
    if (!mask) return mask.take_error();
    return std::shared_ptr<const Mask>(std::make_shared<Mask>(std::move(*mask)));
  };
  // The key holds nothing of the caller's mask, so a clipped result filed under it would also be
  // handed out where no clip applies.
  if (caller_mask) return build();
  const CropMaskKey key{width, height, {box.x, box.y, box.w, box.h},
                        {transform.sx, transform.ky, transform.kx, transform.sy, transform.tx, transform.ty}};
  if (auto held = cache.find(key)) return held;
  auto made = build();
  if (!made) return made;
  // A mask above the whole capacity would make insert evict every entry, itself included.
  if (bytes <= cache.capacity()) cache.insert(key, *made);
  return made;
}

}  // namespace qmd::raster
