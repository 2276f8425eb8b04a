// The visual effects of a shape: its effect list (glow, blur, soft edge, shadows, reflection),
// its effect graph and its style's theme effect reference, as one list. What is not modelled
// stays in the list as an "unknown" effect with its element's name, so that nothing present is
// silently lost.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "docx_model/drawing_shape.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Effect elements read from one effect list; the rest are ignored.
inline constexpr size_t kMaxListedEffects = 64;

// Absent, never empty, when nothing gives an effect.
std::optional<std::vector<ShapeEffect>> read_effects(const xml::XmlElement* properties, const xml::XmlElement* style);

}  // namespace qmd::docx
