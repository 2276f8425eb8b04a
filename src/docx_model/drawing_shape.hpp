// Shapes, text boxes and grouped drawings: the shape record, its geometry path, text body, body
// properties, effects and offset, and the scene tree of a group or canvas whose nodes hold shapes
// again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "docx_model/boxed.hpp"
#include "docx_model/drawing_image.hpp"
#include "docx_model/drawing_paint.hpp"
#include "json/value.hpp"
#include "base/special_members.hpp"

namespace qmd::docx {

// Path coordinates are fractions of the shape's geometry box (0 left or top, 1 right or bottom).
struct PathMoveTo {
  double x = 0;
  double y = 0;
  friend bool operator==(const PathMoveTo&, const PathMoveTo&) = default;
};

struct PathLineTo {
  double x = 0;
  double y = 0;
  friend bool operator==(const PathLineTo&, const PathLineTo&) = default;
};

struct PathQuadTo {
  double cpx = 0;
  double cpy = 0;
  double x = 0;
  double y = 0;
  friend bool operator==(const PathQuadTo&, const PathQuadTo&) = default;
};

struct PathCubicTo {
  double cp1x = 0;
  double cp1y = 0;
  double cp2x = 0;
  double cp2y = 0;
  double x = 0;
  double y = 0;
  friend bool operator==(const PathCubicTo&, const PathCubicTo&) = default;
};

struct PathClose {
  friend bool operator==(PathClose, PathClose) = default;
};

struct GeometryPathCommand : std::variant<PathMoveTo, PathLineTo, PathQuadTo, PathCubicTo, PathClose> {
  using variant::variant;
};

struct ShapeTextBody {
  std::optional<bool> vertical;
  std::optional<double> rotation;
  std::optional<std::string> anchor;
  std::optional<bool> anchor_center;
  std::optional<std::string> auto_fit;
  std::optional<RelativeRect> margins;
  // The text box's blocks in their JSON form, kept and written back unchanged.
  std::vector<json::Value> content;
  friend bool operator==(const ShapeTextBody&, const ShapeTextBody&) = default;
};
QMD_BOX_MEMBERS_DECLARED(ShapeTextBody);

struct ShapeTextBodyProperties {
  std::optional<std::string> vertical;
  std::optional<double> rotation;
  std::optional<bool> upright;
  std::optional<std::string> anchor;
  std::optional<bool> anchor_center;
  std::optional<double> columns;
  std::optional<double> column_spacing;
  std::optional<std::string> wrap;
  std::optional<std::string> horizontal_overflow;
  std::optional<std::string> vertical_overflow;
  RelativeRect margins;  // always present, each side optional
  std::optional<std::string> auto_fit;
  std::optional<double> font_scale;
  std::optional<double> line_spacing_reduction;
  std::optional<bool> from_word_art;
  std::optional<std::string> preset_text_warp;
  friend bool operator==(const ShapeTextBodyProperties&, const ShapeTextBodyProperties&) = default;
};
QMD_BOX_MEMBERS_DECLARED(ShapeTextBodyProperties);

struct ShapeEffect {
  std::optional<std::string> kind;  // "glow", "blur", "softEdge", "shadow", "reflection", "unknown"
  std::optional<ColorValue> color;
  std::optional<double> opacity;
  std::optional<double> blur_radius;
  std::optional<double> distance;
  std::optional<double> direction;
  std::optional<double> size;
  std::optional<std::string> raw_name;
  friend bool operator==(const ShapeEffect&, const ShapeEffect&) = default;
};

struct ShapeOffset {
  double x = 0;
  double y = 0;
  friend bool operator==(const ShapeOffset&, const ShapeOffset&) = default;
};

struct SceneTransform {
  std::optional<double> offset_x;
  std::optional<double> offset_y;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> child_offset_x;
  std::optional<double> child_offset_y;
  std::optional<double> child_width;
  std::optional<double> child_height;
  std::optional<double> rotation;
  std::optional<bool> flip_h;
  std::optional<bool> flip_v;
  friend bool operator==(const SceneTransform&, const SceneTransform&) = default;
};

// The drawing readers stop descending a drawing after this many levels of groups, canvases and
// shapes together, so a stored scene never nests deeper.
inline constexpr size_t kMaxDrawingSceneLevels = 32;

struct Shape;

struct DrawingSceneNode {
  std::optional<std::string> kind;  // "shape", "group", "canvas", "picture", "chart", ...
  std::optional<std::string> id;
  std::optional<std::string> name;
  OptionalBox<Shape> shape;  // out of line: a shape may hold a scene of its own
  std::optional<std::vector<DrawingSceneNode>> children;
  std::optional<SceneTransform> transform;
  OptionalBox<ShapeFillPaint> fill;
  std::optional<std::vector<ShapeEffect>> effects;
  std::optional<std::string> relationship_id;
  // Defined where Shape is complete: copying or comparing the shape box asks about Shape itself.
  QMD_RECORD_MEMBERS_DECLARED(DrawingSceneNode);
};

struct DrawingScene {
  std::optional<double> version;
  std::optional<DrawingSceneNode> root;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<bool> decorative;
  std::optional<bool> hidden;
  friend bool operator==(const DrawingScene&, const DrawingScene&) = default;
};
QMD_BOX_MEMBERS_DECLARED(DrawingScene);

struct Shape {
  std::string type;        // "shape" from the readers
  std::string shape_type;  // the preset name; "textBox" for a text box
  std::optional<bool> text_box;
  std::optional<std::string> id;
  std::optional<std::string> name;
  ImageSize size;
  std::optional<ShapeOffset> offset;
  OptionalBox<ImagePosition> position;
  std::optional<ImageWrap> wrap;
  std::optional<ShapeFill> fill;
  OptionalBox<ShapeOutline> outline;
  std::optional<Transform2D> transform;
  OptionalBox<ShapeTextBody> text_body;
  std::optional<std::vector<GeometryPathCommand>> geometry_path;
  std::optional<std::vector<Shape>> children;
  std::optional<std::string> custom_geometry;
  OptionalBox<DrawingScene> scene;
  OptionalBox<ShapeFillPaint> fill_paint;
  OptionalBox<ShapeStrokePaint> stroke_paint;
  std::optional<std::vector<ShapeEffect>> effects;
  std::optional<ImagePadding> effect_extent;
  OptionalBox<ShapeTextBodyProperties> text_body_properties;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<bool> decorative;
  std::optional<bool> hidden;
  std::optional<double> relative_height;
  Shape() = default;
  QMD_COPIES_DECLARED(Shape);
  // In the record: it holds a list of itself (story_content.cpp says why).
  friend bool operator==(const Shape&, const Shape&) = default;
};
QMD_BOX_MEMBERS_DECLARED(Shape);

}  // namespace qmd::docx
