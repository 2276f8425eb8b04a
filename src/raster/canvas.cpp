// The canvas over cairo and pixman. Every paint makes its own cairo context and drops it, so an
// error state of the platform never outlives the operation that raised it.
#include "raster/canvas.hpp"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "raster/canvas_geometry.hpp"
#include "raster/canvas_resample.hpp"
#include "raster/canvas_pixels.hpp"

namespace qmd::raster {

// Paints filled paths, strokes, pictures and other surfaces onto a Surface of premultiplied 32-bit
// pixels, and path coverage onto a byte Mask. A surface made with a colour keeps that colour
// pending: written_ records the columns stored so far in each row, and the rest is filled in when
// needed. Paint functions therefore work out a pixel box first, take the pixels from
// words_for_paint for that box, and draw inside it. Fills and strokes meet in composite, which
// hands cairo either the whole path or, when it reaches far outside the surface, contours clipped
// beforehand. Pictures and surface-on-surface blends go through pixman over the same words.
Transform Transform::after(const Transform& f) const {
  // The matrix product with f applied first and this transform second, in the field order sx, ky,
  // kx, sy, tx, ty. Scaling by 2 after a move of (3, 0) gives tx = 2 * 3 + 0 + 0 = 6, so the move
  // is scaled too.
  return {sx * f.sx + kx * f.ky,  ky * f.sx + sy * f.ky,       sx * f.kx + kx * f.sy,
          ky * f.kx + sy * f.sy,  sx * f.tx + kx * f.ty + tx,  ky * f.tx + sy * f.ty + ty};
}

// Verbs and points are separate lists with no link between them but order: a move or line owns one
// point, a quad two, a cubic three, a close none. add_path counts through the points by these
// numbers, so a verb pushed with a different number would shift everything after it.
void Path::move_to(Point p) { verbs_.push_back(PathVerb::move), points_.push_back(p); }
void Path::line_to(Point p) { verbs_.push_back(PathVerb::line), points_.push_back(p); }
void Path::quad_to(Point c, Point p) {
  verbs_.push_back(PathVerb::quad);
  points_.insert(points_.end(), {c, p});
}
void Path::cubic_to(Point c1, Point c2, Point p) {
  verbs_.push_back(PathVerb::cubic);
  points_.insert(points_.end(), {c1, c2, p});
}
void Path::close() { verbs_.push_back(PathVerb::close); }

// The contour is closed explicitly, so a stroke of it joins at the first corner instead of ending
// in two caps.
Path Path::rect(float x, float y, float w, float h) {
  Path path;
  path.move_to({x, y});
  path.line_to({x + w, y});
  path.line_to({x + w, y + h});
  path.line_to({x, y + h});
  path.close();
  return path;
}

// Takes in control points as well as end points. A curve stays within the hull of its points, so
// the box contains the path but may be larger than it.
std::optional<PathBox> Path::bounds() const {
  if (points_.empty()) return std::nullopt;
  PathBox box{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
  for (const Point& p : points_) {
    // One infinite or NaN coordinate voids the whole box; std::min and std::max would otherwise
    // let a NaN slip through unnoticed.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    box.x0 = std::min(box.x0, p.x), box.x1 = std::max(box.x1, p.x);
    box.y0 = std::min(box.y0, p.y), box.y1 = std::max(box.y1, p.y);
  }
  return box;
}

// Finite corners can still be too far apart for a float: from -3e38 to 3e38 the width is 6e38,
// which overflows to infinity, and the answer is false.
bool Path::has_bounds() const {
  const auto box = bounds();
  return box && std::isfinite(box->x1 - box->x0) && std::isfinite(box->y1 - box->y0);
}

// An empty box is left out rather than merged, since its coordinates would otherwise stretch the
// result towards a place that holds no pixels.
PixelBox PixelBox::united(const PixelBox& o) const {
  if (o.empty()) return *this;
  if (empty()) return o;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

// Boxes that do not meet give an inverted result, such as x0 = 5 and x1 = 2 for columns 0 to 2 and
// 5 to 9. Callers must test empty() before using it as a range.
PixelBox PixelBox::intersection(const PixelBox& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

// Rows are padded to a multiple of four bytes, as cairo and pixman require of 8-bit images: width
// 5 gives (5 + 3) & ~3 = 8. The buffer size reads stride_, so that member has to be declared
// before bytes_.
Mask::Mask(uint32_t width, uint32_t height)
    : width_(width), height_(height), stride_((size_t{width} + 3) & ~size_t{3}), bytes_(stride_ * height) {}

void Mask::clear(const PixelBox& box) {
  // The box may hang over the edges or lie outside altogether; cutting it first keeps the row
  // pointers and counts below within the buffer.
  const PixelBox cut = box.intersection({0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)});
  if (cut.empty()) return;
  for (int32_t y = cut.y0; y < cut.y1; ++y) std::fill_n(row(static_cast<uint32_t>(y)) + cut.x0, cut.x1 - cut.x0, 0);
}

namespace {

// Every word set to `word`: by memset when its four bytes agree (transparent black and opaque
// white, most surfaces), which stores whole vectors where a loop of words may not.
void fill_words(uint32_t* words, size_t count, uint32_t word) {
  // Multiplying the low byte by 0x01010101 repeats it in all four places. 0xffffffff passes the
  // test; opaque black, 0xff000000, has a low byte of 0 and goes to the word loop.
  if (word == (word & 0xffu) * 0x01010101u) {
    std::memset(words, static_cast<int>(word & 0xffu), count * sizeof(uint32_t));
    return;
  }
  std::fill_n(words, count, word);
}

}  // namespace

// Here written_ stays empty, which means that no colour is waiting and every word already holds
// its pixel.
Surface::Surface(uint32_t width, uint32_t height) : width_(width), height_(height), words_(size_t{width} * height) {
  fill_words(words_.data(), words_.size(), 0);
}

// Stores the colour in waiting_word_ and gives written_ one entry per row, but writes no pixels.
// Until ready_box or write_waiting has run over them, the words do not hold the colour.
Surface::Surface(uint32_t width, uint32_t height, Color color)
    : width_(width),
      height_(height),
      words_(size_t{width} * height),
      written_(height),
      waiting_word_(premultiplied_word(color)) {
  // The colour counts as a change to the whole surface, although its words are filled in later.
  note_touched({0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)});
}

// Each row's columns of the box written, joined to what the row had written into one range (the
// columns between the two are written too).
void Surface::ready_box(const PixelBox& box) {
  // written_ is indexed by row and the fills by column, so the box is first cut to the surface.
  const PixelBox cut = box.intersection({0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)});
  if (cut.empty()) return;
  for (int32_t y = cut.y0; y < cut.y1; ++y) {
    Columns& done = written_[y];
    uint32_t* row = words_.data() + size_t(y) * width_;
    // An empty range means that nothing in this row is stored yet, so the cut columns become its
    // first range.
    if (done.x0 >= done.x1) {
      fill_words(row + cut.x0, size_t(cut.x1 - cut.x0), waiting_word_);
      done = {cut.x0, cut.x1};
      continue;
    }
    // Only columns outside the stored range are filled, because those inside may already carry
    // paint. With 10 to 20 stored and 30 to 40 asked for, the next line fills 20 to 40 and the
    // range becomes 10 to 40, which keeps it a single range.
    if (cut.x0 < done.x0) fill_words(row + cut.x0, size_t(done.x0 - cut.x0), waiting_word_), done.x0 = cut.x0;
    if (cut.x1 > done.x1) fill_words(row + done.x1, size_t(cut.x1 - done.x1), waiting_word_), done.x1 = cut.x1;
  }
}

// Fills what is left of each row on either side of its stored range. It reads an entry of written_
// for every row, so it must not be called on a surface with rows once written_ is empty.
void Surface::write_waiting() const {
  for (uint32_t y = 0; y < height_; ++y) {
    const Columns done = written_[y];
    uint32_t* row = words_.data() + size_t{y} * width_;
    if (done.x0 >= done.x1) {
      fill_words(row, width_, waiting_word_);
      continue;
    }
    fill_words(row, size_t(done.x0), waiting_word_);
    fill_words(row + done.x1, size_t(width_ - static_cast<uint32_t>(done.x1)), waiting_word_);
  }
  // Emptying the list marks the whole surface as stored; later paints then skip ready_box, and the
  // waiting colour cannot be laid over them.
  written_ = {};
}

// Returns the start of the whole surface, not of the box, so callers index with the full width.
// Only the box is sure to be stored: reading or blending outside it could meet words that still
// lack the waiting colour.
uint32_t* Surface::words_for_paint(const PixelBox& box) {
  note_touched(box);
  if (!written_.empty()) ready_box(box);
  return words_.data();
}

// Gives red, green, blue, alpha from a word laid out as alpha, red, green, blue. The colours stay
// multiplied by alpha. The index is used as computed, so x and y must lie inside the surface.
std::array<uint8_t, 4> Surface::pixel(uint32_t x, uint32_t y) const {
  const uint32_t w = words()[size_t{y} * width_ + x];
  return {static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w),
          static_cast<uint8_t>(w >> 24)};
}

