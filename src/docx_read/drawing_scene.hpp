// Grouped drawings: the members of a group or canvas as a tree of scene nodes whose placement is
// composed down the tree into the outermost drawing's coordinates, and the same tree as nested
// shapes for consumers that only understand shapes. Member count and nesting are bounded, so a
// hostile group costs a fixed amount of work whatever it holds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "docx_model/drawing_shape.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Elements examined per drawing, members or not.
inline constexpr size_t kMaxSceneElements = 4096;

// An affine map (x, y) -> (a·x + c·y + e, b·x + d·y + f).
struct SceneMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// The member's xfrm: under its grpSpPr, else its spPr, else its own xfrm child.
const xml::XmlElement* find_transform_element(const xml::XmlChildren& children);

// The map of the member's child coordinates into the parent's: child offset and extent onto the
// group's box, turned and flipped about its centre, then `parent`.
SceneMatrix compose_group_transform(const SceneMatrix& parent, const xml::XmlElement* transform);

std::optional<std::string> scene_relationship_id(const xml::XmlElement& element);

// `counter` belongs to one drawing and counts every element that reaches the walk.
std::optional<DrawingSceneNode> read_scene_node(const xml::XmlElement& element, const SceneMatrix& parent,
                                                size_t& counter, size_t depth);

// A group or canvas node as a rectangle whose children are its members; a shape node as its
// shape; none for pictures, charts, frames and content parts.
std::optional<Shape> scene_node_to_shape(const DrawingSceneNode& node);

// The scene of a graphic's content element, or of each child of an element of another name.
DrawingScene read_drawing_scene(const xml::XmlElement& element);

}  // namespace qmd::docx
