// The plain outline of a picture or text box (a:ln: width, solid colour, preset dash) and the
// two readers of a line's arrow heads: one limited to the six DrawingML end types, one verbatim.
// Names match only under the exact "a:" prefix here; the full stroke of a shape reads by local
// name elsewhere.
#pragma once

#include <optional>

#include "docx_model/drawing_image.hpp"
#include "docx_model/drawing_paint.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// None without an a:ln, and none for a line that holds an a:noFill: a line switched off is no
// outline at all.
std::optional<ShapeOutline> read_outline(const xml::XmlElement* properties);

LineEnd read_line_end(const xml::XmlElement& element);
StrokeEnd read_stroke_end(const xml::XmlElement& element);

}  // namespace qmd::docx
