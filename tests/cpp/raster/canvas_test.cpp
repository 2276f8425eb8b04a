/*
 * Paints small surfaces through the raster canvas and checks the resulting pixels. Many tests draw
 * one shape twice, once with far or extreme coordinates and once in a plain equivalent form, and
 * bound the largest channel difference between the two pages. Others compare single pixels with
 * values worked out by hand for blending, masks, opacity and clipping. One calls the
 * stroke-cutting geometry directly, without painting. Each test makes its own surfaces, so no
 * painted state passes from one to another.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pixels.hpp"
#include "raster/canvas.hpp"
#include "raster/canvas_geometry.hpp"

namespace qmd::raster::canvas_test {
namespace {

using testing::kBlack;
using testing::kWhite;
using testing::Rgba;
using testing::white_page;

const Paint kBlackPaint = Color{0, 0, 0, 1};

// Joins the points in order and always closes the path, so two points give a line out and back
// rather than an open segment.
Path polygon(std::initializer_list<Point> points) {
  Path path;
  bool first = true;
  for (Point p : points) {
    first ? path.move_to(p) : path.line_to(p);
    first = false;
  }
  path.close();
  return path;
}

// An empty dash list means a solid stroke. The miter limit of 4, butt caps and miter joins are
// fixed here; tests that vary them build their own StrokeSpec.
StrokeSpec stroke_of(float width, std::vector<float> dash = {}) {
  return StrokeSpec{width, 4, LineCap::butt, LineJoin::miter, std::move(dash)};
}

// The largest difference of any channel of any pixel.
int max_difference(const Surface& a, const Surface& b) {
  // The loop runs over the bytes of the first surface, so both must have the same size. Bytes are
  // widened to int before subtracting, which lets the difference go negative.
  const auto x = a.rgba_bytes(), y = b.rgba_bytes();
  int most = 0;
  for (size_t i = 0; i < x.size(); ++i) most = std::max(most, std::abs(int{x[i]} - int{y[i]}));
  return most;
}

TEST(Canvas, TranslucentFillsBlendOverWhite) {
  Surface page = white_page(8, 8);
  // Black at alpha 102 over white leaves 255 - 102 = 153 in each colour channel. Red at alpha 128
  // keeps red at 255 and leaves 255 - 128 = 127 in green and blue.
  fill_rect(page, 0, 0, 4, 8, Color{0, 0, 0, 102 / 255.0f}, {}, nullptr);
  fill_rect(page, 4, 0, 4, 8, Color{1, 0, 0, 128 / 255.0f}, {}, nullptr);
  EXPECT_EQ(page.pixel(2, 4), (Rgba{153, 153, 153, 255}));
  EXPECT_EQ(page.pixel(6, 4), (Rgba{255, 127, 127, 255}));
}

TEST(Canvas, FarDiagonalStrokePaintsItsBandThroughTheSurface) {
  Surface far = white_page(100, 100), near = white_page(100, 100);
  Path diagonal;
  // Both strokes follow y = x + 50. The near one runs from x = -20 to x = 120, so its ends fall
  // outside the 100 px page and the two pages should show the same band.
  diagonal.move_to({-1e5f, -1e5f + 50});
  diagonal.line_to({1e5f, 1e5f + 50});
  stroke_path(far, diagonal, stroke_of(4), kBlackPaint, {}, nullptr);
  Path in_range;
  in_range.move_to({-20, 30});
  in_range.line_to({120, 170});
  stroke_path(near, in_range, stroke_of(4), kBlackPaint, {}, nullptr);
  EXPECT_EQ(far.pixel(20, 70), kBlack);
  EXPECT_EQ(far.pixel(70, 20), kWhite);
  EXPECT_LE(max_difference(far, near), 1);
}

TEST(Canvas, FarDashedStrokeKeepsItsPhase) {
  Surface page = white_page(64, 10);
  Path path;
  path.move_to({-1e6f, 5});
  path.line_to({1e6f, 5});
  stroke_path(page, path, stroke_of(2, {6, 3}), kBlackPaint, {}, nullptr);
  // 10^6 px of the pattern lie before x = 0: 111,111 periods and 1 px.
  for (uint32_t x = 0; x < 64; ++x) {
    // The pixel's centre is x + 0.5, and the 1 px left over from the whole periods makes that x +
    // 1.5 into the pattern of 6 on and 3 off. Pixel 0 is at 1.5 and black; pixel 6 is at 7.5 and
    // white.
    const double at = std::fmod(x + 1.5, 9.0);
    // Pixels whose centre is within 0.6 px of a dash boundary may be partly covered, so they are
    // skipped. At x = 5 the position is 6.5, just past the end of a dash.
    if (std::fabs(at - 6) < 0.6 || at < 0.6 || at > 8.4) continue;  // an edge pixel
    EXPECT_EQ(page.pixel(x, 5), at < 6 ? kBlack : kWhite) << x;
  }
}

TEST(Canvas, FarFillVerticesMatchTheShapeClippedByHand) {
  Surface far = white_page(100, 100), clipped = white_page(100, 100);
  // The filled side is y > x. The hand-clipped triangle below has the same diagonal, and its other
  // two edges lie 10 px off the page, so only the diagonal shows in both.
  fill_path(far, polygon({{-1e7f, -1e7f}, {1e7f, 1e7f}, {-1e7f, 1e7f}}), kBlackPaint, {}, nullptr);
  fill_path(clipped, polygon({{-10, -10}, {110, 110}, {-10, 110}}), kBlackPaint, {}, nullptr);
  EXPECT_EQ(far.pixel(10, 80), kBlack);
  EXPECT_EQ(far.pixel(80, 10), kWhite);
  EXPECT_LE(max_difference(far, clipped), 1);

  // Curves far out are flattened in double: a circle of radius 10^7 whose edge crosses the page.
  Surface disc = white_page(100, 100);
  Path circle;
  const float r = 1e7f, k = 0.5522847f * r;
  circle.move_to({50 - r, 50 + r});
  circle.cubic_to({50 - r + k, 50 + r}, {50, 50 + k}, {50, 50});  // tangent-ish arc into the page
  // The arc arrives at (50, 50) going straight up, and this line leaves to the right along y = 50.
  // The page's lower right quarter is therefore inside the shape, which puts (90, 90) in and (10,
  // 10) out.
  circle.line_to({50 + r, 50});
  circle.line_to({50 + r, 50 + r});
  circle.close();
  fill_path(disc, circle, kBlackPaint, {}, nullptr);
  EXPECT_EQ(disc.pixel(90, 90), kBlack);
  EXPECT_EQ(disc.pixel(10, 10), kWhite);
}

TEST(Canvas, SingularOrNonFiniteTransformsPaintNothingAndLeaveNoState) {
  Surface page = white_page(16, 16);
  const Surface blank = white_page(16, 16);
  fill_rect(page, 0, 0, 16, 16, kBlackPaint, Transform::scale(0, 0), nullptr);
  stroke_path(page, polygon({{0, 0}, {16, 16}}), stroke_of(2), kBlackPaint, Transform::scale(1, 0), nullptr);
  fill_rect(page, 0, 0, 16, 16, kBlackPaint, Transform::translate(NAN, 0), nullptr);
  // Each factor of 1e30 fits a float, but their product of 1e60 does not, so the combined
  // transform is no longer finite.
  fill_rect(page, 0, 0, 16, 16, kBlackPaint, Transform{1e30f, 0, 0, 1e30f, 0, 0}.after(Transform::scale(1e30f, 1e30f)),
            nullptr);
  Surface source = white_page(2, 2);
  draw_pixmap(page, source, Transform::scale(0, 1), 1, Sampling::nearest, nullptr);
  EXPECT_EQ(page.rgba_bytes(), blank.rgba_bytes());
  // An ordinary fill after the refused ones shows that the surface still accepts paint.
  fill_rect(page, 4, 4, 4, 4, kBlackPaint, {}, nullptr);
  EXPECT_EQ(page.pixel(5, 5), kBlack);
}

TEST(Canvas, SameOperationsGiveTheSameSurface) {
  // Each call starts from a new page. Fractional vertices, a gradient, a translucent colour and
  // dashes bring blending and partly covered edges into the byte comparison.
  const auto paint = [] {
    Surface page = white_page(50, 50);
    Gradient g{Gradient::Kind::linear, {0, 0}, {50, 0}, 0, {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}}, {}};
    fill_path(page, polygon({{3.3f, 4.1f}, {40.7f, 9.9f}, {22.2f, 45.5f}}), g, Transform::translate(0.25f, 0), nullptr);
    stroke_path(page, polygon({{1, 1}, {48, 30}, {10, 48}}), stroke_of(1.5f, {4, 2}), Color{0, 0.5f, 0, 0.7f}, {}, nullptr);
    return page.rgba_bytes();
  };
  EXPECT_EQ(paint(), paint());
}

TEST(Canvas, MaskMultipliesCoverageByteByByte) {
  Surface page = white_page(8, 8);
  Mask mask(8, 8);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) mask.row(y)[x] = x < 4 ? 128 : 0;
  fill_rect(page, 0, 0, 8, 8, kBlackPaint, {}, &mask);
  // Full coverage times a mask byte of 128 leaves 255 - 128 = 127 from black over white.
  EXPECT_EQ(page.pixel(1, 1), (Rgba{127, 127, 127, 255}));
  EXPECT_EQ(page.pixel(6, 1), kWhite);
}

TEST(Canvas, PixmapsDrawThroughTransformOpacityAndMask) {
  Surface source(2, 2);
  source.fill(Color{0, 0, 1, 1});
  Surface page = white_page(8, 8);
  // The scale applies first: the 2 × 2 source grows to 4 × 4 and then moves to (2, 2), covering
  // pixels 2 to 5 each way. Pixels 1 and 6 are the first ones outside.
  draw_pixmap(page, source, Transform::translate(2, 2).after(Transform::scale(2, 2)), 1, Sampling::nearest, nullptr);
  EXPECT_EQ(page.pixel(2, 2), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(page.pixel(5, 5), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(page.pixel(6, 6), kWhite);
  EXPECT_EQ(page.pixel(1, 1), kWhite);

  // Cubic sampling well inside the image, through one column of the mask at half opacity.
  Surface wide(4, 4);
  wide.fill(Color{0, 0, 1, 1});
  Surface faded = white_page(8, 8);
  Mask mask(8, 8);
  // Only column 4 is opened; the white pixel expected at column 3 relies on a new Mask starting at
  // zero.
  for (uint32_t y = 0; y < 8; ++y) mask.row(y)[4] = 255;
  draw_pixmap(faded, wide, Transform::scale(2, 2), 0.5f, Sampling::cubic, &mask);
  const Rgba half = faded.pixel(4, 4);
  // Blue at half opacity over white halves red to about 127.5, hence the tolerance of 1, while
  // blue stays at 255.
  EXPECT_NEAR(half[0], 127, 1);
  EXPECT_EQ(half[2], 255);
  EXPECT_EQ(faded.pixel(3, 4), kWhite);
}

TEST(Canvas, CopySurfaceClipsToTheTarget) {
  Surface source(4, 4);
  source.fill(Color{0, 0, 0, 1});
  Surface page = white_page(6, 6);
  // At x = -2 the source's columns 2 and 3 land on page columns 0 and 1. At y = 4 its rows 0 and 1
  // land on the page's last two rows, and the rest is cut off.
  copy_surface(page, source, -2, 4);
  EXPECT_EQ(page.pixel(0, 4), kBlack);
  EXPECT_EQ(page.pixel(1, 5), kBlack);
  EXPECT_EQ(page.pixel(2, 4), kWhite);
  EXPECT_EQ(page.pixel(0, 3), kWhite);
  // Offsets of 2^30 put the source wholly outside the page; the call must simply return.
  copy_surface(page, source, 1 << 30, -(1 << 30));
}

TEST(CanvasGeometry, StrokePiecesStayClosedUnlessCutOrDashed) {
  const Box clip{-10, -10, 110, 110};
  const Path square = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const auto whole = clipped_stroke_pieces(square, {}, Affine{}, clip);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_TRUE(whole[0].closed);
  // A closed contour lists its four corners without repeating the first.
  EXPECT_EQ(whole[0].points.size(), 4u);
  const float dash[] = {5, 5};
  const auto dashed = clipped_stroke_pieces(square, dash, Affine{}, clip);
  // The perimeter of 40 holds four periods of 10, so a dash starts at each corner and covers half
  // of that side.
  EXPECT_EQ(dashed.size(), 4u);
  const Path far = polygon({{-1e6f, 0}, {1e6f, 0}, {1e6f, 1}});
  for (const Contour& c : clipped_stroke_pieces(far, {}, Affine{}, clip))
    for (const DPoint& p : c.points) EXPECT_TRUE(p.x >= -10.001 && p.x <= 110.001) << p.x;
}

}  // namespace
}  // namespace qmd::raster::canvas_test

namespace qmd::raster::canvas_test {
namespace {

TEST(Canvas, StrokesWiderThanThePageCoverTheirBand) {
  // Half of even the smallest width reaches far past the 40 px page, so the band fills its whole
  // height. Butt caps still confine it to x = 10 to 20, which keeps columns 5 and 25 white.
  for (float width : {1e4f, 1e8f, 1e30f}) {
    Surface page = testing::white_page(40, 40);
    Path path;
    path.move_to({10, 20});
    path.line_to({20, 20});
    stroke_path(page, path, StrokeSpec{width, 4, LineCap::butt, LineJoin::miter, {}}, Color{0, 0, 0, 1}, {}, nullptr);
    EXPECT_EQ(page.pixel(15, 0), testing::kBlack) << width;
    EXPECT_EQ(page.pixel(15, 39), testing::kBlack) << width;
    EXPECT_EQ(page.pixel(5, 20), testing::kWhite) << width;
    EXPECT_EQ(page.pixel(25, 20), testing::kWhite) << width;
  }
}

}  // namespace
}  // namespace qmd::raster::canvas_test

namespace qmd::raster::canvas_test {
namespace {

// The same bevelled stroke painted by the platform's pen (a small miter limit keeps its reach
// short) and as a filled outline (a large one, unused by bevels, makes it long).
TEST(Canvas, WidePenOutlineMatchesThePlatformPen) {
  for (LineJoin join : {LineJoin::bevel, LineJoin::round}) {
    Path path;
    path.move_to({-250, 130});
    path.line_to({50, 150});
    path.line_to({70, -300});
    // Only the miter limit differs between the two calls. Bevel and round joins do not use it, so
    // the pictures have to agree.
    const auto paint = [&](float miter_limit, LineCap cap) {
      Surface page = testing::white_page(100, 100);
      stroke_path(page, path, StrokeSpec{200, miter_limit, cap, join, {}}, Color{0, 0, 0, 1},
                  Transform::translate(0, -40), nullptr);
      return page;
    };
    for (LineCap cap : {LineCap::butt, LineCap::square, LineCap::round}) {
      const Surface pen = paint(1, cap), outline = paint(20, cap);
      EXPECT_LE(max_difference(pen, outline), 2) << static_cast<int>(join) << static_cast<int>(cap);
      EXPECT_EQ(pen.pixel(60, 60), testing::kBlack);
    }
  }
}

}  // namespace
}  // namespace qmd::raster::canvas_test

namespace qmd::raster::canvas_test {
namespace {

// The platform path and the clipped one paint the same pixels: each shape is drawn as it is, and
// again with a far, empty subpath that sends it through the clipping.
TEST(Canvas, ClippedPathMatchesThePlatformPath) {
  uint32_t state = 7;
  const auto next = [&] {
    // A fixed seed and unsigned wrap-around repeat the same number sequence on every run.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly and give a value from 0 up to 1, which becomes a
    // coordinate from -8 up to 72. Shapes can thus cross the edges of the 64 px page.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 80 - 8;
  };
  for (int shape = 0; shape < 40; ++shape) {
    // Fills take curves, which each side flattens its own way; strokes take straight lines.
    const bool fill = shape % 3 == 0;
    Path path;
    path.move_to({next(), next()});
    path.line_to({next(), next()});
    if (fill) {
      path.quad_to({next(), next()}, {next(), next()});
      path.cubic_to({next(), next()}, {next(), next()}, {next(), next()});
    } else {
      path.line_to({next(), next()});
      path.line_to({next(), next()});
    }
    if (shape % 2) path.close();
    Path far = path;
    far.move_to({3e6f, -2e6f});
    far.line_to({3e6f, -2e6f});
    const auto paint = [&](const Path& p) {
      Surface page = testing::white_page(64, 64);
      const Transform t = Transform::translate(0.3f, -0.2f).after(Transform::scale(0.9f, 1.1f));
      if (fill) {
        fill_path(page, p, Color{0, 0, 0, 1}, t, nullptr);
      } else {
        // Remainder 0 was taken by fills, so remainder 1 is a solid stroke and remainder 2 a
        // dashed one.
        const std::vector<float> dash = shape % 3 == 1 ? std::vector<float>{} : std::vector<float>{7, 3, 1, 3};
        stroke_path(page, p, StrokeSpec{2.5f, 4, static_cast<LineCap>(shape % 3), static_cast<LineJoin>(shape % 2), dash},
                    Color{0, 0, 0, 1}, t, nullptr);
      }
      return page;
    };
    // Anti-aliased edges differ by the two flattenings of a curve and the two dashers' rounding.
    EXPECT_LE(max_difference(paint(path), paint(far)), fill ? 24 : shape % 3 == 2 ? 8 : 2) << shape;
  }
}

}  // namespace
}  // namespace qmd::raster::canvas_test

namespace qmd::raster::canvas_test {
namespace {

TEST(Canvas, StrokesUnderASquashingTransformPaintTheirBand) {
  for (LineJoin join : {LineJoin::miter, LineJoin::round}) {
    Surface page = testing::white_page(40, 40);
    Path path;
    path.move_to({10, 200000});
    path.line_to({30, 200000});
    path.line_to({30, 300000});
    // The scale turns y = 200,000 into 20 and 300,000 into 30. Half the pen, 10,000 units, becomes
    // 1 px upwards but stays 10,000 px sideways.
    stroke_path(page, path, StrokeSpec{20000, 4, LineCap::butt, join, {}}, Color{0, 0, 0, 1},
                Transform::scale(1, 1e-4f), nullptr);
    // The first segment's band is 2 px high; the second's pen is 20,000 px wide and 10 px long.
    EXPECT_EQ(page.pixel(20, 19), testing::kBlack);
    EXPECT_EQ(page.pixel(5, 19), testing::kWhite);
    EXPECT_EQ(page.pixel(20, 17), testing::kWhite);
    // Column 0 is far left of both segments' centre lines, but the second segment's pen reaches it
    // between y = 20 and y = 30. Row 35 lies past its butt end.
    EXPECT_EQ(page.pixel(0, 25), testing::kBlack);
    EXPECT_EQ(page.pixel(20, 35), testing::kWhite);
  }
}

}  // namespace
}  // namespace qmd::raster::canvas_test

namespace qmd::raster::canvas_test {
namespace {

TEST(Canvas, SolidPaintsPremultiplyByTheByteRule) {
  for (uint32_t a : {1u, 2u, 50u, 127u, 128u, 200u, 254u, 255u}) {
    for (uint32_t c = 0; c < 256; ++c) {
      Surface pixel(2, 2);
      const float cf = static_cast<float>(c) / 255, af = static_cast<float>(a) / 255;
      // Green gets the complement of c, so each pass checks two different channel values under the
      // same alpha.
      fill_rect(pixel, 0, 0, 2, 2, Color{cf, 1 - cf, cf, af}, {}, nullptr);
      // Adding 127 before dividing rounds to the nearest byte. With c = 1, alpha 127 gives 254 /
      // 255 = 0 and alpha 128 gives 255 / 255 = 1.
      const uint8_t want = static_cast<uint8_t>((c * a + 127) / 255);
      const uint8_t want_g = static_cast<uint8_t>(((255 - c) * a + 127) / 255);
      ASSERT_EQ(pixel.pixel(1, 1), (testing::Rgba{want, want_g, want, static_cast<uint8_t>(a)})) << c << " " << a;
    }
  }
}

}  // namespace
}  // namespace qmd::raster::canvas_test
