// A page of shape primitives of 20 commands (lines and cubics), each filled with a three-stop
// linear gradient and outlined with a dashed stroke, painted through the shape painter, beside
// cairo drawing the same paths with the same gradients and strokes directly in the same binary:
// cairo is the canvas's platform, so its time is the floor, and the difference is what reading
// the paints, building the paths and the canvas's guard cost.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

#include "best_time.hpp"
#include "display_list/primitive.hpp"
#include "display_list/primitive_metadata.hpp"
#include "raster/shape_kind.hpp"

namespace {

using namespace qmd;
using namespace qmd::raster;

constexpr uint32_t kSide = 2048;
constexpr float kStrokeWidth = 2;
const double kDash[] = {6, 4};  // the custom dash [3, 2] at width 2

// Colour parts run from 0 up to but not including 1; the stops are opaque, since both sides draw
// them with no alpha of their own.
struct Stop {
  float position;
  float r, g, b;
};

// Both sides are built from these values, so they draw the same geometry. The points hold 1 + 9 ×
// 4 = 37 entries: the start, then for each pair the line's end, two control points and the cubic's
// end.
struct ShapeInput {
  float x, y, w, h;
  // move, then nine (line, cubic) pairs, then close: 20 commands.
  std::vector<Point> points;
  // Whole degrees, 0 to 359.
  float angle;
  Stop stops[3];
};

// The seed is fixed and each shape takes the same number of draws, so a run repeats exactly and
// the first 1,000 of 2,000 shapes are those of the 1,000-shape row.
std::vector<ShapeInput> inputs(size_t n) {
  std::vector<ShapeInput> out;
  out.reserve(n);
  uint32_t state = 2024;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    // The low 8 bits are dropped; the 24 left fit a float exactly, so the result is at least 0 and
    // stays below 1.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  for (size_t i = 0; i < n; ++i) {
    ShapeInput s;
    s.w = 40 + next() * 80, s.h = 40 + next() * 80;
    // Scaling by the page side less the box's own size keeps the whole box on the page.
    s.x = next() * (kSide - s.w), s.y = next() * (kSide - s.h);
    const float cx = s.x + s.w / 2, cy = s.y + s.h / 2;
    // Points around an ellipse in the box, the cubics' control points pulled in or out.
    const auto around = [&](float t, float scale) {
      const float a = t * 2 * std::numbers::pi_v<float>;
      return Point{cx + std::cos(a) * s.w / 2 * scale, cy + std::sin(a) * s.h / 2 * scale};
    };
    s.points.push_back(around(0, 1));
    for (int k = 0; k < 9; ++k) {
      // Each pair covers a ninth of the turn, half by the line and half by the cubic. The last
      // cubic ends at t = 1, back at the start point but for rounding.
      const float t0 = k / 9.0f, step = 1 / 18.0f;
      s.points.push_back(around(t0 + step, 0.8f + next() * 0.2f));
      s.points.push_back(around(t0 + step * 1.33f, 0.6f + next() * 0.6f));
      s.points.push_back(around(t0 + step * 1.66f, 0.6f + next() * 0.6f));
      s.points.push_back(around(t0 + 2 * step, 1));
    }
    s.angle = std::floor(next() * 360);
    // The stops sit at 0, 0.5 and 1.
    for (int k = 0; k < 3; ++k) s.stops[k] = {k / 2.0f, next(), next(), next()};
    out.push_back(std::move(s));
  }
  return out;
}

display::DisplayNumber num(float v) { return display::DisplayNumber::from_double(v); }

json::Value number(float v) { return json::Value::floating(v); }

struct ShapeRecord {
  display::ShapePrimitive shape;
  display::PrimitiveMetadata metadata;
};

// Seven characters and the terminator fill the buffer exactly, which holds because parts within 0
// to 1 give at most two hex digits each: 0.5 becomes 127.5, rounds to 128 and prints as 80.
std::string hex(const Stop& s) {
  char text[8];
  const auto byte = [](float v) { return static_cast<unsigned>(std::lround(v * 255)); };
  std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(s.r), byte(s.g), byte(s.b));
  return text;
}

// The display-list records of the inputs, made once before timing, as a page read from JSON holds them.
std::vector<ShapeRecord> records(const std::vector<ShapeInput>& in) {
  std::vector<ShapeRecord> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const ShapeInput& s = in[i];
    display::ShapePrimitive& shape = out[i].shape;
    shape.x = num(s.x), shape.y = num(s.y), shape.w = num(s.w), shape.h = num(s.h);
    shape.geometryPath.push_back(display::ShapeMove{num(s.points[0].x), num(s.points[0].y)});
    // k takes 1, 5, up to 33, so the last point read is number 36, the end of the array.
    for (size_t k = 1; k + 3 < s.points.size() + 1; k += 4) {
      shape.geometryPath.push_back(display::ShapeLine{num(s.points[k].x), num(s.points[k].y)});
      shape.geometryPath.push_back(display::ShapeCubic{num(s.points[k + 1].x), num(s.points[k + 1].y),
                                                       num(s.points[k + 2].x), num(s.points[k + 2].y),
                                                       num(s.points[k + 3].x), num(s.points[k + 3].y)});
    }
    shape.geometryPath.push_back(display::ShapeClose{});
    json::Array stops;
    for (const Stop& stop : s.stops)
      stops.push_back(json::make_object({{"color", hex(stop)}, {"position", number(stop.position)}}));
    out[i].metadata.fillPaint =
        json::Value(json::make_object({{"kind", "gradient"}, {"angle", number(s.angle)}, {"stops", std::move(stops)}}));
    out[i].metadata.strokePaint = json::Value(json::make_object(
        {{"color", "#202020"}, {"width", number(kStrokeWidth)}, {"customDash", json::Array{number(3), number(2)}}}));
  }
  return out;
}

