// fill_small_path against its twin fill_path, on real glyph outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "pixels.hpp"
#include "raster/canvas.hpp"
#include "raster/glyph_outline_cache.hpp"
#include "text/font_fixture_files.hpp"

namespace qmd::raster::canvas_glyphs_test {
namespace {

using testing::white_page;

struct Difference {
  int most = 0;
  double mean = 0;  // per channel of the pixels either fill touched
};

// Expects two surfaces of the same size that started white. A byte that is 255 in both counts as
// untouched, which leaves out alpha and background, so large blank areas cannot pull the mean
// down.
Difference difference(const Surface& a, const Surface& b) {
  const auto x = a.rgba_bytes(), y = b.rgba_bytes();
  Difference d;
  size_t touched = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i] == 255 && y[i] == 255) continue;
    ++touched;
    const int e = std::abs(int{x[i]} - int{y[i]});
    d.most = std::max(d.most, e);
    d.mean += e;
  }
  if (touched) d.mean /= static_cast<double>(touched);
  return d;
}

TEST(SmallFill, CoversGlyphsAsThePlatformFillDoes) {
  const auto dejavu = test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  text::FontStore store;
  ASSERT_TRUE(store.register_face(*dejavu).ok());
  GlyphOutlineCache cache;
  const Color ink{0.1f, 0.2f, 0.6f, 0.8f};
  struct Placement {
    float size, x, y, degrees;
  };
  // Whole glyphs, glyphs cut by each side of the surface, turned and large ones.
  const Placement placements[] = {{7, 20.3f, 30.6f, 0},  {13.3f, 40.1f, 40, 0}, {40, -8.5f, 40, 0},
                                  {40, 50, 60.2f, 0},    {40, 20, 12, 0},       {24, 30.25f, 40.75f, 30},
                                  {200, 10, 55, 0},      {500, -100, 300, 0}};
  // The mask is a ramp from 0 at the left to 63 * 4 = 252 at the right, which still fits in a
  // byte.
  Mask half(64, 64);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) half.row(y)[x] = static_cast<uint8_t>(x * 4);
  // The second case joins the mask with a column range whose ends fall inside columns 10 and 40,
  // so partly covered columns are compared too.
  const Coverage coverages[] = {{}, {&half, ColumnRange{10.5, 40.25}}};
  for (uint32_t glyph : {36u, 41u, 51u, 68u, 72u, 85u, 1434u}) {
    const auto entry = cache.outline(store, 0, glyph);
    ASSERT_TRUE(entry.ok() && entry.value()->path) << glyph;
    const Path& path = *entry.value()->path;
    for (const Placement& p : placements) {
      const float scale = p.size / entry.value()->units_per_em, theta = p.degrees * 0.017453292f;
      const Transform turn{std::cos(theta), std::sin(theta), -std::sin(theta), std::cos(theta), 0, 0};
      // The scale is applied first, then the turn about the glyph's origin, then the move; another
      // order would turn or scale the placement itself. The y scale is negative because font
      // outlines point up while surface rows count down.
      const Transform t =
          Transform::translate(p.x, p.y).after(turn).after(Transform::scale(scale, -scale));
      for (const Coverage& coverage : coverages) {
        Surface ours = white_page(64, 64), platform = white_page(64, 64);
        fill_small_path(ours, path, ink, t, coverage);
        fill_path(platform, path, ink, t, coverage);
        const Difference d = difference(ours, platform);
        EXPECT_LE(d.most, 16) << "glyph " << glyph << " size " << p.size;
        EXPECT_LE(d.mean, 2.0) << "glyph " << glyph << " size " << p.size;
        // Above twice kMaxSmallFillSide no tolerance is left: both fills must agree byte for byte.
        if (p.size > 2 * kMaxSmallFillSide) EXPECT_EQ(d.most, 0) << "glyph " << glyph << " size " << p.size;
      }
    }
  }
}

