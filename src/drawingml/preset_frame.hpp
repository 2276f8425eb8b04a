// What every preset rule shares: the adjust-value map, the normalised frame whose shorter side
// is 1, and the builder that stores each point as a fraction of the shape box while the rule
// computes in frame units. Arcs become cubic pieces here.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_model/drawing_shape.hpp"

namespace qmd::drawingml {

using docx::GeometryPathCommand;
using docx::PathClose;
using docx::PathCubicTo;
using docx::PathLineTo;
using docx::PathMoveTo;
using docx::PathQuadTo;

// Guide name to adjust value, each guide value already divided by 100000 (25000 arrives as 0.25).
using AdjustValues = std::map<std::string, double, std::less<>>;

using GeometryPath = std::vector<GeometryPathCommand>;

inline constexpr double kPi = 3.14159265358979323846;

struct PresetFrame {
  double w = 1;
  double h = 1;
};

// The frame of an aspect ratio (width / height): the longer side in units of the shorter one,
// capped at 1e12; a zero, negative or non-finite ratio gives the square frame.
PresetFrame preset_frame(double aspect);

std::optional<double> lookup_adjust_value(const AdjustValues& values, std::string_view key);

// min(max(value, lo), hi): with lo above hi the upper bound wins.
double pin(double lo, double value, double hi);

// The looked-up value when present and finite, else the default; then pinned to [lo, hi].
double adjust_value(const AdjustValues& values, std::string_view key, double fallback, double lo, double hi);

using Point = std::pair<double, double>;

class PresetPathBuilder {
 public:
  PresetPathBuilder(double w, double h) : w_(w), h_(h) {}
  explicit PresetPathBuilder(PresetFrame frame) : w_(frame.w), h_(frame.h) {}

  double w() const { return w_; }
  double h() const { return h_; }
  double x() const { return x_; }
  double y() const { return y_; }

  void move(double x, double y);
  void line(double x, double y);
  void quad(double cpx, double cpy, double x, double y);
  void cubic(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
  void close();

  // Frame points: move to the first, line to the rest, no close.
  void polygon_path(std::span<const Point> points);

  const GeometryPath& commands() const { return commands_; }
  GeometryPath take() { return std::move(commands_); }

 private:
  double w_, h_;
  double x_ = 0, y_ = 0;
  GeometryPath commands_;
};

// Unit-square points, closed.
void closed_polygon(GeometryPath& out, std::span<const Point> points);
// Frame points divided by (w, h), closed.
void closed_polygon_scaled(GeometryPath& out, std::span<const Point> points, double w, double h);

// An elliptical arc from the builder's current point with radii (wR, hR) in frame units; angles
// in radians from +x towards +y (clockwise on screen), a positive swing clockwise. Cut at the
// quarter turns into at most 8 cubic pieces.
void arc_to(PresetPathBuilder& builder, double wR, double hR, double start, double swing);

}  // namespace qmd::drawingml
