// The full description of a shape's fill and outline that travels beside the plain colour and
// stroke of its primitive: the caller's values renamed, the non-finite numbers dropped, and only
// picture sources that need no package to resolve.
#pragma once

#include <optional>

#include "build_input/drawing_parts.hpp"
#include "json/value.hpp"

namespace qmd::display_builder {

// None for no fill, and for a fill that gives no key at all.
std::optional<json::Value> shape_fill_paint(const build_input::ShapeFillIn* fill);

// None for no stroke, and for a stroke that gives no key at all.
std::optional<json::Value> shape_stroke_paint(const build_input::ShapeStrokeIn* stroke);

}  // namespace qmd::display_builder
