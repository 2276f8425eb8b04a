// The DrawingML colour of a colour-bearing element (a solid fill, a gradient stop, a line, a
// shadow), kept as written: a scheme colour stays a name with its modifiers, for whoever paints
// it to resolve against a theme.
#pragma once

#include <optional>

#include "docx_model/run_formatting_colors.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// The colour among `elements`, the children of the colour-bearing element. The kinds are tried
// in a fixed order whatever their order in the part: a:srgbClr, a:schemeClr, a:sysClr,
// a:prstClr, each by its first element. Names match only under the exact "a:" prefix. None when
// no kind gives a colour.
std::optional<ColorValue> read_color(const xml::XmlChildren& elements);

// `color` with the tint, shade, luminance, saturation and alpha modifiers among `elements` (the
// children of its a:srgbClr or a:schemeClr), the first element of each kind deciding.
ColorValue read_color_modifiers(ColorValue color, const xml::XmlChildren& elements);

// The WordprocessingML byte text of a DrawingML tint or shade percentage in thousandths
// (40000 gives "66"): upper-case, at least two digits, not limited to one byte.
std::string drawing_percentage_byte_text(double value);

// DrawingML's whole (100%) in its thousandths of a percent, and its angles' units in a degree.
inline constexpr double kWhole = 100000;
inline constexpr double kAngleUnits = 60000;

}  // namespace qmd::docx