std::vector<uint8_t> Surface::rgba_bytes() const {
  // The loop reads words_ directly, so any waiting colour has to be stored first.
  ready_all();
  std::vector<uint8_t> out(words_.size() * 4);
  for (size_t i = 0; i < words_.size(); ++i) {
    const uint32_t w = words_[i];
    out[i * 4] = static_cast<uint8_t>(w >> 16);
    out[i * 4 + 1] = static_cast<uint8_t>(w >> 8);
    out[i * 4 + 2] = static_cast<uint8_t>(w);
    out[i * 4 + 3] = static_cast<uint8_t>(w >> 24);
  }
  return out;
}

// Values outside 0 to 1 are clamped and the rest rounded to the nearest byte: 0.5 gives 127.5,
// hence 128. NaN is caught separately because clamp would pass it on to lround, which has no
// defined result for it.
uint32_t unit_byte(float v) {
  return std::isnan(v) ? 0 : static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::array<uint32_t, 4> premultiplied_bytes(const Color& color) {
  const uint32_t a = unit_byte(color.a);
  // Adding 127 before dividing by 255 rounds to nearest. Full red at alpha 128 gives (255 * 128 +
  // 127) / 255 = 128, so a channel can equal alpha but not exceed it, as premultiplied pixels
  // require.
  const auto channel = [&](float c) { return (unit_byte(c) * a + 127) / 255; };
  return {channel(color.r), channel(color.g), channel(color.b), a};
}

uint32_t premultiplied_word(const Color& color) {
  const auto [r, g, b, a] = premultiplied_bytes(color);
  // Alpha goes in the top byte, then red, green and blue: the layout of both CAIRO_FORMAT_ARGB32
  // and PIXMAN_a8r8g8b8, so both libraries can work on the same words.
  return a << 24 | r << 16 | g << 8 | b;
}

void Surface::fill(Color color) {
  // Every word is about to be replaced, so the older waiting colour is dropped; if it stayed, a
  // later ready_box would write it over this fill.
  written_ = {};
  fill_words(words_.data(), words_.size(), premultiplied_word(color));
  note_touched({0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)});
}

