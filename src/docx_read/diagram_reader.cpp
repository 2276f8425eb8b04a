/*
 * Builds one group shape for a diagram. The data and layout references are resolved to part paths,
 * then the drawing part beside the data part is tried, and boxes made from the data part's node
 * texts are the fallback when that gives no group. The drawing's properties are applied last, to
 * whichever group came out. The DiagramTable serves as part store, warning list and cache of
 * layout classes, and one ParseBudget is passed to each parse.
 */
#include "docx_read/diagram_reader.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.hpp"
#include "docx_read/diagram_nodes.hpp"
#include "docx_read/drawing_fill.hpp"
#include "docx_read/drawing_properties.hpp"
#include "docx_read/drawing_scene.hpp"
#include "xml/xml_reader.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;
using drawingml::DiagramLayout;

namespace {

using Read = Result<std::optional<Shape>, PackageError>;

bool contains_any(std::string_view text, std::initializer_list<std::string_view> keywords) {
  for (std::string_view keyword : keywords) {
    // The keywords are lower-case ASCII; matching them against the text with ASCII letters
    // folded finds what lower-casing the whole text would, since no other character lower-cases
    // into one of their letters.
    const auto found = std::search(text.begin(), text.end(), keyword.begin(), keyword.end(),
                                   [](char a, char b) { return ascii_lower(a) == b; });
    if (found != text.end()) return true;
  }
  return false;
}

// None when the attribute is missing, when its id has no relationship, or when the target carries
// a URI scheme. Callers treat these alike, as a part that is not there.
std::optional<std::string> part_path(const XmlElement& rel_ids, std::string_view attribute,
                                     const RelationshipMap& relationships) {
  const auto id = attribute_value(rel_ids, "r", attribute);
  const Relationship* relationship = id ? relationships.find(*id) : nullptr;
  if (!relationship) return std::nullopt;
  return diagram_part_path(relationship->target);
}

// The drawing part saved beside a data part "dataN.xml": "drawingN.xml" in the same folder, else
// the first part of that name in any letter case anywhere among the diagram parts.
const SharedBytes* find_drawing_part(std::string_view data_path, DiagramTable& diagrams) {
  const size_t slash = data_path.rfind('/');
  if (slash == std::string_view::npos) return nullptr;
  const std::string_view folder = data_path.substr(0, slash);
  const std::string file = ascii_lowered(data_path.substr(slash + 1));
  constexpr std::string_view kPrefix = "data", kSuffix = ".xml";
  // The size test demands at least one character between prefix and suffix, so "data.xml" is
  // turned down, and it keeps the length computed below from wrapping around.
  if (file.size() <= kPrefix.size() + kSuffix.size() || !file.starts_with(kPrefix) || !file.ends_with(kSuffix)) {
    return nullptr;
  }
  // For "word/diagrams/data12.xml" the slash is at 13, so the digits start at 13 + 1 + 4 = 18 and
  // run for 10 - 4 - 4 = 2 characters: "12". The name looked up is then
  // "word/diagrams/drawing12.xml". Lower-casing ASCII keeps the length, so sizes taken from `file`
  // fit data_path.
  const std::string_view digits = data_path.substr(slash + 1 + kPrefix.size(),
                                                   file.size() - kPrefix.size() - kSuffix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return nullptr;
  const std::string name = std::string(folder) + "/drawing" + std::string(digits) + ".xml";
  if (const SharedBytes* exact = diagrams.find_shared(name)) return exact;
  return diagrams.find_by_file_name("drawing" + std::string(digits) + ".xml");
}

// The group of the drawing part's shapes; none when the part gives no shape.
Read read_drawing_part(const SharedBytes& bytes, double width, double height, ParseBudget& budget) {
  QMD_TRY_ASSIGN(XmlDocument tree, parse_xml_part(XmlSource(bytes), kDiagramDrawingPartName, budget));
  if (tree.empty()) return std::optional<Shape>();
  const XmlElement& root = tree.front();
  // When the root is not an spTree and has no such child, the root itself is read as the shape
  // tree.
  const XmlElement* shape_tree = &root;
  if (!same_name(local_name(root.name), "spTree")) {
    if (const XmlElement* child = child_by_local_name(root.children, "spTree")) shape_tree = child;
  }
  DrawingScene scene = read_drawing_scene(*shape_tree);
  const DiagramShapeIds ids = collect_shape_ids(*shape_tree);
  // This has to run while `tree` is alive, as ids points into it, and before the scene is moved
  // into the group, as it also writes the texts and connectors into the scene's shapes.
  std::vector<Shape> shapes = flatten_scene_shapes(scene.root ? &*scene.root : nullptr, ids);
  if (shapes.empty()) return std::optional<Shape>();
  return std::optional<Shape>(drawingml::diagram_group_shape(std::move(shapes), std::move(scene), width, height));
}

std::optional<DiagramLayout> layout_class(const std::string& path, const std::string& bytes,
                                          DiagramTable& diagrams) {
  // A cached none counts as known too, so an unsupported layout is not searched again for the next
  // diagram that names it.
  if (auto known = diagrams.layout_classes.find(path); known != diagrams.layout_classes.end()) return known->second;
  const auto layout = classify_diagram_layout(bytes);
  diagrams.layout_classes.emplace(path, layout);
  return layout;
}

// Boxes of the data part's node texts; none without a layout a fallback stands for or without
// nodes.
Read read_fallback(const std::optional<std::string>& data_path, const std::optional<std::string>& layout_path,
                   double width, double height, ParseBudget& budget, DiagramTable& diagrams) {
  // The data part is checked before the layout, so a diagram lacking both adds just the warning
  // about data. A data part that is present but gives no nodes ends in none without a warning.
  const SharedBytes* data = data_path ? diagrams.find_shared(*data_path) : nullptr;
  if (!data) {
    diagrams.warnings.emplace_back(kDiagramWithoutDataWarning);
    return std::optional<Shape>();
  }
  const std::string* layout_bytes = layout_path ? diagrams.find(*layout_path) : nullptr;
  const auto layout = layout_bytes ? layout_class(*layout_path, *layout_bytes, diagrams) : std::nullopt;
  if (!layout) {
    diagrams.warnings.emplace_back(kDiagramLayoutUnsupportedWarning);
    return std::optional<Shape>();
  }
  QMD_TRY_ASSIGN(XmlDocument tree, parse_xml_part(XmlSource(*data), kDiagramDataPartName, budget));
  if (tree.empty()) return std::optional<Shape>();
  const std::vector<DiagramNode> nodes = collect_data_points(tree.front());
  if (nodes.empty()) return std::optional<Shape>();
  std::vector<std::string> texts;
  texts.reserve(nodes.size());
  for (const DiagramNode& node : nodes) texts.push_back(node.text);
  return std::optional<Shape>(drawingml::diagram_group_shape(
      drawingml::diagram_node_boxes(*layout, texts, width, height), std::nullopt, width, height));
}

}  // namespace

std::optional<DiagramLayout> classify_diagram_layout(std::string_view layout_text) {
  // The order of the tests decides mixed texts. One with both "cycle" and "process" gives none,
  // because the unsupported kinds are ruled out first, and one with both "process" and "list"
  // gives process. The words match anywhere in the text, also inside longer words.
  if (contains_any(layout_text, {"cycle", "matrix", "pyramid", "radial", "venn", "target", "gear"})) {
    return std::nullopt;
  }
  if (contains_any(layout_text, {"hierarchy", "organization chart", "org chart", "orgchart"})) {
    return DiagramLayout::hierarchy;
  }
  if (contains_any(layout_text, {"chevron", "process"})) return DiagramLayout::process;
  if (contains_any(layout_text, {"basic list", "basiclist", "list"})) return DiagramLayout::list;
  return std::nullopt;
}

Result<std::optional<Shape>, PackageError> read_diagram(const XmlElement& drawing, const XmlElement& rel_ids,
                                                        const RelationshipMap& relationships, ParseBudget& budget,
                                                        DiagramTable& diagrams) {
  const std::optional<std::string> data_path = part_path(rel_ids, "dm", relationships);
  const std::optional<std::string> layout_path = part_path(rel_ids, "lo", relationships);
  // Without an extent, or with a value that is not usable, the size stays 0.
  double width = 0, height = 0;
  if (const XmlElement* extent = find_descendant_shallow(drawing, "extent")) {
    width = usable_number(*extent, "cx").value_or(0);
    height = usable_number(*extent, "cy").value_or(0);
  }
  std::optional<Shape> group;
  if (const SharedBytes* part = data_path ? find_drawing_part(*data_path, diagrams) : nullptr) {
    // A drawing part that fails to parse fails the whole read; the fallback is for a part that is
    // missing or gives no shape.
    QMD_TRY_ASSIGN(group, read_drawing_part(*part, width, height, budget));
  }
  if (!group) {
    QMD_TRY_ASSIGN(group, read_fallback(data_path, layout_path, width, height, budget, diagrams));
  }
  if (group) apply_drawing_properties(*group, drawing);
  return group;
}

}  // namespace qmd::docx
