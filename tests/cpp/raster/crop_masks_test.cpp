/*
 * Builds image crop masks through a cache and a render budget and checks which masks stay, what
 * they cost and what they contain. A request without a caller's mask is looked up by size, box and
 * transform; a miss is charged and kept, a hit returns the same mask at no charge. A caller's mask
 * is multiplied in, and that result stays out of the cache.
 */
#include "raster/crop_masks.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace qmd::raster::crop_masks_test {
namespace {

// The last six numbers are the identity transform, matching the default transform that these tests
// pass to crop_mask_for.
CropMaskKey key_of(uint32_t w, uint32_t h, ImageBox b) { return {w, h, {b.x, b.y, b.w, b.h}, {1, 0, 0, 1, 0, 0}}; }

TEST(CropMasks, SeventeenMasksKeepTheSixteenMostRecent) {
  CropMaskCache cache(100 * 100);
  RenderBudget budget(100 * 100);
  // Masks the size of a clip surface a quarter of the page's: sixteen fit the byte capacity.
  for (int i = 0; i < 17; ++i)
    ASSERT_TRUE(crop_mask_for(50, 50, {float(i), 0, 10, 10}, {}, nullptr, cache, budget));
  EXPECT_EQ(cache.size(), kMaxCropMasks);
  // These take 40,000 of the 80,000 bytes allowed, so the entry count is what pushes out the first
  // mask.
  EXPECT_EQ(cache.total(), 16u * 50 * 50);
  EXPECT_FALSE(cache.find(key_of(50, 50, {0, 0, 10, 10})));
  for (int i = 1; i < 17; ++i) EXPECT_TRUE(cache.find(key_of(50, 50, {float(i), 0, 10, 10}))) << i;
  // Page-sized masks: the capacity, eight times the page's pixels, holds eight.
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(crop_mask_for(100, 100, {float(i), 1, 10, 10}, {}, nullptr, cache, budget));
  EXPECT_EQ(cache.size(), 8u);
  EXPECT_EQ(cache.total(), 8u * 100 * 100);
}

TEST(CropMasks, AHitIsSharedAndCostsNothing) {
  CropMaskCache cache(100 * 100);
  RenderBudget budget(100 * 100);
  const ImageBox box{10.5f, 20, 30, 40};
  auto first = crop_mask_for(100, 100, box, {}, nullptr, cache, budget);
  ASSERT_TRUE(first);
  const uint64_t used = budget.used();
  // A mask costs one byte per pixel.
  EXPECT_EQ(used, 100u * 100);
  auto again = crop_mask_for(100, 100, box, {}, nullptr, cache, budget);
  ASSERT_TRUE(again);
  EXPECT_EQ(first->get(), again->get());
  EXPECT_EQ(budget.used(), used);
  const Mask& m = **first;
  EXPECT_EQ(m.at(20, 30), 255);
  EXPECT_NEAR(m.at(10, 30), 128, 1);  // the box's left edge halves the pixel
  EXPECT_EQ(m.at(5, 30), 0);
  EXPECT_EQ(m.at(20, 70), 0);
}

TEST(CropMasks, UnderACallersMaskTheCoverageIsCombinedAndNotCached) {
  CropMaskCache cache(8 * 8);
  RenderBudget budget(8 * 8);
  Mask clip(8, 8);
  // The crop box covers the whole mask, so the result must equal the clip: 255, then 128, then the
  // zeros left in columns 4 to 7.
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 4; ++x) clip.row(y)[x] = x < 2 ? 255 : 128;
  auto mask = crop_mask_for(8, 8, {0, 0, 8, 8}, {}, &clip, cache, budget);
  ASSERT_TRUE(mask);
  EXPECT_EQ((*mask)->at(1, 1), 255);
  EXPECT_EQ((*mask)->at(3, 1), 128);
  EXPECT_EQ((*mask)->at(5, 1), 0);
  EXPECT_EQ(cache.size(), 0u);
}

TEST(CropMasks, Failures) {
  CropMaskCache cache(4096 * 4096);
  RenderBudget budget(1000);  // 33,554,432 bytes of work
  const float big = 3e38f;
  // Each number fits a float, but the right edge, 3e38 + 3e38, does not.
  EXPECT_EQ(crop_mask_for(10, 10, {big, 0, big, 1}, {}, nullptr, cache, budget).error(),
            "invalid image crop rectangle");
  EXPECT_EQ(crop_mask_for(10, 10, {0, 0, std::numeric_limits<float>::infinity(), 1}, {}, nullptr, cache, budget).error(),
            "invalid image crop rectangle");
  EXPECT_EQ(crop_mask_for(0, 10, {0, 0, 1, 1}, {}, nullptr, cache, budget).error(), "invalid image crop mask size");
  // Two masks of 16 MiB fit the work budget side by side; a third passes it.
  ASSERT_TRUE(crop_mask_for(4096, 4096, {0, 0, 1, 1}, {}, nullptr, cache, budget));
  ASSERT_TRUE(crop_mask_for(4096, 4096, {1, 0, 1, 1}, {}, nullptr, cache, budget));
  EXPECT_EQ(crop_mask_for(4096, 4096, {2, 0, 1, 1}, {}, nullptr, cache, budget).error(),
            "page exceeds its 33554432 byte render work budget");
}

}  // namespace
}  // namespace qmd::raster::crop_masks_test