void Surface::clear(const PixelBox& box) {
  const PixelBox cut = box.intersection({0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)});
  if (cut.empty()) return;
  // The cleared columns must first join the stored range. Zeroed without that, they would still
  // count as waiting and get the old colour at the next paint.
  if (!written_.empty()) ready_box(cut);
  for (int32_t y = cut.y0; y < cut.y1; ++y)
    std::fill_n(words_.data() + size_t(y) * width_ + cut.x0, cut.x1 - cut.x0, 0u);
}

namespace {

// These deleters let unique_ptr release the library objects on every early return of the paint
// functions.
struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
// pixman counts references; the owner here gives back the one it received at creation.
struct PixmanDeleter {
  void operator()(pixman_image_t* i) const { pixman_image_unref(i); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using Cairo = std::unique_ptr<cairo_t, CairoDeleter>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanDeleter>;

// `words` are the target's, from words_for_paint.
CairoSurface surface_over(Surface& target, uint32_t* words) {
  // The cairo surface draws straight into these words without a copy, so the target has to outlive
  // it.
  return CairoSurface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(words),
                                                          CAIRO_FORMAT_ARGB32, static_cast<int>(target.width()),
                                                          static_cast<int>(target.height()),
                                                          static_cast<int>(target.stride())));
}

// cairo orders its fields xx, yx, xy, yy, x0, y0, so x becomes a * x + c * y + e and y becomes b *
// x + d * y + f.
cairo_matrix_t cairo_matrix_of(const Affine& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

// A gradient paint as a cairo source whose user space is the caller's; null when it paints nothing.
Pattern source_of(const Paint& paint) {
  // std::get throws for a paint that holds a Color, so composite calls this only after finding
  // that it does not.
  const Gradient& g = std::get<Gradient>(paint);
  if (g.stops.empty()) return nullptr;
  const Affine to_user = Affine::from(g.transform);
  const auto to_gradient = to_user.inverse();
  // A transform that flattens the plane has no inverse, and so no gradient position for a pixel;
  // the paint is skipped.
  if (!to_gradient) return nullptr;
  // The radial form grows from a circle of radius 0 at start to one of the given radius at end.
  Pattern pattern(g.kind == Gradient::Kind::linear
                      ? cairo_pattern_create_linear(g.start.x, g.start.y, g.end.x, g.end.y)
                      : cairo_pattern_create_radial(g.start.x, g.start.y, 0, g.end.x, g.end.y, g.radius));
  for (const GradientStop& s : g.stops)
    cairo_pattern_add_color_stop_rgba(pattern.get(), std::clamp(s.offset, 0.0f, 1.0f), s.color.r, s.color.g,
                                      s.color.b, s.color.a);
  // Beyond the first and last stop the end colours continue, so the shape is painted in full even
  // where the gradient line stops short.
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  // A cairo pattern matrix leads from user space to pattern space, the opposite way to the
  // gradient's own transform, hence the inverse.
  const cairo_matrix_t matrix = cairo_matrix_of(*to_gradient);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return pattern;
}

// The pixels of the surface that a paint may touch.
PixelBox pixel_box(const Box& device, const Surface& target) {
  // The clamp happens in double, before the conversion: a coordinate of 1e12 would not fit an
  // int32_t, and converting it would be undefined.
  const auto clampi = [](double v, uint32_t hi) {
    return static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(hi)));
  };
  // Rounds outwards and adds one pixel on each side to leave room for antialiased edges: 10.3 to
  // 20.2 becomes 9 to 22, then is cut to the surface.
  return {clampi(std::floor(device.x0) - 1, target.width()), clampi(std::floor(device.y0) - 1, target.height()),
          clampi(std::ceil(device.x1) + 1, target.width()), clampi(std::ceil(device.y1) + 1, target.height())};
}

