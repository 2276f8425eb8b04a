/*
 * Turns the parsed XML of a diagram into plain values along two separate paths. For a data part,
 * one walk gathers the points that carry text. For a drawing part, the caller first indexes the
 * shape elements by id and then flattens the scene with that index, which pairs scene shapes with
 * XML elements and hands over text and connector geometry. The index holds pointers and string
 * slices into the XML tree, so the tree has to stay alive and unchanged until the flattening is
 * done.
 */
#include "docx_read/diagram_nodes.hpp"

#include <utility>

#include "base/unicode.hpp"
#include "docx_model/text_formatting.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "docx_read/drawing_color.hpp"
#include "docx_read/drawing_fill.hpp"
#include "drawingml/diagram_layout.hpp"
#include "drawingml/preset_geometry.hpp"
#include "opc/part_path.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// Pre-order over `root` and its descendants down to `max_depth` levels below it. `visit` is
// given each element and its level and returns false to end the walk.
template <class Visit>
void walk_elements(const XmlElement& root, uint32_t max_depth, Visit&& visit) {
  struct Frame {
    const XmlElement* element;
    uint32_t depth;
  };
  std::vector<Frame> pending{{&root, 0}};
  while (!pending.empty()) {
    const Frame f = pending.back();
    pending.pop_back();
    if (!visit(*f.element, f.depth)) return;
    // An element at max_depth is still visited and only its children are left out, so levels 0 to
    // max_depth inclusive are seen.
    if (f.depth >= max_depth) continue;
    // Children are pushed in reverse because the stack gives back the last one first: for a, b, c
    // the push order c, b, a makes a the next element visited, with its subtree before b.
    for (auto it = f.element->children.rbegin(); it != f.element->children.rend(); ++it) {
      if (it->is_element()) pending.push_back({&it->as_element(), f.depth + 1});
    }
  }
}

bool holds_only_text(const XmlElement& element) {
  for (const XmlNode& child : element.children) {
    if (child.is_element()) return false;
  }
  return true;
}

// A node's text: its "t" elements that hold text alone, a "t" holding elements giving nothing of
// its own.
std::string node_point_text(const XmlElement& point) {
  std::string text;
  walk_elements(point, kDiagramWalkMaxDepth, [&](const XmlElement& e, uint32_t) {
    // The walk goes on into a "t" that was passed over, so an inner one still counts: a "t"
    // holding "ab" and an inner "t" with "c" gives "c".
    if (same_name(local_name(e.name), "t") && holds_only_text(e)) element_text(e, text);
    return true;
  });
  return text;
}

// A DrawingML run's text: every "t" below it, each with all of its text.
std::string run_text(const XmlElement& run) {
  std::string text;
  walk_elements(run, kDiagramWalkMaxDepth, [&](const XmlElement& e, uint32_t depth) {
    if (depth > 0 && same_name(local_name(e.name), "t")) element_text(e, text);
    return true;
  });
  return text;
}

std::optional<std::string> node_typeface(const XmlElement& properties, std::string_view local) {
  const XmlElement* font = child_by_local_name(properties.children, local);
  const auto typeface = font ? attribute_by_name(*font, "typeface") : std::nullopt;
  return typeface ? std::optional<std::string>(*typeface) : std::nullopt;
}

// The run properties that a diagram's text keeps; none when the run states none of them. A
// solid fill counts even when no colour is read from it.
std::optional<json::Value> run_formatting_value(const XmlElement* properties) {
  if (!properties) return std::nullopt;
  TextFormatting formatting;
  bool any = false;
  // Bold and italic are recorded for the exact value "1" alone; a run that states nothing but
  // b="0" ends up with no formatting value.
  if (attribute_by_name(*properties, "b") == std::optional<std::string_view>("1")) {
    formatting.bold = true;
    any = true;
  }
  if (attribute_by_name(*properties, "i") == std::optional<std::string_view>("1")) {
    formatting.italic = true;
    any = true;
  }
  // An sz of 1800 is 18 points and becomes 1800 / 50 = 36 half-points.
  if (auto size = usable_number(*properties, "sz")) {
    // Hundredths of a point to the half-points of run formatting.
    formatting.font_size = *size / 50;
    any = true;
  }
  FontFamily family;
  family.ascii = node_typeface(*properties, "latin");
  // The latin font fills both slots, which is why the test below need not look at h_ansi.
  family.h_ansi = family.ascii;
  family.east_asia = node_typeface(*properties, "ea");
  family.cs = node_typeface(*properties, "cs");
  if (family.ascii || family.east_asia || family.cs) {
    formatting.font_family = std::move(family);
    any = true;
  }
  if (auto lang = attribute_by_name(*properties, "lang")) {
    RunLanguage language;
    language.latin = std::string(*lang);
    formatting.language = std::move(language);
    any = true;
  }
  if (const XmlElement* fill = child_exact(properties->children, "a:solidFill")) {
    if (auto color = read_color(fill->children)) formatting.color = std::move(*color);
    any = true;
  }
  if (!any) return std::nullopt;
  return json::to_json_value(formatting);
}

