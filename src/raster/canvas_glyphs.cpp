// Glyph-sized fills by the canvas's own scan converter. Setting up a platform context and its
// rasteriser costs a 10 px glyph some microseconds, many times what covering its few dozen
// pixels does; here each line segment adds its signed area to an accumulation buffer over the
// fill's device box, one prefix sum per row turns that into coverage, and the paint is composited
// with the platform's byte arithmetic. The coverage is always made for the whole path through the
// transform less its whole-pixel translation, so that it is the same bytes wherever the fill
// lands and whatever shows of it, and can be made once and composited many times. Its twin is
// fill_path, which larger fills take and which the tests compare it with.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "base/thread_scratch.hpp"
#include "raster/canvas.hpp"
#include "raster/canvas_geometry.hpp"
#include "raster/canvas_pixels.hpp"

namespace qmd::raster {

namespace {

// The accumulation buffer of the pixels [0, w) × [0, h) of a fill's box, two spare columns wide.
// Every edge lies within the box, which holds every point of the path.
class Accumulator {
 public:
  void reset(int32_t w, int32_t h) {
    w_ = w, h_ = h;
    cells_.assign(static_cast<size_t>(w + 2) * static_cast<size_t>(h), 0.0f);
  }

  // The coverage bytes of row y: the running sum of its cells, its magnitude capped at one.
  void finish_row(int32_t y, uint8_t* out) const {
    const float* row = &cells_[static_cast<size_t>(y) * static_cast<size_t>(w_ + 2)];
    float sum = 0;
    for (int32_t x = 0; x < w_; ++x) {
      sum += row[x];
      out[x] = static_cast<uint8_t>(std::min(std::fabs(sum), 1.0f) * 255.0f + 0.5f);
    }
  }

  // The signed area the segment adds to each cell it crosses, row by row.
  void accumulate(DPoint p0, DPoint p1) {
    if (p0.y == p1.y) return;
    float dir = 1;
    if (p0.y > p1.y) std::swap(p0, p1), dir = -1;
    const double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    double x = std::clamp(p0.x, 0.0, static_cast<double>(w_));
    const int32_t y_start = std::max(0, static_cast<int32_t>(std::floor(p0.y)));
    const int32_t y_end = std::min(h_, static_cast<int32_t>(std::ceil(p1.y)));
    for (int32_t y = y_start; y < y_end; ++y) {
      float* row = &cells_[static_cast<size_t>(y) * static_cast<size_t>(w_ + 2)];
      const double dy = std::min<double>(y + 1, p1.y) - std::max<double>(y, p0.y);
      // Rounding may carry a point a hair outside the window, which would index outside the row.
      const double x_next = std::clamp(x + dxdy * dy, 0.0, static_cast<double>(w_));
      const float d = static_cast<float>(dy) * dir;
      const double x0 = std::min(x, x_next), x1 = std::max(x, x_next);
      const double x0_floor = std::floor(x0);
      const auto x0i = static_cast<int32_t>(x0_floor);
      const double x1_ceil = std::ceil(x1);
      const auto x1i = static_cast<int32_t>(x1_ceil);
      if (x1i <= x0i + 1) {
        const auto xmf = static_cast<float>(0.5 * (x + x_next) - x0_floor);
        row[x0i] += d - d * xmf;
        row[x0i + 1] += d * xmf;
      } else {
        const auto s = static_cast<float>(1 / (x1 - x0));
        const auto x0f = static_cast<float>(x0 - x0_floor);
        const float a0 = 0.5f * s * (1 - x0f) * (1 - x0f);
        const auto x1f = static_cast<float>(x1 - x1_ceil + 1);
        const float am = 0.5f * s * x1f * x1f;
        row[x0i] += d * a0;
        if (x1i == x0i + 2) {
          row[x0i + 1] += d * (1 - a0 - am);
        } else {
          const float a1 = s * (1.5f - x0f);
          row[x0i + 1] += d * (a1 - a0);
          for (int32_t xi = x0i + 2; xi < x1i - 1; ++xi) row[xi] += d * s;
          const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
          row[x1i - 1] += d * (1 - a2 - am);
        }
        row[x1i] += d * am;
      }
      x = x_next;
    }
  }

