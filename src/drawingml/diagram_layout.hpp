// The picture that stands for a diagram whose producer saved no drawing of it: its node texts
// laid out as boxes in the diagram's frame (a row of rounded boxes, a row of chevrons, or one box
// over a row), and the group shape that holds a diagram's shapes, whichever way they were made.
// Also the paragraph and run values that a diagram shape's text body holds.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docx_model/drawing_shape.hpp"
#include "json/value.hpp"

namespace qmd::drawingml {

enum class DiagramLayout { list, process, hierarchy };

// {"type": "run", "content": [{"type": "text", "text": text}]}, with "formatting" when given.
json::Value diagram_run_value(std::string text, std::optional<json::Value> formatting = std::nullopt);
// {"type": "paragraph", "formatting": {"alignment": alignment}, "content": runs}.
json::Value diagram_paragraph_value(std::string_view alignment, json::Array runs);

// One node as a filled, outlined box of the given preset holding its text centred. Coordinates
// are EMU, kept exactly as computed (fractions included).
docx::Shape diagram_node_box(std::string text, std::string_view shape_type, double x, double y, double width,
                             double height);

// The boxes of the nodes, in node order, laid out in a frame of `width` by `height` EMU.
std::vector<docx::Shape> diagram_node_boxes(DiagramLayout layout, std::span<const std::string> texts, double width,
                                            double height);

// The rectangle without fill or outline, of the diagram's extent, that holds its shapes (and the
// scene they were taken from, when there is one).
docx::Shape diagram_group_shape(std::vector<docx::Shape> shapes, std::optional<docx::DrawingScene> scene,
                                double width, double height);

}  // namespace qmd::drawingml
