// The non-visual properties of a drawing that becomes a shape (title, description, decorative,
// hidden, z-order), copied onto the shape and its scene; and two small tree operations the
// drawing readers share: a bounded search by exact qualified name, and the text of "t" elements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "docx_model/drawing_shape.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Levels below its start that `find_element_by_name` searches.
inline constexpr uint32_t kFindElementMaxDepth = 64;
// Characters of a drawing's title or description kept.
inline constexpr size_t kDrawingTextMaxChars = 4096;

// Gives every shape passing through it a scene of version 1 that mirrors the shape's title,
// description, decorative and hidden values.
void apply_drawing_properties(Shape& shape, const xml::XmlElement& drawing);

// Depth-first pre-order from `element` itself; `depth` is the start's own level.
const xml::XmlElement* find_element_by_name(const xml::XmlElement& element, std::string_view name,
                                            uint32_t depth = 0);

// Appends the text of every "t" element below `element` (any prefix), not looking inside them.
void collect_drawing_text(const xml::XmlElement& element, std::string& out);

}  // namespace qmd::docx
