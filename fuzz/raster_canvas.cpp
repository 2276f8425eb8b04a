// The canvas under hostile geometry: paths, transforms and stroke settings read from the input
// bytes as raw floats (huge, tiny, infinite or NaN) painted on a small surface, through the guard
// that clips before the platform. Dashed strokes are bounded by their estimated dash count, as
// every painter charges it to the page's work budget before a stroke reaches the canvas.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "raster/canvas.hpp"
#include "raster/render_budget.hpp"
#include "raster/strokes.hpp"
#include "registry.hpp"

namespace qmd::fuzz::raster_canvas_fuzz {
using namespace qmd::raster;

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  float f() {
    float v = 0;
    if (size >= 4) {
      std::memcpy(&v, data, 4);
      data += 4, size -= 4;
    } else {
      size = 0;
    }
    return v;
  }
  uint8_t byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
};

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  Input in{data, size};
  Surface page(32, 32);
  page.fill(Color{1, 1, 1, 1});
  Mask mask(32, 32);
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x) mask.row(y)[x] = static_cast<uint8_t>(x * 8);
  Surface source(3, 3);
  source.fill(Color{0, 0, 1, 0.5f});
  for (int op = 0; op < 8 && in.size; ++op) {
    const uint8_t what = in.byte();
    Transform t{in.f(), in.f(), in.f(), in.f(), in.f(), in.f()};
    if (what & 0x80) t = Transform{};
    Path path;
    const int elements = in.byte() % 12;
    for (int e = 0; e < elements; ++e) {
      switch (in.byte() % 5) {
        case 0: path.move_to({in.f(), in.f()}); break;
        case 1: path.line_to({in.f(), in.f()}); break;
        case 2: path.quad_to({in.f(), in.f()}, {in.f(), in.f()}); break;
        case 3: path.cubic_to({in.f(), in.f()}, {in.f(), in.f()}, {in.f(), in.f()}); break;
        default: path.close(); break;
      }
    }
    const Mask* m = what & 0x40 ? &mask : nullptr;
    const Color color{0.2f, 0.4f, 0.6f, 0.8f};
    switch (what % 4) {
      case 0: fill_path(page, path, color, t, m); break;
      case 1: {
        StrokeSpec stroke{std::fabs(in.f()), std::fabs(in.f()), static_cast<LineCap>(in.byte() % 3),
                          static_cast<LineJoin>(in.byte() % 3), {}};
        if (!std::isfinite(stroke.width) || stroke.width > 1e6f) stroke.width = 1;
        if (in.byte() & 1) stroke.dash = {0.5f + std::fmod(std::fabs(in.f()), 50.0f), 0.5f + std::fmod(std::fabs(in.f()), 50.0f)};
        for (float& d : stroke.dash)
          if (!std::isfinite(d)) d = 1;
        // A page's budget admits about 800,000 dash segments; a tenth of a thousandth of that
        // keeps each run short enough to fuzz.
        if (!stroke.dash.empty() && estimate_dash_segments(stroke.dash, path_polygon_length(path)) > 10000) break;
        stroke_path(page, path, stroke, color, t, m);
        break;
      }
      case 2: draw_pixmap(page, source, t, in.f(), in.byte() & 1 ? Sampling::cubic : Sampling::nearest, m); break;
      default: copy_surface(page, source, static_cast<int8_t>(in.byte()), static_cast<int8_t>(in.byte())); break;
    }
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::raster_canvas_fuzz
