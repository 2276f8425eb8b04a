// Presets drawn the way DrawingML defines them, in its own units (the shorter side 100000,
// angles in 60000ths of a degree), as paths that each carry their own stroke and fill.
#include <algorithm>
#include <cmath>

#include "drawingml/preset_rules.hpp"

namespace qmd::drawingml {

namespace {

constexpr double kUnit = 100000;
constexpr double kFullTurn = 21600000;
constexpr double kHalfTurn = 10800000;
constexpr double kAdjustLimit = 1e12;

// rad and deg60k undo each other: 5400000 is a quarter turn, π/2.
double rad(double a) { return a * kPi / kHalfTurn; }
double deg60k(double t) { return t * 57.29577951308232 * 60000; }
// The guide formulas divide by lengths that can shrink to zero; a 0 here keeps infinities and NaN
// out of the path.
double quotient_or_zero(double num, double den) { return den == 0 ? 0 : num / den; }

struct GeneratorFrame {
  double W, H, hc, vc;
};

GeneratorFrame generator_frame(double aspect) {
  const PresetFrame f = preset_frame(aspect);
  const double W = kUnit * f.w, H = kUnit * f.h;
  return {W, H, W / 2, H / 2};
}

// An adjust value in generator units: the default when missing or not finite, held within
// ±1e12 before scaling so the products below stay finite.
double generator_adjust(const AdjustValues& values, std::string_view key, double fallback) {
  // Adjusts arrive as fractions of 100000, angles too: 0.25 becomes 25000, and 162.0 becomes
  // 16200000, which is 270 degrees.
  const std::optional<double> found = lookup_adjust_value(values, key);
  const double value = found && std::isfinite(*found) ? *found : fallback;
  return std::clamp(value, -kAdjustLimit, kAdjustLimit) * kUnit;
}

struct Vec {
  double x, y;
};

// The point of the ellipse (a, b) about the centre seen at visual angle theta.
Vec ellipse_point(const GeneratorFrame& g, double a, double b, double theta) {
  // The ellipse's parameter differs from the visual angle unless a equals b. With a = 2, b = 1 and
  // theta at 45 degrees, t is about 63.4 degrees and the point lies 0.894 right of and 0.894 below
  // the centre, on the 45 degree line.
  const double t = std::atan2(a * std::sin(rad(theta)), b * std::cos(rad(theta)));
  return {g.hc + a * std::cos(t), g.vc + b * std::sin(t)};
}

// Paths with the flags of the piece before them join it; any other flags start a new piece.
class PieceCollector {
 public:
  void add(GeometryPath&& commands, bool stroke, PathFillMode fill) {
    // Only the last piece is compared, so the order of the add calls decides both what is merged
    // and what is painted over what.
    if (!pieces_.empty() && pieces_.back().stroke == stroke && pieces_.back().fill == fill) {
      GeometryPath& last = pieces_.back().commands;
      last.insert(last.end(), std::make_move_iterator(commands.begin()), std::make_move_iterator(commands.end()));
      return;
    }
    pieces_.push_back(PresetPiece{std::move(commands), stroke, fill});
  }
  // Gives the pieces away, so it must be the last call on a collector.
  std::vector<PresetPiece> take() { return std::move(pieces_); }