// Sets the paint as the source of `cr` in the user space of `m`; draw(cr, offset) then builds and
// fills or strokes the geometry, `offset` being what it must add to device coordinates. With a
// mask or a column range the coverage is drawn alone over the painted box, multiplied by the
// mask and the range byte by byte, and the paint composited through the product.
template <class Draw>
void composite(Surface& target, const Paint& paint, const Affine& m, const Box& device, const Coverage& coverage,
               Draw draw) {
  PixelBox box = pixel_box(device, target);
  if (coverage.columns) {
    const ColumnRange& c = *coverage.columns;
    // Written as a negation so that a NaN edge also ends here, along with empty and reversed
    // ranges.
    if (!(c.right > c.left)) return;
    const double width = target.width();
    // Rounding outwards keeps the columns that the range covers only in part; their share is
    // worked out later by column_coverage.
    box.x0 = std::max(box.x0, static_cast<int32_t>(std::clamp(std::floor(c.left), 0.0, width)));
    box.x1 = std::min(box.x1, static_cast<int32_t>(std::clamp(std::ceil(c.right), 0.0, width)));
  }
  if (box.empty()) return;
  uint32_t* words = target.words_for_paint(box);
  const Color* solid = std::get_if<Color>(&paint);
  const std::array<uint32_t, 4> solid_bytes = solid ? premultiplied_bytes(*solid) : std::array<uint32_t, 4>{};
  // Besides saving work, this protects the divisions by alpha below, which would be 0 / 0 for a
  // fully transparent colour.
  if (solid && solid_bytes[3] == 0) return;
  Pattern source = solid ? nullptr : source_of(paint);
  if (!solid && !source) return;
  CairoSurface surface = surface_over(target, words);
  Cairo cr(cairo_create(surface.get()));
  if (solid) {
    // cairo premultiplies what it is given in 16 bits and keeps the high byte; handing it our
    // premultiplied bytes over the alpha makes that byte ours exactly.
    const double a = solid_bytes[3];
    // No premultiplied channel exceeds alpha, so the quotients stay within 0 to 1. Bytes 128, 0, 0
    // with alpha 128 give red 1.0 and alpha 128 / 255.
    cairo_set_source_rgba(cr.get(), solid_bytes[0] / a, solid_bytes[1] / a, solid_bytes[2] / a, a / 255.0);
  } else {
    const cairo_matrix_t user = cairo_matrix_of(m);
    // cairo ties a source to the user space in force when it is set. The matrix is therefore in
    // place for cairo_set_source and removed straight after, which leaves the geometry in device
    // coordinates while the gradient keeps the caller's.
    cairo_set_matrix(cr.get(), &user);
    cairo_set_source(cr.get(), source.get());
    cairo_identity_matrix(cr.get());
  }
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
  // Curves are flattened as finely as the clipped path flattens them (canvas_geometry.cpp), so
  // that the two paths paint alike.
  cairo_set_tolerance(cr.get(), kCurveTolerance);
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_DEFAULT);
  // With nothing to multiply in, cairo draws straight onto the target and device coordinates need
  // no offset.
  if (!coverage.mask && !coverage.columns) {
    draw(cr.get(), 0.0, 0.0);
  } else {
    const uint32_t w = static_cast<uint32_t>(box.x1 - box.x0), h = static_cast<uint32_t>(box.y1 - box.y0);
    // Holds coverage for the box alone, not for the whole surface, so its column 0 is the target's
    // column box.x0.
    Mask drawn(w, h);
    CairoSurface a8(cairo_image_surface_create_for_data(drawn.row(0), CAIRO_FORMAT_A8, static_cast<int>(w),
                                                        static_cast<int>(h), static_cast<int>(drawn.stride())));
    {
      // The inner scope ends this context before the bytes are read.
      Cairo cc(cairo_create(a8.get()));
      cairo_set_tolerance(cc.get(), kCurveTolerance);
      cairo_set_source_rgba(cc.get(), 0, 0, 0, 1);
      // Moves the geometry so that the box's corner falls on (0, 0): with box.x0 = 40, a point at
      // 42.5 is drawn at 2.5.
      draw(cc.get(), -static_cast<double>(box.x0), -static_cast<double>(box.y0));
    }
    // cairo may hold drawing back; the flush makes the bytes complete before the loop below reads
    // and changes them directly.
    cairo_surface_flush(a8.get());
    // The range's bytes, one per column of the box, times the mask's where there is one.
    std::vector<uint8_t> columns;
    if (coverage.columns) {
      columns.resize(w);
      // The range is the same for every row, so its coverage is worked out once per column. The
      // box is not empty, so columns is empty exactly when there is no range.
      for (uint32_t x = 0; x < w; ++x) columns[x] = column_coverage(*coverage.columns, box.x0 + int64_t{x});
    }
    const Mask* mask = coverage.mask;
    for (uint32_t y = 0; y < h; ++y) {
      uint8_t* c = drawn.row(y);
      const uint32_t my = static_cast<uint32_t>(box.y0) + y;
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t mx = static_cast<uint32_t>(box.x0) + x;
        uint32_t m8 = 255;
        // A mask smaller than the target counts as 0 beyond its edges, so nothing is painted
        // there.
        if (mask) m8 = mx < mask->width() && my < mask->height() ? mask->at(mx, my) : 0;
        if (!columns.empty()) m8 = mask ? (columns[x] * m8 + 127) / 255 : columns[x];
        // Both products round to nearest. Full coverage with mask 128 and range 128 gives (128 *
        // 128 + 127) / 255 = 64 and then 64; a factor of 255 leaves the coverage unchanged.
        c[x] = static_cast<uint8_t>((c[x] * m8 + 127) / 255);
      }
    }
    // Tells cairo that the bytes were changed behind its back, so that it does not use an older
    // copy of them.
    cairo_surface_mark_dirty(a8.get());
    // The context has the identity matrix, so placing the mask at the box's corner undoes the
    // offset given to draw.
    cairo_mask_surface(cr.get(), a8.get(), box.x0, box.y0);
  }
  // The caller reads the words and not the cairo surface, so all drawing must have reached them by
  // now.
  cairo_surface_flush(surface.get());
}

