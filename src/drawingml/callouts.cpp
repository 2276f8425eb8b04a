// The speech-bubble presets: a body with a tail whose tip, placed relative to the centre, may
// lie outside the box.
#include <cmath>

#include "drawingml/preset_rules.hpp"

namespace qmd::drawingml {

namespace {

// Offsets from the centre as fractions of width and height; in a unit box the default tip is at
// about (0.292, 1.125), below the body.
constexpr double kTipX = -0.20833, kTipY = 0.625;
constexpr double kTipBound = 100;

struct CloudArc {
  double wR, hR, start, swing;  // start and swing in 60000ths of a degree
};

// The cloud outline in its fixed 43200 square.
constexpr CloudArc kCloudArcs[] = {
    {6753, 9190, -11429249, 7426832}, {5333, 7267, -8646143, 5396714},  {4365, 5945, -8748475, 5983381},
    {4857, 6595, -7859164, 7034504},  {5333, 7273, -4722533, 6541615},  {6775, 9220, -2776035, 7816140},
    {5785, 7867, 37501, 6842000},     {6752, 9215, 1347096, 6910353},   {7720, 10543, 3974558, 4542661},
    {4360, 5918, -16496525, 8804134}, {4345, 5945, -14809710, 9151131},
};

// Half a turn is 180 * 60000 = 10800000 units, so 5400000 gives a quarter turn.
double rad60k(double a) { return a * kPi / 10800000; }

void append(GeometryPath& out, GeometryPath&& more) {
  out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

// Finds the side the tip lies beyond by comparing its offsets as shares of height and width, which
// divides the plane along the box's diagonals. A tie goes to the left or right side. For the
// default tip in a unit box dz is about 0.417, so the tail is on the bottom, with its base between
// x 2/12 and 5/12.
WedgeRectTail wedge_rect_tail(double w, double h, double dx_pos, double dy_pos) {
  const double x_pos = w / 2 + dx_pos, y_pos = h / 2 + dy_pos;
  const double dq = dx_pos * h / w;
  const double dz = std::fabs(dy_pos) - std::fabs(dq);
  const double xg1 = dx_pos > 0 ? 7 : 2, xg2 = dx_pos > 0 ? 10 : 5;
  const double yg1 = dy_pos > 0 ? 7 : 2, yg2 = dy_pos > 0 ? 10 : 5;
  WedgeRectTail t{};
  t.x1 = w * xg1 / 12;
  t.x2 = w * xg2 / 12;
  t.y1 = h * yg1 / 12;
  t.y2 = h * yg2 / 12;
  // Each side runs through a middle point at its first grid point; the tip takes the place of
  // the one on the side it lies beyond.
  t.xt = t.x1;
  t.yt = 0;
  t.xb = t.x1;
  t.yb = h;
  t.xl = 0;
  t.yl = t.y1;
  t.xr = w;
  t.yr = t.y1;
  // Both references must use the same conditions, or the tip's x and y would land on different
  // sides.
  double& tip_x = dz > 0 ? (dy_pos > 0 ? t.xb : t.xt) : (dx_pos > 0 ? t.xr : t.xl);
  double& tip_y = dz > 0 ? (dy_pos > 0 ? t.yb : t.yt) : (dx_pos > 0 ? t.yr : t.yl);
  tip_x = x_pos;
  tip_y = y_pos;
  return t;
}

// Runs clockwise from the left end of the top left corner, passing the middle point on each side.
// On the sides without a tail that point equals a base point and adds nothing visible. The bottom
// and left sides are walked backwards, so x2 and y2 come first there.
GeometryPath wedge_round_rect_callout_path(const AdjustValues& values, double w, double h) {
  const double a1 = adjust_value(values, "adj1", kTipX, -kTipBound, kTipBound);
  const double a2 = adjust_value(values, "adj2", kTipY, -kTipBound, kTipBound);
  const double u1 = adjust_value(values, "adj3", 0.16667, 0, 0.5);
  const WedgeRectTail t = wedge_rect_tail(w, h, w * a1, h * a2);

  PresetPathBuilder b(w, h);
  b.move(0, u1);
  arc_to(b, u1, u1, kPi, kPi / 2);
  b.line(t.x1, 0);
  b.line(t.xt, t.yt);
  b.line(t.x2, 0);
  b.line(w - u1, 0);
  arc_to(b, u1, u1, 3 * kPi / 2, kPi / 2);
  b.line(w, t.y1);
  b.line(t.xr, t.yr);
  b.line(w, t.y2);
  b.line(w, h - u1);
  arc_to(b, u1, u1, 0, kPi / 2);
  b.line(t.x2, h);
  b.line(t.xb, t.yb);
  b.line(t.x1, h);
  b.line(u1, h);
  arc_to(b, u1, u1, kPi / 2, kPi / 2);
  b.line(0, t.y2);
  b.line(t.xl, t.yl);
  b.line(0, t.y1);
  b.close();
  return b.take();
}

GeometryPath wedge_ellipse_callout_path(const AdjustValues& values, double w, double h) {
  const double a1 = adjust_value(values, "adj1", kTipX, -kTipBound, kTipBound);
  const double a2 = adjust_value(values, "adj2", kTipY, -kTipBound, kTipBound);
  const double hc = w / 2, vc = h / 2, wd2 = w / 2, hd2 = h / 2;
  const double dx_pos = w * a1, dy_pos = h * a2;
  const double x_pos = hc + dx_pos, y_pos = vc + dy_pos;
  // The wedge's base points lie 11 degrees either side of the tip's direction.
  constexpr double kHalfWedge = 0.19198621771937624;
  // Dividing the offsets by width and height, here by cross-multiplying, gives the angle as if the
  // ellipse were a circle.
  const double pang = std::atan2(dy_pos * w, dx_pos * h);
  const double st_ang = pang + kHalfWedge, en_ang = pang - kHalfWedge;
  const double dx1 = wd2 * std::cos(st_ang), dy1 = hd2 * std::sin(st_ang);
  const double dx2 = wd2 * std::cos(en_ang), dy2 = hd2 * std::sin(en_ang);
  // The arcs are given by the true direction from the centre, which differs from the ellipse's
  // parameter unless w equals h, so the base points are converted back.
  const double st_ang1 = std::atan2(dy1, dx1), en_ang1 = std::atan2(dy2, dx2);
  // Kept positive so that the arc goes round the body the long way and leaves out the wedge. On a
  // circle with the tip straight down it runs from 101 to 79 degrees, a sweep of 338.
  const double sw_ang = st_ang1 < en_ang1 ? en_ang1 - st_ang1 : en_ang1 - st_ang1 + 2 * kPi;

  PresetPathBuilder b(w, h);
  b.move(x_pos, y_pos);
  b.line(hc + dx1, vc + dy1);
  arc_to(b, wd2, hd2, st_ang1, sw_ang);
  b.close();
  return b.take();
}

GeometryPath cloud_callout_path(const AdjustValues& values, double w, double h) {
  const double a1 = adjust_value(values, "adj1", kTipX, -kTipBound, kTipBound);
  const double a2 = adjust_value(values, "adj2", kTipY, -kTipBound, kTipBound);
  const double hc = w / 2, vc = h / 2, wd2 = w / 2, hd2 = h / 2;
  const double dx_pos = w * a1, dy_pos = h * a2;
  const double x_pos = hc + dx_pos, y_pos = vc + dy_pos;

  // The cloud has its own square grid, while the bubbles below are built in the frame's units so
  // that they stay round.
  PresetPathBuilder cloud(43200, 43200);
  cloud.move(3900, 14370);
  for (const CloudArc& arc : kCloudArcs) arc_to(cloud, arc.wR, arc.hR, rad60k(arc.start), rad60k(arc.swing));
  cloud.close();
  GeometryPath out = cloud.take();

  const double t = std::atan2(dy_pos, dx_pos);
  // Converts the tip's direction to the ellipse's parameter, so that the point found lies on the
  // line from the centre to the tip.
  const double t2 = std::atan2(wd2 * std::sin(t), hd2 * std::cos(t));
  const double g6 = hc + wd2 * std::cos(t2) - x_pos;
  const double g7 = vc + hd2 * std::sin(t2) - y_pos;
  const double g8 = std::hypot(g6, g7);
  // A tip on the body ellipse has no direction: the bubbles then all sit around the tip.
  const double ux = g8 > 0 ? g6 / g8 : 0, uy = g8 > 0 ? g7 / g8 : 0;
  // A third of the distance left once the bubbles' own extents are taken off, which makes the
  // three gaps equal: between first and second, second and third, and third and body. It turns
  // negative when the tip is close to the ellipse, and the bubbles then overlap.
  const double g11 = (g8 - 6600.0 / 21600) / 3;
  const double g13 = 1800.0 / 21600 + g11, g20 = 4800.0 / 21600 + 2 * g11;
  const struct {
    double x, y, r;
  } bubbles[] = {
      {x_pos, y_pos, 600.0 / 21600},
      {x_pos + g13 * ux, y_pos + g13 * uy, 1200.0 / 21600},
      {x_pos + g20 * ux, y_pos + g20 * uy, 1800.0 / 21600},
  };
  for (const auto& bubble : bubbles) {
    PresetPathBuilder b(w, h);
    b.move(bubble.x + bubble.r, bubble.y);
    arc_to(b, bubble.r, bubble.r, 0, 2 * kPi);
    b.close();
    append(out, b.take());
  }
  return out;
}

}  // namespace qmd::drawingml
