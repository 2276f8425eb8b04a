// The two-pass scaled draw of a picture whose transform keeps the axes, against its twin: the
// platform's own separable convolution (canvas.cpp, draw_pixmap), which the canvas still takes
// for any transform with a skew. A skew of 1e-9 is nothing to the platform's 16.16 fixed point,
// so it samples the same points with the same kernel.
#include <gtest/gtest.h>

#include <cstdlib>

#include "raster/canvas.hpp"
#include "raster/pixels.hpp"

namespace qmd::raster::canvas_resample_test {
namespace {

Surface noisy_picture(uint32_t w, uint32_t h) {
  Surface s(w, h);
  uint32_t state = 12345;
  for (uint32_t i = 0; i < w * h; ++i) {
    state = state * 1103515245 + 12345;
    const uint32_t a = (i % 7 == 0) ? 128 : 255;
    const uint32_t r = ((state >> 8) & 0xFF) * a / 255, g = ((state >> 16) & 0xFF) * a / 255, b = (i * 3 % 256) * a / 255;
    s.words()[i] = a << 24 | r << 16 | g << 8 | b;
  }
  return s;
}

TEST(CanvasResample, AgreesWithThePlatformsConvolution) {
  const Surface picture = noisy_picture(64, 48);
  const struct {
    const char* name;
    Transform t;
  } cases[] = {
      {"smaller", {0.37f, 0, 0, 0.41f, 3.3f, 2.7f}},
      {"larger", {2.5f, 0, 0, 1.75f, -4.2f, 1.1f}},
      {"mirrored and smaller", {-0.6f, 0, 0, 0.8f, 60.5f, 0.25f}},
      {"turned upside down", {1.3f, 0, 0, -1.3f, 0.5f, 70}},
  };
  for (const auto& c : cases) {
    Surface fast = testing::white_page(120, 90), twin = testing::white_page(120, 90);
    draw_pixmap(fast, picture, c.t, 0.9f, Sampling::cubic, nullptr);
    Transform skewed = c.t;
    skewed.kx = 1e-9f;
    draw_pixmap(twin, picture, skewed, 0.9f, Sampling::cubic, nullptr);
    int worst = 0;
    for (uint32_t y = 0; y < 90; ++y)
      for (uint32_t x = 0; x < 120; ++x) {
        const auto a = fast.pixel(x, y), b = twin.pixel(x, y);
        for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int{a[k]} - int{b[k]}));
      }
    EXPECT_LE(worst, 1) << c.name;
  }
}

}  // namespace
}  // namespace qmd::raster::canvas_resample_test
