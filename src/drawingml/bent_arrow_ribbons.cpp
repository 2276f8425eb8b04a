// The bent arrow and the two ribbons: single closed contours of their own rules.
#include <algorithm>
#include <cmath>

#include "drawingml/preset_rules.hpp"

namespace qmd::drawingml {

// Goes up the left side, round the bend into the shaft, around the head and back along the inside
// of the bend. In a unit square the defaults give a shaft 0.25 thick starting at y 0.125, an outer
// bend of radius 0.4375 and a head from x 0.75.
GeometryPath bent_arrow_path(const AdjustValues& values, double w, double h) {
  // The shaft's bound depends on the head's width, so adj2 is pinned first.
  const double a2 = adjust_value(values, "adj2", 0.25, 0, 0.5);
  const double a1 = adjust_value(values, "adj1", 0.25, 0, std::max(2 * a2, 0.0));
  const double a3 = adjust_value(values, "adj3", 0.25, 0, 0.5);
  const double th = a1, aw2 = a2, th2 = th / 2, dh2 = aw2 - th2, ah = a3;
  // The outer bend may reach neither past the head's base nor below the bottom edge.
  const double bs = std::min(w - ah, h - dh2);
  const double bd = adjust_value(values, "adj4", 0.4375, 0, bs);
  // A bend tighter than the shaft's thickness would give a negative inner radius; at 0 the inside
  // is a square corner.
  const double bd2 = std::max(bd - th, 0.0);
  const double x3 = th + bd2, x4 = w - ah;
  const double y3 = dh2 + th, y4 = y3 + dh2, y5 = dh2 + bd;

  PresetPathBuilder b(w, h);
  b.move(0, h);
  b.line(0, y5);
  arc_to(b, bd, bd, kPi, kPi / 2);
  b.line(x4, dh2);
  b.line(x4, 0);
  b.line(w, aw2);
  b.line(x4, y4);
  b.line(x4, y3);
  b.line(x3, y3);
  arc_to(b, bd2, bd2, 3 * kPi / 2, -kPi / 2);
  b.line(th, h);
  b.close();
  return b.take();
}

// Traces one outline through the two upper folds, the right tail, the bottom of the front panel
// and the left tail. The bounds on adj2 matter: at 0.25 x5 meets x6, and at 0.75 the panel's edge
// x2 reaches w / 8, where the tail's notch ends.
GeometryPath ribbon_path(const AdjustValues& values, double w, double h) {
  const double a1 = adjust_value(values, "adj1", 0.16667, 0, 0.33333);
  const double a2 = adjust_value(values, "adj2", 0.5, 0.25, 0.75);
  const double hc = w / 2;
  const double wd8 = w / 8, wd32 = w / 32, x10 = w - wd8;
  const double dx2 = w * a2 / 2, x2 = hc - dx2, x9 = hc + dx2;
  const double x3 = x2 + wd32, x8 = x9 - wd32, x5 = x2 + wd8, x6 = x9 - wd8;
  const double x4 = x5 - wd32, x7 = x6 + wd32;
  // A fold is two half turns, each 2 * hR high, so hR must be a quarter of y2 for them to end
  // exactly on y1 and y2.
  const double y1 = h * a1 / 2, y2 = h * a1, y4 = h - y2, y3 = y4 / 2, hR = h * a1 / 4, y5 = h - hR;

  PresetPathBuilder b(w, h);
  b.move(0, 0);
  b.line(x4, 0);
  arc_to(b, wd32, hR, 3 * kPi / 2, kPi);
  b.line(x3, y1);
  arc_to(b, wd32, hR, 3 * kPi / 2, -kPi);
  b.line(x8, y2);
  arc_to(b, wd32, hR, kPi / 2, -kPi);
  b.line(x7, y1);
  arc_to(b, wd32, hR, kPi / 2, kPi);
  b.line(w, 0);
  b.line(x10, y3);
  b.line(w, y4);
  b.line(x9, y4);
  b.line(x9, y5);
  arc_to(b, wd32, hR, 0, kPi / 2);
  b.line(x3, h);
  arc_to(b, wd32, hR, kPi / 2, kPi / 2);
  b.line(x2, y4);
  b.line(0, y4);
  b.line(wd8, y3);
  b.close();
  return b.take();
}

GeometryPath ellipse_ribbon_path(const AdjustValues& values, double w, double h) {
  const double a1 = adjust_value(values, "adj1", 0.25, 0, 1);
  const double a2 = adjust_value(values, "adj2", 0.5, 0.25, 0.75);
  // Positive only once a1 exceeds a third: 0.25 gives 0 and 0.5 gives 0.25.
  const double min_adj3 = std::max(0.0, a1 - (1 - a1) / 2);
  const double a3 = adjust_value(values, "adj3", 0.125, min_adj3, std::max(a1, min_adj3));
  const double hc = w / 2;

  const double dx2 = w * a2 / 2, x2 = hc - dx2, x3 = x2 + w / 8, x4 = w - x3, x5 = w - x2, x6 = w - w / 8;
  // f1 is the starting slope of the parabola f1 * (x - x * x / w), which is 0 at both sides and
  // dy1 deep in the middle. The tails follow it exactly, because their control points lie on its
  // end tangents.
  const double dy1 = h * a3, f1 = 4 * dy1 / w;
  const double y1 = f1 * (x3 - x3 * x3 / w), cx1 = x3 / 2, cy1 = f1 * cx1, cx2 = w - cx1;
  const double q1 = h * a1, dy3 = q1 - dy1, q5 = f1 * (x2 - x2 * x2 / w), y3 = q5 + dy3;
  // Chosen so that the panel's curve passes through h * a1 at the centre. With the defaults in a
  // unit square y3 is 0.21875 and cy3 0.28125, whose mean is 0.25.
  const double cy3 = (dy1 + dy3 - y3) + dy1 + dy3, rh = h - q1;
  const double y2 = (dy1 * 14 / 16 + rh) / 2, y5 = q5 + rh, y6 = y3 + rh;
  const double cx4 = x2 / 2, cy4 = f1 * cx4 + rh, cx5 = w - cx4, cy6 = cy3 + rh;

  PresetPathBuilder b(w, h);
  b.move(0, 0);
  b.quad(cx1, cy1, x3, y1);
  b.line(x2, y3);
  b.quad(hc, cy3, x5, y3);
  b.line(x4, y1);
  b.quad(cx2, cy1, w, 0);
  b.line(x6, y2);
  b.line(w, rh);
  b.quad(cx5, cy4, x5, y5);
  b.line(x5, y6);
  b.quad(hc, cy6, x2, y6);
  b.line(x2, y5);
  b.quad(cx4, cy4, 0, rh);
  b.line(w / 8, y2);
  b.close();
  return b.take();
}

}  // namespace qmd::drawingml
