/*
 * Turns a path and its transform into double-precision geometry that has already been cut to a
 * box. Fills and strokes both start by flattening the path to user-space polylines, with chord
 * counts chosen from the curve's size in device space. A fill is then mapped to device space and
 * clipped as closed polygons. A stroke stays in user space, because its dashes and width are
 * measured there, and only the test for what lies in the box is made in device space. The
 * resulting pieces have the form the outline builder takes, which turns them into polygons for a
 * non-zero fill.
 */
#include "raster/canvas_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace qmd::raster {

std::optional<Affine> Affine::inverse() const {
  const double det = a * d - b * c;
  // e and f are tested here because the determinant covers only the linear part.
  if (!std::isfinite(det) || det == 0 || !std::isfinite(e) || !std::isfinite(f)) return std::nullopt;
  // For a scale by 2 with e = 6, det is 4 and the inverse's e is (0 - 2·6) / 4 = -3, so x' = 6
  // goes back to x = 0.
  const Affine inv{d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
  // A determinant that is tiny but not zero can still make a quotient overflow, so the results are
  // tested as well.
  for (double v : {inv.a, inv.b, inv.c, inv.d, inv.e, inv.f})
    if (!std::isfinite(v)) return std::nullopt;
  return inv;
}

double Affine::norm() const {
  // This is the larger singular value of the 2×2 part, from its sum of squares s and its
  // determinant. For a = 3, d = 1: s = 10, det = 3, the inner root is 8, and the result is sqrt(18
  // / 2) = 3. The max with 0 matters for rotations and even scales, where s² equals 4·det² and
  // rounding could leave a negative number under the root.
  const double s = a * a + b * b + c * c + d * d, det = a * d - b * c;
  return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * det * det))) / 2);
}

