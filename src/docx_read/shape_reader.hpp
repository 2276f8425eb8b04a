// One DrawingML shape element (wps:wsp, sp, cxnSp) as a Shape: identity, preset name, size and
// transform, custom or adjusted preset geometry, fills in both grains, outline and stroke,
// effects, and the text box with its body properties. A pure function of the element: no theme,
// no relationships, no failure. Placement in the page is the caller's business.
#pragma once

#include "docx_model/drawing_shape.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

Shape read_drawingml_shape(const xml::XmlElement& shape);

// How the flags of a bodyPr (upright, anchorCtr, fromWordArt) read: as optional booleans, or
// true only when written exactly "1" (the text box of a paragraph's run) and absent otherwise.
enum class BodyFlags { optional_boolean, exactly_one };

// Every body property of a bodyPr; the margins record is always there, its sides optional.
ShapeTextBodyProperties read_body_properties(const xml::XmlElement& body, BodyFlags flags);

// The text body a layout needs of those properties, without content.
ShapeTextBody text_body_from(const ShapeTextBodyProperties& properties);

}  // namespace qmd::docx