 private:
  int32_t w_ = 0, h_ = 0;
  std::vector<float> cells_;
};

// Source over, through coverage `c`, as the platform composites a solid colour.
inline uint32_t over(const std::array<uint32_t, 4>& premultiplied, uint32_t c, uint32_t d) {
  const auto [r, g, b, a] = premultiplied;
  const uint32_t sa = mul_un8(a, c), keep = 255 - sa;
  const uint32_t out_a = sa + mul_un8(d >> 24, keep);
  const uint32_t out_r = mul_un8(r, c) + mul_un8((d >> 16) & 0xFF, keep);
  const uint32_t out_g = mul_un8(g, c) + mul_un8((d >> 8) & 0xFF, keep);
  const uint32_t out_b = mul_un8(b, c) + mul_un8(d & 0xFF, keep);
  return std::min(out_a, 255u) << 24 | std::min(out_r, 255u) << 16 | std::min(out_g, 255u) << 8 |
         std::min(out_b, 255u);
}

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

struct GlyphScratch {
  Accumulator accumulator;
  std::vector<uint8_t> coverage;
  std::vector<uint8_t> columns;
  // over() onto opaque white, where most text lands, for every coverage of the colour last asked
  // for: a page's text is mostly one colour.
  std::array<uint32_t, 4> white_colour{};
  bool white_ready = false;
  std::array<uint32_t, 256> over_white{};

  const std::array<uint32_t, 256>& onto_white(const std::array<uint32_t, 4>& premultiplied) {
    if (!white_ready || white_colour != premultiplied) {
      for (uint32_t c = 0; c < 256; ++c) over_white[c] = over(premultiplied, c, kOpaqueWhite);
      white_colour = premultiplied, white_ready = true;
    }
    return over_white;
  }
};

// Every edge of the path in device space, each subpath closed, curves cut as fill_path cuts them.
template <class Edge>
void for_each_edge(const Path& path, const Affine& m, Edge edge) {
  const auto& pts = path.points();
  size_t i = 0;
  DPoint current{0, 0}, start{0, 0};
  bool open = false;
  const auto close = [&] {
    if (open) edge(current, start);
    current = start;
    open = false;
  };
  for (PathVerb verb : path.verbs()) {
    switch (verb) {
      case PathVerb::move:
        close();
        current = start = m.apply(pts[i++]);
        break;
      case PathVerb::line: {
        const DPoint p = m.apply(pts[i++]);
        edge(current, p);
        current = p, open = true;
        break;
      }
      case PathVerb::quad:
      case PathVerb::cubic: {
        const bool quad = verb == PathVerb::quad;
        const size_t k = quad ? 2 : 3;
        DPoint c[4] = {current};
        for (size_t j = 0; j < k; ++j) c[j + 1] = m.apply(pts[i + j]);
        i += k;
        const size_t steps = curve_steps(std::span<const DPoint>(c, k + 1));
        DPoint previous = current;
        for (size_t s = 1; s <= steps; ++s) {
          const double t = static_cast<double>(s) / static_cast<double>(steps), u = 1 - t;
          const DPoint p = quad ? c[0] * (u * u) + c[1] * (2 * u * t) + c[2] * (t * t)
                                : c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) +
                                      c[3] * (t * t * t);
          edge(previous, p);
          previous = p;
        }
        current = c[k], open = true;
        break;
      }
      case PathVerb::close: close(); break;
    }
  }
  close();
}

// The farthest from the origin, in device pixels, that a small fill's box may lie in the space
// of its rest transform: its bounds stay exact as floats and whole as int32_t. A path beyond
// it (a hostile outline far from its origin, brought back by the translation) goes to fill_path.
constexpr double kMaxRestReach = 16777216;

// The pixels of the target that coverage over `box`, placed at the whole pixel (dx, dy), may
// change through the columns; none when nothing shows.
std::optional<PixelBox> shown_window(const Surface& target, const PixelBox& box, double dx, double dy,
                                     const std::optional<ColumnRange>& columns) {
  double left = std::max(dx + box.x0, 0.0), right = std::min(dx + box.x1, static_cast<double>(target.width()));
  const double top = std::max(dy + box.y0, 0.0);
  const double bottom = std::min(dy + box.y1, static_cast<double>(target.height()));
  if (columns) {
    if (!(columns->right > columns->left)) return std::nullopt;
    left = std::max(left, std::floor(columns->left));
    right = std::min(right, std::ceil(columns->right));
  }
  if (!(right > left) || !(bottom > top)) return std::nullopt;
  return PixelBox{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                  static_cast<int32_t>(bottom)};
}

// The coverage of the path through `m` over `box`, which holds all of its points.
CoverageView cover(const Path& path, const Affine& m, const PixelBox& box, GlyphScratch& scratch) {
  const int32_t w = box.x1 - box.x0, h = box.y1 - box.y0;
  scratch.accumulator.reset(w, h);
  const DPoint origin{static_cast<double>(box.x0), static_cast<double>(box.y0)};
  for_each_edge(path, m, [&](DPoint p, DPoint q) { scratch.accumulator.accumulate(p - origin, q - origin); });
  scratch.coverage.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y)
    scratch.accumulator.finish_row(y, scratch.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(w));
  return CoverageView{box.x0, box.y0, static_cast<uint32_t>(w), static_cast<uint32_t>(h), scratch.coverage.data()};
}

