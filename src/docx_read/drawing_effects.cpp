/*
 * Turns the effect elements of a shape's properties and the effectRef of its style into one flat
 * list of effects. Entries come in a fixed order: the effect list in document order, then the
 * effect graph, then the theme reference. The sources add up, so a style's reference is listed
 * even when the shape has effects of its own.
 */
#include "docx_read/drawing_effects.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "docx_read/drawing_color.hpp"
#include "docx_read/drawing_fill.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// DrawingML angles are 60000ths of a degree.

std::optional<double> direction(const XmlElement& e) {
  // A "dir" of 5400000 gives 90 degrees.
  const auto v = usable_number(e, "dir");
  if (!v) return std::nullopt;
  return *v / kAngleUnits;
}

ShapeEffect listed_effect(const XmlElement& e) {
  std::optional<ColorValue> color = read_color(e.children);
  const std::string_view name = local_name(e.name);
  ShapeEffect effect;
  if (name == "glow" || name == "blur" || name == "softEdge") {
    effect.kind = std::string(name);
    effect.blur_radius = usable_number(e, "rad");
    // For blur and softEdge a colour found among the children is dropped.
    if (name == "glow") effect.color = std::move(color);
  } else if (name == "outerShdw" || name == "innerShdw") {
    effect.kind = "shadow";
    effect.color = std::move(color);
    effect.blur_radius = usable_number(e, "blurRad");
    effect.distance = usable_number(e, "dist");
    effect.direction = direction(e);
    // A shadow's size comes from its horizontal scale "sx", a reflection's from its vertical "sy";
    // both stay in thousandths of a percent.
    effect.size = usable_number(e, "sx");
    effect.raw_name = std::string(name);
  } else if (name == "reflection") {
    effect.kind = "reflection";
    effect.blur_radius = usable_number(e, "blurRad");
    effect.distance = usable_number(e, "dist");
    effect.direction = direction(e);
    effect.size = usable_number(e, "sy");
  } else {
    effect.kind = "unknown";
    effect.raw_name = std::string(name);
  }
  return effect;
}

}  // namespace

std::optional<std::vector<ShapeEffect>> read_effects(const XmlElement* properties, const XmlElement* style) {
  std::vector<ShapeEffect> effects;
  if (properties && !properties->children.empty()) {
    if (const XmlElement* list = child_by_local_name(properties->children, "effectLst")) {
      size_t read = 0;
      for (const XmlNode& child : list->children) {
        if (!child.is_element()) continue;
        // Unknown elements count towards the limit too; the 65th element ends the walk.
        if (read++ == kMaxListedEffects) break;
        effects.push_back(listed_effect(child.as_element()));
      }
    }
    if (child_by_local_name(properties->children, "effectDag")) {
      ShapeEffect graph;
      graph.kind = "unknown";
      graph.raw_name = "effectDag";
      effects.push_back(std::move(graph));
    }
  }
  if (style) {
    if (const XmlElement* reference = descendant_by_local_name(*style, "effectRef")) {
      ShapeEffect theme;
      theme.kind = "unknown";
      theme.color = read_color(reference->children);
      // A reference without "idx" still gives an entry, named "effectRef:".
      theme.raw_name = "effectRef:" + std::string(attribute_by_name(*reference, "idx").value_or(""));
      effects.push_back(std::move(theme));
    }
  }
  if (effects.empty()) return std::nullopt;
  return effects;
}

}  // namespace qmd::docx
