// The guide formulas of DrawingML geometry and the custom paths built from them: named values
// computed from the path box, angle constants and adjust values, then move, line, Bézier and arc
// commands in fractions of the path box. Everything here is bounded so that a hostile list of
// guides or commands costs at most a fixed amount of work; nothing fails.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_model/drawing_shape.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Guides read from one avLst or gdLst; the rest are ignored.
inline constexpr size_t kMaxGuidesPerList = 512;
// Commands of one shape's custom geometry, over all its paths.
inline constexpr size_t kMaxGeometryCommands = 2048;
// The magnitude past which a guide value or a literal coordinate is not used.
inline constexpr double kMaxGuideMagnitude = 1e9;
// Stored path coordinates are clamped to this magnitude, in path-box fractions.
inline constexpr double kMaxPathFraction = 10000;

using GuideTable = std::map<std::string, double, std::less<>>;

GuideTable builtin_guides(double w, double h);

// Adds the guides of the first child named `list_name` (any prefix) among `children`. A guide
// that names one written after it resolves in a later pass; at most as many passes as guides.
void evaluate_guides(const xml::XmlChildren& children, std::string_view list_name, GuideTable& table);

// A literal number (at most 1e9 in magnitude) or the value of a guide of that exact name.
std::optional<double> resolve_guide_argument(std::string_view text, const GuideTable& table);

// The points of the "pt" children whose x and y both resolve.
std::vector<std::pair<double, double>> collect_path_points(const xml::XmlChildren& children, const GuideTable& table);

// The commands of spPr's a:custGeom, none when it gives no command.
std::optional<std::vector<GeometryPathCommand>> read_custom_geometry(const xml::XmlElement* properties);

// The adjust values of an a:prstGeom as fractions (guide value / 100000), for the preset
// geometry to draw.
std::map<std::string, double, std::less<>> preset_adjust_values(const xml::XmlElement& preset);

}  // namespace qmd::docx
