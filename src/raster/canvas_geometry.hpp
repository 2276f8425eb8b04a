// The canvas's guard geometry, in double: device transforms, bounds, and the clipping that keeps
// what reaches the platform rasteriser inside its fixed-point range. No platform type here.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "raster/canvas.hpp"

namespace qmd::raster {

// Geometry whose device bounds stay this close to the surface goes to the platform unchanged; past
// it the geometry is clipped first. cairo 1.16 was measured to lose a 4 px diagonal stroke whose
// ends lie at ±10^5 (it paints at ±7·10^4): what it is handed must stay well inside that.
inline constexpr double kPlatformMargin = 1024;
static_assert(kMaxSurfaceSide + 2 * kPlatformMargin < 70000);
// Clipped geometry ends this far outside the surface (beyond the reach of a stroke), where its
// cut edges cannot touch a pixel.
inline constexpr double kClipMargin = 4;
// The largest ratio of a transform's greatest stretch to its least under which cairo's pen strokes.
inline constexpr double kMaxPenSquash = 1000;
// How far, in device pixels, a flattened curve may stray from the curve, on either path.
inline constexpr double kCurveTolerance = 0.05;

struct DPoint {
  double x = 0, y = 0;
  DPoint operator+(DPoint o) const { return {x + o.x, y + o.y}; }
  DPoint operator-(DPoint o) const { return {x - o.x, y - o.y}; }
  DPoint operator*(double s) const { return {x * s, y * s}; }
};

struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a·x + c·y + e, y' = b·x + d·y + f
  static Affine from(const Transform& t) { return {t.sx, t.ky, t.kx, t.sy, t.tx, t.ty}; }
  static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  Affine after(const Affine& g) const {
    return {a * g.a + c * g.b, b * g.a + d * g.b, a * g.c + c * g.d, b * g.c + d * g.d, a * g.e + c * g.f + e,
            b * g.e + d * g.f + f};
  }
  DPoint apply(DPoint p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  DPoint apply(Point p) const { return apply(DPoint{p.x, p.y}); }
  // Finite with a finite inverse whose determinant is not zero.
  bool invertible() const { return inverse().has_value(); }
  std::optional<Affine> inverse() const;
  // The largest stretch the linear part gives a unit vector.
  double norm() const;
};

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Box inflated(double by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
  bool contains(const Box& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
  Box intersection(const Box& o) const;
};

// A polyline, closed or open.
struct Contour {
  std::vector<DPoint> points;
  bool closed = false;
};

// Chords for a curve, given its control points in device space, so that they stay within
// kCurveTolerance of it (1 to 4096).
size_t curve_steps(std::span<const DPoint> device_hull);

// The device bounds of every point of the path, control points included; none when a point is not
// finite in device space.
std::optional<Box> device_bounds(const Path& path, const Affine& m);
// How far a stroke's paint reaches from its path in device space: half the width stretched by the
// transform, times the larger of the miter limit and a square cap's corner.
double stroke_reach(const StrokeSpec& stroke, const Affine& m);
// The path's contours flattened in device space, each closed and clipped to `clip`; the winding
// number of every point inside `clip` is kept.
std::vector<Contour> clipped_fill_contours(const Path& path, const Affine& m, const Box& clip);
// The pieces of a stroke, in user space, that pass through `clip` in device space: the path is
// flattened, dashed along its user-space length (phase 0 at each contour, as the platform dashes)
// and cut where it leaves `clip`; a contour no cut or dash touches stays closed when it was.
std::vector<Contour> clipped_stroke_pieces(const Path& path, std::span<const float> dash, const Affine& m,
                                           const Box& clip);

// The outline of a stroke of the pieces (user space) as a path of polygons, each wound the same way
// so that the non-zero fill of their union is the stroke: a quadrilateral per segment, caps at the
// ends of open pieces and joins at inner vertices (a circle's polygon for round ones). Used for pens
// wider than the platform strokes reliably; the fill's own guard then clips them. Polygons whose
// device bounds (through `m`) miss `keep` are left out.
Path stroke_outline(const std::vector<Contour>& pieces, const StrokeSpec& stroke, const Affine& m, const Box& keep);

}  // namespace qmd::raster