TEST(SmallFill, FillsJudgedUnableToShowPaintNothing) {
  const auto dejavu = test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  text::FontStore store;
  ASSERT_TRUE(store.register_face(*dejavu).ok());
  GlyphOutlineCache cache;
  const auto entry = cache.outline(store, 0, 36);  // A
  ASSERT_TRUE(entry.ok() && entry.value()->path);
  const Path& path = *entry.value()->path;
  const float scale = 30.0f / entry.value()->units_per_em;
  const Surface white = white_page(48, 48);
  // A glyph swept across each side of the surface and of a column range, a third of a pixel at a time.
  const std::optional<ColumnRange> ranges[] = {std::nullopt, ColumnRange{10.5, 30.25}};
  for (const std::optional<ColumnRange>& columns : ranges) {
    size_t culled = 0;
    for (int step = 0; step < 300; ++step) {
      // Steps run from -40 to about 59.7, so the glyph starts beyond one side of the 48 px surface
      // and ends beyond the other.
      const float at = -40 + static_cast<float>(step) / 3;
      for (const Transform& t : {Transform{scale, 0, 0, -scale, at, 30}, Transform{scale, 0, 0, -scale, 10, at + 20}}) {
        // Only a false answer is tested. fill_may_show may say true for a fill that paints
        // nothing, but a false one must be right, or visible ink would be lost.
        if (fill_may_show(white, entry.value()->bounds, t, columns)) continue;
        ++culled;
        Surface page = white_page(48, 48);
        fill_small_path(page, path, Color{0, 0, 0, 1}, t, Coverage{nullptr, columns});
        ASSERT_EQ(page.rgba_bytes(), white.rgba_bytes()) << at;
      }
    }
    // Of the 600 placements per range more than 100 must be culled, or the loop would have had
    // little or nothing to check.
    EXPECT_GT(culled, 100u);
  }
}

TEST(SmallFill, EdgesEndingOnTheBoxSidesStayInsideIt) {
  // Slanted edges that end on a whole pixel at the box's left or right side, where rounding of the
  // running x would step outside the accumulation row; compared with the platform fill.
  uint32_t state = 99;
  // The fixed seed gives the same 400 triangles on each run. The multiplication wraps modulo 2^32,
  // and the top 24 bits divided by 2^24 give a value from 0 up to but not including 1, exact in a
  // float.
  const auto next = [&] { return static_cast<float>((state = state * 1664525u + 1013904223u) >> 8) / 16777216.0f; };
  for (int i = 0; i < 400; ++i) {
    // These ranges keep the triangle between 4 and 33 across and 2 and 33 down, inside the 40 px
    // surface, so clipping plays no part in the comparison.
    const float x = 4 + std::floor(next() * 20), y = 2 + next() * 10;
    // The whole-pixel vertex is the leftmost point, or (odd i) the rightmost one.
    const float side = i % 2 ? x + 10 : x, lean = i % 2 ? -1.0f : 1.0f;
    Path triangle;
    triangle.move_to({side, y});
    triangle.line_to({side + lean * (0.5f + next() * 9), y + 0.3f + next() * 13});
    triangle.line_to({side + lean * (0.1f + next() * 3), y + 14 + next() * 7});
    triangle.close();
    Surface ours = white_page(40, 40), platform = white_page(40, 40);
    fill_small_path(ours, triangle, Color{0, 0, 0, 1}, {}, {});
    fill_path(platform, triangle, Color{0, 0, 0, 1}, {}, nullptr);
    EXPECT_LE(difference(ours, platform).most, 24) << i;
  }
}

TEST(SmallFill, RectanglesCoverTheirExactArea) {
  Surface page = white_page(16, 8);
  fill_small_path(page, Path::rect(2, 1, 3, 4), Color{0, 0, 0, 1}, {}, {});
  fill_small_path(page, Path::rect(8.5f, 1, 2, 4), Color{0, 0, 0, 1}, {}, {});
  fill_small_path(page, Path::rect(-5, 6, 30, 1.25f), Color{0, 0, 0, 1}, {}, {});
  EXPECT_EQ(page.pixel(2, 1), testing::kBlack);
  EXPECT_EQ(page.pixel(4, 4), testing::kBlack);
  EXPECT_EQ(page.pixel(5, 4), testing::kWhite);
  // The rectangle spans 8.5 to 10.5, so columns 8 and 10 are half covered: 255 * 0.5 = 127.5,
  // stored as 127.
  EXPECT_EQ(page.pixel(8, 2), (testing::Rgba{127, 127, 127, 255}));
  EXPECT_EQ(page.pixel(9, 2), testing::kBlack);
  EXPECT_EQ(page.pixel(10, 2), (testing::Rgba{127, 127, 127, 255}));
  EXPECT_EQ(page.pixel(0, 6), testing::kBlack);  // an edge left of the surface still fills
  // A height of 1.25 from y = 6 fills row 6 and a quarter of row 7, which leaves 255 * 0.75 = 191.
  EXPECT_EQ(page.pixel(15, 7), (testing::Rgba{191, 191, 191, 255}));
}

}  // namespace
}  // namespace qmd::raster::canvas_glyphs_test
