// Arbitrary XML as the content of a:graphicData (shapes, groups, canvases, custom geometry with
// hostile guide lists) through the graphic reader, the shape and scene readers and the
// picture-fill walk. None may crash or take more than linear time, and what they give must keep
// within its documented bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "docx_model/drawing_shape_json.hpp"
#include "docx_read/drawing_geometry.hpp"
#include "docx_read/drawing_scene.hpp"
#include "docx_read/graphic_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_read/shape_reader.hpp"
#include "drawing_package.hpp"
#include "each_element.hpp"
#include "opc/media.hpp"
#include "registry.hpp"

namespace qmd::fuzz::drawing_shapes_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// The input lands inside a:graphicData. kClose must end these four elements in reverse order, or
// every input would fail to parse and nothing would be tested.
constexpr std::string_view kOpen =
    R"(<w:drawing xmlns:w="urn:w" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:pic="urn:pic" xmlns:wps="urn:wps")"
    R"( xmlns:wpg="urn:wpg" xmlns:wpc="urn:wpc" xmlns:r="urn:r" xmlns:c="urn:c"><wp:anchor><a:graphic><a:graphicData>)";
constexpr std::string_view kClose = "</a:graphicData></a:graphic></wp:anchor></w:drawing>";

// No path is a valid answer, but a path that is given must have commands. The limits on length and
// coordinates apply only when `custom` is set.
void check_path(const std::optional<std::vector<GeometryPathCommand>>& path, bool custom) {
  if (!path) return;
  check(!path->empty());
  if (!custom) return;
  check(path->size() <= kMaxGeometryCommands);
  const auto within = [](double v) { return std::isfinite(v) && std::fabs(v) <= kMaxPathFraction; };
  for (const GeometryPathCommand& c : *path) {
    std::visit(
        [&](const auto& command) {
          using T = std::decay_t<decltype(command)>;
          // The lambda is compiled once for each command type, so if constexpr is needed: under a
          // plain if, a type lacking the members named in the branch would not compile.
          if constexpr (!std::is_same_v<T, PathClose>) check(within(command.x) && within(command.y));
          if constexpr (std::is_same_v<T, PathCubicTo>) check(within(command.cp1x) && within(command.cp2y));
        },
        c);
  }
}

// Returns the number of nodes in the subtree, the node itself included: a root with two children,
// one of which has a child, gives 4. The depth is checked before going down, so the recursion
// stops at the level limit.
size_t check_node(const DrawingSceneNode& node, size_t depth) {
  check(depth <= kMaxDrawingSceneLevels);
  check(node.kind.has_value());
  size_t count = 1;
  if (node.children) {
    for (const DrawingSceneNode& child : *node.children) count += check_node(child, depth + 1);
  }
  return count;
}

}  // namespace

// The content is read twice: first from the top as one graphic, then element by element, so that
// shapes and groups the first reading did not reach are read as well.
int test_one_input(const uint8_t* data, size_t size) {
  static const fuzz_drawing::Package package;
  const std::string xml = std::string(kOpen) + std::string(reinterpret_cast<const char*>(data), size) + std::string(kClose);
  ParseLimits limits;
  ParseBudget budget(limits);
  auto parsed = parse_part_tree(xml, "fuzz.xml", budget);
  if (!parsed.ok() || parsed.value().empty()) return 0;
  const XmlElement& root = parsed.value().root();
  if (auto shape = read_graphic(root.children)) {
    check(shape->type == "shape");
    // Fills are resolved before the shape is written, so the JSON check below covers the resolved
    // pictures too.
    resolve_shape_picture_fills(*shape, package.relationships, package.media.table, 0);
    // The limit is on the total over the whole tree, not on one node's children.
    if (shape->scene && shape->scene->root) check(check_node(*shape->scene->root, 0) <= kMaxSceneElements);
    check(!json::to_json_text(*shape).empty());
  }
  for_each_element(parsed.value(), [](const XmlElement& e) {
    const std::string_view local = local_name(e.name);
    // Only the local name counts, so a:sp and wps:sp are read alike, wherever they stand in the
    // tree.
    if (local == "wsp" || local == "sp" || local == "cxnSp") {
      const Shape shape = read_drawingml_shape(e);
      check(shape.type == "shape");
    }
    if (local == "spPr") check_path(read_custom_geometry(&e), true);
    if (local == "wgp" || local == "grpSp" || local == "wpc") {
      const DrawingScene scene = read_drawing_scene(e);
      // Here a root is required, while a shape from read_graphic may have no scene. The check also
      // guards the dereference on the next line.
      check(scene.root && check_node(*scene.root, 0) <= kMaxSceneElements);
      scene_node_to_shape(*scene.root);
    }
  });
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::drawing_shapes_fuzz
