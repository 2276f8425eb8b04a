// The path of a DrawingML preset shape: the prst name, its adjust values (guide values divided
// by 100000) and the shape's width-to-height ratio give one path in the unit square of the box,
// or no geometry for a name that has none.
#pragma once

#include <optional>
#include <string_view>

#include "drawingml/preset_frame.hpp"

namespace qmd::drawingml {

// Names are matched exactly, letter case included; an unknown name gives nothing. Never fails.
std::optional<GeometryPath> preset_geometry(std::string_view name, const AdjustValues& values, double aspect);

}  // namespace qmd::drawingml