Box Box::intersection(const Box& o) const {
  // Boxes that do not meet give x0 > x1 or y0 > y1; the result is not normalised.
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

std::optional<Box> device_bounds(const Path& path, const Affine& m) {
  // A path without points has no bounds either, and points()[0] below needs at least one.
  if (path.points().empty()) return std::nullopt;
  const DPoint first = m.apply(path.points()[0]);
  Box box{first.x, first.y, first.x, first.y};
  // The loop starts again at the first point so that it passes the finite test too.
  for (const Point& p : path.points()) {
    const DPoint q = m.apply(p);
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::nullopt;
    box.x0 = std::min(box.x0, q.x), box.y0 = std::min(box.y0, q.y);
    box.x1 = std::max(box.x1, q.x), box.y1 = std::max(box.y1, q.y);
  }
  return box;
}

double stroke_reach(const StrokeSpec& stroke, const Affine& m) {
  // The floor of 1.5 covers a square cap, whose corner lies sqrt(2), about 1.42, half widths from
  // the end of the path.
  const double corner = std::max<double>(std::isfinite(stroke.miter_limit) ? stroke.miter_limit : 1.0, 1.5);
  // Width 2, miter limit 4 and a norm of 3 give 1 · 3 · 4 + 1 = 13 pixels, the last one being
  // slack.
  return stroke.width / 2.0 * m.norm() * corner + 1;
}

// The deviation of n even steps is at most max |B''| / (8 n²), and |B''| is bounded by the
// second differences of the control points (times 2 for a quadratic, 6 for a cubic).
size_t curve_steps(std::span<const DPoint> device_hull) {
  double second = 0;
  for (size_t i = 2; i < device_hull.size(); ++i) {
    const DPoint d = device_hull[i] - device_hull[i - 1] * 2 + device_hull[i - 2];
    // Not hypot: glyph fills ask this for every curve, and the libm call was a tenth of their time.
    second = std::max(second, std::sqrt(d.x * d.x + d.y * d.y));
  }
  const double bound = second * (device_hull.size() == 3 ? 2 : 6);
  // For the quadratic (0,0), (10,20), (20,0) the second difference is 40 long, bound is 80, and
  // sqrt(80 / 0.4) = 14.1 gives 15 steps.
  const double steps = std::ceil(std::sqrt(bound / (8 * kCurveTolerance)));
  // The upper limit is compared before the cast, so an infinite count becomes 4096 and is never
  // converted to an integer. A straight, evenly spaced curve gives 0 and is raised to one chord.
  return steps >= 4096 ? 4096 : steps < 1 ? 1 : static_cast<size_t>(steps);
}

namespace {

// The path flattened in user space, each curve cut by its device-space size.
std::vector<Contour> flatten(const Path& path, const Affine& m) {
  std::vector<Contour> contours;
  const auto& pts = path.points();
  // Index of the next unread point. The verbs decide how far it moves and nothing checks it
  // against the size, so the path must hold exactly the points its verbs call for.
  size_t i = 0;
  DPoint current{0, 0}, start{0, 0};
  const auto open = [&]() -> Contour& {
    // Drawing straight after a close opens a new contour at `current`, which the close has set
    // back to the start of the closed one.
    if (contours.empty() || contours.back().closed) contours.push_back({{current}, false});
    return contours.back();
  };
  for (PathVerb verb : path.verbs()) {
    switch (verb) {
      case PathVerb::move:
        current = start = DPoint{pts[i].x, pts[i].y};
        ++i;
        contours.push_back({{current}, false});
        break;
      case PathVerb::line:
        current = DPoint{pts[i].x, pts[i].y};
        ++i;
        open().points.push_back(current);
        break;
      case PathVerb::quad:
      case PathVerb::cubic: {
        const bool quad = verb == PathVerb::quad;
        DPoint c[4] = {current};
        const size_t k = quad ? 2 : 3;
        for (size_t j = 0; j < k; ++j) c[j + 1] = DPoint{pts[i + j].x, pts[i + j].y};
        i += k;
        // For a quad c[3] is only filler; the span of k + 1 points below keeps it out of the step
        // count.
        const DPoint hull[4] = {m.apply(c[0]), m.apply(c[1]), m.apply(c[2]), m.apply(c[3])};
        const size_t steps = curve_steps(std::span(hull, k + 1));
        Contour& contour = open();
        // The start point is already in the contour, so s begins at 1; the last step has t = 1 and
        // lands on the curve's end point.
        for (size_t s = 1; s <= steps; ++s) {
          const double t = static_cast<double>(s) / static_cast<double>(steps), u = 1 - t;
          contour.points.push_back(quad ? c[0] * (u * u) + c[1] * (2 * u * t) + c[2] * (t * t)
                                        : c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) +
                                              c[3] * (t * t * t));
        }
        current = c[k];
        break;
      }
      case PathVerb::close:
        if (!contours.empty() && !contours.back().closed) contours.back().closed = true;
        current = start;
        break;
    }
  }
  return contours;
}

// One Sutherland–Hodgman pass: the polygon on the side of the edge where inside(p) holds.
template <class Inside, class Cross>
std::vector<DPoint> clip_pass(const std::vector<DPoint>& in, Inside inside, Cross cross) {
  std::vector<DPoint> out;
  if (in.empty()) return out;
  out.reserve(in.size() + 4);
  // Starting from the last point makes the closing edge the first one tested. With the edge x >=
  // -4, the rectangle (-10,0), (10,0), (10,10), (-10,10) becomes (-4,0), (10,0), (10,10), (-4,10).
  DPoint prev = in.back();
  bool prev_in = inside(prev);
  for (const DPoint& p : in) {
    const bool p_in = inside(p);
    // The crossing goes in before p to keep the points in order around the polygon. `cross` is
    // called only for ends on opposite sides of the edge, which is why at_x and at_y can divide by
    // the difference of their coordinates.
    if (p_in != prev_in) out.push_back(cross(prev, p));
    if (p_in) out.push_back(p);
    prev = p, prev_in = p_in;
  }
  return out;
}

// The clipped coordinate is set to the edge itself rather than interpolated, so rounding cannot
// put the new point beyond it.
DPoint at_x(DPoint a, DPoint b, double x) { return {x, a.y + (b.y - a.y) * ((x - a.x) / (b.x - a.x))}; }
DPoint at_y(DPoint a, DPoint b, double y) { return {a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y)), y}; }

