// The drawing surface every painter works on: premultiplied RGBA8 surfaces, A8 coverage masks,
// anti-aliased fills and strokes of paths, and pixmap draws. The platform rasteriser behind it is
// not seen here; only canvas*.cpp reach it. Geometry is 32-bit; before it reaches the platform it is
// taken to device space in double and clipped to the surface, because the platform's fixed-point
// range silently drops or breaks geometry far outside the surface. The canvas never fails: what it
// cannot paint (a transform that is not finite or not invertible) paints nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "raster/colors.hpp"

namespace qmd::raster {

// The largest side of a surface the platform accepts.
inline constexpr uint32_t kMaxSurfaceSide = 32767;

struct Point {
  float x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// x' = sx·x + kx·y + tx, y' = ky·x + sy·y + ty.
struct Transform {
  float sx = 1, ky = 0, kx = 0, sy = 1, tx = 0, ty = 0;
  static Transform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Transform scale(float x, float y) { return {x, 0, 0, y, 0, 0}; }
  // This transform applied after `first`.
  Transform after(const Transform& first) const;
  Point apply(Point p) const { return {sx * p.x + kx * p.y + tx, ky * p.x + sy * p.y + ty}; }
  friend bool operator==(const Transform&, const Transform&) = default;
};

enum class PathVerb : uint8_t { move, line, quad, cubic, close };

// The smallest box holding a set of points.
struct PathBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Elements of a path; a quad takes two points, a cubic three, close none.
class Path {
 public:
  void move_to(Point p);
  void line_to(Point p);
  void quad_to(Point c, Point p);
  void cubic_to(Point c1, Point c2, Point p);
  void close();
  static Path rect(float x, float y, float w, float h);

  const std::vector<PathVerb>& verbs() const { return verbs_; }
  const std::vector<Point>& points() const { return points_; }
  bool empty() const { return verbs_.empty(); }
  // The box of every point, control points included; none when there is no point or one is not
  // finite.
  std::optional<PathBox> bounds() const;
  // Whether the bounding box of the points can be formed: every point finite and the box's width
  // and height finite as 32-bit floats.
  bool has_bounds() const;

 private:
  std::vector<PathVerb> verbs_;
  std::vector<Point> points_;
};

struct GradientStop {
  float offset = 0;
  Color color;
};

// Linear from start to end, or radial from the circle (start, 0) to (end, radius); pad spread.
struct Gradient {
  enum class Kind : uint8_t { linear, radial } kind = Kind::linear;
  Point start, end;
  float radius = 0;
  std::vector<GradientStop> stops;
  // Gradient space to user space.
  Transform transform;
};

// Always anti-aliased and composited source-over.
using Paint = std::variant<Color, Gradient>;

enum class LineCap : uint8_t { butt, round, square };
enum class LineJoin : uint8_t { miter, round, bevel };

// A checked stroke (see build_stroke): width finite and not negative; the dash, when there is one,
// alternates on and off lengths from an "on", has an even count and a positive finite sum, phase 0.
struct StrokeSpec {
  float width = 1;
  float miter_limit = 4;
  LineCap cap = LineCap::butt;
  LineJoin join = LineJoin::miter;
  std::vector<float> dash;
};

enum class Sampling : uint8_t { nearest, cubic };


// The pixels [x0, x1) × [y0, y1) of a surface or mask.
struct PixelBox {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  // The smallest box holding both; an empty box adds nothing.
  PixelBox united(const PixelBox& o) const;
  PixelBox intersection(const PixelBox& o) const;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// An 8-bit coverage mask laid over a surface of the same size from its origin.
class Mask {
 public:
  Mask(uint32_t width, uint32_t height);
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  size_t stride() const { return stride_; }
  uint8_t* row(uint32_t y) { return bytes_.data() + y * stride_; }
  const uint8_t* row(uint32_t y) const { return bytes_.data() + y * stride_; }
  uint8_t at(uint32_t x, uint32_t y) const { return row(y)[x]; }
  // The bytes of `box` (cut to the mask) set to 0.
  void clear(const PixelBox& box);