// A missing pPr, a missing algn and a value not listed here all end at "left".
std::string_view paragraph_alignment(const xml::XmlChildren& children) {
  const XmlElement* properties = child_by_local_name(children, "pPr");
  const auto align = properties ? attribute_by_name(*properties, "algn") : std::nullopt;
  if (align == std::optional<std::string_view>("r")) return "right";
  if (align == std::optional<std::string_view>("just")) return "both";
  if (align == std::optional<std::string_view>("ctr")) return "center";
  return "left";
}

// What an element gives the shapes that name it, learnt once however many shapes do: their text
// body (shared between them) and whether they become straight connectors.
struct ElementLook {
  OptionalBox<ShapeTextBody> text_body;
  bool straight_connector = false;
};
using ElementLooks = std::unordered_map<const XmlElement*, ElementLook>;

const ElementLook& look_at(const XmlElement& element, ElementLooks& looks) {
  // A known address keeps its entry and returns at once, so an element's body is read a single
  // time. The returned reference survives later insertions, since an unordered_map does not move
  // its values when it rehashes.
  auto [at, added] = looks.try_emplace(&element);
  if (!added) return at->second;
  ElementLook& look = at->second;
  look.straight_connector =
      same_name(local_name(element.name), "cxnSp") && !find_descendant_shallow(element, "prstGeom");
  std::vector<json::Value> paragraphs = read_text_body_paragraphs(child_by_local_name(element.children, "txBody"));
  // Without paragraphs text_body stays unset, and flatten_node then leaves the shape's own text in
  // place.
  if (!paragraphs.empty()) {
    ShapeTextBody body;
    body.content = std::move(paragraphs);
    look.text_body = std::move(body);
  }
  return look;
}

// State of one flattening, passed by reference through the recursion. The counts in `taken` must
// span the whole scene, because they decide which element the next shape of an id gets.
struct Flattening {
  const DiagramShapeIds& ids;
  std::unordered_map<std::string_view, size_t> taken;  // shapes of each id met so far
  ElementLooks looks;
  std::vector<Shape> shapes;
};

const XmlElement* element_of(const std::string& id, Flattening& f) {
  auto found = f.ids.find(id);
  if (found == f.ids.end() || found->second.empty()) return nullptr;
  const std::vector<const XmlElement*>& elements = found->second;
  // Reads the count, then raises it. With two elements under one id, the first shape gets
  // elements[0], the second elements[1], and a third finds n = 2 and takes the last, elements[1]
  // again. The key is found->first, a slice of the tree, so that it does not depend on the
  // lifetime of the shape's string.
  const size_t n = f.taken[found->first]++;
  return n < elements.size() ? elements[n] : elements.back();
}

void flatten_node(DrawingSceneNode& node, Flattening& f, size_t level) {
  // The scene reader nests no deeper; a scene from elsewhere is cut here all the same.
  if (level > kMaxDrawingSceneLevels + 1) return;
  if (node.kind == std::optional<std::string>("shape") && node.shape) {
    // A reference, so the edits land in the scene itself; the copy pushed below carries the same
    // changes.
    Shape& shape = *node.shape;
    if (shape.id) {
      if (const XmlElement* element = element_of(*shape.id, f)) {
        const ElementLook& look = look_at(*element, f.looks);
        if (look.straight_connector) {
          shape.shape_type = "straightConnector1";
          shape.geometry_path = drawingml::preset_geometry("straightConnector1", {}, 1);
        }
        if (look.text_body) shape.text_body = look.text_body;
      }
    }
    f.shapes.push_back(shape);
  }
  if (!node.children) return;
  // Children follow their parent in order, the same pre-order in which collect_shape_ids lists
  // elements. Another order would pair the n-th shape of an id with the wrong element.
  for (DrawingSceneNode& child : *node.children) flatten_node(child, f, level + 1);
}

}  // namespace