// The coverage placed at (dx, dy), through the mask and columns, in the colour's premultiplied
// bytes, over the pixels of `window` (shown_window's).
void composite(Surface& target, const CoverageView& made, double dx, double dy, const PixelBox& window,
               const std::array<uint32_t, 4>& premultiplied, const Coverage& coverage, GlyphScratch& scratch) {
  uint32_t* const words = target.words_for_paint(window);
  const int32_t w = window.x1 - window.x0;
  // Within the window, where the coverage's first pixel lies on the target is a small whole number.
  const auto from_x = static_cast<size_t>(window.x0 - static_cast<int64_t>(dx + made.x));
  const auto from_y = static_cast<size_t>(window.y0 - static_cast<int64_t>(dy + made.y));
  if (coverage.columns) {
    scratch.columns.resize(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x) scratch.columns[x] = column_coverage(*coverage.columns, int64_t{window.x0} + x);
  }
  // Each row of a glyph is a line of the target of its own, apart from the others on a wide page:
  // asked for at once, their misses overlap instead of following one another.
  for (int32_t y = window.y0; y < window.y1; ++y)
    __builtin_prefetch(words + size_t(y) * target.width() + static_cast<size_t>(window.x0), 1);
  const Mask* mask = coverage.mask;
  if (!mask && !coverage.columns) {
    const std::array<uint32_t, 256>& onto_white = scratch.onto_white(premultiplied);
    for (int32_t y = 0; y < window.y1 - window.y0; ++y) {
      const uint8_t* source = made.bytes + (from_y + static_cast<size_t>(y)) * made.width + from_x;
      uint32_t* pixels = words + size_t(window.y0 + y) * target.width() + static_cast<size_t>(window.x0);
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = source[x];
        if (c == 0) continue;
        const uint32_t d = pixels[x];
        pixels[x] = d == kOpaqueWhite ? onto_white[c] : over(premultiplied, c, d);
      }
    }
    return;
  }
  for (int32_t y = 0; y < window.y1 - window.y0; ++y) {
    const uint8_t* source = made.bytes + (from_y + static_cast<size_t>(y)) * made.width + from_x;
    const auto py = static_cast<uint32_t>(window.y0 + y);
    uint32_t* pixels = words + size_t{py} * target.width() + static_cast<size_t>(window.x0);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t c = source[x];
      if (c == 0) continue;
      if (mask || coverage.columns) {
        const auto px = static_cast<uint32_t>(window.x0 + x);
        uint32_t m8 = 255;
        if (mask) m8 = px < mask->width() && py < mask->height() ? mask->at(px, py) : 0;
        if (coverage.columns) m8 = mask ? (scratch.columns[x] * m8 + 127) / 255 : scratch.columns[x];
        c = (c * m8 + 127) / 255;
        if (c == 0) continue;
      }
      pixels[x] = over(premultiplied, c, pixels[x]);
    }
  }
}

}  // namespace

