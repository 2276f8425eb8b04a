// The look of every border line the builder draws: the display list's closed set of line styles
// named from a document's border or underline style, the dash array of the dashed ones, and one
// edge of a paragraph's border box.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build_input/paragraph_parts.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

// A name outside the known ones ("single", "nil", "thick", a misspelling) is a solid line; an
// absent name is "single".
display::BorderLineStyle border_style_name(std::optional<std::string_view> style);

// The dash array of the four dashed styles, scaled by the width (at least 1); none for the others.
std::optional<std::vector<display::DisplayNumber>> border_dash_pattern(display::BorderLineStyle style, double width);

// A border line from (x1, y1) to (x2, y2) in the named style (its dashes scaled by `width`),
// drawn for `owner`. It carries no metadata of its own.
display::LinePrimitive border_line(double x1, double y1, double x2, double y2, double width, std::string_view color,
                                   const std::optional<std::string>& style_name, display::BorderOwner owner);

// One line from (x1, y1) to (x2, y2), or nothing for a "nil" or "none" style or a width of 0. The
// line carries no metadata of its own.
void paint_border_edge(std::vector<display::Primitive>& primitives, const build_input::BorderEdgeIn& edge, double x1,
                       double y1, double x2, double y2);

// Both sets present and their top, bottom, left, right and between edges equal; the bar is not
// compared. Adjacent paragraphs with the same box share one.
bool same_border_set(const build_input::ParaBordersIn* a, const build_input::ParaBordersIn* b);

}  // namespace qmd::display_builder
