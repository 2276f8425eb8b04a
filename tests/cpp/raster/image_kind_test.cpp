/*
 * Paints image primitives, given as display-list JSON, onto a small white page and checks single
 * pixels, the count of skipped images or the error text. Pictures are generated as BMPs from a
 * colour function and registered under a relationship id, which the JSON then names. A picture has
 * to be added before the paint call that refers to it. The page keeps its surface, cache, counters
 * and budget between calls, so tests that paint repeatedly see the accumulated result.
 */
#include "raster/image_kind.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display_list/primitive_json.hpp"
#include "json/record.hpp"
#include "raster/image_bytes.hpp"
#include "raster/pixels.hpp"

namespace qmd::raster::image_kind_test {
namespace {

using testing::Rgba;
using testing::kWhite;

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// A w × h image whose pixel colour `at` gives.
std::string image(int32_t w, int32_t h, const std::function<Rgba(int32_t, int32_t)>& at) {
  // Filled row by row from the top, the order bmp_rgba expects.
  std::vector<uint8_t> rgba;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const Rgba c = at(x, y);
      rgba.insert(rgba.end(), c.begin(), c.end());
    }
  return testing::bmp_rgba(w, h, rgba);
}

struct Page {
  Surface surface = testing::white_page(200, 120);
  ImageRegistry registry;
  DecodedImageCache cache;
  // The image state and the budget are both given the page's area in pixels, so they must follow
  // the surface if its size changes.
  ImagePageState images{200 * 120};
  RenderBudget budget{200 * 120};

  void add(const char* rel_id, const std::string& bytes) {
    // The key uses the same body scope that paint passes on; under another scope the picture would
    // not be found.
    registry.put(image_scope_key(ImageScope::Body, "", rel_id), bytes);
  }
  Status<std::string> paint(std::string_view primitive_json, float alpha = 1) {
    auto primitive = json::read_json_text<display::Primitive>(primitive_json);
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. Bad JSON
    // therefore marks the test as failed here, and the early return only avoids reading a
    // primitive that is not there.
    EXPECT_TRUE(primitive) << primitive_json;
    if (!primitive) return Ok{};
    const auto& kind = std::get<display::OutOfLine<display::ImagePrimitive>>(primitive->kind);
    const display::WholeMetadata metadata(primitive->metadata);
    return paint_image_kind({surface, *kind, metadata.get(), {}, nullptr,
                             alpha, {ImageScope::Body, {}}, registry, cache, images, budget});
  }
  bool untouched() const {
    for (uint32_t y = 0; y < surface.height(); ++y)
      for (uint32_t x = 0; x < surface.width(); ++x)
        if (surface.pixel(x, y) != kWhite) return false;
    return true;
  }
};

TEST(ImageKind, AnImageThatDoesNotResolveIsCountedAndNothingOfItIsPainted) {
  // One id was never registered and the other is a data URL. Both still return success, and
  // neither the border nor the deletion mark may appear in the picture's place.
  for (const char* rel_id : {"rId9", "data:image/png,AAAA"}) {
    Page page;
    const std::string json = std::string(R"({"kind":"image","relId":")") + rel_id +
                             R"(","x":10,"y":10,"w":50,"h":50,"border":{"width":4},)"
                             R"("revision":{"author":"a","date":"d","revisionId":"1","kind":"del"}})";
    ASSERT_TRUE(page.paint(json)) << rel_id;
    EXPECT_EQ(page.images.skipped_images, 1u) << rel_id;
    EXPECT_TRUE(page.untouched()) << rel_id;
  }
}

TEST(ImageKind, CropShowsTheMiddleScaledIntoTheBoxAndMaskedToIt) {
  Page page;
  // 400 × 100: red quarters at both ends, green then blue in the middle half.
  page.add("rId1", image(400, 100, [](int32_t x, int32_t) { return x < 100 || x >= 300 ? kRed : x < 200 ? kGreen : kBlue; }));
  // The crop keeps source columns 100 to 299, drawn at half size over x 10 to 110, so green meets
  // blue at x = 60. The samples at 55 and 65 stay clear of the blending there. Without the mask
  // the whole picture would span x -40 to 160 and put red at all four outside points.
  ASSERT_TRUE(page.paint(R"({"kind":"image","relId":"rId1","x":10,"y":10,"w":100,"h":50,)"
                         R"("crop":{"top":0,"right":0.25,"bottom":0,"left":0.25}})"));
  EXPECT_EQ(page.surface.pixel(20, 30), kGreen);
  EXPECT_EQ(page.surface.pixel(55, 30), kGreen);
  EXPECT_EQ(page.surface.pixel(65, 30), kBlue);
  EXPECT_EQ(page.surface.pixel(105, 30), kBlue);
  // Outside the box, where the cut-away red would land, the page stays as it was.
  for (uint32_t x : {2u, 8u, 112u, 130u}) EXPECT_EQ(page.surface.pixel(x, 30), kWhite) << x;
  EXPECT_EQ(page.surface.pixel(50, 65), kWhite);
}

