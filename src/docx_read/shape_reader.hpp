// One DrawingML shape element (wps:wsp, sp, cxnSp) as a Shape: identity, preset name, size and
// transform, custom or adjusted preset geometry, fills in both grains, outline and stroke,
// effects, and the text box with its body properties. A pure function of the element: no theme,
// no relationships, no failure. Placement in the page is the caller's business.
#pragma once

#include "docx_model/drawing_shape.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

Shape read_drawingml_shape(const xml::XmlElement& shape);

}  // namespace qmd::docx
