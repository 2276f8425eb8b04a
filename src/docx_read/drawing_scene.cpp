/*
 * Reads a drawing's XML into a tree of nodes, carrying a matrix and an element counter down the
 * recursion. read_drawing_scene starts with the identity matrix; read_scene_node classifies an
 * element and places a shape, a group or a frame with the matrix of its parent, and a group
 * composes a further matrix for its members before reading them. Stored offsets are therefore
 * already in the outermost coordinates, and the conversion to nested shapes copies them without
 * multiplying again. The counter is shared by the whole drawing, so siblings and descendants draw
 * on one budget.
 */
#include "docx_read/drawing_scene.hpp"

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_read/drawing_effects.hpp"
#include "docx_read/drawing_fill.hpp"
#include "docx_read/shape_reader.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Converting a tree of nodes to shapes stops here; the reader never nests nodes this deep.
constexpr size_t kMaxSceneShapeLevels = 2 * kMaxDrawingSceneLevels;

// The product applies `l` first and `p` second, so a parent stands on the left. With p =
// translate(10, 0) and l = scale(2, 2), the point (1, 0) goes to (2, 0) and then to (12, 0).
SceneMatrix operator*(const SceneMatrix& p, const SceneMatrix& l) {
  return SceneMatrix{p.a * l.a + p.c * l.b,       p.b * l.a + p.d * l.b,       p.a * l.c + p.c * l.d,
                     p.b * l.c + p.d * l.d,       p.a * l.e + p.c * l.f + p.e, p.b * l.e + p.d * l.f + p.f};
}

