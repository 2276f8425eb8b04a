// The path commands a preset rule emits, until the model's drawing records carry them.
#pragma once

#include <variant>

namespace qmd::drawingml {

struct PathMove {
  // Equality compares the doubles exactly, with no tolerance, so a command holding a NaN is
  // unequal even to itself.
  double x = 0, y = 0;
  friend bool operator==(const PathMove&, const PathMove&) = default;
};
struct PathLine {
  double x = 0, y = 0;
  friend bool operator==(const PathLine&, const PathLine&) = default;
};
struct PathQuad {
  double cpx = 0, cpy = 0, x = 0, y = 0;
  friend bool operator==(const PathQuad&, const PathQuad&) = default;
};
struct PathCubic {
  double cp1x = 0, cp1y = 0, cp2x = 0, cp2y = 0, x = 0, y = 0;
  friend bool operator==(const PathCubic&, const PathCubic&) = default;
};
struct PathClose {
  // With no fields to compare, two closes are equal in every case.
  friend bool operator==(const PathClose&, const PathClose&) = default;
};

// The inherited constructors let a PathLine or any other alternative convert straight to a
// command. A default-constructed command holds the first alternative, a PathMove to (0, 0).
struct GeometryPathCommand : std::variant<PathMove, PathLine, PathQuad, PathCubic, PathClose> {
  using variant::variant;
};

}  // namespace qmd::drawingml
