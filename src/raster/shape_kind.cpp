/*
 * Turns a shape primitive into a path, a placing transform and up to two painted passes, fill and
 * then stroke. paint_shape_primitive runs the steps in order: it charges for the commands, builds
 * the path through ShapePathBuilder, works out the transform, and asks shape_paint for the paints.
 * Both passes use the same path and the same combined transform, so outline and fill stay aligned.
 */
#include "raster/shape_kind.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <variant>

#include "raster/shape_paint.hpp"
#include "raster/strokes.hpp"

namespace qmd::raster {

namespace {

Result<Point, std::string> point_of(const display::DisplayNumber& x, const display::DisplayNumber& y) {
  auto px = number_to_f32(x);
  if (!px) return px.take_error();
  auto py = number_to_f32(y);
  if (!py) return py.take_error();
  return Point{*px, *py};
}

// Builds the path command by command. A move is held back until something follows it, so that a
// move after a move replaces it without the path ever holding both.
class ShapePathBuilder {
 public:
  // The point is also kept as the contour's start, which outlives the held move and is where
  // drawing resumes after a close.
  void move(Point p) { pending_move_ = contour_start_ = p; }

  // Before a line or curve: the held move, or a contour started where the last one started.
  void open_contour() {
    if (pending_move_) {
      flush_move();
    } else if (!open_) {
      // After a move to (10, 10), a line and a close, a further line first gets a new move to (10,
      // 10).
      path_.move_to(contour_start_);
    }
    open_ = true;
  }

  void close() {
    // A move followed by a close counts as two elements, so the move must be written before the
    // checks below.
    if (pending_move_) flush_move();
    if (path_.empty() || path_.verbs().back() == PathVerb::close) return;
    path_.close();
    open_ = false;
  }

  Path finish() {
    // A trailing move is still written out. The path is moved from here, so the builder is spent
    // afterwards.
    if (pending_move_) flush_move();
    return std::move(path_);
  }

  Path& path() { return path_; }

 private:
  void flush_move() {
    path_.move_to(*pending_move_);
    pending_move_.reset();
  }

  Path path_;
  std::optional<Point> pending_move_;
  Point contour_start_;
  bool open_ = false;
};

}  // namespace

Result<Path, std::string> build_shape_path(std::span<const display::ShapePathCommand> commands) {
  ShapePathBuilder b;
  for (const display::ShapePathCommand& command : commands) {
    if (const auto* m = std::get_if<display::ShapeMove>(&command)) {
      QMD_TRY_ASSIGN(const Point p, point_of(m->x, m->y));
      b.move(p);
    } else if (const auto* l = std::get_if<display::ShapeLine>(&command)) {
      QMD_TRY_ASSIGN(const Point p, point_of(l->x, l->y));
      b.open_contour();
      b.path().line_to(p);
    } else if (const auto* q = std::get_if<display::ShapeQuad>(&command)) {
      QMD_TRY_ASSIGN(const Point c, point_of(q->cpx, q->cpy));
      QMD_TRY_ASSIGN(const Point p, point_of(q->x, q->y));
      b.open_contour();
      b.path().quad_to(c, p);
    } else if (const auto* k = std::get_if<display::ShapeCubic>(&command)) {
      QMD_TRY_ASSIGN(const Point c1, point_of(k->cp1x, k->cp1y));
      QMD_TRY_ASSIGN(const Point c2, point_of(k->cp2x, k->cp2y));
      QMD_TRY_ASSIGN(const Point p, point_of(k->x, k->y));
      b.open_contour();
      b.path().cubic_to(c1, c2, p);
    } else {
      b.close();
    }
  }
  Path path = b.finish();
  // A lone move has one element and draws nothing, so it fails here, as does an empty command
  // list.
  if (path.verbs().size() < 2 || !path.has_bounds())
    return make_err(std::string("shape path has no drawable commands"));
  return path;
}

Result<Transform, std::string> shape_transform(const display::ShapePrimitive& shape) {
  if (!shape.transform) return Transform{};
  float x = 0, y = 0, w = 0, h = 0;
  QMD_TRY_ASSIGN(x, number_to_f32(shape.x));
  QMD_TRY_ASSIGN(y, number_to_f32(shape.y));
  QMD_TRY_ASSIGN(w, number_to_f32(shape.w));
  QMD_TRY_ASSIGN(h, number_to_f32(shape.h));
  const float cx = x + w / 2, cy = y + h / 2;
  Transform t;
  if (shape.transform->rotation) {
    QMD_TRY_ASSIGN(const float degrees, number_to_f32(*shape.transform->rotation));
    // The page's y axis points down, so a positive angle turns clockwise.
    const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const float s = static_cast<float>(std::sin(radians)), k = static_cast<float>(std::cos(radians));
    // Read from right to left: the box's centre goes to the origin, the turn is made, and the
    // centre goes back. At 90 degrees a point one pixel right of the centre ends one pixel below
    // it.
    t = Transform::translate(cx, cy).after(Transform{k, s, -s, k, 0, 0}).after(Transform::translate(-cx, -cy));
  }
  // Appended on the inner side, so the flip acts before the rotation. In the other order a shape
  // with a single flip would turn the opposite way.
  if (shape.transform->flipH || shape.transform->flipV)
    t = t.after(scale_about_point(shape.transform->flipH ? -1.0f : 1.0f, shape.transform->flipV ? -1.0f : 1.0f, cx, cy));
  return t;
}

Status<std::string> paint_shape_primitive(const ShapePaintContext& context, const display::ShapePrimitive& shape,
                                          const display::PrimitiveMetadata* metadata) {
  if (metadata && !metadata->effects.empty()) return make_err(std::string("unsupported shape field: effects"));
  // Before the path exists, so that a million commands are refused without being built.
  QMD_TRY(context.budget.charge_path_elements(shape.geometryPath.size()));
  QMD_TRY_ASSIGN(const Path path, build_shape_path(shape.geometryPath));
  QMD_TRY_ASSIGN(const Transform t, shape_transform(shape));
  // The shape is placed in page pixels first and only then moved by the base onto the clip
  // surface.
  const Transform drawing = context.base.after(t);

  const json::Value* fill_paint = metadata && metadata->fillPaint ? &*metadata->fillPaint : nullptr;
  QMD_TRY_ASSIGN(const std::optional<Paint> fill, shape_fill_paint(shape, fill_paint, context.opacity));
  if (fill) fill_path(context.target, path, *fill, drawing, context.mask);

  const json::Value* stroke_paint = metadata && metadata->strokePaint ? &*metadata->strokePaint : nullptr;
  // The stroke is read after the fill is painted, so a bad stroke fails with the fill already on
  // the target.
  QMD_TRY_ASSIGN(const std::optional<ShapeStroke> stroke, shape_stroke(shape, stroke_paint, context.opacity));
  if (!stroke) return Ok{};
  // Dashes multiply the elements to draw, so they are charged before stroking. A length of 1000
  // under {6, 4} gives 100 segments, or 4000 bytes. The untransformed path may be measured because
  // rotations, flips and moves keep lengths.
  if (!stroke->spec.dash.empty())
    QMD_TRY(context.budget.charge_path_elements(estimate_dash_segments(stroke->spec.dash, path_polygon_length(path))));
  stroke_path(context.target, path, stroke->spec, stroke->paint, drawing, context.mask);
  return Ok{};
}

}  // namespace qmd::raster
