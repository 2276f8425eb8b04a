// DrawingML fills in two grains: the plain ShapeFill (none, solid, gradient) and the full
// ShapeFillPaint (every kind, with patterns, tiled or stretched pictures and the style's theme
// fill reference); and the small readers that the other drawing readers share.
//
// The two grains match names differently on purpose: the plain reader and the gradient reader
// know only the exact "a:" names, the paint reader any prefix or none. Nothing here fails: a
// missing or unreadable piece leaves its field absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "docx_model/drawing_image.hpp"
#include "docx_model/drawing_paint.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// The magnitude past which a DrawingML number is not used.
inline constexpr double kDrawingMaxMagnitude = 1e12;
// Levels below its start that `descendant_by_local_name` searches.
inline constexpr uint32_t kDescendantSearchMaxDepth = 32;

// The leading number of the attribute named exactly `name` when it is finite and at most 1e12
// in magnitude; absent otherwise.
std::optional<double> usable_number(const xml::XmlElement& element, std::string_view name);

std::optional<ShapeFill> read_shape_fill(const xml::XmlElement* properties);

// The children of an a:gradFill as a fill of type "gradient" with its gradient.
ShapeFill read_gradient_fill(const xml::XmlChildren& elements);

// The "gs" children of a stop list, in document order, skipping the stops without a colour.
class GradientStopWalk {
 public:
  explicit GradientStopWalk(const xml::XmlChildren* stops) : stops_(stops) {}
  std::optional<GradientStop> next();

 private:
  const xml::XmlChildren* stops_;
  size_t index_ = 0;
};
inline std::optional<GradientStop> next_gradient_stop(GradientStopWalk& walk) { return walk.next(); }

// The fill of `properties` (an spPr), else the fillRef of `style`; none when neither gives one.
std::optional<ShapeFillPaint> read_fill_paint(const xml::XmlElement* properties, const xml::XmlElement* style);

std::vector<PaintStop> paint_stops_from_gradient_stops(const std::vector<GradientStop>& stops);

// l, t, r, b as fractions of the box, each clamped to -10 .. 10.
RelativeRect read_relative_rect(const xml::XmlElement& element);

// "1", "true", "on" and "0", "false", "off" exactly; anything else is absent.
std::optional<bool> optional_boolean_attribute(const xml::XmlElement* element, std::string_view name);

// Depth-first in document order over the descendants of `element`, each child searched before
// its next sibling; branches more than 32 levels down are not searched.
const xml::XmlElement* descendant_by_local_name(const xml::XmlElement& element, std::string_view local);

}  // namespace qmd::docx
