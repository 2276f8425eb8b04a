// The pieces a diagram's drawing is rebuilt from: the package path of a diagram part, the node
// texts of its data part, and the shapes of its pre-rendered drawing part with their text. Every
// walk here stops at a fixed depth and count, whatever the parse limits allowed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "docx_model/drawing_shape.hpp"
#include "json/value.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Levels below its start that `find_descendant_shallow` searches.
inline constexpr uint32_t kDiagramSearchMaxDepth = 33;
// Levels below their start that the node, id and text walks visit.
inline constexpr uint32_t kDiagramWalkMaxDepth = 32;
// Nodes kept of a data part, and ids of a drawing part.
inline constexpr size_t kMaxDiagramNodes = 4096;
inline constexpr size_t kMaxDiagramShapeIds = 4096;

struct DiagramNode {
  std::string id;
  std::string text;
  friend bool operator==(const DiagramNode&, const DiagramNode&) = default;
};

// The part path a relationship target names: none for a target with a URI scheme; otherwise
// normalised and put under "word/" unless it is there already.
std::optional<std::string> diagram_part_path(std::string_view target);

// The first descendant (not `element` itself) whose local name is `local`, pre-order, at most
// kDiagramSearchMaxDepth levels down.
const xml::XmlElement* find_descendant_shallow(const xml::XmlElement& element, std::string_view local);

// The nodes of a data part that carry text, in part order, the document node left out.
std::vector<DiagramNode> collect_data_points(const xml::XmlElement& root);

// The shape and connector elements of a drawing part's shape tree by the id of their cNvPr, the
// elements of one id in tree order. The ids are slices of the tree.
using DiagramShapeIds = std::unordered_map<std::string_view, std::vector<const xml::XmlElement*>>;
DiagramShapeIds collect_shape_ids(const xml::XmlElement& tree);

// The shapes of a drawing part's scene, in pre-order: each shape whose id names an element gets
// that element's paragraphs as its text, and a connector without a preset geometry becomes a
// straight one. The shapes inside the scene change too. Producers give every shape of a drawing
// part the same id, so the n-th shape of an id takes the n-th element of that id (the last one
// once they run out), not one element for all.
std::vector<Shape> flatten_scene_shapes(DrawingSceneNode* root, const DiagramShapeIds& ids);

// The paragraphs of a DrawingML text body, those without any run left out.
std::vector<json::Value> read_text_body_paragraphs(const xml::XmlElement* text_body);

// An a:p's children as a paragraph value; none when it holds no run.
std::optional<json::Value> drawingml_paragraph_value(const xml::XmlChildren& children);

}  // namespace qmd::docx
