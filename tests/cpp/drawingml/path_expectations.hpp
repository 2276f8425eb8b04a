// Paths written as short expectation tables: a letter per command (M move, L line, Q quad,
// C cubic, Z close, and c for a cubic of which only the end point is checked) with its numbers,
// compared within 1e-9 so that a negative zero equals zero.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "drawingml/preset_frame.hpp"
#include "drawingml/preset_geometry.hpp"

namespace qmd::drawingml::testing {

struct FlatCommand {
  char type;
  std::vector<double> values;
};

inline FlatCommand flatten(const GeometryPathCommand& command) {
  return std::visit(
      [](const auto& c) -> FlatCommand {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, PathMoveTo>) return {'M', {c.x, c.y}};
        else if constexpr (std::is_same_v<T, PathLineTo>) return {'L', {c.x, c.y}};
        else if constexpr (std::is_same_v<T, PathQuadTo>) return {'Q', {c.cpx, c.cpy, c.x, c.y}};
        else if constexpr (std::is_same_v<T, PathCubicTo>) return {'C', {c.cp1x, c.cp1y, c.cp2x, c.cp2y, c.x, c.y}};
        else return {'Z', {}};
      },
      static_cast<const GeometryPathCommand::variant&>(command));
}

inline std::vector<FlatCommand> flatten(const GeometryPath& path) {
  std::vector<FlatCommand> out;
  for (const GeometryPathCommand& c : path) out.push_back(flatten(c));
  return out;
}

inline std::string letters(const GeometryPath& path) {
  std::string out;
  for (const GeometryPathCommand& c : path) out += flatten(c).type;
  return out;
}

inline constexpr double kTolerance = 1e-9;

inline void expect_path(const GeometryPath& path, const std::vector<FlatCommand>& want, double tolerance = kTolerance) {
  const std::vector<FlatCommand> got = flatten(path);
  ASSERT_EQ(got.size(), want.size()) << "commands " << letters(path);
  for (size_t i = 0; i < want.size(); ++i) {
    const bool end_only = want[i].type == 'c';
    EXPECT_EQ(got[i].type, end_only ? 'C' : want[i].type) << "command " << i;
    if (got[i].type != (end_only ? 'C' : want[i].type)) continue;
    const size_t skip = end_only ? 4 : 0;
    ASSERT_EQ(got[i].values.size(), want[i].values.size() + skip) << "command " << i;
    for (size_t k = 0; k < want[i].values.size(); ++k) {
      EXPECT_NEAR(got[i].values[skip + k], want[i].values[k], tolerance) << "command " << i << " value " << k;
    }
  }
}

// Every path with the same commands within the tolerance.
inline void expect_same_path(const GeometryPath& a, const GeometryPath& b) {
  std::vector<FlatCommand> want = flatten(b);
  expect_path(a, want);
}

// The named preset's path; a name that gives none fails the test and reads as an empty path.
inline GeometryPath preset(std::string_view name, const AdjustValues& values = {}, double aspect = 1) {
  std::optional<GeometryPath> path = preset_geometry(name, values, aspect);
  EXPECT_TRUE(path.has_value()) << name;
  return path.value_or(GeometryPath{});
}

}  // namespace qmd::drawingml::testing
