// The glyph coverage cache: a page painted from kept coverage is the same PNG as one whose glyphs
// were all scan-converted, whatever the cache's bounds let it keep.
#include "raster/glyph_coverage_cache.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/render_page.hpp"
#include "text/font_family.hpp"
#include "text/font_fixture_files.hpp"

namespace qmd::raster::glyph_coverage_test {
namespace {

struct Stores {
  text::FontStore fonts;
  FontChainMap chains;
  ImageRegistry images;
  GlyphOutlineCache outlines;
  DecodedImageCache decoded;
  Stores(const std::string& face, GlyphCoverageLimits limits) : outlines(limits) {
    chains[text::font_chain_key("DejaVu Sans", false, false)].push_back(fonts.register_face(face).value());
  }
  std::string render(const display::DisplayPage& page) {
    RenderStores view{fonts, chains, images, outlines, decoded};
    auto rendered = render_page(page, view);
    if (!rendered.ok()) ADD_FAILURE() << rendered.error();
    return rendered.ok() ? rendered->png : "";
  }
  const GlyphCoverageCounters& counters() const { return outlines.coverage().counters(); }
};

std::string text(std::string_view words, double x, double baseline, std::string_view font, std::string_view more = "") {
  return "{\"kind\":\"text\",\"text\":\"" + std::string(words) + "\",\"x\":" + std::to_string(x) +
         ",\"baselineY\":" + std::to_string(baseline) + ",\"width\":60,\"font\":\"" + std::string(font) +
         "\",\"color\":\"#203040\"" + std::string(more) + "}";
}

// Glyphs of one fraction of a pixel at several whole-pixel places, the first cut by the page's
// left edge and the last by its right one (the coverage kept for the first must be the whole
// glyph's), and at another fraction. Then texts turned, stretched, clipped by a paint clip and by
// a clip group, translucent, and one glyph too large for the canvas's own fill.
display::DisplayList scene() {
  std::string run = "{\"kind\":\"glyphRun\",\"fontId\":0,\"size\":14,\"color\":\"#000\",\"text\":\"\",\"glyphs\":[";
  const char* places[][3] = {{"36", "-3.375", "20"}, {"36", "12.625", "20"}, {"72", "30.625", "21"},
                             {"36", "50.125", "20.5"}, {"36", "155.625", "20"}};
  for (const auto& [id, x, y] : places)
    run += std::string(run.back() == '[' ? "" : ",") + "{\"id\":" + id + ",\"x\":" + x + ",\"y\":" + y +
           ",\"cluster\":0,\"advance\":9}";
  run += "]}";
  const std::vector<std::string> primitives = {
      run,
      text("Quick fox, 0.25", 3.375, 40, "11px DejaVu Sans"),
      text("Quick fox, 0.25", 60.375, 41, "11px DejaVu Sans", ",\"paintClip\":{\"x\":70.5,\"w\":30}"),
      text("Quick fox", 20.5, 60, "13px DejaVu Sans", ",\"rotationDeg\":30,\"horizontalScale\":70"),
      text("Quick fox", 90.5, 62, "13px DejaVu Sans",
           ",\"opacity\":0.5,\"clipGroup\":{\"id\":\"c\",\"clip\":{\"x\":95,\"y\":50,\"w\":20.5,\"h\":9}}"),
      text("Q", 100, 300, "300px DejaVu Sans"),
  };
  std::string joined;
  for (const std::string& p : primitives) joined += (joined.empty() ? "" : ",") + p;
  auto list = display::DisplayList::from_json("{\"pages\":[{\"pageIndex\":0,\"width\":160,\"height\":80,"
                                              "\"primitives\":[" + joined + "]}]}");
  if (!list.ok()) ADD_FAILURE() << list.error().to_string();
  return list.ok() ? std::move(list).value() : display::DisplayList();
}

TEST(GlyphCoverage, CachedPagesAreTheBytesOfUncachedOnes) {
  const auto dejavu = test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  const display::DisplayList list = scene();
  ASSERT_EQ(list.pages().size(), 1u);
  const display::DisplayPage& page = list.pages()[0];

  Stores uncached(*dejavu, GlyphCoverageLimits{0, 0});
  const std::string expected = uncached.render(page);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(uncached.outlines.coverage().entries(), 0u);

  Stores cached(*dejavu, {});
  EXPECT_EQ(cached.render(page), expected) << "cold";
  const uint64_t kept = cached.counters().kept;
  EXPECT_GT(kept, 20u);
  EXPECT_GT(cached.counters().hits, 0u);  // the repeated glyph of the run, at least
  const uint64_t hits = cached.counters().hits;
  EXPECT_EQ(cached.render(page), expected) << "warm";
  EXPECT_EQ(cached.counters().kept, kept);
  EXPECT_GE(cached.counters().hits - hits, kept);

  // Room for a few glyphs: the page evicts its own glyphs as it paints, again and again.
  Stores small(*dejavu, GlyphCoverageLimits{6, size_t{1} << 20});
  EXPECT_EQ(small.render(page), expected) << "evicting, cold";
  EXPECT_EQ(small.render(page), expected) << "evicting, warm";
  EXPECT_GT(small.counters().rotations, 4u);
  EXPECT_LE(small.outlines.coverage().entries(), 6u);
}

TEST(GlyphCoverage, CoverageBeyondTheByteBoundIsNeverKept) {
  const auto dejavu = test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  const display::DisplayList list = scene();
  ASSERT_EQ(list.pages().size(), 1u);
  Stores roomy(*dejavu, {});
  const std::string expected = roomy.render(list.pages()[0]);
  // A generation holds the coverage of 6 × 6 pixels: the comma's and the period's, no letter's.
  const size_t bound = GlyphCoverageCache::accounted(CoverageView{0, 0, 6, 6, nullptr});
  Stores tight(*dejavu, GlyphCoverageLimits{1000, 2 * bound});
  EXPECT_EQ(tight.render(list.pages()[0]), expected);
  EXPECT_GT(tight.counters().kept, 0u);
  EXPECT_LT(tight.counters().kept, roomy.counters().kept);
  EXPECT_LE(tight.outlines.coverage().bytes(), 2 * bound);
}

// Coverage of one byte value, w × h.
struct Made {
  std::vector<uint8_t> bytes;
  CoverageView view;
  Made(uint8_t value, uint32_t w, uint32_t h) : bytes(size_t{w} * h, value), view{-1, 2, w, h, bytes.data()} {}
};

GlyphCoverageKey key(uint32_t glyph, float fraction = 0.25f) {
  return GlyphCoverageKey::of(0, glyph, Transform{0.01f, 0, 0, -0.01f, fraction, 0});
}

TEST(GlyphCoverage, GenerationsMoveHitsAndDropTheOlderAtOnce) {
  GlyphCoverageCache cache(GlyphCoverageLimits{4, size_t{1} << 20});  // two entries a generation
  const Made a(1, 3, 2), b(2, 3, 2), c(3, 3, 2), d(4, 3, 2);
  EXPECT_FALSE(cache.find(key(1)));
  cache.keep(key(1), a.view);
  cache.keep(key(2), b.view);
  cache.keep(key(3), c.view);  // rotates: {1, 2} become the previous generation
  EXPECT_EQ(cache.counters().rotations, 1u);
  const auto found = cache.find(key(1));  // moved into the current generation, beside 3
  ASSERT_TRUE(found);
  EXPECT_EQ(found->x, -1);
  EXPECT_EQ(found->y, 2);
  EXPECT_EQ(std::vector<uint8_t>(found->bytes, found->bytes + 6), a.bytes);
  cache.keep(key(4), d.view);  // rotates: {3, 1} previous, 2 dropped
  EXPECT_FALSE(cache.find(key(2)));
  for (uint32_t glyph : {1u, 3u, 4u}) {
    const auto held = cache.find(key(glyph));
    ASSERT_TRUE(held) << glyph;
    EXPECT_EQ(held->bytes[0], glyph) << glyph;
  }
  // The transform's bits are the key: another fraction of a pixel is another entry.
  EXPECT_FALSE(cache.find(key(4, 0.5f)));
  EXPECT_LE(cache.entries(), 4u);

  const Made one(7, 1, 1), huge(9, 256, 256);
  GlyphCoverageCache bounded(GlyphCoverageLimits{100, 2 * GlyphCoverageCache::accounted(one.view)});
  bounded.keep(key(5), huge.view);
  EXPECT_FALSE(bounded.find(key(5)));
  EXPECT_EQ(bounded.bytes(), 0u);
  bounded.keep(key(6), one.view);
  EXPECT_TRUE(bounded.find(key(6)));
  EXPECT_EQ(bounded.bytes(), GlyphCoverageCache::accounted(one.view));
}

// Far more entries than the index's first size, each of its own size and bytes, some empty: every
// one is found with its own box and bytes after the index has grown several times, in the
// current generation and, after a rotation, in the previous one, from which each moves back.
TEST(GlyphCoverage, EveryEntryIsFoundAfterTheIndexGrows) {
  constexpr uint32_t kCount = 20000;
  const auto made = [](uint32_t i) {
    Made m(static_cast<uint8_t>(i * 7 + 1), i % 9, 1 + i % 5);  // width 0 every ninth
    m.view.x = static_cast<int32_t>(i % 13) - 6;
    m.view.y = static_cast<int32_t>(i % 11);
    return m;
  };
  const auto expect_found = [&](GlyphCoverageCache& cache, uint32_t i) {
    const Made want = made(i);
    const auto held = cache.find(key(i, 0.125f * static_cast<float>(i % 8)));
    ASSERT_TRUE(held) << i;
    EXPECT_EQ(held->x, want.view.x) << i;
    EXPECT_EQ(held->y, want.view.y) << i;
    ASSERT_EQ(held->width, want.view.width) << i;
    ASSERT_EQ(held->height, want.view.height) << i;
    EXPECT_EQ(std::vector<uint8_t>(held->bytes, held->bytes + want.bytes.size()), want.bytes) << i;
  };
  GlyphCoverageCache cache(GlyphCoverageLimits{2 * kCount, size_t{64} << 20});
  size_t bytes = 0;
  for (uint32_t i = 0; i < kCount; ++i) {
    const Made m = made(i);
    const GlyphCoverageKey k = key(i, 0.125f * static_cast<float>(i % 8));
    ASSERT_FALSE(cache.find(k)) << i;
    cache.keep(k, m.view);
    bytes += GlyphCoverageCache::accounted(m.view);
  }
  EXPECT_EQ(cache.entries(), kCount);
  EXPECT_EQ(cache.bytes(), bytes);
  EXPECT_EQ(cache.counters().rotations, 0u);
  for (uint32_t i = 0; i < kCount; ++i) expect_found(cache, i);
  EXPECT_FALSE(cache.find(key(kCount)));

  const Made extra(5, 2, 2);
  cache.keep(key(kCount), extra.view);  // the current generation is full: it becomes the previous one
  EXPECT_EQ(cache.counters().rotations, 1u);
  for (uint32_t i = kCount; i-- > 0;) expect_found(cache, i);  // each moved back in turn
  // The last move found the current generation full again: nothing was lost by either rotation.
  EXPECT_EQ(cache.counters().rotations, 2u);
  EXPECT_EQ(cache.entries(), kCount + 1);
  EXPECT_TRUE(cache.find(key(kCount)));
}

}  // namespace
}  // namespace qmd::raster::glyph_coverage_test
