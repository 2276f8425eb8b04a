// Concrete colours from ColorValue records: the chart side resolves every colour to "#RRGGBB"
// against the fixed default palette (charts never consult the package theme).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "docx_model/run_formatting_colors.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Two hexadecimal digits (leading zeros allowed, at most FF) as a fraction of 255.
std::optional<double> parse_hex_fraction(std::string_view text);

// "#RRGGBB" (upper case) for the colour: its rgb, or its theme colour in the default palette,
// then the WordprocessingML shade and tint, then the DrawingML saturation and luminance
// modifiers. None for no colour or a base colour that is not six hexadecimal digits.
std::optional<std::string> resolve_chart_color(const std::optional<ColorValue>& color);

// "#RRGGBB" for the DrawingML colour among a fill element's children (read_color), resolved as
// resolve_chart_color does; none when there is none or it does not resolve.
std::optional<std::string> read_fill_color(const xml::XmlChildren& fill_children);

}  // namespace qmd::docx