 private:
  uint32_t width_, height_;
  size_t stride_;
  std::vector<uint8_t> bytes_;
};

// Premultiplied RGBA, transparent black at first. Sides are 1..kMaxSurfaceSide (the caller checks
// its caps before it makes one).
// An allocator that leaves a new element uninitialised where std::vector would zero it: a page's
// words are written whole, by one fill, before anything reads them, so they are written once.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

class Surface {
 public:
  Surface(uint32_t width, uint32_t height);
  // A surface of one colour whose pixels are written when a paint first reaches them, or when its
  // words are asked for: what a page never paints (its margins, the gaps between lines) is never
  // written, and the encoder knows it without reading it. Reading its words writes the waiting
  // pixels, so such a surface is read from one thread at a time until then.
  Surface(uint32_t width, uint32_t height, Color color);
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  // Premultiplied red, green, blue, alpha of one pixel.
  std::array<uint8_t, 4> pixel(uint32_t x, uint32_t y) const;
  // Every pixel as premultiplied RGBA bytes, row after row.
  std::vector<uint8_t> rgba_bytes() const;
  // Every pixel premultiplied (r, g, b, a) set to the one colour.
  void fill(Color color);
  // The pixels of `box` (cut to the surface) made transparent.
  void clear(const PixelBox& box);

  // What every paint since the last forget_touched() may have changed, as one box: a surface
  // reused for one small paint after another is cleared and composited only where they fell.
  const PixelBox& touched() const { return touched_; }
  void forget_touched() { touched_ = {}; }
  void note_touched(const PixelBox& box) { touched_ = touched_.united(box); }

  // The platform's own words, row after row of `stride` bytes, every row written; only the canvas
  // reads them.
  uint32_t* words() {
    ready_all();
    return words_.data();
  }
  const uint32_t* words() const {
    ready_all();
    return words_.data();
  }
  // The words for a paint that changes nothing outside `box` (cut to the surface): the box is
  // noted as touched and its pixels written first; other pixels may still wait.
  uint32_t* words_for_paint(const PixelBox& box);
  // The columns [x0, x1) of row y whose words are written (all of them once none waits); the
  // row's other pixels hold waiting_word(). Their words are at words_of_row(y).
  struct Columns {
    int32_t x0 = 0, x1 = 0;
  };
  Columns written_columns(uint32_t y) const {
    return written_.empty() ? Columns{0, static_cast<int32_t>(width_)} : written_[y];
  }
  const uint32_t* words_of_row(uint32_t y) const { return words_.data() + size_t{y} * width_; }
  uint32_t waiting_word() const { return waiting_word_; }
  size_t stride() const { return size_t{width_} * 4; }

 private:
  uint32_t width_, height_;
  // Mutable so that reading a surface whose pixels wait can write them first.
  mutable std::vector<uint32_t, UninitializedAllocator<uint32_t>> words_;
  // Per row, the columns written so far, one range (empty: the whole row waits); the rest holds
  // waiting_word_. Empty once nothing waits.
  mutable std::vector<Columns> written_;
  uint32_t waiting_word_ = 0;
  PixelBox touched_;

