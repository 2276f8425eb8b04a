/*
 * Follows an image reference from its id or data URL through the registry and the decoded-image
 * cache to pixels, and checks what each page is charged. The registry and cache are shared across
 * pages, while an `ImagePageState` lives for one page and counts its skipped images and decoded
 * pixels. The last two tests work on the cache alone, with surfaces made directly instead of
 * decoded.
 */
#include "raster/image_resolve.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base64.hpp"
#include "raster/image_bytes.hpp"

namespace qmd::raster::image_resolve_test {
namespace {

using testing::bmp_1bit;
using testing::bmp_rgba;

constexpr uint64_t kPagePixels = 100 * 100;
const std::vector<uint8_t> kRed = {255, 0, 0, 255};

ImageScopeOfPage body() { return {ImageScope::Body, {}}; }

TEST(ImageResolve, ScopeKeysFindOnlyTheirOwnPart) {
  ImageRegistry registry;
  registry.put(image_scope_key(ImageScope::Body, "", "rId3"), bmp_rgba(1, 1, kRed));
  registry.put(image_scope_key(ImageScope::HeaderFooter, "rId9", "rId2"), bmp_rgba(1, 1, kRed));
  registry.put(image_scope_key(ImageScope::Endnotes, "", "rId4"), bmp_rgba(1, 1, kRed));
  const struct {
    const char* rel_id;
    ImageScopeOfPage scope;
    bool found;
  } cases[] = {
      {"rId3", body(), true},
      {"rId3", {ImageScope::HeaderFooter, "rId3"}, false},
      {"rId3", {ImageScope::Footnotes, {}}, false},
      {"rId2", {ImageScope::HeaderFooter, "rId9"}, true},  // a footer region whose rId is rId9
      {"rId2", {ImageScope::HeaderFooter, "rId8"}, false},
      {"rId2", body(), false},
      {"rId4", {ImageScope::Endnotes, {}}, true},
      {"rId4", {ImageScope::Footnotes, {}}, false},
      {"RID3", body(), false},
  };
  DecodedImageCache cache;
  for (const auto& c : cases) {
    // A new page for each case keeps the skip count at 0 or 1. The registered entries all hold the
    // same bytes, so a hit or miss depends on the key and not on the image.
    ImagePageState page(kPagePixels);
    EXPECT_EQ(resolve_image(c.rel_id, c.scope, page, registry, cache) != nullptr, c.found) << c.rel_id;
    EXPECT_EQ(page.skipped_images, c.found ? 0u : 1u) << c.rel_id;
  }
}

TEST(ImageResolve, DataUrlsCarryTheirBytes) {
  const std::string base64 = base64_encode(bmp_rgba(1, 1, kRed));
  // The first comma ends the header, so `y;base64,` in the last case belongs to the payload and is
  // no valid base64. In `QR==` the R is 17, binary 010001, and its low four bits must be zero but
  // are 0001. `QUJD` decodes to the three bytes `ABC`.
  const struct {
    std::string rel_id;
    bool drawn;
  } cases[] = {
      {"data:image/png;base64," + base64, true},  // the media type is not what decides the format
      {"data:;base64," + base64, true},
      {"data:image/png," + base64, false},
      {"data:image/png,AAAA", false},
      {"data:image/png;base64", false},
      {"data:image/png;base64,Qk", false},       // padding required
      {"data:image/png;base64,QR==", false},     // trailing bits refused
      {"data:image/png;base64,QUJD", false},     // decodes, but to no image
      {"DATA:image/png;base64," + base64, false},  // then it is a relationship id, and not registered
      {"data:x;base64,y;base64," + base64, false},
  };
  // Left empty, so a reference that is not read as a data URL has nothing to resolve to.
  ImageRegistry registry;
  DecodedImageCache cache;
  for (const auto& c : cases) {
    ImagePageState page(kPagePixels);
    const auto image = resolve_image(c.rel_id, body(), page, registry, cache);
    EXPECT_EQ(image != nullptr, c.drawn) << c.rel_id;
    if (image) EXPECT_EQ(image->pixels.pixel(0, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  }
  EXPECT_EQ(data_url_base64("data:a;base64,xyz"), "xyz");
  // An empty payload is still a payload: the result is an empty string, while `nullopt` means the
  // text has no base64 header.
  EXPECT_EQ(data_url_base64("data:a;base64,"), "");
  EXPECT_EQ(data_url_base64("data:,;base64,x"), std::nullopt);
}

TEST(ImageResolve, EveryUnresolvedReferenceCounts) {
  ImageRegistry registry;
  registry.put(image_scope_key(ImageScope::Body, "", "rId1"), "not an image");
  DecodedImageCache cache;
  for (int page_number = 0; page_number < 2; ++page_number) {
    ImagePageState page(kPagePixels);
    // Repeats count each time: three references to an unregistered id and two to undecodable bytes
    // make five. Only `rId1` has bytes to decode.
    for (const char* id : {"rId7", "rId7", "rId7", "rId1", "rId1"}) resolve_image(id, body(), page, registry, cache);
    EXPECT_EQ(page.skipped_images, 5u);
  }
  // Bytes that are no image were decoded once for the document, and remembered as a failure.
  EXPECT_EQ(cache.decodes(), 1u);
  // The failed decode takes up a cache entry, which is why the second page does not try it again.
  EXPECT_EQ(cache.size(), 1u);
}

TEST(ImageResolve, OverBudgetImagesAreTriedAgainOnTheNextPage) {
  ImageRegistry registry;
  for (const char* id : {"rId1", "rId2", "rId3"}) {
    std::string bytes = bmp_1bit(5000, 5000);
    // `id[3]` is the digit of the id. Without it the three bitmaps would be identical, share one
    // cache entry and never reach the page's limit.
    bytes.back() = id[3];  // three distinct images
    registry.put(image_scope_key(ImageScope::Body, "", id), bytes);
  }
  DecodedImageCache cache;
  {
    ImagePageState page(kPagePixels);
    EXPECT_TRUE(resolve_image("rId1", body(), page, registry, cache));
    EXPECT_TRUE(resolve_image("rId2", body(), page, registry, cache));
    // Each image has 25,000,000 pixels. Two bring the page to 50,000,000 and a third would make
    // 75,000,000, so it is refused, and refused again on the second reference.
    EXPECT_FALSE(resolve_image("rId3", body(), page, registry, cache));
    EXPECT_FALSE(resolve_image("rId3", body(), page, registry, cache));
    EXPECT_EQ(page.skipped_images, 2u);
    EXPECT_EQ(page.totals.pixels, 50000000u);
  }
  // A refusal for budget is not remembered as a failed decode is. The next page could not draw
  // `rId3` otherwise.
  EXPECT_EQ(cache.decodes(), 2u);
  {
    ImagePageState page(kPagePixels);
    EXPECT_TRUE(resolve_image("rId3", body(), page, registry, cache));
    EXPECT_EQ(cache.decodes(), 3u);
    // A cached image still costs the page what decoding it did. (rId1, the least recently used,
    // left the cache when rId3 came in.)
    EXPECT_TRUE(resolve_image("rId2", body(), page, registry, cache));
    // `rId3` and `rId2` have already used 50,000,000 pixels of this page, so `rId1` is turned away
    // before any decode and the count stays at 3.
    EXPECT_FALSE(resolve_image("rId1", body(), page, registry, cache));
    EXPECT_EQ(cache.decodes(), 3u);
    EXPECT_EQ(page.totals.pixels, 50000000u);
  }
}

TEST(ImageResolve, IdenticalBytesUnderSeveralKeysDecodeOnce) {
  ImageRegistry registry;
  registry.put(image_scope_key(ImageScope::Body, "", "rId1"), bmp_rgba(1, 1, kRed));
  registry.put(image_scope_key(ImageScope::Footnotes, "", "rId5"), bmp_rgba(1, 1, kRed));
  DecodedImageCache cache;
  ImagePageState page(kPagePixels);
  const auto a = resolve_image("rId1", body(), page, registry, cache);
  const auto b = resolve_image("rId5", {ImageScope::Footnotes, {}}, page, registry, cache);
  // Compares the pointers, so both references must share one decoded object, not just equal
  // pixels.
  EXPECT_EQ(a, b);
  EXPECT_EQ(cache.decodes(), 1u);
  // Within one page the shared image is charged once, though two references drew it.
  EXPECT_EQ(page.totals.pixels, 1u);
}

std::shared_ptr<const DecodedImage> image_of(uint32_t w, uint32_t h) {
  return std::make_shared<DecodedImage>(DecodedImage{w, h, Surface(w, h)});
}

TEST(DecodedImageCacheTest, AHashCollisionNeverFindsAnotherImage) {
  DecodedImageCache cache;
  const ImageSource a = image_source(ImageOrigin::registered, "first bytes");
  // Takes over `a`'s hash to force a collision that real input would hardly give. `c` does the
  // same with equal bytes and another origin, so the cache has to compare both.
  const ImageSource b{ImageOrigin::registered, "other bytes", a.hash};
  const ImageSource c{ImageOrigin::data_url, "first bytes", a.hash};
  cache.insert(a, image_of(1, 1), {0, 1, 8});
  EXPECT_FALSE(cache.find(b));
  EXPECT_FALSE(cache.find(c));
  cache.insert(b, image_of(2, 2), {0, 4, 32});
  EXPECT_EQ(cache.find(a)->image->width, 1u);
  EXPECT_EQ(cache.find(b)->image->width, 2u);
  EXPECT_NE(image_source(ImageOrigin::data_url, "x").hash, image_source(ImageOrigin::registered, "x").hash);
}

TEST(DecodedImageCacheTest, LeastRecentlyUsedLeaveFirstPastTheCap) {
  DecodedImageCache cache;
  // Each entry: 4 × 4096 × 4096 bytes of pixmap, a quarter of the cap, plus its overhead.
  const std::string names[] = {"a", "b", "c", "d", "e"};
  // Four pixmaps of 67,108,864 bytes fill the cap exactly, and the overhead takes them past it.
  // Inserting `d` therefore drops `a` and leaves three.
  for (int i = 0; i < 4; ++i) cache.insert(image_source(ImageOrigin::registered, names[i]), image_of(4096, 4096), {});
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_FALSE(cache.find(image_source(ImageOrigin::registered, "a")));
  ASSERT_TRUE(cache.find(image_source(ImageOrigin::registered, "b")));  // now the most recent
  cache.insert(image_source(ImageOrigin::registered, "e"), image_of(4096, 4096), {});
  EXPECT_TRUE(cache.find(image_source(ImageOrigin::registered, "b")));
  // The lookup of `b` made `c` the oldest, so `c` made room for `e`.
  EXPECT_FALSE(cache.find(image_source(ImageOrigin::registered, "c")));
  EXPECT_LE(cache.total(), kMaxDecodedCacheBytes);
  // Replacing an entry takes the old one's cost out.
  const uint64_t before = cache.total();
  // A null image is a valid entry. Only the pixmap's bytes leave the total: the entry and its
  // overhead stay, so the size is still 3.
  cache.insert(image_source(ImageOrigin::registered, "e"), nullptr, {});
  EXPECT_EQ(cache.total(), before - 4ull * 4096 * 4096);
  EXPECT_EQ(cache.size(), 3u);
}

}  // namespace
}  // namespace qmd::raster::image_resolve_test