// The parameters [t0, t1] of the segment a→b inside the box, if any (Liang–Barsky).
std::optional<std::pair<double, double>> clip_segment(DPoint a, DPoint b, const Box& box) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  // One entry per side: left, right, top, bottom. A negative p means the segment runs inwards
  // across that side and may raise t0; a positive one means it runs outwards and may lower t1.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
  for (int k = 0; k < 4; ++k) {
    // Parallel to this side: the segment is wholly within it or wholly beyond it. A segment of
    // length zero inside the box passes all four sides and keeps [0, 1].
    if (p[k] == 0) {
      if (q[k] < 0) return std::nullopt;
      continue;
    }
    const double r = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
  }
  // From (-10,5) to (30,5) in the box 0..20 × 0..10, the left side gives t0 = 10/40 = 0.25 and the
  // right side t1 = 30/40 = 0.75. Equal values, a mere touch, still count as inside.
  if (t0 > t1) return std::nullopt;
  return std::pair{t0, t1};
}

// Where a contour stands in its dash pattern.
class DashState {
 public:
  explicit DashState(std::span<const float> dash) : dash_(dash) {
    // A pattern the platform could not walk (see build_stroke) strokes solid rather than loop.
    for (float v : dash) {
      if (!(v >= 0) || !std::isfinite(v)) dash_ = {};
      period_ += v;
    }
    // The negated comparison also catches a sum that is not a number. step() relies on a positive
    // period, since with only zero lengths it would never end.
    if (!(period_ > 0) || !std::isfinite(period_)) dash_ = {};
    reset();
  }
  bool dashed() const { return !dash_.empty(); }
  bool on() const { return on_; }
  double remaining() const { return remaining_; }
  void reset() {
    index_ = 0, on_ = true;
    remaining_ = dashed() ? dash_[0] : 0;
  }
  // Moves `length` along without drawing; whole periods are skipped at once.
  void skip(double length) {
    if (!dashed()) return;
    if (length > remaining_ && period_ > 0) {
      length -= remaining_;
      next();
      // After next() the state stands at the start of an entry, so a whole period leads back to
      // the same place. With dashes {3, 2} from the start, skip(14) uses up 3, reduces the other
      // 11 to 1, and ends in the gap with 1 remaining.
      length = std::fmod(length, period_);
    }
    step(length);
  }
  // Moves `length` (at most remaining()) along.
  void step(double length) {
    // The second condition moves on from an entry that is used up even when no length is left, so
    // the call returns with remaining() above zero.
    while (length > 0 || remaining_ <= 0) {
      const double s = std::min(length, remaining_);
      remaining_ -= s, length -= s;
      if (remaining_ > 0) break;
      next();
      if (length <= 0 && remaining_ > 0) break;
    }
  }

 private:
  void next() {
    index_ = (index_ + 1) % dash_.size();
    // Even entries draw and odd ones are gaps; this holds across the wrap only because the dash
    // count is even.
    on_ = index_ % 2 == 0;
    remaining_ = dash_[index_];
  }
  std::span<const float> dash_;
  double period_ = 0, remaining_ = 0;
  size_t index_ = 0;
  bool on_ = true;
};

}  // namespace