// Each contour becomes a subpath of its own. The closed flag matters to strokes, which join a
// closed contour at its start and cap an open one; a fill treats both alike.
void add_contours(cairo_t* cr, const std::vector<Contour>& contours, double ox, double oy) {
  for (const Contour& c : contours) {
    if (c.points.empty()) continue;
    cairo_move_to(cr, c.points[0].x + ox, c.points[0].y + oy);
    for (size_t i = 1; i < c.points.size(); ++i) cairo_line_to(cr, c.points[i].x + ox, c.points[i].y + oy);
    if (c.closed) cairo_close_path(cr);
  }
}

// The path as it is, in the coordinates `map` gives its points.
template <class Map>
void add_path(cairo_t* cr, const Path& path, Map map) {
  const auto& pts = path.points();
  size_t i = 0;
  // Keeps the last mapped end point, which the quad case needs as the start of its curve.
  DPoint current{0, 0};
  for (PathVerb verb : path.verbs()) {
    switch (verb) {
      case PathVerb::move: current = map(pts[i++]); cairo_move_to(cr, current.x, current.y); break;
      case PathVerb::line: current = map(pts[i++]); cairo_line_to(cr, current.x, current.y); break;
      case PathVerb::quad: {
        const DPoint c = map(pts[i]), p = map(pts[i + 1]);
        i += 2;
        // cairo has cubics only, so the quad is raised to one: each control point lies two thirds
        // of the way from an end to the quad's control. From 0 to 6 with control 3, the controls
        // fall at 2 and 4, and the curve is the same.
        cairo_curve_to(cr, current.x + 2.0 / 3.0 * (c.x - current.x), current.y + 2.0 / 3.0 * (c.y - current.y),
                       p.x + 2.0 / 3.0 * (c.x - p.x), p.y + 2.0 / 3.0 * (c.y - p.y), p.x, p.y);
        current = p;
        break;
      }
      case PathVerb::cubic: {
        const DPoint c1 = map(pts[i]), c2 = map(pts[i + 1]), p = map(pts[i + 2]);
        i += 3;
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
        current = p;
        break;
      }
      case PathVerb::close: cairo_close_path(cr); break;
    }
  }
}

// Width and dash lengths are in user units, so the matrix in force when cairo strokes decides
// their size on the device.
void set_stroke(cairo_t* cr, const StrokeSpec& stroke, bool with_dash) {
  cairo_set_line_width(cr, stroke.width);
  cairo_set_miter_limit(cr, stroke.miter_limit);
  cairo_set_line_cap(cr, stroke.cap == LineCap::butt    ? CAIRO_LINE_CAP_BUTT
                         : stroke.cap == LineCap::round ? CAIRO_LINE_CAP_ROUND
                                                        : CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, stroke.join == LineJoin::miter   ? CAIRO_LINE_JOIN_MITER
                          : stroke.join == LineJoin::round ? CAIRO_LINE_JOIN_ROUND
                                                           : CAIRO_LINE_JOIN_BEVEL);
  // Strokes drawn from clipped pieces pass false: clipped_stroke_pieces has already been given the
  // dash, and setting it here would cut the pieces a second time.
  if (with_dash && !stroke.dash.empty()) {
    std::vector<double> dash(stroke.dash.begin(), stroke.dash.end());
    cairo_set_dash(cr, dash.data(), static_cast<int>(dash.size()), 0);
  }
}

}  // namespace

uint8_t column_coverage(const ColumnRange& columns, int64_t x) {
  const double inside = std::min(columns.right, static_cast<double>(x) + 1) - std::max(columns.left, static_cast<double>(x));
  return static_cast<uint8_t>(std::lround(std::clamp(inside, 0.0, 1.0) * 255));
}

void fill_path(Surface& target, const Path& path, const Paint& paint, const Transform& transform, const Mask* mask) {
  fill_path(target, path, paint, transform, Coverage{mask, std::nullopt});
}

void fill_path(Surface& target, const Path& path, const Paint& paint, const Transform& transform,
               const Coverage& coverage) {
  // The bounds and the mapping of points below use this one matrix, so the box and the drawn shape
  // agree.
  const Affine m = Affine::from(transform);
  if (path.empty() || !m.invertible()) return;
  const auto device = device_bounds(path, m);
  if (!device) return;
  const Box surface{0, 0, static_cast<double>(target.width()), static_cast<double>(target.height())};
  // A path that stays within kPlatformMargin of the surface goes to cairo with its curves intact.
  // Anything larger is first cut to contours near the surface, which keeps the coordinates handed
  // to cairo small.
  if (surface.inflated(kPlatformMargin).contains(*device)) {
    composite(target, paint, m, *device, coverage, [&](cairo_t* cr, double ox, double oy) {
      // Points are mapped here and not by a cairo matrix, so the curve tolerance applies in device
      // pixels.
      add_path(cr, path, [&](Point p) { return m.apply(p) + DPoint{ox, oy}; });
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr);
    });
    return;
  }
  const std::vector<Contour> contours = clipped_fill_contours(path, m, surface.inflated(kClipMargin));
  // The device box may be huge on this branch, so it is cut to the surface before composite turns
  // it into pixels.
  composite(target, paint, m, device->intersection(surface), coverage, [&](cairo_t* cr, double ox, double oy) {
    add_contours(cr, contours, ox, oy);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
  });
}

