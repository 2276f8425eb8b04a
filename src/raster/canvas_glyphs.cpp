// Glyph-sized fills by the canvas's own scan converter. Setting up a platform context and its
// rasteriser costs a 10 px glyph some microseconds, many times what covering its few dozen
// pixels does; here each line segment adds its signed area to an accumulation buffer over the
// fill's device box, one prefix sum per row turns that into coverage, and the paint is composited
// with the platform's byte arithmetic. Its twin is fill_path, which larger fills take and which
// the tests compare it with.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/thread_scratch.hpp"
#include "raster/canvas.hpp"
#include "raster/canvas_geometry.hpp"
#include "raster/canvas_pixels.hpp"

namespace qmd::raster {

namespace {

// The accumulation buffer of the pixels [0, w) × [0, h) of a window, two spare columns wide.
class Accumulator {
 public:
  // `inside`: every edge will lie within the window, so none needs cutting.
  void reset(int32_t w, int32_t h, bool inside) {
    w_ = w, h_ = h, inside_ = inside;
    cells_.assign(static_cast<size_t>(w + 2) * static_cast<size_t>(h), 0.0f);
  }

  // One edge in window coordinates: the parts above and below the window are dropped, the parts
  // left and right of it are laid on its side, where they add the same to every pixel after them.
  void edge(DPoint a, DPoint b) {
    if (inside_) {
      accumulate(a, b);
      return;
    }
    if (a.y == b.y || !(std::max(a.y, b.y) > 0) || !(std::min(a.y, b.y) < h_)) return;
    const auto at_y = [&](double y) { return DPoint{a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y)), y}; };
    if (a.y < 0) a = at_y(0);
    if (b.y < 0) b = at_y(0);
    if (a.y > h_) a = at_y(h_);
    if (b.y > h_) b = at_y(h_);
    double cuts[2];
    int n = 0;
    for (const double x : {0.0, static_cast<double>(w_)}) {
      if ((a.x - x) * (b.x - x) < 0) cuts[n++] = (x - a.x) / (b.x - a.x);
    }
    if (n == 2 && cuts[0] > cuts[1]) std::swap(cuts[0], cuts[1]);
    DPoint from = a;
    for (int k = 0; k <= n; ++k) {
      const DPoint to = k < n ? a + (b - a) * cuts[k] : b;
      accumulate(clamp_x(from), clamp_x(to));
      from = to;
    }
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

 private:
  DPoint clamp_x(DPoint p) const { return {std::clamp(p.x, 0.0, static_cast<double>(w_)), p.y}; }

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

  int32_t w_ = 0, h_ = 0;
  bool inside_ = false;
  std::vector<float> cells_;
};

struct GlyphScratch {
  Accumulator accumulator;
  std::vector<uint8_t> coverage;
  std::vector<uint8_t> columns;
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

}  // namespace

void fill_small_path(Surface& target, const Path& path, const Color& color, const Transform& transform,
                     const Coverage& coverage) {
  const Affine m = Affine::from(transform);
  if (path.empty() || !m.invertible()) return;
  const auto device = device_bounds(path, m);
  if (!device) return;
  if (device->x1 - device->x0 > kMaxSmallFillSide || device->y1 - device->y0 > kMaxSmallFillSide) {
    fill_path(target, path, color, transform, coverage);
    return;
  }
  double left = std::max(std::floor(device->x0), 0.0);
  double right = std::min(std::ceil(device->x1), static_cast<double>(target.width()));
  const double top = std::max(std::floor(device->y0), 0.0);
  const double bottom = std::min(std::ceil(device->y1), static_cast<double>(target.height()));
  if (coverage.columns) {
    if (!(coverage.columns->right > coverage.columns->left)) return;
    left = std::max(left, std::floor(coverage.columns->left));
    right = std::min(right, std::ceil(coverage.columns->right));
  }
  if (!(right > left) || !(bottom > top)) return;
  const auto [r, g, b, a] = premultiplied_bytes(color);
  if (a == 0) return;
  const auto x0 = static_cast<int32_t>(left), y0 = static_cast<int32_t>(top);
  const auto w = static_cast<int32_t>(right - left), h = static_cast<int32_t>(bottom - top);
  target.note_touched(PixelBox{x0, y0, x0 + w, y0 + h});

  GlyphScratch& scratch = thread_scratch<GlyphScratch>();
  const bool inside = left <= device->x0 && right >= device->x1 && top <= device->y0 && bottom >= device->y1;
  scratch.accumulator.reset(w, h, inside);
  const DPoint origin{left, top};
  for_each_edge(path, m, [&](DPoint p, DPoint q) { scratch.accumulator.edge(p - origin, q - origin); });
  scratch.coverage.resize(static_cast<size_t>(w));
  if (coverage.columns) {
    scratch.columns.resize(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x) scratch.columns[x] = column_coverage(*coverage.columns, int64_t{x0} + x);
  }
  const Mask* mask = coverage.mask;
  for (int32_t y = 0; y < h; ++y) {
    scratch.accumulator.finish_row(y, scratch.coverage.data());
    const auto py = static_cast<uint32_t>(y0 + y);
    uint32_t* pixels = target.words() + size_t{py} * target.width() + static_cast<size_t>(x0);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t c = scratch.coverage[x];
      if (c == 0) continue;
      if (mask || coverage.columns) {
        const auto px = static_cast<uint32_t>(x0 + x);
        uint32_t m8 = 255;
        if (mask) m8 = px < mask->width() && py < mask->height() ? mask->at(px, py) : 0;
        if (coverage.columns) m8 = mask ? (scratch.columns[x] * m8 + 127) / 255 : scratch.columns[x];
        c = (c * m8 + 127) / 255;
        if (c == 0) continue;
      }
      // Source over, through the coverage, as the platform composites a solid colour.
      const uint32_t sa = mul_un8(a, c), keep = 255 - sa;
      const uint32_t d = pixels[x];
      const uint32_t out_a = sa + mul_un8(d >> 24, keep);
      const uint32_t out_r = mul_un8(r, c) + mul_un8((d >> 16) & 0xFF, keep);
      const uint32_t out_g = mul_un8(g, c) + mul_un8((d >> 8) & 0xFF, keep);
      const uint32_t out_b = mul_un8(b, c) + mul_un8(d & 0xFF, keep);
      pixels[x] = std::min(out_a, 255u) << 24 | std::min(out_r, 255u) << 16 | std::min(out_g, 255u) << 8 |
                  std::min(out_b, 255u);
    }
  }
}

}  // namespace qmd::raster