 private:
  std::vector<PresetPiece> pieces_;
};

GeometryPath polygon(const GeneratorFrame& g, std::initializer_list<Point> points) {
  GeometryPath out;
  closed_polygon_scaled(out, std::span<const Point>(points.begin(), points.size()), g.W, g.H);
  return out;
}

// The contour starts at the tail in the lower left corner, follows the upper curve to the head,
// goes round the head and returns along the lower curve. adj1 sets the shaft's thickness at the
// head as a share of the height, adj2 how far the head's base lies from the right edge.
GeometryPath swoosh_arrow(const AdjustValues& values, const GeneratorFrame& g) {
  const double adj1 = generator_adjust(values, "adj1", 0.25);
  const double adj2 = generator_adjust(values, "adj2", 0.16667);
  const double a1 = pin(1, adj1, 75000);
  // The head's length is held to 70 % of the width, so its base cannot reach the tail.
  const double a2 = std::min(std::max(70000 * g.W / kUnit, 0.0), std::max(adj2, 0.0));
  const double ad1 = g.H * a1 / kUnit;
  const double xB = g.W - a2, yB = 12500;
  // The back of the head leans by this much x per unit of y. C, B, F and E all lie on that one
  // slanted line, because dx0 and dx1 are their vertical distances times s. In a square frame with
  // default adjusts they are about (81925, 0), (83333, 12500), (86150, 37500) and (87558, 50000).
  const double s = std::tan(kPi / 28);
  const double dx0 = 12500 * s;
  const double xC = xB - dx0;
  const double dx1 = ad1 * s;
  const double xF = xB + dx1, yF = yB + ad1;
  const double xE = xF + dx0, yE = yF + 12500;
  // The tip sits a twentieth of the height above the middle of the head, here at 20000.
  const double yD = yE / 2 - g.H / 20;

  PresetPathBuilder b(g.W, g.H);
  b.move(0, g.H);
  b.quad(g.W / 6, g.H / 3, xB, yB);
  b.line(xC, 0);
  b.line(g.W, yD);
  b.line(xE, yE);
  b.line(xF, yF);
  b.quad(g.W / 4, yF + g.H / 12, 0, g.H);
  b.close();
  return b.take();
}

// Where the line through (x1, y1) and (x2, y2), both relative to the centre, meets the circle of
// radius r; choose_from is the point whose distance picks between the two solutions, sign the
// factor the outer edge's direction fixes for both edges.
Vec chord_circle_meet(double x1, double y1, double x2, double y2, double r, double sign, Vec choose_from) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double d = std::hypot(dx, dy);
  const double q4 = d * d;
  const double D = x1 * y2 - x2 * y1;
  // A negative value under the root means that the line misses the circle. Taken as zero, it makes
  // both solutions the point of the line nearest the centre.
  const double sdel = std::sqrt(std::max(r * r * q4 - D * D, 0.0));
  // For the line from (-10, 3) to (10, 3), r = 5 and sign 1, D is -60 and sdel 80, so the
  // solutions are (4, 3) and (-4, 3). Two equal end points make q4 zero and give the centre.
  const double dxF1 = quotient_or_zero(D * dy + sign * dx * sdel, q4);
  const double dxF2 = quotient_or_zero(D * dy - sign * dx * sdel, q4);
  const double dyF1 = quotient_or_zero(-D * dx + std::fabs(dy) * sdel, q4);
  const double dyF2 = quotient_or_zero(-D * dx - std::fabs(dy) * sdel, q4);
  const double far2 = std::hypot(choose_from.x - dxF2, choose_from.y - dyF2);
  const double far1 = std::hypot(choose_from.x - dxF1, choose_from.y - dyF1);
  // The nearer solution wins, and a tie goes to the second.
  return far2 - far1 > 0 ? Vec{dxF1, dyF1} : Vec{dxF2, dyF2};
}

// The shaft is a band between an outer ellipse (rw1, rh1) and an inner one (rw2, rh2), with the
// head centred on the ellipse midway between them (rw3, rh3). The steps run in order: radii, head
// position, limit for the tip, head corners, where the head's back edge cuts the band, then the
// two sweeps.
GeometryPath circular_arrow(const AdjustValues& values, const GeneratorFrame& g) {
  const double adj1 = generator_adjust(values, "adj1", 0.125);
  const double adj2 = generator_adjust(values, "adj2", 11.42319);
  const double adj3 = generator_adjust(values, "adj3", 204.57681);
  const double adj4 = generator_adjust(values, "adj4", 108.0);
  const double adj5 = generator_adjust(values, "adj5", 0.125);
  const double hc = g.hc, vc = g.vc;

  const double st_ang = pin(0, adj4, 21599999);
  const double a5 = pin(0, adj5, 25000);
  // thh is half the head's width and th the shaft's whole thickness, so the limit of 2 * a5 keeps
  // the shaft no thicker than the head.
  const double a1 = std::min(std::max(2 * a5, 0.0), std::max(adj1, 0.0));
  const double en_ang = pin(1, adj3, 21599999);
  const double th = a1, thh = a5, th2 = th / 2;

  // The radii are pulled in so that the head's outer corners stay near the frame. For a square
  // with default adjusts rw1 is 43750, rw2 31250 and rw3 37500, and 37500 plus the half width
  // 12500 is just 50000.
  const double rw1 = g.W / 2 + th2 - thh, rh1 = g.H / 2 + th2 - thh;
  const double rw2 = rw1 - th, rh2 = rh1 - th;
  const double rw3 = rw2 + th2, rh3 = rh2 + th2;

  const Vec head = ellipse_point(g, rw3, rh3, en_ang);
  const double dxH = head.x - hc, dyH = head.y - vc;
  const double rI = std::min(rw2, rh2);

  // The widest head angle before the point would pass the inner edge.
  const double u1 = dxH * dxH, u2 = dyH * dyH, u3 = rI * rI;
  const double u6 = quotient_or_zero((u2 - u3) * (u1 - u3), u1);
  const double u11 = quotient_or_zero(quotient_or_zero(u1 - u3, dxH), dyH);
  const double u12 = u11 == 0 ? 0 : (u2 == 0 ? 2 : 1 + std::sqrt(std::max(1 - u6 / u2, 0.0))) / u11;
  const double u13 = deg60k(std::atan2(u12, 1));
  // Angles are brought into one positive turn before and after en_ang is subtracted; max_ang then
  // takes the shorter way round, so 350 degrees counts as 10.
  const double u15 = u13 > 0 ? u13 : u13 + kFullTurn;
  const double u16 = u15 - en_ang;
  const double u18 = u16 > 0 ? u16 : u16 + kFullTurn;
  const double max_ang = u18 - kHalfTurn > 0 ? std::fabs(u18 - kFullTurn) : std::fabs(u18);

  const double a_ang = std::min(max_ang, std::max(adj2, 0.0));
  const double pt_ang = en_ang + a_ang;
  const Vec tip = ellipse_point(g, rw3, rh3, pt_ang);
  const Vec start = ellipse_point(g, rw1, rh1, st_ang);

  // The head's corners G (outer) and B (inner) are offset along the tip's direction, pt_ang, and
  // not along en_ang, so the back edge is parallel to the radius drawn at that angle.
  const double dxG = thh * std::cos(rad(pt_ang)), dyG = thh * std::sin(rad(pt_ang));
  const double xG = head.x + dxG, yG = head.y + dyG;
  const double xB = head.x - dxG, yB = head.y - dyG;
  const double sx1 = xB - hc, sy1 = yB - vc, sx2 = xG - hc, sy2 = yG - vc;

  const double rO = std::min(rw1, rh1);
  // chord_circle_meet knows only circles, so the ellipse and the back edge are squeezed to a
  // circle of radius rO, and the meeting point is stretched back afterwards. The inner edge goes
  // through the same steps with rI.
  const double x1O = quotient_or_zero(sx1 * rO, rw1), y1O = quotient_or_zero(sy1 * rO, rh1);
  const double x2O = quotient_or_zero(sx2 * rO, rw1), y2O = quotient_or_zero(sy2 * rO, rh1);
  const double sign = y2O - y1O < 0 ? -1 : 1;
  const Vec outer = chord_circle_meet(x1O, y1O, x2O, y2O, rO, sign, {x2O, y2O});
  const double sdxF = quotient_or_zero(outer.x * rw1, rO), sdyF = quotient_or_zero(outer.y * rh1, rO);
  const double xF = hc + sdxF, yF = vc + sdyF;

  const double x1I = quotient_or_zero(sx1 * rI, rw2), y1I = quotient_or_zero(sy1 * rI, rh2);
  const double x2I = quotient_or_zero(sx2 * rI, rw2), y2I = quotient_or_zero(sy2 * rI, rh2);
  // The outer search picks the solution nearer G and this one the solution nearer B; exchanging
  // the reference points could select a crossing on the far side of the ring.
  const Vec inner = chord_circle_meet(x1I, y1I, x2I, y2I, rI, sign, {x1I, y1I});
  const double sdxC = quotient_or_zero(inner.x * rw2, rI), sdyC = quotient_or_zero(inner.y * rh2, rI);
  const double xC = hc + sdxC, yC = vc + sdyC;

  // If the back edge cuts the band over more than the head's own width, the corners move to the
  // cut points, so the head is never narrower than the shaft there.
  const bool wide = std::hypot(xF - xC, yF - yC) / 2 > thh;
  const Vec gp = wide ? Vec{xF, yF} : Vec{xG, yG};
  const Vec bp = wide ? Vec{xC, yC} : Vec{xB, yB};

  const double en0 = deg60k(std::atan2(sdyF, sdxF));
  // The outer arc runs forward and the inner one back, so their sweeps need opposite signs. From a
  // start at 180 degrees, an outer end at 90 gives -90, corrected to 270; an inner start at 90
  // gives 90, corrected to -270.
  const double c0 = (en0 > 0 ? en0 : en0 + kFullTurn) - st_ang;
  const double sw_ang = c0 > 0 ? c0 : c0 + kFullTurn;
  const double ist0 = deg60k(std::atan2(sdyC, sdxC));
  const double ist_ang = ist0 > 0 ? ist0 : ist0 + kFullTurn;
  const double isw1 = st_ang - ist_ang;
  const double isw_ang = isw1 > 0 ? isw1 - kFullTurn : isw1;

  PresetPathBuilder b(g.W, g.H);
  b.move(start.x, start.y);
  arc_to(b, rw1, rh1, rad(st_ang), rad(sw_ang));
  b.line(gp.x, gp.y);
  b.line(tip.x, tip.y);
  b.line(bp.x, bp.y);
  b.line(xC, yC);
  arc_to(b, rw2, rh2, rad(ist_ang), rad(isw_ang));
  b.close();
  return b.take();
}

// The adjusts place the tail's tip relative to the centre, as shares of width and height. The
// contour has sixteen points whatever they are: the corners and, on each side, two base points
// with a tail point between them.
GeometryPath wedge_rect_callout(const AdjustValues& values, const GeneratorFrame& g) {
  const double a1 = generator_adjust(values, "adj1", -0.20833);
  const double a2 = generator_adjust(values, "adj2", 0.625);
  const double W = g.W, H = g.H;
  const WedgeRectTail t = wedge_rect_tail(W, H, W * a1 / kUnit, H * a2 / kUnit);

  PresetPathBuilder b(W, H);
  b.move(0, 0);
  b.line(t.x1, 0);
  b.line(t.xt, t.yt);
  b.line(t.x2, 0);
  b.line(W, 0);
  b.line(W, t.y1);
  b.line(t.xr, t.yr);
  b.line(W, t.y2);
  b.line(W, H);
  // The outline now runs right to left and then upwards, so the base points come in reverse order,
  // x2 before x1 and y2 before y1.
  b.line(t.x2, H);
  b.line(t.xb, t.yb);
  b.line(t.x1, H);
  b.line(0, H);
  b.line(0, t.y2);
  b.line(t.xl, t.yl);
  b.line(0, t.y1);
  b.close();
  return b.take();
}

// The presets below need more than one piece, so no caller ever receives their contours; they
// are drawn plainly, with the pieces in DrawingML's order and flags.

std::vector<PresetPiece> arc_pieces(const AdjustValues& values, const GeneratorFrame& g) {
  const double st_ang = pin(0, generator_adjust(values, "adj1", 162.0), 21599999);
  const double en_ang = pin(0, generator_adjust(values, "adj2", 0.0), 21599999);
  const double sw0 = en_ang - st_ang;
  // Equal angles give a full turn, not an empty arc. The defaults start at 270 degrees and end at
  // 0, which makes -270 and so a sweep of 90.
  const double sw_ang = sw0 > 0 ? sw0 : sw0 + kFullTurn;
  const Vec start = ellipse_point(g, g.W / 2, g.H / 2, st_ang);
  PieceCollector pieces;
  PresetPathBuilder pie(g.W, g.H);
  pie.move(start.x, start.y);
  arc_to(pie, g.W / 2, g.H / 2, rad(st_ang), rad(sw_ang));
  pie.line(g.hc, g.vc);
  pie.close();
  // The wedge to the centre is only filled and the open arc only stroked, so the two radii show no
  // line.
  pieces.add(pie.take(), false, PathFillMode::Normal);
  PresetPathBuilder outline(g.W, g.H);
  outline.move(start.x, start.y);
  arc_to(outline, g.W / 2, g.H / 2, rad(st_ang), rad(sw_ang));
  pieces.add(outline.take(), true, PathFillMode::None);
  return pieces.take();
}

std::vector<PresetPiece> cube_pieces(const AdjustValues& values, const GeneratorFrame& g) {
  const double W = g.W, H = g.H;
  // The depth is at most the shorter side, so x4 and y4 cannot turn negative. At the default in a
  // square frame the front face is 75000 by 75000, its top left corner at (0, 25000).
  const double y1 = pin(0, generator_adjust(values, "adj", 0.25), kUnit);
  const double x4 = W - y1, y4 = H - y1;
  PieceCollector pieces;
  pieces.add(polygon(g, {{0, y1}, {x4, y1}, {x4, H}, {0, H}}), false, PathFillMode::Normal);
  pieces.add(polygon(g, {{x4, H}, {x4, y1}, {W, 0}, {W, y4}}), false, PathFillMode::DarkenLess);
  pieces.add(polygon(g, {{0, y1}, {y1, 0}, {W, 0}, {x4, y1}}), false, PathFillMode::LightenLess);
  // The silhouette is joined with the three inner edges that meet at (x4, y1). It is added after
  // the faces, which would otherwise cover half of each line.
  GeometryPath edges = polygon(g, {{0, y1}, {y1, 0}, {W, 0}, {W, y4}, {x4, H}, {0, H}});
  PresetPathBuilder inner(W, H);
  const Point front_top[] = {{0, y1}, {x4, y1}, {W, 0}};
  const Point front_side[] = {{x4, y1}, {x4, H}};
  inner.polygon_path(front_top);
  inner.polygon_path(front_side);
  GeometryPath more = inner.take();
  edges.insert(edges.end(), more.begin(), more.end());
  pieces.add(std::move(edges), true, PathFillMode::None);
  return pieces.take();
}

std::vector<PresetPiece> ribbon2_pieces(const AdjustValues& values, const GeneratorFrame& g) {
  const double W = g.W, H = g.H;
  const double a1 = pin(0, generator_adjust(values, "adj1", 0.16667), 33333);
  // At 25000 the two folds' inner edges meet at the centre, and less would make them cross; at
  // 75000 the middle panel's sides reach the notches at an eighth of the width.
  const double a2 = pin(25000, generator_adjust(values, "adj2", 0.5), 75000);
  // In a square frame with default adjusts dy is 16667, x2 is 25000 and x9 is 75000. notch lies
  // halfway between dy and the lower edge.
  const double dy = H * a1 / kUnit, x2 = g.hc - W * a2 / (2 * kUnit), x9 = W - x2;
  const double wd8 = W / 8, notch = (H + dy) / 2;
  PieceCollector pieces;
  pieces.add(polygon(g, {{0, H}, {wd8, notch}, {0, dy}, {x2, dy}, {x2, 0}, {x9, 0}, {x9, dy}, {W, dy},
                         {W - wd8, notch}, {W, H}, {x9 - wd8, H}, {x9 - wd8, H - dy}, {x2 + wd8, H - dy}, {x2 + wd8, H}}),
             false, PathFillMode::Normal);
  // Both fold triangles carry the same flags, so the collector joins them into one darker piece
  // between the body and the outline.
  pieces.add(polygon(g, {{x2, H - dy}, {x2 + wd8, H - dy}, {x2 + wd8, H}}), false, PathFillMode::DarkenLess);
  pieces.add(polygon(g, {{x9, H - dy}, {x9 - wd8, H - dy}, {x9 - wd8, H}}), false, PathFillMode::DarkenLess);
  PresetPathBuilder outline(W, H);
  // These are the upright lines where the middle panel meets the folds; the silhouette does not
  // contain them.
  const Point folds[][2] = {{{x2, dy}, {x2, H - dy}}, {{x9, dy}, {x9, H - dy}}};
  for (const auto& fold : folds) outline.polygon_path(fold);
  GeometryPath all = polygon(g, {{0, H}, {wd8, notch}, {0, dy}, {x2, dy}, {x2, 0}, {x9, 0}, {x9, dy}, {W, dy},
                                 {W - wd8, notch}, {W, H}, {x9 - wd8, H}, {x9 - wd8, H - dy}, {x2 + wd8, H - dy},
                                 {x2 + wd8, H}});
  GeometryPath lines = outline.take();
  all.insert(all.end(), lines.begin(), lines.end());
  pieces.add(std::move(all), true, PathFillMode::None);
  return pieces.take();
}

std::vector<PresetPiece> brace_pieces(const AdjustValues& values, const GeneratorFrame& g, bool right) {
  const double W = g.W, H = g.H;
  // The curl's height r is measured against the shorter side, while the point's position y is a
  // share of the full height.
  const double r = pin(0, generator_adjust(values, "adj1", 0.08333), 25000);
  const double y = pin(0, generator_adjust(values, "adj2", 0.5), kUnit) * H / kUnit;
  // One outline serves twice: closed for the fill, open for the stroke, so no line joins the
  // brace's two ends.
  const auto brace = [&](bool closed) {
    // The curve is written for the left brace, with its point at x = 0; the right brace is its
    // mirror image, with the point at W.
    const auto x = [&](double v) { return right ? W - v : v; };
    PresetPathBuilder b(W, H);
    b.move(x(W), H);
    b.quad(x(W / 2), H, x(W / 2), H - r);
    b.line(x(W / 2), y + r);
    b.quad(x(W / 2), y, x(0), y);
    b.quad(x(W / 2), y, x(W / 2), y - r);
    b.line(x(W / 2), r);
    b.quad(x(W / 2), 0, x(W), 0);
    if (closed) b.close();
    return b.take();
  };
  PieceCollector pieces;
  pieces.add(brace(true), false, PathFillMode::Normal);
  pieces.add(brace(false), true, PathFillMode::None);
  return pieces.take();
}

}  // namespace