void fill_rect(Surface& target, float x, float y, float w, float h, const Paint& paint, const Transform& transform,
               const Mask* mask) {
  // A negative w or h only reverses the direction of the outline, and the winding rule fills it
  // just the same.
  fill_path(target, Path::rect(x, y, w, h), paint, transform, mask);
}

void stroke_path(Surface& target, const Path& path, const StrokeSpec& stroke, const Paint& paint,
                 const Transform& transform, const Mask* mask) {
  const Affine m = Affine::from(transform);
  // The negated comparison turns away a NaN width as well as zero and negative ones; an infinite
  // width needs its own test.
  if (path.empty() || !m.invertible() || !(stroke.width > 0) || !std::isfinite(stroke.width)) return;
  const auto points = device_bounds(path, m);
  if (!points) return;
  const double reach = stroke_reach(stroke, m);
  // The path's points bound only the centre line, so the box grows by how far the pen reaches from
  // it.
  const Box device = points->inflated(reach);
  const Box surface{0, 0, static_cast<double>(target.width()), static_cast<double>(target.height())};
  // cairo flattens pens and curves in user space to a device tolerance: under a transform that
  // squashes one direction far more than the other that costs without bound.
  const bool pen_fits = reach <= kPlatformMargin && m.norm() * m.inverse()->norm() <= kMaxPenSquash;
  if (pen_fits && surface.inflated(kPlatformMargin).contains(device)) {
    composite(target, paint, m, device, Coverage{mask, std::nullopt}, [&](cairo_t* cr, double ox, double oy) {
      // Here the whole transform goes into cairo's matrix and the points stay in user space, so
      // that the pen is stretched or skewed along with the path. The offset is applied after m
      // because it is in device pixels.
      const cairo_matrix_t user = cairo_matrix_of(Affine::translation(ox, oy).after(m));
      cairo_set_matrix(cr, &user);
      add_path(cr, path, [](Point p) { return DPoint{p.x, p.y}; });
      set_stroke(cr, stroke, true);
      // cairo shapes the pen with the matrix in force at this call, so the matrix must not be
      // reset between building the path and stroking it.
      cairo_stroke(cr);
    });
    return;
  }
  // The clip area is widened by the reach: a line whose centre lies outside the surface can still
  // show its edge inside.
  const std::vector<Contour> pieces = clipped_stroke_pieces(path, stroke.dash, m, surface.inflated(reach + kClipMargin));
  if (!pen_fits) {
    // The platform's pen breaks at these widths or squashes; the outline is filled instead.
    fill_path(target, stroke_outline(pieces, stroke, m, surface), paint, transform, mask);
    return;
  }
  composite(target, paint, m, device.intersection(surface), Coverage{mask, std::nullopt}, [&](cairo_t* cr, double ox, double oy) {
    const cairo_matrix_t user = cairo_matrix_of(Affine::translation(ox, oy).after(m));
    cairo_set_matrix(cr, &user);
    add_contours(cr, pieces, 0, 0);
    // The dash is already cut into the pieces, and the offset is already in the matrix, so neither
    // is given again.
    set_stroke(cr, stroke, false);
    cairo_stroke(cr);
  });
}