  void ready_box(const PixelBox& box);
  void ready_all() const {
    if (!written_.empty()) write_waiting();
  }
  void write_waiting() const;
};

// The columns [left, right) of a surface over its whole height, in device pixels: a pixel column
// is covered by the part of it inside the range, so a fractional edge paints partly.
struct ColumnRange {
  double left = 0, right = 0;
  friend bool operator==(const ColumnRange&, const ColumnRange&) = default;
};

// What a paint goes through: a mask, a column range, their product, or nothing. A column range
// costs only the pixels the paint covers, where a mask of the same shape costs the surface.
struct Coverage {
  const Mask* mask = nullptr;
  std::optional<ColumnRange> columns;
};

// The byte a column range gives the pixel column x: the covered part of [x, x + 1), rounded.
uint8_t column_coverage(const ColumnRange& columns, int64_t x);

// The largest side, in device pixels, of a fill that fill_small_path covers itself.
inline constexpr double kMaxSmallFillSide = 256;

// A transform as its whole-pixel translation (dx, dy) and the rest, whose translation lies in
// [0, 1): a fill through `rest` covers the same bytes at every whole-pixel offset.
struct PixelSplit {
  Transform rest;
  double dx = 0, dy = 0;
};
// None when the transform is not finite or not invertible (such a fill paints nothing).
std::optional<PixelSplit> split_at_pixel(const Transform& transform);

// A8 coverage over the pixels [x, x + width) × [y, y + height) of the space it was made in,
// row after row.
struct CoverageView {
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
  const uint8_t* bytes = nullptr;
};

// Where fill_small_path may keep the coverage it computes and find it again. The fill asks by the
// rest of its transform; the store knows the path. A view it finds stays valid until its next
// call.
class CoverageReuse {
 public:
  virtual std::optional<CoverageView> find(const Transform& rest) = 0;
  virtual void keep(const Transform& rest, const CoverageView& coverage) noexcept = 0;

 protected:
  ~CoverageReuse() = default;
};

// A solid non-zero fill the size of a glyph, by the canvas's own area-coverage scan converter
// (canvas_glyphs.cpp), which spares each fill the platform's setup; a fill whose device box has a
// side above kMaxSmallFillSide goes to fill_path. Where contours of one direction overlap, an
// edge pixel's coverage is the sum of theirs, capped at full. The coverage is made for the whole
// path through the rest of split_at_pixel, whatever the target, mask and columns let show, and
// then composited: with `reuse`, coverage found there is composited without looking at the
// path, and coverage made is handed to it, and the pixels are the same bytes either way.
void fill_small_path(Surface& target, const Path& path, const Color& color, const Transform& transform,
                     const Coverage& coverage, CoverageReuse* reuse = nullptr);

// Whether a fill of a path inside `box` through `transform` may change a pixel of the target that
// the columns let show: false only where it cannot, so that a caller who keeps the box of a path
// it fills often can pass over the fills that show nowhere without looking at the path.
bool fill_may_show(const Surface& target, const PathBox& box, const Transform& transform,
                   const std::optional<ColumnRange>& columns);

void fill_rect(Surface& target, float x, float y, float w, float h, const Paint& paint, const Transform& transform,
               const Mask* mask);
// Non-zero winding.
void fill_path(Surface& target, const Path& path, const Paint& paint, const Transform& transform, const Mask* mask);
void fill_path(Surface& target, const Path& path, const Paint& paint, const Transform& transform,
               const Coverage& coverage);
void stroke_path(Surface& target, const Path& path, const StrokeSpec& stroke, const Paint& paint,
                 const Transform& transform, const Mask* mask);
// Draws `source` (its pixel (0, 0) at the origin of source space) through `transform`.
void draw_pixmap(Surface& target, const Surface& source, const Transform& transform, float opacity,
                 Sampling sampling, const Mask* mask);
// Copies `source` onto `target` with its origin at (dx, dy), replacing what was under it.
void copy_surface(Surface& target, const Surface& source, int32_t dx, int32_t dy);
// The pixels `region` of `source` composited source-over onto `target` with the source's origin at
// (dx, dy): what draw_pixmap does at a whole-pixel translation with nearest sampling and opacity 1,
// over that region only.
void composite_over(Surface& target, const Surface& source, int32_t dx, int32_t dy, const PixelBox& region);
// Adds the anti-aliased non-zero coverage of the path to `mask` as an opaque paint over it: a
// cleared mask ends holding the path's coverage.
void fill_mask_path(Mask& mask, const Path& path, const Transform& transform);

}  // namespace qmd::raster
