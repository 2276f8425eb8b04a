/*
 * Fills a shape's title, description, flags and z-order from the first wp:docPr, a:cNvPr and
 * wp:anchor found inside a drawing, then mirrors four of those values into the shape's scene. The
 * lookups go through the bounded recursive search, which gives null past its depth limit, so an
 * element nested too deeply reads as a missing one. The text collector is independent of them and
 * walks with its own stack, without a depth limit.
 */
#include "docx_read/drawing_properties.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "docx_read/property_values.hpp"
#include "docx_read/vml_values.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {


// The docPr attribute when it exists, else cNvPr's: an empty docPr value is final.
std::optional<std::string> drawing_text(const XmlElement* doc_pr, const XmlElement* c_nv_pr, std::string_view name) {
  std::optional<std::string_view> v = doc_pr ? attribute_by_name(*doc_pr, name) : std::nullopt;
  if (!v && c_nv_pr) v = attribute_by_name(*c_nv_pr, name);
  if (!v || v->empty()) return std::nullopt;
  return std::string(first_chars(*v, kDrawingTextMaxChars));
}

// The whole text as a decimal number, white space around it refused.
std::optional<double> whole_float(std::string_view text) {
  if (text.empty() || trim_white_space(text).size() != text.size()) return std::nullopt;
  return vml_decimal(text);
}

}  // namespace

void apply_drawing_properties(Shape& shape, const XmlElement& drawing) {
  const XmlElement* doc_pr = find_element_by_name(drawing, "wp:docPr");
  const XmlElement* c_nv_pr = find_element_by_name(drawing, "a:cNvPr");
  // Values found here replace the shape's; an absent or empty one leaves what the shape already
  // had. The flags below work the same way: they are set to true and never written back to false.
  if (auto title = drawing_text(doc_pr, c_nv_pr, "title")) shape.title = std::move(title);
  if (auto description = drawing_text(doc_pr, c_nv_pr, "descr")) shape.description = std::move(description);
  const bool decorative = (doc_pr && attribute_by_name(*doc_pr, "decorative") == "1") ||
                          find_element_by_name(drawing, "adec:decorative");
  if (decorative) shape.decorative = true;
  const bool hidden = (doc_pr && attribute_by_name(*doc_pr, "hidden") == "1") ||
                      (c_nv_pr && attribute_by_name(*c_nv_pr, "hidden") == "1");
  if (hidden) shape.hidden = true;
  if (const XmlElement* anchor = find_element_by_name(drawing, "wp:anchor")) {
    if (auto v = attribute_by_name(*anchor, "relativeHeight")) {
      // A value such as " 7" is refused for its leading space, and the shape then keeps the
      // z-order it came with.
      if (auto z = whole_float(*v)) shape.relative_height = z;
    }
  }
  // Starting from the existing scene keeps its other members, such as a root read earlier. The
  // copies come after the updates above, so they carry the final values.
  DrawingScene scene = shape.scene ? *shape.scene : DrawingScene{};
  scene.version = 1;
  scene.title = shape.title;
  scene.description = shape.description;
  scene.decorative = shape.decorative;
  scene.hidden = shape.hidden;
  shape.scene = std::move(scene);
}

const XmlElement* find_element_by_name(const XmlElement& element, std::string_view name, uint32_t depth) {
  // With the default start at level 0, elements down to level 64 are compared and a match at level
  // 65 is not seen.
  if (depth > kFindElementMaxDepth) return nullptr;
  if (same_name(element.name, name)) return &element;
  for (const XmlNode& child : element.children) {
    if (!child.is_element()) continue;
    if (const XmlElement* found = find_element_by_name(child.as_element(), name, depth + 1)) return found;
  }
  return nullptr;
}

void collect_drawing_text(const XmlElement& element, std::string& out) {
  // An explicit stack: the tree's depth is the caller's limit to choose, not this walk's.
  struct Level {
    const XmlChildren* children;
    size_t next;
  };
  std::vector<Level> stack{{&element.children, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.children->size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before any push, because push_back may reallocate the stack and leave
    // `level` dangling.
    const XmlNode& node = (*level.children)[level.next++];
    if (!node.is_element()) continue;
    const XmlElement& child = node.as_element();
    if (same_name(local_name(child.name), "t")) {
      for (const XmlNode& text : child.children) {
        if (!text.is_element()) out.append(text.text());
      }
    } else {
      stack.push_back(Level{&child.children, 0});
    }
  }
}

}  // namespace qmd::docx