std::vector<Contour> clipped_fill_contours(const Path& path, const Affine& m, const Box& clip) {
  std::vector<Contour> out;
  for (Contour& c : flatten(path, m)) {
    // A fill has no lengths to measure, so the points can go to device space before they are
    // clipped.
    for (DPoint& p : c.points) p = m.apply(p);
    std::vector<DPoint> poly = std::move(c.points);
    poly = clip_pass(poly, [&](DPoint p) { return p.x >= clip.x0; }, [&](DPoint a, DPoint b) { return at_x(a, b, clip.x0); });
    poly = clip_pass(poly, [&](DPoint p) { return p.x <= clip.x1; }, [&](DPoint a, DPoint b) { return at_x(a, b, clip.x1); });
    poly = clip_pass(poly, [&](DPoint p) { return p.y >= clip.y0; }, [&](DPoint a, DPoint b) { return at_y(a, b, clip.y0); });
    poly = clip_pass(poly, [&](DPoint p) { return p.y <= clip.y1; }, [&](DPoint a, DPoint b) { return at_y(a, b, clip.y1); });
    // Fewer than three points enclose no area. The rest are marked closed even when the path left
    // them open, as a fill closes every contour.
    if (poly.size() >= 3) out.push_back({std::move(poly), true});
  }
  return out;
}

std::vector<Contour> clipped_stroke_pieces(const Path& path, std::span<const float> dash, const Affine& m,
                                           const Box& clip) {
  std::vector<Contour> out;
  DashState state(dash);
  Contour piece;
  // Ends the current piece: it is kept if it has at least two points, and `piece` is left empty
  // either way, which is how the code below knows that it must add a starting point.
  const auto flush = [&] {
    if (piece.points.size() >= 2) out.push_back(std::move(piece));
    piece = Contour{};
  };
  for (const Contour& contour : flatten(path, m)) {
    const size_t n = contour.points.size();
    if (n < 2 && !contour.closed) continue;
    // The dash pattern starts afresh on each contour, but runs on from segment to segment within
    // it.
    state.reset();
    bool cut = false;
    const size_t first_piece = out.size();
    const size_t segments = contour.closed ? n : n - 1;
    for (size_t s = 0; s < segments; ++s) {
      const DPoint a = contour.points[s], b = contour.points[(s + 1) % n];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      // Clipping is done in device space, but an affine map keeps ratios along a line, so t0 and
      // t1 hold for the user-space segment too.
      const auto range = clip_segment(m.apply(a), m.apply(b), clip);
      if (!range) {
        cut = true;
        flush();
        // Hidden lengths still advance the pattern, so the dashes that show fall where they would
        // without clipping.
        state.skip(length);
        continue;
      }
      const auto [t0, t1] = *range;
      const auto at = [&](double t) { return a + (b - a) * t; };
      if (t0 > 0) {
        cut = true;
        flush();
        state.skip(t0 * length);
      }
      if (!state.dashed()) {
        // A piece already under way ends at this segment's start, so only its far end is added and
        // the shared vertex becomes an inner one that gets a join.
        if (piece.points.empty()) piece.points.push_back(at(t0));
        piece.points.push_back(at(t1));
      } else {
        double pos = t0 * length;
        const double end = t1 * length;
        if (length == 0 && state.on() && piece.points.empty()) piece.points.push_back(a);
        // With dashes {3, 2} a segment of length 10 gives the pieces 0 to 3 and 5 to 8, and the
        // next segment begins with a new dash. A segment of length zero never enters the loop, so
        // the divisions by `length` are sound.
        while (pos < end) {
          const double step = std::min(state.remaining(), end - pos);
          // Dashes too short to move along a length this large: nothing of them would show.
          if (step > 0 && pos + step == pos) break;
          if (state.on()) {
            if (piece.points.empty()) piece.points.push_back(at(pos / length));
            piece.points.push_back(at((pos + step) / length));
          }
          pos += step;
          const bool was_on = state.on();
          state.step(step);
          // A dash still on at the end of a segment is not flushed, so it bends round the vertex
          // as one piece.
          if (was_on && !state.on()) flush();
          if (!was_on && state.on()) piece.points.clear();
        }
      }
      if (t1 < 1) {
        cut = true;
        flush();
        state.skip((1 - t1) * length);
      }
    }
    if (!state.dashed() && !cut && contour.closed) {
      piece.closed = true;
      piece.points.pop_back();  // the closing point is the start again
    }
    // A closed contour whose dash is on at both its start and its end joins the two, as the
    // platform's dasher does: the last dash runs on into the first.
    const auto at_start = [&](const DPoint& p) { return p.x == contour.points[0].x && p.y == contour.points[0].y; };
    // A square of side 3 dashed {3, 2} ends with a dash from 10 to 12, which is joined to the one
    // from 0 to 3 as a single piece round the corner. The size test comes before out[first_piece]
    // is read, as a dash that never ended has put nothing there.
    if (state.dashed() && contour.closed && piece.points.size() >= 2 && out.size() > first_piece &&
        at_start(piece.points.back()) && at_start(out[first_piece].points.front())) {
      const auto& first = out[first_piece].points;
      // The first point of the first dash is the last point of this one, so it is left out.
      piece.points.insert(piece.points.end(), first.begin() + 1, first.end());
      out[first_piece] = std::move(piece);
      piece = Contour{};
    }
    flush();
  }
  return out;
}

