// The small records inside shape, image and line primitives: path commands, stroke, transform,
// crop, and the named values of lines (border line style, role, border owner).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/special_members.hpp"
#include "display_list/display_number.hpp"

namespace qmd::display {

// Path coordinates are page pixels, in the space of the shape's own box, not relative to it.
struct ShapeMove {
  DisplayNumber x, y;
  friend bool operator==(const ShapeMove&, const ShapeMove&) = default;
};
struct ShapeLine {
  DisplayNumber x, y;
  friend bool operator==(const ShapeLine&, const ShapeLine&) = default;
};
struct ShapeQuad {
  DisplayNumber cpx, cpy, x, y;
  friend bool operator==(const ShapeQuad&, const ShapeQuad&) = default;
};
struct ShapeCubic {
  DisplayNumber cp1x, cp1y, cp2x, cp2y, x, y;
  friend bool operator==(const ShapeCubic&, const ShapeCubic&) = default;
};
struct ShapeClose {
  friend bool operator==(const ShapeClose&, const ShapeClose&) = default;
};

// One command of a shape's path, tagged by "type".
struct ShapePathCommand : std::variant<ShapeMove, ShapeLine, ShapeQuad, ShapeCubic, ShapeClose> {
  QMD_UNION_MEMBERS_DECLARED(ShapePathCommand);
};

struct ShapeStrokePrimitive {
  std::string color;
  DisplayNumber width;
  std::optional<std::string> dash;  // the name of a dash style
  friend bool operator==(const ShapeStrokePrimitive&, const ShapeStrokePrimitive&) = default;
};

struct ShapeTransformPrimitive {
  OptionalNumber rotation;  // degrees, positive turning clockwise
  bool flipH = false;
  bool flipV = false;
  friend bool operator==(const ShapeTransformPrimitive&, const ShapeTransformPrimitive&) = default;
};

// The fraction of the decoded image cut away at each side; 0 cuts nothing.
struct Crop {
  DisplayNumber top, right, bottom, left;
  friend bool operator==(const Crop&, const Crop&) = default;
};

enum class BorderLineStyle : uint8_t {
  solid, double_, dotted, dashed, dashDot, dashDotDot, triple, thinThick, thickThin, wave, doubleWave,
  groove, ridge, inset, outset
};

enum class LineRole : uint8_t { border, table_border, table_cut, separator };

enum class BorderOwner : uint8_t { cell, fragment, paragraph, textBox };

}  // namespace qmd::display