void draw_pixmap(Surface& target, const Surface& source, const Transform& transform, float opacity,
                 Sampling sampling, const Mask* mask) {
  const Affine m = Affine::from(transform);
  const auto to_source = m.inverse();
  // A transform without an inverse leaves no source position to sample for a pixel, and the
  // negated test also stops a NaN opacity.
  if (!to_source || !(opacity > 0)) return;
  Path outline = Path::rect(0, 0, static_cast<float>(source.width()), static_cast<float>(source.height()));
  const auto device = device_bounds(outline, m);
  if (!device) return;
  const Box surface{0, 0, static_cast<double>(target.width()), static_cast<double>(target.height())};
  const PixelBox box = pixel_box(device->intersection(surface), target);
  if (box.empty()) return;
  uint32_t* target_words = target.words_for_paint(box);
  // pixman's transform is 16.16 fixed point: a mapping that leaves that range draws nothing
  // rather than a wrapped image.
  const double entries[] = {to_source->a, to_source->b, to_source->c, to_source->d, to_source->e, to_source->f};
  for (double e : entries)
    if (!(std::fabs(e) < 32000.0)) return;
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  // pixman asks where in the source a target pixel comes from, so the inverse is loaded, with a,
  // c, e in the first row and b, d, f in the second. A picture drawn at half size has 2 on the
  // diagonal.
  t.matrix[0][0] = pixman_double_to_fixed(to_source->a);
  t.matrix[0][1] = pixman_double_to_fixed(to_source->c);
  t.matrix[0][2] = pixman_double_to_fixed(to_source->e);
  t.matrix[1][0] = pixman_double_to_fixed(to_source->b);
  t.matrix[1][1] = pixman_double_to_fixed(to_source->d);
  t.matrix[1][2] = pixman_double_to_fixed(to_source->f);
  // The cast is there because pixman takes a non-const pointer; this image serves only as a source
  // and is read, not written.
  PixmanImage src(pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(source.width()),
                                           static_cast<int>(source.height()), const_cast<uint32_t*>(source.words()),
                                           static_cast<int>(source.stride())));
  PixmanImage dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(target.width()),
                                           static_cast<int>(target.height()), target_words,
                                           static_cast<int>(target.stride())));
  if (!src || !dst) return;
  pixman_image_set_transform(src.get(), &t);
  // Outside the source everything is transparent, so the one-pixel margin of the box does not
  // repeat the picture's edge.
  pixman_image_set_repeat(src.get(), PIXMAN_REPEAT_NONE);
  // A whole-pixel translation samples every source pixel at its centre: any kernel that
  // interpolates gives the pixel itself there, so the copy is exact.
  const bool whole_pixels = to_source->a == 1 && to_source->b == 0 && to_source->c == 0 && to_source->d == 1 &&
                            to_source->e == std::round(to_source->e) && to_source->f == std::round(to_source->f);
  // Declared outside the branch because src may later point into its words, which must still exist
  // at the composite at the end.
  std::optional<Surface> scaled;
  if (sampling == Sampling::nearest || whole_pixels) {
    pixman_image_set_filter(src.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
  } else {
    // The cubic reconstructs the source; a source drawn smaller is first averaged over each device
    // pixel's footprint (a box that wide), so that detail finer than a pixel does not alias.
    const double step_x = std::hypot(to_source->a, to_source->c), step_y = std::hypot(to_source->b, to_source->d);
    // Drawn at half size, a step is 2 source pixels and a box of width 2 averages them. Drawn at
    // double size, the step is 0.5 and the impulse leaves the cubic to work alone.
    const auto sample = [](double step) { return step > 1 ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_IMPULSE; };
    // Each entry fits 16.16, but a step is the length of two of them and can pass its range.
    const auto kernel_width = [](double step) { return pixman_double_to_fixed(std::clamp(step, 1.0, 32767.0)); };
    int n = 0;
    // The last two arguments are bits of subpixel position: 4 gives 16 kernel phases along each
    // axis.
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, kernel_width(step_x), kernel_width(step_y),
        PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC, sample(step_x), sample(step_y), 4, 4);
    // If no kernel could be made, the picture is still drawn, with the filter the image already
    // has.
    if (params) {
      pixman_image_set_filter(src.get(), PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
      // A transform that keeps the axes (the usual picture, scaled) is sampled here in two passes
      // with the same kernel; the result is then placed pixel for pixel.
      if (to_source->b == 0 && to_source->c == 0)
        scaled = resample_axis_aligned(source, {{params, static_cast<size_t>(n)}}, t.matrix[0][0], t.matrix[0][2],
                                       t.matrix[1][1], t.matrix[1][2], box.x0, box.y0,
                                       static_cast<uint32_t>(box.x1 - box.x0), static_cast<uint32_t>(box.y1 - box.y0));
      // pixman keeps its own copy of the parameters and the resampling has finished with them, so
      // they can go now and not earlier.
      free(params);
    }
  }
  if (scaled) {
    // The resampled picture is already in device pixels, so the new image gets neither transform
    // nor filter. If resampling returned nothing, src keeps the transform and kernel set above.
    src.reset(pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(scaled->width()),
                                       static_cast<int>(scaled->height()), scaled->words(),
                                       static_cast<int>(scaled->stride())));
    if (!src) return;
  }
  // Where the source's pixel (0, 0) of what is composited lies in the target's coordinates.
  const int32_t src_x = scaled ? 0 : box.x0, src_y = scaled ? 0 : box.y0;
  const uint32_t opacity8 = unit_byte(opacity);
  const int32_t w = box.x1 - box.x0, h = box.y1 - box.y0;
  if (!mask) {
    PixmanImage alpha;
    // At full opacity alpha stays null, which pixman takes as no mask at all.
    if (opacity8 < 255) {
      // pixman colours have 16 bits per channel; multiplying by 257 spreads a byte over them
      // exactly, so 255 becomes 65535.
      const pixman_color_t c{0, 0, 0, static_cast<uint16_t>(opacity8 * 257)};
      alpha.reset(pixman_image_create_solid_fill(&c));
    }
    pixman_image_composite32(PIXMAN_OP_OVER, src.get(), alpha.get(), dst.get(), src_x, src_y, 0, 0, box.x0, box.y0,
                             w, h);
    return;
  }
  Mask product(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t mx = static_cast<uint32_t>(box.x0 + x), my = static_cast<uint32_t>(box.y0 + y);
      const uint32_t m8 = mx < mask->width() && my < mask->height() ? mask->at(mx, my) : 0;
      // Mask and opacity are folded into one byte, rounded to nearest, since the composite takes a
      // single mask: 200 at opacity 128 gives (25600 + 127) / 255 = 100.
      product.row(static_cast<uint32_t>(y))[x] = static_cast<uint8_t>((m8 * opacity8 + 127) / 255);
    }
  // The image refers to the bytes of product, which must live until the composite is done. The
  // padded rows of Mask give pixman the four-byte stride it needs.
  PixmanImage alpha(pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(product.row(0)),
                                             static_cast<int>(product.stride())));
  pixman_image_composite32(PIXMAN_OP_OVER, src.get(), alpha.get(), dst.get(), src_x, src_y, 0, 0, box.x0, box.y0, w,
                           h);
}