std::optional<std::string> diagram_part_path(std::string_view target) {
  if (opc::uri_scheme(target)) return std::nullopt;
  std::string path = opc::normalise_part_path(target);
  if (path.starts_with("word/")) return path;
  // A target like "diagrams/data1.xml" is relative to the main document's folder and becomes
  // "word/diagrams/data1.xml".
  return opc::normalise_part_path("word/" + path);
}

const XmlElement* find_descendant_shallow(const XmlElement& element, std::string_view local) {
  // A child stands one level below `element`; find_descendant counts down from its own limit.
  constexpr uint32_t child_level = kFindDescendantMaxDepth - kDiagramSearchMaxDepth + 1;
  // Each child starts 32 levels short of find_descendant's limit, so the deepest element looked at
  // lies 33 levels below `element`. Starting from the children also keeps `element` itself from
  // matching.
  for (const XmlNode& child : element.children) {
    if (!child.is_element()) continue;
    if (const XmlElement* found = find_descendant(child.as_element(), local, child_level)) return found;
  }
  return nullptr;
}

std::vector<DiagramNode> collect_data_points(const XmlElement& root) {
  std::vector<DiagramNode> nodes;
  walk_elements(root, kDiagramWalkMaxDepth, [&](const XmlElement& e, uint32_t) {
    if (nodes.size() >= kMaxDiagramNodes) return false;
    if (!same_name(local_name(e.name), "pt")) return true;
    const std::string text = node_point_text(e);
    const std::string_view trimmed = trim_unicode_white_space(text);
    // Returning true skips this point but still walks its children; false would end the whole
    // walk.
    if (trimmed.empty() || attribute_by_name(e, "type") == std::optional<std::string_view>("doc")) return true;
    const auto model_id = attribute_by_name(e, "modelId");
    // A point without a modelId is named by its position among the nodes kept so far, so as the
    // third node kept it gets "2".
    nodes.push_back(DiagramNode{model_id ? std::string(*model_id) : std::to_string(nodes.size()), std::string(trimmed)});
    return true;
  });
  return nodes;
}

DiagramShapeIds collect_shape_ids(const XmlElement& tree) {
  DiagramShapeIds ids;
  walk_elements(tree, kDiagramWalkMaxDepth, [&](const XmlElement& e, uint32_t) {
    const std::string_view local = local_name(e.name);
    if (same_name(local, "sp") || same_name(local, "cxnSp")) {
      const XmlElement* properties = find_descendant_shallow(e, "cNvPr");
      if (auto id = properties ? attribute_by_name(*properties, "id") : std::nullopt) ids[*id].push_back(&e);
    }
    // The limit counts distinct ids, so elements that repeat an id add nothing towards it.
    return ids.size() < kMaxDiagramShapeIds;
  });
  return ids;
}

std::vector<Shape> flatten_scene_shapes(DrawingSceneNode* root, const DiagramShapeIds& ids) {
  if (!root) return {};
  Flattening f{ids, {}, {}, {}};
  flatten_node(*root, f, 0);
  // The explicit move is needed because a member of a local is not moved implicitly on return;
  // without it the vector would be copied.
  return std::move(f.shapes);
}

std::vector<json::Value> read_text_body_paragraphs(const XmlElement* text_body) {
  std::vector<json::Value> paragraphs;
  if (!text_body) return paragraphs;
  for (const XmlNode& child : text_body->children) {
    if (!child.is_element() || !same_name(local_name(child.as_element().name), "p")) continue;
    if (auto paragraph = drawingml_paragraph_value(child.as_element().children)) {
      paragraphs.push_back(std::move(*paragraph));
    }
  }
  return paragraphs;
}

std::optional<json::Value> drawingml_paragraph_value(const XmlChildren& children) {
  json::Array runs;
  for (const XmlNode& child : children) {
    if (!child.is_element()) continue;
    const XmlElement& e = child.as_element();
    const std::string_view local = local_name(e.name);
    if (same_name(local, "br")) {
      // A break is a run of its own without formatting, so a paragraph holding just a break still
      // counts as having a run.
      runs.push_back(drawingml::diagram_run_value("\n"));
    } else if (same_name(local, "r") || same_name(local, "fld")) {
      std::string text = run_text(e);
      if (text.empty()) continue;
      runs.push_back(
          drawingml::diagram_run_value(std::move(text), run_formatting_value(child_by_local_name(e.children, "rPr"))));
    }
  }
  if (runs.empty()) return std::nullopt;
  return drawingml::diagram_paragraph_value(paragraph_alignment(children), std::move(runs));
}

}  // namespace qmd::docx