TEST(ImageKind, NothingIsDrawnWithoutAVisibleSourceOrABox) {
  Page page;
  page.add("rId1", image(400, 100, [](int32_t, int32_t) { return kRed; }));
  // Crops of 0.6 from both sides add up to more than the whole width, so no source is left; the
  // other two boxes have no area. Even the border is omitted.
  for (const char* json :
       {R"({"kind":"image","relId":"rId1","x":10,"y":10,"w":100,"h":50,"crop":{"top":0,"right":0.6,"bottom":0,"left":0.6},"border":{"width":2}})",
        R"({"kind":"image","relId":"rId1","x":10,"y":10,"w":0,"h":50,"border":{"width":2}})",
        R"({"kind":"image","relId":"rId1","x":10,"y":10,"w":100,"h":-5,"border":{"width":2}})"}) {
    ASSERT_TRUE(page.paint(json)) << json;
    EXPECT_TRUE(page.untouched()) << json;
  }
  // These pictures were registered, so drawing nothing does not count as a skip.
  EXPECT_EQ(page.images.skipped_images, 0u);
}

TEST(ImageKind, FlipsComeBeforeTheRotation) {
  // The four colours tell the two orders apart: turning first and mirroring afterwards would give
  // red, blue / green, black, which differs from the expected result in each quadrant.
  Page page;
  // Quadrants: red top left, green top right, blue bottom left, black bottom right.
  page.add("rId1", image(20, 20, [](int32_t x, int32_t y) { return y < 10 ? (x < 10 ? kRed : kGreen) : (x < 10 ? kBlue : kBlack); }));
  ASSERT_TRUE(page.paint(R"({"kind":"image","relId":"rId1","x":40,"y":40,"w":20,"h":20,"rotationDeg":90,"flipH":true})"));
  // Mirrored (green, red / black, blue), then turned a quarter clockwise.
  EXPECT_EQ(page.surface.pixel(44, 44), kBlack);
  EXPECT_EQ(page.surface.pixel(55, 44), kGreen);
  EXPECT_EQ(page.surface.pixel(44, 55), kBlue);
  EXPECT_EQ(page.surface.pixel(55, 55), kRed);
}

TEST(ImageKind, TheContentFrameOverridesTheSidesItHolds) {
  Page page;
  page.add("rId1", image(10, 10, [](int32_t, int32_t) { return kRed; }));
  // The frame holds only x, so y, width and height still come from the primitive and the picture
  // covers x 10 to 20, y 20 to 30.
  ASSERT_TRUE(page.paint(R"({"kind":"image","relId":"rId1","x":50,"y":20,"w":10,"h":10,"contentFrame":{"x":10}})"));
  EXPECT_EQ(page.surface.pixel(15, 25), kRed);
  EXPECT_EQ(page.surface.pixel(55, 25), kWhite);
}

TEST(ImageKind, TranslucentImagesBlendAndTheirBorderIsDrawnOver) {
  Page page;
  page.add("rId1", image(10, 10, [](int32_t, int32_t) { return kBlack; }));
  ASSERT_TRUE(page.paint(R"({"kind":"image","relId":"rId1","x":20,"y":20,"w":40,"h":40,"border":{"width":2,"color":"#0000ff"}})", 0.5f));
  // The centre lies well inside the border and shows the picture alone: black at half strength
  // over white.
  EXPECT_EQ(page.surface.pixel(40, 40), (Rgba{127, 127, 127, 255}));
  const Rgba edge = page.surface.pixel(20, 40);
  // Only the order of the channels is checked, so the test does not depend on how much of this
  // edge pixel the border covers.
  EXPECT_GT(edge[2], edge[0]);
}

TEST(ImageKind, FieldsItDoesNotPaintAreRefused) {
  Page page;
  page.add("rId1", image(1, 1, [](int32_t, int32_t) { return kRed; }));
  EXPECT_EQ(page.paint(R"({"kind":"image","relId":"rId1","x":0,"y":0,"w":1,"h":1,"filter":"grayscale"})").error(),
            "unsupported image field: filter");
  EXPECT_EQ(page.paint(R"({"kind":"image","relId":"rId1","x":0,"y":0,"w":1,"h":1,"effects":[{"glow":1}]})").error(),
            "unsupported image field: effects");
  // 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38, so it has to be
  // refused before it becomes a coordinate.
  EXPECT_EQ(page.paint(R"({"kind":"image","relId":"rId1","x":1e39,"y":0,"w":1,"h":1})").error(),
            "display-list number is outside the raster coordinate range");
}

}  // namespace
}  // namespace qmd::raster::image_kind_test