// Returns how many shapes the painter refused. The budget is made anew on each call, so one
// round's use does not count against the next.
size_t through_painter(Surface& page, const std::vector<ShapeRecord>& shapes) {
  RenderBudget budget(uint64_t{kSide} * kSide);
  size_t failed = 0;
  for (const ShapeRecord& r : shapes)
    failed += !paint_shape_primitive({page, budget, {}, nullptr, 1}, r.shape, &r.metadata).ok();
  return failed;
}

void cairo_direct(std::vector<uint32_t>& words, const std::vector<ShapeInput>& in) {
  // The surface draws straight into the caller's words, so they must hold kSide × kSide pixels and
  // outlive it; a row is kSide × 4 bytes.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(words.data()),
                                                                 CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_line_width(cr, kStrokeWidth);
  cairo_set_miter_limit(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // Line settings stay on the context for the whole loop; only path and source change with each
  // shape.
  cairo_set_dash(cr, kDash, 2, 0);
  for (const ShapeInput& s : in) {
    cairo_move_to(cr, s.points[0].x, s.points[0].y);
    for (size_t k = 1; k + 3 < s.points.size() + 1; k += 4) {
      cairo_line_to(cr, s.points[k].x, s.points[k].y);
      cairo_curve_to(cr, s.points[k + 1].x, s.points[k + 1].y, s.points[k + 2].x, s.points[k + 2].y,
                     s.points[k + 3].x, s.points[k + 3].y);
    }
    cairo_close_path(cr);
    // The gradient line runs through the box's centre, and half is the box's half-extent along its
    // direction, so the outermost corners fall on the first and last stops. An 80 × 40 box gives
    // half = 40 at 0 degrees and 20 at 90.
    const double a = s.angle * std::numbers::pi / 180, sn = std::sin(a), k = std::cos(a);
    const double cx = s.x + s.w / 2.0, cy = s.y + s.h / 2.0, half = (std::fabs(s.w * k) + std::fabs(s.h * sn)) / 2;
    cairo_pattern_t* gradient = cairo_pattern_create_linear(cx - k * half, cy - sn * half, cx + k * half, cy + sn * half);
    for (const Stop& stop : s.stops)
      cairo_pattern_add_color_stop_rgba(gradient, stop.position, stop.r, stop.g, stop.b, 1);
    // Control points may lie up to 1.2 times the half-box from the centre, so a curve can leave
    // the box; there the end colours continue.
    cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, gradient);
    // Keeps the path for the outline; a plain fill would clear it and leave the stroke nothing to
    // draw.
    cairo_fill_preserve(cr);
    // Drops only this function's reference; the context holds its own until the source is
    // replaced.
    cairo_pattern_destroy(gradient);
    cairo_set_source_rgba(cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0, 1);
    // Stroking also clears the path, so the next shape starts from an empty one.
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  // Completes pending drawing into the words before the surface goes.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

}  // namespace

int main() {
  std::printf("raster_shapes: shapes of 20 commands (lines and cubics), three-stop linear gradient fills and\n"
              "[6, 4]-dashed 2 px outlines, on a %u x %u page\n", kSide, kSide);
  std::printf("%10s %12s %12s %8s %14s %14s\n", "shapes", "painter ms", "cairo ms", "ratio", "painter us/sh",
              "cairo us/sh");
  Surface page(kSide, kSide);
  std::vector<uint32_t> words(size_t{kSide} * kSide);
  for (size_t n : {1000, 2000, 4000}) {
    const std::vector<ShapeInput> in = inputs(n);
    const std::vector<ShapeRecord> shapes = records(in);
    // An untimed pass first: a refused shape would make the painter look faster than it is, and
    // the timed rounds ignore the count.
    if (size_t failed = through_painter(page, shapes)) {
      std::printf("raster_shapes: %zu shapes refused\n", failed);
      return 1;
    }
    // Rounds alternate, so that a busy spell of the machine falls on both.
    double painter = 1e300, cairo = 1e300;
    for (int round = 0; round < 5; ++round) {
      painter = std::min(painter, best_seconds(1, [&] { through_painter(page, shapes); }));
      cairo = std::min(cairo, best_seconds(1, [&] { cairo_direct(words, in); }));
    }
    // Seconds become milliseconds for the page and microseconds for each shape: 0.05 s over 1,000
    // shapes prints 50.0 and 50.00.
    std::printf("%10zu %12.1f %12.1f %8.2f %14.2f %14.2f\n", n, painter * 1e3, cairo * 1e3, painter / cairo,
                painter * 1e6 / n, cairo * 1e6 / n);
  }
  return 0;
}