SceneMatrix translate(double x, double y) { return SceneMatrix{1, 0, 0, 1, x, y}; }
SceneMatrix scale(double sx, double sy) { return SceneMatrix{sx, 0, 0, sy, 0, 0}; }
// A positive angle turns the x axis towards the y axis: 90 degrees sends (1, 0) to (0, 1), which
// is clockwise where y grows downwards.
SceneMatrix rotate(double degrees) {
  const double r = degrees / kDegreesPerRadian;
  return SceneMatrix{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}

// Turned and flipped about the centre of a w by h box placed at (x, y).
SceneMatrix box_placement(double x, double y, double w, double h, double degrees, bool flip_h, bool flip_v) {
  // Read from right to left: the centre goes to the origin, then come the flips, the turn, the way
  // back and the offset. For a 100 by 50 box at (10, 20) turned by 180 degrees, the corner (0, 0)
  // becomes (-50, -25), (50, 25), (100, 50) and lastly (110, 70).
  return translate(x, y) * translate(w / 2, h / 2) * rotate(degrees) * scale(flip_h ? -1 : 1, flip_v ? -1 : 1) *
         translate(-w / 2, -h / 2);
}

double angle_of(double b, double a) { return std::atan2(b, a) * kDegreesPerRadian; }
// True when the determinant a·d - b·c is negative, meaning the map reverses handedness. scale(-1,
// 1) gives 0 > -1, so it mirrors; flipping both axes gives 0 > 1, which is false because that is a
// plain half turn.
bool mirrors(const SceneMatrix& m) { return m.b * m.c > m.a * m.d; }

bool is_flip(const XmlElement* e, std::string_view name) {
  return e && attribute_by_name(*e, name) == std::optional<std::string_view>("1");
}

const XmlElement* child_of(const XmlElement* e, std::string_view local) {
  return e ? child_by_local_name(e->children, local) : nullptr;
}

std::optional<double> usable(const XmlElement* e, std::string_view name) {
  return e ? usable_number(*e, name) : std::nullopt;
}

// The rot attribute counts 60000ths of a degree, so 5400000 gives 90; a missing or unreadable
// value means no turn.
double turn_of(const XmlElement* transform) {
  const auto text = transform ? attribute_by_name(*transform, "rot") : std::nullopt;
  const auto v = text ? parse_leading_number(*text) : std::nullopt;
  return v ? *v / 60000 : 0;
}

std::optional<std::string> attribute_text(const XmlElement& e, std::string_view name) {
  const auto v = attribute_by_name(e, name);
  return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}

const XmlElement* identity_element(const XmlElement& element) {
  if (const XmlElement* own = child_by_local_name(element.children, "cNvPr")) return own;
  for (const XmlNode& node : element.children) {
    if (!node.is_element()) continue;
    const std::string_view local = local_name(node.as_element().name);
    for (std::string_view container :
         {"nvSpPr", "cNvSpPr", "nvPicPr", "nvGrpSpPr", "cNvGrpSpPr", "nvGraphicFramePr"}) {
      // The first container met decides: when it holds no cNvPr the answer is null and later
      // containers are not tried.
      if (local == container) return descendant_by_local_name(node.as_element(), "cNvPr");
    }
  }
  return nullptr;
}

// No kind means the element is not a member, and read_scene_node then drops it with everything
// inside it.
std::optional<std::string> kind_of(const XmlElement& element) {
  const std::string_view local = local_name(element.name);
  if (local == "sp" || local == "wsp" || local == "cxnSp") return "shape";
  if (local == "grpSp" || local == "wgp" || local == "spTree") return "group";
  if (local == "wpc") return "canvas";
  if (local == "pic") return "picture";
  if (local == "contentPart") return "contentPart";
  if (local == "graphicFrame") return descendant_by_local_name(element, "chart") ? "chart" : "graphicFrame";
  return std::nullopt;
}

void place_shape(DrawingSceneNode& node, Shape shape, const SceneMatrix& parent, const XmlElement* transform) {
  const XmlElement* off = child_of(transform, "off");
  const double x = usable(off, "x").value_or(0), y = usable(off, "y").value_or(0);
  const double w = shape.size.width, h = shape.size.height;
  const double own_turn = shape.transform && shape.transform->rotation ? *shape.transform->rotation : 0;
  const bool own_flip_h = shape.transform && shape.transform->flip_h == std::optional<bool>(true);
  const bool own_flip_v = shape.transform && shape.transform->flip_v == std::optional<bool>(true);
  // Width, height, turn and flips come from the shape as read, and the offset from the xfrm. They
  // are taken before the shape's fields are overwritten below; placing the same shape twice would
  // apply the parent twice.
  const SceneMatrix m = parent * box_placement(x, y, w, h, own_turn, own_flip_h, own_flip_v);
  SceneTransform placed;
  placed.offset_x = m.e;
  placed.offset_y = m.f;
  // The lengths of the matrix's columns are its scale along the box's own axes, whatever the turn:
  // an unturned box 100 wide in a group that doubles x comes out 200 wide.
  placed.width = std::fabs(w * std::hypot(m.a, m.b));
  placed.height = std::fabs(h * std::hypot(m.c, m.d));
  // The shape's own turn is added to the parent's angle instead of measuring `m`, where an own
  // horizontal flip would already read as 180 degrees.
  placed.rotation = angle_of(parent.b, parent.a) + own_turn;
  // A mirroring parent and an own horizontal flip cancel each other, hence the inequality; a flip
  // that does not apply is left absent.
  if (mirrors(parent) != own_flip_h) placed.flip_h = true;
  if (own_flip_v) placed.flip_v = true;
  shape.offset = ShapeOffset{m.e, m.f};
  shape.size = ImageSize{*placed.width, *placed.height};
  shape.transform = Transform2D{placed.rotation, placed.flip_h, placed.flip_v};
  node.shape = std::move(shape);
  node.transform = placed;
}

void place_group(DrawingSceneNode& node, const XmlElement& element, const SceneMatrix& parent,
                 const XmlElement* transform, size_t& counter, size_t depth) {
  const XmlElement* off = child_of(transform, "off");
  const XmlElement* ext = child_of(transform, "ext");
  const XmlElement* child_off = child_of(transform, "chOff");
  const XmlElement* child_ext = child_of(transform, "chExt");
  const double x = usable(off, "x").value_or(0), y = usable(off, "y").value_or(0);
  SceneTransform placed;
  // The off point goes through the parent's map alone; the group's own turn and flips enter
  // through the matrix its members get.
  placed.offset_x = parent.a * x + parent.c * y + parent.e;
  placed.offset_y = parent.b * x + parent.d * y + parent.f;
  if (const auto cx = usable(ext, "cx")) placed.width = *cx * std::hypot(parent.a, parent.b);
  if (const auto cy = usable(ext, "cy")) placed.height = *cy * std::hypot(parent.c, parent.d);
  // The child box stays in the group's own units, and absent when missing; compose_group_transform
  // supplies the defaults for the arithmetic.
  placed.child_offset_x = usable(child_off, "x");
  placed.child_offset_y = usable(child_off, "y");
  placed.child_width = usable(child_ext, "cx");
  placed.child_height = usable(child_ext, "cy");
  placed.rotation = angle_of(parent.b, parent.a) + turn_of(transform);
  if (mirrors(parent) != is_flip(transform, "flipH")) placed.flip_h = true;
  if (is_flip(transform, "flipV")) placed.flip_v = true;
  node.transform = placed;

  const XmlElement* properties = child_by_local_name(element.children, "grpSpPr");
  if (!properties) properties = child_by_local_name(element.children, "spPr");
  const XmlElement* style = child_by_local_name(element.children, "style");
  if (auto fill = read_fill_paint(properties, style)) node.fill = std::move(*fill);
  node.effects = read_effects(properties, style);

  // Members are measured in the group's child coordinates, so they need the composed matrix and
  // not `parent`. A member of no known kind or past the limits is left out and the loop goes on.
  const SceneMatrix inner = compose_group_transform(parent, transform);
  std::vector<DrawingSceneNode> children;
  for (const XmlNode& member : element.children) {
    if (!member.is_element()) continue;
    if (auto read = read_scene_node(member.as_element(), inner, counter, depth + 1)) children.push_back(std::move(*read));
  }
  // Set even when nothing was read, so an empty group holds an empty list and not an absent one.
  node.children = std::move(children);
}

std::optional<Shape> node_to_shape(const DrawingSceneNode& node, size_t level) {
  if (level > kMaxSceneShapeLevels) return std::nullopt;
  if (node.kind == std::optional<std::string>("shape")) {
    if (!node.shape) return std::nullopt;
    return *node.shape;
  }
  if (node.kind != std::optional<std::string>("group") && node.kind != std::optional<std::string>("canvas")) {
    return std::nullopt;
  }
  Shape shape;
  shape.type = "shape";
  shape.shape_type = "rect";
  shape.id = node.id;
  shape.name = node.name;
  const SceneTransform t = node.transform ? *node.transform : SceneTransform{};
  // A node without a transform becomes a 0 by 0 rectangle at the origin.
  shape.offset = ShapeOffset{t.offset_x.value_or(0), t.offset_y.value_or(0)};
  shape.size = ImageSize{t.width.value_or(0), t.height.value_or(0)};
  shape.transform = Transform2D{t.rotation, t.flip_h, t.flip_v};
  // The members keep their composed offsets; they are not made relative to this rectangle.
  if (node.children) {
    std::vector<Shape> children;
    for (const DrawingSceneNode& member : *node.children) {
      if (auto converted = node_to_shape(member, level + 1)) children.push_back(std::move(*converted));
    }
    shape.children = std::move(children);
  }
  shape.fill_paint = node.fill;
  shape.effects = node.effects;
  return shape;
}

bool is_content_name(std::string_view local) {
  for (std::string_view known : {"sp", "cxnSp", "wsp", "spTree", "grpSp", "wgp", "wpc"}) {
    if (local == known) return true;
  }
  return false;
}

DrawingSceneNode empty_canvas(std::vector<DrawingSceneNode> children) {
  DrawingSceneNode canvas;
  canvas.kind = "canvas";
  canvas.children = std::move(children);
  return canvas;
}

}  // namespace