namespace {

// Where the outline's polygons go: those whose device bounds miss `keep` are left out.
struct OutlineSink {
  Path& out;
  const Affine& m;
  Box keep;
};

// Appends the polygon wound positively (clockwise on the page), whatever order it came in.
void add_polygon(OutlineSink& sink, std::vector<DPoint> poly) {
  Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const DPoint& p : poly) {
    const DPoint d = sink.m.apply(p);
    box.x0 = std::min(box.x0, d.x), box.y0 = std::min(box.y0, d.y);
    box.x1 = std::max(box.x1, d.x), box.y1 = std::max(box.y1, d.y);
  }
  // Strict comparisons keep a polygon that only touches the edge of `keep`.
  if (box.x1 < sink.keep.x0 || box.x0 > sink.keep.x1 || box.y1 < sink.keep.y0 || box.y0 > sink.keep.y1) return;
  Path& out = sink.out;
  double area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const DPoint a = poly[i], b = poly[(i + 1) % poly.size()];
    // Shoelace sum, twice the signed area. It is taken in user space, so a mirroring transform
    // flips all the polygons together and they still agree. Overlapping polygons of opposite
    // winding would add up to 0 and leave a hole in the stroke.
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0) std::reverse(poly.begin(), poly.end());
  // Narrowed to 32 bits only here, after all the arithmetic has been done in double.
  const auto f = [](DPoint p) { return Point{static_cast<float>(p.x), static_cast<float>(p.y)}; };
  out.move_to(f(poly[0]));
  for (size_t i = 1; i < poly.size(); ++i) out.line_to(f(poly[i]));
  out.close();
}

void add_circle(OutlineSink& out, DPoint c, double r) {
  constexpr int kSides = 32;
  std::vector<DPoint> poly;
  poly.reserve(kSides);
  for (int i = 0; i < kSides; ++i) {
    const double t = 2 * M_PI * i / kSides;
    // The corners lie on the circle, so the sides run slightly inside it: by about 0.05 for a
    // radius of 10.
    poly.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  add_polygon(out, std::move(poly));
}

}  // namespace

