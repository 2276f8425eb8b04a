// A diagram placed in a drawing (a reference to its data, layout and drawing parts) as one group
// shape: the shapes its producer pre-rendered into a drawing part when there is one, else boxes
// of its node texts laid out as a list, a process or a hierarchy, as its layout suggests.
#pragma once

#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "docx_model/drawing_shape.hpp"
#include "docx_read/diagram_parts.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

inline constexpr std::string_view kDiagramWithoutDataWarning =
    "SmartArt diagram was skipped: no diagram data part was found.";
inline constexpr std::string_view kDiagramLayoutUnsupportedWarning =
    "SmartArt diagram fallback was skipped: layout is not one of basic list, process, or hierarchy.";

// The part names that the parts of a diagram are parsed under, in failures.
inline constexpr std::string_view kDiagramDrawingPartName = "SmartArt drawing";
inline constexpr std::string_view kDiagramDataPartName = "SmartArt data";

// The layout a layout part's text asks for; none for the kinds no fallback stands for
// (cycles, matrices, pyramids and the like) and for a text that names no known kind.
std::optional<drawingml::DiagramLayout> classify_diagram_layout(std::string_view layout_text);

// The group shape of the diagram that `rel_ids` (found in `drawing`) refers to, its drawing's
// non-visual properties applied. None when the diagram has no data part or no layout a fallback
// stands for (each adds its warning to the table), or when its data part has no node. Fails when
// a drawing or data part does not parse under `budget`.
Result<std::optional<Shape>, opc::PackageError> read_diagram(const xml::XmlElement& drawing,
                                                             const xml::XmlElement& rel_ids,
                                                             const opc::RelationshipMap& relationships,
                                                             opc::ParseBudget& budget, DiagramTable& diagrams);

}  // namespace qmd::docx