const XmlElement* find_transform_element(const XmlChildren& children) {
  // The first container found is final: a grpSpPr without an xfrm gives null even when an spPr or
  // a direct xfrm is there too.
  const XmlElement* found = child_by_local_name(children, "grpSpPr");
  if (!found) found = child_by_local_name(children, "spPr");
  if (!found) found = child_by_local_name(children, "xfrm");
  if (!found) return nullptr;
  if (local_name(found->name) == "xfrm") return found;
  return child_by_local_name(found->children, "xfrm");
}

SceneMatrix compose_group_transform(const SceneMatrix& parent, const XmlElement* transform) {
  if (!transform) return parent;
  const XmlElement* off = child_of(transform, "off");
  const XmlElement* ext = child_of(transform, "ext");
  const XmlElement* child_off = child_of(transform, "chOff");
  const XmlElement* child_ext = child_of(transform, "chExt");
  const double x = usable(off, "x").value_or(0), y = usable(off, "y").value_or(0);
  const double cx = usable(ext, "cx").value_or(1), cy = usable(ext, "cy").value_or(1);
  const double chx = usable(child_off, "x").value_or(0), chy = usable(child_off, "y").value_or(0);
  // Without chExt the child extent equals ext and the scale is 1; a child extent of 0 is replaced
  // by 1 so that the scale below does not divide by zero.
  double chcx = usable(child_ext, "cx").value_or(cx), chcy = usable(child_ext, "cy").value_or(cy);
  if (chcx == 0) chcx = 1;
  if (chcy == 0) chcy = 1;
  // With off (100, 100), ext 200 by 200, chOff (10, 10) and chExt 100 by 100, the child point (60,
  // 60) becomes (50, 50), then (100, 100) at scale 2, then (200, 200) in the parent.
  const SceneMatrix local = box_placement(x, y, cx, cy, turn_of(transform), is_flip(transform, "flipH"),
                                          is_flip(transform, "flipV")) *
                            scale(cx / chcx, cy / chcy) * translate(-chx, -chy);
  return parent * local;
}