// Replaces the target's pixels, alpha included, instead of blending. The corners are computed in
// 64 bits so that dx plus the width cannot overflow.
void copy_surface(Surface& target, const Surface& source, int32_t dx, int32_t dy) {
  const int64_t x0 = std::max<int64_t>(0, dx), y0 = std::max<int64_t>(0, dy);
  const int64_t x1 = std::min<int64_t>(target.width(), int64_t{dx} + source.width());
  const int64_t y1 = std::min<int64_t>(target.height(), int64_t{dy} + source.height());
  if (x0 >= x1 || y0 >= y1) return;
  uint32_t* words = target.words_for_paint({static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                                             static_cast<int32_t>(x1), static_cast<int32_t>(y1)});
  // Subtracting dx and dy turns target positions back into source ones: with dx = -3 the copy
  // starts at target column 0 and source column 3. memcpy requires that the two surfaces do not
  // share storage.
  for (int64_t y = y0; y < y1; ++y)
    std::memcpy(words + y * target.width() + x0, source.words() + (y - dy) * source.width() + (x0 - dx),
                static_cast<size_t>(x1 - x0) * 4);
}

// The region is given in source coordinates, and dx and dy say where the source's origin lies on
// the target.
void composite_over(Surface& target, const Surface& source, int32_t dx, int32_t dy, const PixelBox& region) {
  const PixelBox in_source =
      region.intersection({0, 0, static_cast<int32_t>(source.width()), static_cast<int32_t>(source.height())});
  // Target coordinates in 64 bits: a far origin must not wrap onto the surface.
  const int64_t x0 = std::max<int64_t>(0, int64_t{in_source.x0} + dx);
  const int64_t y0 = std::max<int64_t>(0, int64_t{in_source.y0} + dy);
  const int64_t x1 = std::min<int64_t>(target.width(), int64_t{in_source.x1} + dx);
  const int64_t y1 = std::min<int64_t>(target.height(), int64_t{in_source.y1} + dy);
  // Past this check the cut box fits the target, so the conversions back to 32 bits below lose
  // nothing.
  if (in_source.empty() || x0 >= x1 || y0 >= y1) return;
  uint32_t* words = target.words_for_paint({static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                                             static_cast<int32_t>(x1), static_cast<int32_t>(y1)});
  PixmanImage src(pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(source.width()),
                                           static_cast<int>(source.height()), const_cast<uint32_t*>(source.words()),
                                           static_cast<int>(source.stride())));
  PixmanImage dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(target.width()),
                                           static_cast<int>(target.height()), words,
                                           static_cast<int>(target.stride())));
  if (!src || !dst) return;
  // The source start is found from the cut target corner: region columns 10 to 20 with dx = -15
  // reach the target at 0 to 5 and are read from source column 15.
  pixman_image_composite32(PIXMAN_OP_OVER, src.get(), nullptr, dst.get(), static_cast<int32_t>(x0 - dx),
                           static_cast<int32_t>(y0 - dy), 0, 0, static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                           static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0));
}

// Adds the path to what the mask already holds, as cairo's default operator is over: coverage 128
// drawn on 128 gives about 192. For the path alone the mask must be cleared first.
void fill_mask_path(Mask& mask, const Path& path, const Transform& transform) {
  const Affine m = Affine::from(transform);
  // A mask without pixels has no row to point cairo at, so it is turned away before row(0) is
  // taken.
  if (path.empty() || !m.invertible() || mask.width() == 0 || mask.height() == 0) return;
  const auto device = device_bounds(path, m);
  if (!device) return;
  CairoSurface a8(cairo_image_surface_create_for_data(mask.row(0), CAIRO_FORMAT_A8, static_cast<int>(mask.width()),
                                                      static_cast<int>(mask.height()),
                                                      static_cast<int>(mask.stride())));
  Cairo cr(cairo_create(a8.get()));
  cairo_set_tolerance(cr.get(), kCurveTolerance);
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_DEFAULT);
  // An A8 surface keeps only alpha, so opaque black writes the plain coverage of the path.
  cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
  cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
  const Box bounds{0, 0, static_cast<double>(mask.width()), static_cast<double>(mask.height())};
  // The same choice as in fill_path, with the same margins and tolerance, so that a clip and a
  // fill of one path have matching edges.
  if (bounds.inflated(kPlatformMargin).contains(*device))
    add_path(cr.get(), path, [&](Point p) { return m.apply(p); });
  else
    add_contours(cr.get(), clipped_fill_contours(path, m, bounds.inflated(kClipMargin)), 0, 0);
  cairo_fill(cr.get());
  // The mask's bytes are read directly by later paints, so pending drawing is completed here.
  cairo_surface_flush(a8.get());
}

}  // namespace qmd::raster