Path stroke_outline(const std::vector<Contour>& pieces, const StrokeSpec& stroke, const Affine& m, const Box& keep) {
  Path path;
  OutlineSink out{path, m, keep};
  const double hw = stroke.width / 2.0;
  for (const Contour& piece : pieces) {
    // Segments of length zero carry no direction.
    std::vector<DPoint> pts;
    for (const DPoint& p : piece.points)
      if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
    // A closed piece that repeats its start would have a closing segment of length zero, and
    // direction() divides by the length.
    if (piece.closed && pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
    const size_t n = pts.size();
    if (n < 2) continue;
    const size_t segments = piece.closed ? n : n - 1;
    const auto direction = [&](size_t s) {
      const DPoint d = pts[(s + 1) % n] - pts[s];
      return d * (1 / std::hypot(d.x, d.y));
    };
    for (size_t s = 0; s < segments; ++s) {
      // nrm is the direction turned a quarter and scaled to half the width. For width 4 from (0,0)
      // to (10,0) it is (0,2), and the band has the corners (0,2), (10,2), (10,-2), (0,-2).
      const DPoint a = pts[s], b = pts[(s + 1) % n], u = direction(s), nrm{-u.y * hw, u.x * hw};
      DPoint a0 = a, b0 = b;
      // Only the outer ends are lengthened, so the band above would run from -2 to 12; in a piece
      // of one segment both tests hold.
      if (!piece.closed && stroke.cap == LineCap::square) {
        if (s == 0) a0 = a - u * hw;
        if (s + 1 == segments) b0 = b + u * hw;
      }
      add_polygon(out, {a0 + nrm, b0 + nrm, b0 - nrm, a0 - nrm});
    }
    if (!piece.closed && stroke.cap == LineCap::round) {
      add_circle(out, pts.front(), hw);
      add_circle(out, pts.back(), hw);
    }
    // A closed piece has a join at every vertex, including the first, where direction() wraps
    // round to the closing segment; an open one has none at its two ends.
    const size_t first_join = piece.closed ? 0 : 1, last_join = piece.closed ? n : n - 1;
    for (size_t j = first_join; j < last_join; ++j) {
      const DPoint v = pts[j], d1 = direction((j + n - 1) % n), d2 = direction(j);
      const double turn = d1.x * d2.y - d1.y * d2.x;
      if (turn == 0) continue;
      // The outer side of the turn, where the two bands leave a gap.
      const double side = turn > 0 ? -1 : 1;
      const DPoint n1{-d1.y * hw * side, d1.x * hw * side}, n2{-d2.y * hw * side, d2.x * hw * side};
      const DPoint e1 = v + n1, e2 = v + n2;
      if (stroke.join == LineJoin::round) {
        // The sector between the two normals, in steps of at most a 64th of a turn: a smooth
        // curve's many small turns cost a triangle each.
        const double a1 = std::atan2(n1.y, n1.x);
        double sweep = std::atan2(n2.y, n2.x) - a1;
        // The difference of two atan2 results can go the long way round: from 170° to -170° it is
        // -340°, which becomes 20° and takes 4 steps.
        if (sweep > M_PI) sweep -= 2 * M_PI;
        if (sweep < -M_PI) sweep += 2 * M_PI;
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (M_PI / 32))));
        std::vector<DPoint> sector{v};
        for (int k = 0; k <= steps; ++k) {
          const double a = a1 + sweep * k / steps;
          sector.push_back({v.x + hw * std::cos(a), v.y + hw * std::sin(a)});
        }
        add_polygon(out, std::move(sector));
        continue;
      }
      // Cosine of half the angle between the two directions; its inverse is the ratio of miter
      // length to stroke width that the limit is compared with. The max with 0 absorbs rounding
      // when the path nearly doubles back.
      const double cos_half = std::sqrt(std::max(0.0, (1 + (d1.x * d2.x + d1.y * d2.y)) / 2));
      if (stroke.join == LineJoin::miter && cos_half > 0 && 1 / cos_half <= stroke.miter_limit) {
        const DPoint mid = n1 + n2;
        const double len = std::hypot(mid.x, mid.y);
        // The tip lies hw / cos_half from the vertex along the bisector. For hw = 2 and a turn
        // from (1,0) to (0,1) at (10,0), e1 is (10,-2), e2 is (12,0) and the tip is (12,-2).
        const DPoint tip = v + mid * (hw / cos_half / len);
        add_polygon(out, {v, e1, tip, e2});
      } else {
        // The bevel, which is also what a miter beyond its limit falls back to.
        add_polygon(out, {v, e1, e2});
      }
    }
  }
  return path;
}

}  // namespace qmd::raster
