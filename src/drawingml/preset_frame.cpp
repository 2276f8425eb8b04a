#include "drawingml/preset_frame.hpp"

#include <algorithm>
#include <cmath>

namespace qmd::drawingml {

namespace {

constexpr double kMaxSide = 1e12;
constexpr double kHalfPi = kPi / 2;
constexpr int kMaxArcPieces = 8;
// In quarter turns: how near a multiple of a quarter turn an angle counts as on it.
constexpr double kCutSlack = 1e-9;

double frame_side(double ratio) {
  return std::isfinite(ratio) && ratio > 0 ? std::clamp(ratio, 1.0, kMaxSide) : 1.0;
}

struct SinCos {
  double sin, cos;
};

// sin and cos that are exact on the quarter turns the rules name (kPi, 3 * kPi / 2, ...): the
// library's sin(kPi) is 1.2e-16, which an ellipse 1e12 times wider than tall turns into a visible
// error of its parametric angle. Off the quarter turns this differs from sin and cos by rounding.
SinCos sin_cos(double angle) {
  const double quarters = std::round(angle / kHalfPi);
  const double rest = angle - quarters * kHalfPi;
  const double s = std::sin(rest), c = std::cos(rest);
  // fmod keeps the quadrant in (-4, 4) whatever the angle, so the conversion cannot overflow.
  const double quadrant = std::fmod(std::isfinite(quarters) ? quarters : 0.0, 4.0);
  switch (static_cast<int>(quadrant < 0 ? quadrant + 4 : quadrant)) {
    case 0: return {s, c};
    case 1: return {c, -s};
    case 2: return {-s, -c};
    default: return {-c, s};
  }
}

// Turns a visual angle (the direction seen from the centre) into the ellipse's parametric one,
// kept within half a turn of it so whole turns of a swing survive.
double parametric_angle(double wR, double hR, double visual) {
  const SinCos v = sin_cos(visual);
  const double t = std::atan2(wR * v.sin, hR * v.cos);
  return t - 2 * kPi * std::round((t - visual) / (2 * kPi));
}

}  // namespace

PresetFrame preset_frame(double aspect) { return {frame_side(aspect), frame_side(1 / aspect)}; }

std::optional<double> lookup_adjust_value(const AdjustValues& values, std::string_view key) {
  const auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

double pin(double lo, double value, double hi) { return std::min(std::max(value, lo), hi); }

double adjust_value(const AdjustValues& values, std::string_view key, double fallback, double lo, double hi) {
  const std::optional<double> found = lookup_adjust_value(values, key);
  const double value = found && std::isfinite(*found) ? *found : fallback;
  return pin(lo, value, hi);
}

void PresetPathBuilder::move(double x, double y) {
  commands_.push_back(PathMoveTo{x / w_, y / h_});
  x_ = x;
  y_ = y;
}

void PresetPathBuilder::line(double x, double y) {
  commands_.push_back(PathLineTo{x / w_, y / h_});
  x_ = x;
  y_ = y;
}

void PresetPathBuilder::quad(double cpx, double cpy, double x, double y) {
  commands_.push_back(PathQuadTo{cpx / w_, cpy / h_, x / w_, y / h_});
  x_ = x;
  y_ = y;
}

void PresetPathBuilder::cubic(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y) {
  commands_.push_back(PathCubicTo{cp1x / w_, cp1y / h_, cp2x / w_, cp2y / h_, x / w_, y / h_});
  x_ = x;
  y_ = y;
}

void PresetPathBuilder::close() { commands_.push_back(PathClose{}); }

void PresetPathBuilder::polygon_path(std::span<const Point> points) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0) move(points[i].first, points[i].second);
    else line(points[i].first, points[i].second);
  }
}

void closed_polygon_scaled(GeometryPath& out, std::span<const Point> points, double w, double h) {
  for (size_t i = 0; i < points.size(); ++i) {
    const double x = points[i].first / w, y = points[i].second / h;
    if (i == 0) out.push_back(PathMoveTo{x, y});
    else out.push_back(PathLineTo{x, y});
  }
  out.push_back(PathClose{});
}

void closed_polygon(GeometryPath& out, std::span<const Point> points) { closed_polygon_scaled(out, points, 1, 1); }

void arc_to(PresetPathBuilder& builder, double wR, double hR, double start, double swing) {
  double a0 = start;
  double a1 = start + swing;
  if (wR > 0 && hR > 0) {
    a0 = parametric_angle(wR, hR, a0);
    a1 = parametric_angle(wR, hR, a1);
  }
  const SinCos start_sc = sin_cos(a0);
  const double cx = builder.x() - wR * start_sc.cos;
  const double cy = builder.y() - hR * start_sc.sin;
  const bool forwards = a0 <= a1;
  double p = a0;
  // The piece cap also ends the loop when an angle is not finite and never compares equal.
  for (int piece = 1; piece <= kMaxArcPieces; ++piece) {
    // A cut that misses the end by rounding alone is the end: the parametric conversion can
    // leave an end a few ulps beyond a quarter turn, which would add a piece of no length.
    double q;
    if (piece == kMaxArcPieces) {
      q = a1;
    } else if (forwards) {
      const double cut = (std::floor(p / kHalfPi + kCutSlack) + 1) * kHalfPi;
      q = cut >= a1 - kCutSlack * kHalfPi ? a1 : cut;
    } else {
      const double cut = (std::ceil(p / kHalfPi - kCutSlack) - 1) * kHalfPi;
      q = cut <= a1 + kCutSlack * kHalfPi ? a1 : cut;
    }
    const double k = 4.0 / 3.0 * std::tan((q - p) / 4);
    const SinCos at_p = sin_cos(p), at_q = sin_cos(q);
    const double sp = at_p.sin, cp = at_p.cos, sq = at_q.sin, cq = at_q.cos;
    const double px = cx + wR * cp, py = cy + hR * sp;
    const double qx = cx + wR * cq, qy = cy + hR * sq;
    builder.cubic(px + k * (-wR * sp), py + k * (hR * cp), qx + k * (wR * sq), qy + k * (-hR * cq), qx, qy);
    if (q == a1) break;
    p = q;
  }
}

}  // namespace qmd::drawingml
