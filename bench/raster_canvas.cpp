// Rectangle fills and dashed strokes on a 4096 × 4096 surface through the canvas, beside cairo
// called directly with the same operations in the same binary: cairo is the canvas's platform,
// so its time is the floor and the difference is what the guard layer costs.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "best_time.hpp"
#include "raster/canvas.hpp"

namespace {

using namespace qmd::raster;

constexpr uint32_t kSide = 4096;

struct Op {
  float x, y, w, h;  // a rectangle, or a segment from (x, y) to (x + w, y + h)
  float r, g, b, a;
  bool stroke;
};

std::vector<Op> operations(size_t n) {
  std::vector<Op> ops;
  ops.reserve(n);
  uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  for (size_t i = 0; i < n; ++i)
    ops.push_back({next() * kSide, next() * kSide, 4 + next() * 60, 4 + next() * 60, next(), next(), next(),
                   0.5f + next() / 2, i % 2 == 1});
  return ops;
}

const std::vector<float> kDash = {6, 3};

void through_canvas(Surface& page, const std::vector<Op>& ops) {
  StrokeSpec stroke{2, 4, LineCap::butt, LineJoin::miter, kDash};
  for (const Op& op : ops) {
    const Paint paint = Color{op.r, op.g, op.b, op.a};
    if (op.stroke) {
      Path path;
      path.move_to({op.x, op.y});
      path.line_to({op.x + op.w, op.y + op.h});
      stroke_path(page, path, stroke, paint, {}, nullptr);
    } else {
      fill_rect(page, op.x, op.y, op.w, op.h, paint, {}, nullptr);
    }
  }
}

void cairo_direct(std::vector<uint32_t>& words, const std::vector<Op>& ops) {
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(words.data()),
                                                                 CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
  cairo_t* cr = cairo_create(surface);
  const double dash[] = {6, 3};
  cairo_set_line_width(cr, 2);
  cairo_set_miter_limit(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_dash(cr, dash, 2, 0);
  for (const Op& op : ops) {
    cairo_set_source_rgba(cr, op.r, op.g, op.b, op.a);
    if (op.stroke) {
      cairo_move_to(cr, op.x, op.y);
      cairo_line_to(cr, op.x + op.w, op.y + op.h);
      cairo_stroke(cr);
    } else {
      cairo_rectangle(cr, op.x, op.y, op.w, op.h);
      cairo_fill(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

}  // namespace

int main() {
  std::printf("raster_canvas: rectangle fills and [6, 3]-dashed 2 px strokes (half each) on a %u x %u surface\n",
              kSide, kSide);
  std::printf("%10s %12s %12s %8s %14s %14s\n", "ops", "canvas ms", "cairo ms", "ratio", "canvas us/op",
              "cairo us/op");
  Surface page(kSide, kSide);
  std::vector<uint32_t> words(size_t{kSide} * kSide);
  for (size_t n : {25000, 50000, 100000}) {
    const std::vector<Op> ops = operations(n);
    // Rounds alternate, so that a busy spell of the machine falls on both.
    double canvas = 1e300, cairo = 1e300;
    for (int round = 0; round < 5; ++round) {
      canvas = std::min(canvas, best_seconds(1, [&] { through_canvas(page, ops); }));
      cairo = std::min(cairo, best_seconds(1, [&] { cairo_direct(words, ops); }));
    }
    std::printf("%10zu %12.1f %12.1f %8.2f %14.2f %14.2f\n", n, canvas * 1e3, cairo * 1e3, canvas / cairo,
                canvas * 1e6 / n, cairo * 1e6 / n);
  }
  return 0;
}