std::optional<PixelSplit> split_at_pixel(const Transform& transform) {
  if (!Affine::from(transform).invertible()) return std::nullopt;
  const double dx = std::floor(static_cast<double>(transform.tx));
  const double dy = std::floor(static_cast<double>(transform.ty));
  // The fraction of a float is a float: the rest is exact.
  Transform rest = transform;
  rest.tx = static_cast<float>(transform.tx - dx);
  rest.ty = static_cast<float>(transform.ty - dy);
  return PixelSplit{rest, dx, dy};
}

bool fill_may_show(const Surface& target, const PathBox& box, const Transform& transform,
                   const std::optional<ColumnRange>& columns) {
  const Affine m = Affine::from(transform);
  Box device{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const DPoint corner : {DPoint{box.x0, box.y0}, DPoint{box.x1, box.y0}, DPoint{box.x0, box.y1},
                              DPoint{box.x1, box.y1}}) {
    const DPoint p = m.apply(corner);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return true;  // the fill decides
    device.x0 = std::min(device.x0, p.x), device.x1 = std::max(device.x1, p.x);
    device.y0 = std::min(device.y0, p.y), device.y1 = std::max(device.y1, p.y);
  }
  double left = 0, right = target.width();
  if (columns) {
    if (!(columns->right > columns->left)) return false;
    left = std::max(left, std::floor(columns->left));
    right = std::min(right, std::ceil(columns->right));
  }
  // A pixel to spare: the points inside the box reach the device rounded otherwise than its corners.
  return device.x1 + 1 > left && device.x0 - 1 < right && device.y1 + 1 > 0 &&
         device.y0 - 1 < static_cast<double>(target.height());
}

void fill_small_path(Surface& target, const Path& path, const Color& color, const Transform& transform,
                     const Coverage& coverage, CoverageReuse* reuse) {
  if (path.empty()) return;
  const std::array<uint32_t, 4> premultiplied = premultiplied_bytes(color);
  if (premultiplied[3] == 0) return;
  const auto split = split_at_pixel(transform);
  if (!split) return;
  const auto place = [&](const CoverageView& made) {
    const PixelBox box{made.x, made.y, made.x + static_cast<int32_t>(made.width),
                       made.y + static_cast<int32_t>(made.height)};
    return shown_window(target, box, split->dx, split->dy, coverage.columns);
  };
  if (reuse) {
    if (const auto found = reuse->find(split->rest)) {
      if (const auto window = place(*found))
        composite(target, *found, split->dx, split->dy, *window, premultiplied, coverage,
                  thread_scratch<GlyphScratch>());
      return;
    }
  }
  const Affine m = Affine::from(split->rest);
  const auto device = device_bounds(path, m);
  if (!device) return;
  if (device->x1 - device->x0 > kMaxSmallFillSide || device->y1 - device->y0 > kMaxSmallFillSide ||
      !(std::max(std::fabs(device->x0), std::fabs(device->x1)) <= kMaxRestReach) ||
      !(std::max(std::fabs(device->y0), std::fabs(device->y1)) <= kMaxRestReach)) {
    fill_path(target, path, color, transform, coverage);
    return;
  }
  const PixelBox box{static_cast<int32_t>(std::floor(device->x0)), static_cast<int32_t>(std::floor(device->y0)),
                     static_cast<int32_t>(std::ceil(device->x1)), static_cast<int32_t>(std::ceil(device->y1))};
  // Nothing is made for a fill that shows nowhere: a page of clipped text pays only for what shows.
  const auto window = shown_window(target, box, split->dx, split->dy, coverage.columns);
  if (!window) return;
  GlyphScratch& scratch = thread_scratch<GlyphScratch>();
  const CoverageView made = cover(path, m, box, scratch);
  if (reuse) reuse->keep(split->rest, made);
  composite(target, made, split->dx, split->dy, *window, premultiplied, coverage, scratch);
}

}  // namespace qmd::raster