std::optional<std::string> scene_relationship_id(const XmlElement& element) {
  // A chart wins over a blip and a blip over a contentPart, wherever they sit in the element; on
  // the one chosen, r:id wins over r:embed.
  const XmlElement* target = descendant_by_local_name(element, "chart");
  if (!target) target = descendant_by_local_name(element, "blip");
  if (!target) target = descendant_by_local_name(element, "contentPart");
  if (!target) return std::nullopt;
  auto id = attribute_value(*target, "r", "id");
  if (!id) id = attribute_value(*target, "r", "embed");
  if (!id) return std::nullopt;
  return std::string(*id);
}

std::optional<DrawingSceneNode> read_scene_node(const XmlElement& element, const SceneMatrix& parent, size_t& counter,
                                                size_t depth) {
  if (depth > kMaxDrawingSceneLevels || counter >= kMaxSceneElements) return std::nullopt;
  // Counted before the kind is known, so a long row of unknown elements uses up the budget too.
  ++counter;
  auto kind = kind_of(element);
  if (!kind) return std::nullopt;
  DrawingSceneNode node;
  if (const XmlElement* identity = identity_element(element)) {
    node.id = attribute_text(*identity, "id");
    node.name = attribute_text(*identity, "name");
  }
  const XmlElement* transform = find_transform_element(element.children);
  if (*kind == "shape") {
    place_shape(node, read_drawingml_shape(element), parent, transform);
  } else if (*kind == "group" || *kind == "canvas") {
    place_group(node, element, parent, transform, counter, depth);
  } else if (*kind == "chart" || *kind == "graphicFrame") {
    // A frame normally has no chOff or chExt, so the composed map has scale 1 and, without turn or
    // flip, takes (0, 0) to the frame's off point. The angle is read from the product, which
    // already holds the frame's own turn.
    const SceneMatrix m = compose_group_transform(parent, transform);
    SceneTransform placed;
    placed.offset_x = m.e;
    placed.offset_y = m.f;
    placed.rotation = angle_of(m.b, m.a);
    if (mirrors(m)) placed.flip_h = true;
    node.transform = placed;
    node.relationship_id = scene_relationship_id(element);
  } else {
    node.relationship_id = scene_relationship_id(element);
  }
  // Moved last, because the branches above still read it.
  node.kind = std::move(kind);
  return node;
}

std::optional<Shape> scene_node_to_shape(const DrawingSceneNode& node) { return node_to_shape(node, 0); }

DrawingScene read_drawing_scene(const XmlElement& element) {
  DrawingScene scene;
  scene.version = 1;
  size_t counter = 0;
  if (is_content_name(local_name(element.name))) {
    auto root = read_scene_node(element, SceneMatrix{}, counter, 0);
    scene.root = root ? std::move(*root) : empty_canvas({});
    return scene;
  }
  std::vector<DrawingSceneNode> nodes;
  for (const XmlNode& child : element.children) {
    if (!child.is_element()) continue;
    if (auto node = read_scene_node(child.as_element(), SceneMatrix{}, counter, 0)) nodes.push_back(std::move(*node));
  }
  // A single member becomes the root itself; none or several are put under a canvas without a
  // transform, so the scene has a root either way.
  if (nodes.size() == 1) scene.root = std::move(nodes.front());
  else scene.root = empty_canvas(std::move(nodes));
  return scene;
}

}  // namespace qmd::docx
