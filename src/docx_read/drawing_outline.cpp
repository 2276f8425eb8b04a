/*
 * Turns line elements into model values through three separate readers that share no state. The
 * outline reader finds children by their exact prefixed names, and a part whose child is missing
 * keeps its default. The two end readers take the same three attributes and differ in how they
 * treat the type.
 */
#include "docx_read/drawing_outline.hpp"

#include <string>
#include <string_view>

#include "docx_read/drawing_color.hpp"
#include "docx_read/property_values.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {


}  // namespace

std::optional<ShapeOutline> read_outline(const XmlElement* properties) {
  if (!properties || properties->children.empty()) return std::nullopt;
  const XmlElement* line = child_exact(properties->children, "a:ln");
  if (!line || child_exact(line->children, "a:noFill")) return std::nullopt;
  ShapeOutline outline;
  if (auto w = attribute_by_name(*line, "w")) outline.width = parse_leading_number(*w);
  if (const XmlElement* solid = child_exact(line->children, "a:solidFill")) outline.color = read_color(solid->children);
  if (const XmlElement* dash = child_exact(line->children, "a:prstDash")) {
    outline.style = text_of(attribute_by_name(*dash, "val"));
  }
  return outline;
}

LineEnd read_line_end(const XmlElement& element) {
  LineEnd end;
  end.type = "none";
  if (auto type = attribute_by_name(element, "type")) {
    // A type outside this list, or one that is missing, leaves the "none" set above, so end.type
    // is one of these six. Width and length get no such check.
    for (std::string_view known : {"none", "oval", "arrow", "stealth", "diamond", "triangle"}) {
      if (*type == known) end.type = std::string(known);
    }
  }
  end.width = text_of(attribute_by_name(element, "w"));
  end.length = text_of(attribute_by_name(element, "len"));
  return end;
}

StrokeEnd read_stroke_end(const XmlElement& element) {
  return StrokeEnd{text_of(attribute_by_name(element, "type")), text_of(attribute_by_name(element, "w")),
                   text_of(attribute_by_name(element, "len"))};
}

}  // namespace qmd::docx