std::optional<std::vector<PresetPiece>> further_preset_pieces(std::string_view name, const AdjustValues& values,
                                                              double aspect) {
  // These presets are one contour, filled and stroked together.
  const auto single = [](GeometryPath&& commands) {
    std::vector<PresetPiece> pieces;
    pieces.push_back(PresetPiece{std::move(commands), true, PathFillMode::Normal});
    return pieces;
  };
  const GeneratorFrame g = generator_frame(aspect);
  // The length selects the one name worth comparing. Names must match exactly, case included; any
  // other gives nullopt, which tells the caller that the preset is not drawn here.
  switch (name.size()) {
    case 3:
      if (name == "arc") return arc_pieces(values, g);
      break;
    case 4:
      if (name == "cube") return cube_pieces(values, g);
      break;
    case 7:
      if (name == "ribbon2") return ribbon2_pieces(values, g);
      break;
    case 9:
      if (name == "leftBrace") return brace_pieces(values, g, false);
      break;
    case 10:
      if (name == "rightBrace") return brace_pieces(values, g, true);
      break;
    case 11:
      if (name == "swooshArrow") return single(swoosh_arrow(values, g));
      break;
    case 13:
      if (name == "circularArrow") return single(circular_arrow(values, g));
      break;
    case 16:
      if (name == "wedgeRectCallout") return single(wedge_rect_callout(values, g));
      break;
    default: break;
  }
  return std::nullopt;
}

}  // namespace qmd::drawingml
