// Polygons, arrows, rounded rectangles, stars, rings, connectors and the multiplication sign.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "drawingml/preset_rules.hpp"

namespace qmd::drawingml {

namespace {

// Length of a cubic's control arm, as a fraction of the radius, that makes the curve follow a
// quarter circle closely.
constexpr double kQuarterCircle = 0.5522847498307936;

GeometryPath closed(std::span<const Point> points) {
  GeometryPath out;
  closed_polygon(out, points);
  return out;
}

// Takes points in the frame's units, 0 to f.w across and 0 to f.h down, where closed takes
// fractions of the box.
GeometryPath closed_scaled(std::span<const Point> points, const PresetFrame& f) {
  GeometryPath out;
  closed_polygon_scaled(out, points, f.w, f.h);
  return out;
}

GeometryPath open(std::span<const Point> points) {
  PresetPathBuilder b(1, 1);
  b.polygon_path(points);
  return b.take();
}

// Places n corners on the ellipse that touches the box, the first at the top centre because of the
// quarter turn subtracted. For n = 5 the second corner lies at -18 degrees, about (0.976, 0.345).
// Shapes with an odd n therefore do not reach the bottom edge.
GeometryPath regular_polygon(unsigned n) {
  std::vector<Point> points;
  points.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    const double theta = 2 * kPi * i / n - kPi / 2;
    points.emplace_back(0.5 + 0.5 * std::cos(theta), 0.5 + 0.5 * std::sin(theta));
  }
  return closed(points);
}

// Unlike the shared frame, the rounded rectangles take the ratio without the 1e12 cap; only a
// reciprocal that overflows is held at the largest double, so every stored point stays finite.
PresetFrame uncapped_frame(double r) {
  // The shorter side becomes 1: a ratio of 2 gives 2 by 1 and 0.5 gives 1 by 2. A zero, negative
  // or non-finite ratio falls back to a square.
  if (!(std::isfinite(r) && r > 0)) return {1, 1};
  constexpr double kLargest = std::numeric_limits<double>::max();
  return {std::max(r, 1.0), std::min(std::max(1 / r, 1.0), kLargest)};
}

// Runs clockwise from the end of the top left corner. The radius is in units of the shorter side,
// so it must not exceed 0.5 or opposite corners would overlap. At exactly 0.5 in a 2 by 1 frame
// the top edge runs from 0.5 to 1.5 and the upright sides have no length.
GeometryPath rounded_rect(double radius, const PresetFrame& f) {
  const double w = f.w, h = f.h, r = radius, kr = kQuarterCircle * radius;
  PresetPathBuilder b(f);
  b.move(r, 0);
  b.line(w - r, 0);
  b.cubic(w - r + kr, 0, w, r - kr, w, r);
  b.line(w, h - r);
  b.cubic(w, h - r + kr, w - r + kr, h, w - r, h);
  b.line(r, h);
  b.cubic(r - kr, h, 0, h - r + kr, 0, h - r);
  b.line(0, r);
  b.cubic(0, r - kr, r - kr, 0, r, 0);
  b.close();
  return b.take();
}

// Here adj1 is the shaft's share of the height, while adj2 is the head's length in frame units and
// may take up the whole width. In a 2 by 1 frame the defaults put the shaft between y 0.25 and
// 0.75 and the head's base at x 1.5.
GeometryPath right_arrow(const AdjustValues& values, const PresetFrame& f, bool mirrored) {
  const double w = f.w, h = f.h;
  const double a1 = adjust_value(values, "adj1", 0.5, 0, 1);
  const double a2 = adjust_value(values, "adj2", 0.5, 0, w);
  const double y1 = h / 2 - h * a1 / 2, y2 = h / 2 + h * a1 / 2, x1 = w - a2;
  std::array<Point, 7> p{{{0, y1}, {x1, y1}, {x1, 0}, {w, h / 2}, {x1, h}, {x1, y2}, {0, y2}}};
  if (mirrored) {
    // Only x is reflected: the tip moves from w to 0 and the tail from 0 to w.
    for (Point& q : p) q.first = w - q.first;
  }
  return closed_scaled(p, f);
}

// The same outline as right_arrow with the axes exchanged: adj1 is a share of the width and adj2 a
// length down from the tip. It is laid out pointing up, and mirrored turns it to point down.
GeometryPath up_arrow(const AdjustValues& values, const PresetFrame& f, bool mirrored) {
  const double w = f.w, h = f.h;
  const double a1 = adjust_value(values, "adj1", 0.5, 0, 1);
  const double a2 = adjust_value(values, "adj2", 0.5, 0, h);
  const double x1 = w / 2 - w * a1 / 2, x2 = w / 2 + w * a1 / 2;
  std::array<Point, 7> p{{{x1, h}, {x1, a2}, {0, a2}, {w / 2, 0}, {w, a2}, {x2, a2}, {x2, h}}};
  if (mirrored) {
    for (Point& q : p) q.second = h - q.second;
  }
  return closed_scaled(p, f);
}

// The ring has the same thickness across and down, as a is taken from both radii. At the bound of
// 0.5 the radius along the shorter side reaches 0 and the hole closes.
GeometryPath donut(const AdjustValues& values, const PresetFrame& f) {
  const double w = f.w, h = f.h;
  const double a = adjust_value(values, "adj", 0.25, 0, 0.5);
  PresetPathBuilder b(f);
  b.move(0, h / 2);
  arc_to(b, w / 2, h / 2, kPi, 2 * kPi);
  b.close();
  b.move(a, h / 2);
  // The inner ellipse is swept backwards, so it stays a hole under a nonzero fill as well as an
  // even-odd one. The move before it must land on the arc's starting angle, here the leftmost
  // point.
  arc_to(b, w / 2 - a, h / 2 - a, kPi, -2 * kPi);
  b.close();
  return b.take();
}

// Draws the outer ellipse, then the two openings left on either side of a bar along the diagonal
// from top left to bottom right. Each opening is an arc of the inner ellipse closed by a straight
// chord, which forms one edge of the bar.
GeometryPath no_smoking(const AdjustValues& values, const PresetFrame& f) {
  const double w = f.w, h = f.h;
  const double dr = adjust_value(values, "adj", 0.1875, 0, 0.5);
  PresetPathBuilder b(f);
  b.move(0, h / 2);
  arc_to(b, w / 2, h / 2, kPi, 2 * kPi);
  b.close();
  const double iw = w / 2 - dr, ih = h / 2 - dr;
  const double ang = std::atan2(h, w);
  const double m = std::hypot(ih * std::cos(ang), iw * std::sin(ang));
  // Distance from the centre to the inner ellipse in the direction ang. In a square with adj at
  // 0.5 both inner radii are 0, and the test avoids dividing 0 by 0.
  const double q = m == 0 ? 0 : iw * ih / m;
  // Half the bar's thickness seen from the centre as an angle. In a square with the default adj, q
  // is 0.3125 and dang is atan(0.3), about 16.7 degrees, so each opening sweeps about 146.6
  // degrees. When q is 0, atan2 still gives a quarter turn and the swing becomes 0.
  const double dang = std::atan2(dr / 2, q);
  const double swing = -kPi + 2 * dang;
  const double s1 = ang - dang, s2 = s1 - kPi;
  const double m1 = std::hypot(ih * std::cos(s1), iw * std::sin(s1));
  const double q1 = m1 == 0 ? 0 : iw * ih / m1;
  const double dx = q1 * std::cos(s1), dy = q1 * std::sin(s1);
  b.move(w / 2 + dx, h / 2 + dy);
  arc_to(b, iw, ih, s1, swing);
  b.close();
  // The second opening is the first turned by half a circle about the centre, hence the negated
  // offsets and s2.
  b.move(w / 2 - dx, h / 2 - dy);
  arc_to(b, iw, ih, s2, swing);
  b.close();
  return b.take();
}

// Builds a cross whose arms lie along the frame's diagonals. One arm end is worked out at the top
// left, and the other three follow by subtracting from w and h, so the shape stays symmetric about
// both centre lines.
GeometryPath math_multiply(const AdjustValues& values, const PresetFrame& f) {
  const double w = f.w, h = f.h;
  const double th = adjust_value(values, "adj1", 0.2352, 0, 0.51965);
  const double ang = std::atan(h / w);
  const double sa = std::sin(ang), ca = std::cos(ang), ta = std::tan(ang);
  const double dl = std::hypot(w, h);
  const double lM = dl - dl * 0.51965;
  // The middle of the arm's end, lM / 2 along the diagonal from the corner. A and B lie half the
  // thickness to either side of it, at right angles to the diagonal. In a unit square M is about
  // (0.240, 0.240), A (0.157, 0.323) and B (0.323, 0.157).
  const double xM = ca * lM / 2, yM = sa * lM / 2;
  const double dxAM = sa * th / 2, dyAM = ca * th / 2;
  const double xA = xM - dxAM, yA = yM + dyAM;
  const double xB = xM + dxAM, yB = yM - dyAM;
  // Follows the arm's edge from B at the diagonal's slope until the vertical centre line, which
  // gives the upper notch; xFE does the same from E to the horizontal centre line for the side
  // notches. In a unit square yC is about 0.334 and xF about 0.666.
  const double yC = (w / 2 - xB) * ta + yB;
  const double xD = w - xB, xE = w - xA;
  const double xFE = (h / 2 - yA) / ta;
  const double xF = xE - xFE, xL = xA + xFE;
  const double yG = h - yA, yH = h - yB, yI = h - yC;
  const Point p[] = {{xA, yA}, {xB, yB}, {w / 2, yC}, {xD, yB}, {xE, yA},  {xF, h / 2},
                     {xE, yG}, {xD, yH}, {w / 2, yI}, {xB, yH}, {xA, yG}, {xL, h / 2}};
  return closed_scaled(p, f);
}

GeometryPath bent_connector(unsigned n, const AdjustValues& values) {
  const double a1 = adjust_value(values, "adj1", 0.5, 0, 1);
  std::vector<Point> p{{0, 0}, {a1, 0}};
  if (n == 2) {
    p.emplace_back(a1, 1);
  } else {
    for (unsigned i = 1; i + 2 <= n; ++i) {
      const double lo = static_cast<double>(i) / n, hi = static_cast<double>(i + 1) / n;
      if (i % 2 == 1) p.emplace_back(lo, hi);
      else p.emplace_back(hi, lo);
    }
  }
  p.emplace_back(1, 1);
  return open(p);
}

// Splits the diagonal from (0, 0) to (1, 1) into n - 1 equal steps, each an S-curve that starts
// and ends horizontally, so the joints are smooth. For n = 3 the first piece ends at (0.5, 0.5)
// with controls (0.25, 0) and (0.25, 0.5). An n of at least 2 is needed: 1 gives no curve, and 0
// would wrap the unsigned count.
GeometryPath curved_connector(unsigned n) {
  PresetPathBuilder b(1, 1);
  b.move(0, 0);
  const unsigned pieces = n - 1;
  for (unsigned i = 1; i <= pieces; ++i) {
    const double hi = static_cast<double>(i) / pieces, lo = static_cast<double>(i - 1) / pieces;
    const double mid = (hi + lo) / 2;
    b.cubic(mid, lo, mid, hi, hi, hi);
  }
  return b.take();
}

struct StarShape {
  unsigned points;
  // The default inner radius, with 0.5 meaning as large as the outer one, and the factors that
  // stretch the star across and down.
  double default_adj, hf, vf;
};

constexpr StarShape kStars[] = {
    {4, 0.125, 1.0, 1.0},          {5, 0.19098, 1.05146, 1.10557}, {6, 0.28868, 1.1547, 1.0},
    {7, 0.34601, 1.02572, 1.0521}, {8, 0.375, 1.0, 1.0},           {10, 0.42533, 1.05146, 1.0},
    {12, 0.375, 1.0, 1.0},         {16, 0.375, 1.0, 1.0},          {24, 0.375, 1.0, 1.0},
    {32, 0.375, 1.0, 1.0},
};

}  // namespace

// A count that is not in the table gives the four-pointed star, since both the shape and the
// number of points come from the entry found.
GeometryPath star_path(unsigned points, const AdjustValues& values) {
  StarShape star = kStars[0];
  for (const StarShape& s : kStars) {
    if (s.points == points) star = s;
  }
  const double a = adjust_value(values, "adj", star.default_adj, 0, 0.5);
  const unsigned n = star.points;
  std::vector<Point> p;
  p.reserve(2 * n);
  for (unsigned i = 0; i < 2 * n; ++i) {
    const double theta = i * kPi / n - kPi / 2;
    // Even steps are tips and odd ones inner corners. The five-pointed default puts the inner
    // corners at 0.38196 of the outer radius, and an adj of 0.5 makes both radii equal.
    const double f = i % 2 == 0 ? 1 : 2 * a;
    // The centre sits at vf / 2, not 0.5, which keeps the top tip at y 0 whatever the stretch.
    // With five points, vf of 1.10557 brings the two lower tips to y 1, and hf of 1.05146 brings
    // the side tips to x 0 and 1.
    p.emplace_back(0.5 + std::cos(theta) * (star.hf / 2) * f, star.vf / 2 + std::sin(theta) * (star.vf / 2) * f);
  }
  return closed(p);
}

// Cases that use closed work in fractions of the box, so their shapes stretch with it. Cases that
// use closed_scaled measure in the frame, so an adjustment given there keeps the same proportion
// to the shorter side whatever the aspect.
GeometryPath basic_preset_path(BasicPreset preset, const AdjustValues& values, double aspect) {
  const PresetFrame f = preset_frame(aspect);
  const double w = f.w, h = f.h;
  switch (preset) {
    case BasicPreset::Triangle: {
      const double a = adjust_value(values, "adj", 0.5, 0, 1);
      const Point p[] = {{a, 0}, {1, 1}, {0, 1}};
      return closed(p);
    }
    case BasicPreset::RtTriangle: {
      const Point p[] = {{0, 0}, {1, 1}, {0, 1}};
      return closed(p);
    }
    case BasicPreset::Diamond: {
      const Point p[] = {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}};
      return closed(p);
    }
    case BasicPreset::InputOutput: {
      const Point p[] = {{0.25, 0}, {1, 0}, {0.75, 1}, {0, 1}};
      return closed(p);
    }
    case BasicPreset::LeftRightArrow: {
      const Point p[] = {{0, 0.5},     {0.25, 0}, {0.25, 0.25}, {0.75, 0.25}, {0.75, 0},
                         {1, 0.5},     {0.75, 1}, {0.75, 0.75}, {0.25, 0.75}, {0.25, 1}};
      return closed(p);
    }
    case BasicPreset::UpDownArrow: {
      const Point p[] = {{0.5, 0},     {1, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {1, 0.75},
                         {0.5, 1},     {0, 0.75}, {0.25, 0.75}, {0.25, 0.25}, {0, 0.25}};
      return closed(p);
    }
    case BasicPreset::Pentagon: return regular_polygon(5);
    case BasicPreset::Heptagon: return regular_polygon(7);
    case BasicPreset::Decagon: return regular_polygon(10);
    case BasicPreset::Dodecagon: return regular_polygon(12);
    case BasicPreset::Parallelogram: {
      const double a = adjust_value(values, "adj", 0.25, 0, w);
      const Point p[] = {{a, 0}, {w, 0}, {w - a, h}, {0, h}};
      return closed_scaled(p, f);
    }
    case BasicPreset::Trapezoid: {
      // At w / 2 the top edge shrinks to a point and the shape becomes a triangle; a larger inset
      // would cross its sides.
      const double a = adjust_value(values, "adj", 0.25, 0, w / 2);
      const Point p[] = {{a, 0}, {w - a, 0}, {w, h}, {0, h}};
      return closed_scaled(p, f);
    }
    case BasicPreset::Hexagon: {
      const double a = adjust_value(values, "adj", 0.25, 0, w / 2);
      const double v = adjust_value(values, "vf", 1.1547, 0, 1.1547);
      // The last factor is the sine of 60 degrees. With vf at its default of 1.1547 the product
      // comes to almost exactly h / 2, so the flat edges touch the box; a vf of 1 would leave them
      // 0.433 h from the centre.
      const double d = h * 0.5 * v * 0.8660254037844387;
      const Point p[] = {{a, h / 2 - d}, {w - a, h / 2 - d}, {w, h / 2}, {w - a, h / 2 + d}, {a, h / 2 + d}, {0, h / 2}};
      return closed_scaled(p, f);
    }
    case BasicPreset::Octagon: {
      // In a square the default gives equal sides: the straight ones are 1 - 2a, the cut ones a
      // times the root of 2, both about 0.414.
      const double a = adjust_value(values, "adj", 0.29289, 0, 0.5);
      const Point p[] = {{a, 0}, {w - a, 0}, {w, a}, {w, h - a}, {w - a, h}, {a, h}, {0, h - a}, {0, a}};
      return closed_scaled(p, f);
    }
    case BasicPreset::HomePlate: {
      const double a = adjust_value(values, "adj", 0.5, 0, w);
      const Point p[] = {{0, 0}, {w - a, 0}, {w, h / 2}, {w - a, h}, {0, h}};
      return closed_scaled(p, f);
    }
    case BasicPreset::Chevron: {
      // The notch is as deep as the point is long, which keeps the slanted edges at both ends
      // parallel.
      const double a = adjust_value(values, "adj", 0.5, 0, w);
      const Point p[] = {{0, 0}, {w - a, 0}, {w, h / 2}, {w - a, h}, {0, h}, {a, h / 2}};
      return closed_scaled(p, f);
    }
    case BasicPreset::Plus: {
      const double a = adjust_value(values, "adj", 0.25, 0, 0.5);
      const Point p[] = {{0, a},     {a, a},     {a, 0},         {w - a, 0},     {w - a, a}, {w, a},
                         {w, h - a}, {w - a, h - a}, {w - a, h}, {a, h},         {a, h - a}, {0, h - a}};
      return closed_scaled(p, f);
    }
    case BasicPreset::Corner: {
      const double a1 = adjust_value(values, "adj1", 0.5, 0, h);
      const double a2 = adjust_value(values, "adj2", 0.5, 0, w);
      const Point p[] = {{0, 0}, {a2, 0}, {a2, h - a1}, {w, h - a1}, {w, h}, {0, h}};
      return closed_scaled(p, f);
    }
    case BasicPreset::FoldedCorner: {
      const double d = adjust_value(values, "adj", 0.16667, 0, 0.5);
      // Moves the flap's inner corner a little towards the folded corner. In a unit square with
      // the default adj it lies at about (0.867, 0.867), still within the body, so the two
      // contours overlap.
      const double e = d / 5;
      const Point body[] = {{0, 0}, {w, 0}, {w, h - d}, {w - d, h}, {0, h}};
      const Point fold[] = {{w - d, h}, {w - d + e, h - d + e}, {w, h - d}};
      GeometryPath out;
      closed_polygon_scaled(out, body, w, h);
      closed_polygon_scaled(out, fold, w, h);
      return out;
    }
    case BasicPreset::RoundRect: {
      const double a = adjust_value(values, "adj", 0.16667, 0, 0.5);
      return rounded_rect(a, uncapped_frame(aspect));
    }
    // The largest radius, which turns the two shorter sides into half circles.
    case BasicPreset::FlowChartTerminator: return rounded_rect(0.5, uncapped_frame(aspect));
    case BasicPreset::RightArrow: return right_arrow(values, f, false);
    case BasicPreset::LeftArrow: return right_arrow(values, f, true);
    case BasicPreset::UpArrow: return up_arrow(values, f, false);
    case BasicPreset::DownArrow: return up_arrow(values, f, true);
    case BasicPreset::Donut: return donut(values, f);
    case BasicPreset::NoSmoking: return no_smoking(values, f);
    case BasicPreset::MathMultiply: return math_multiply(values, f);
    case BasicPreset::BentConnector2: return bent_connector(2, values);
    case BasicPreset::BentConnector3: return bent_connector(3, values);
    case BasicPreset::BentConnector4: return bent_connector(4, values);
    case BasicPreset::BentConnector5: return bent_connector(5, values);
    case BasicPreset::CurvedConnector2: return curved_connector(2);
    case BasicPreset::CurvedConnector3: return curved_connector(3);
    case BasicPreset::CurvedConnector4: return curved_connector(4);
    case BasicPreset::CurvedConnector5: return curved_connector(5);
  }
  // Reached when the value matches no case; the caller then gets an empty path.
  return {};
}

}  // namespace qmd::drawingml
