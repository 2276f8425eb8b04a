// Reading a paragraph's borders and horizontal rules from the buffered value of the block that
// holds them, and writing them back. The buffered readers give none for null.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "json/json_error.hpp"
#include "layout_input/paragraph_borders.hpp"

namespace qmd::layout {

Result<BorderStyle, json::ReadError> read_border_style(const json::Content& value);
Result<std::optional<BorderStyle>, json::ReadError> read_buffered_border_style(const json::Content& value);
Result<ParagraphBorders, json::ReadError> read_paragraph_borders(const json::Content& value);
Result<std::optional<ParagraphBorders>, json::ReadError> read_buffered_paragraph_borders(const json::Content& value);
// The value must be an array, null included in what is refused.
Result<std::vector<HorizontalRule>, json::ReadError> read_horizontal_rule_list(const json::Content& value);

// `"key":{...}` with the present fields, or `"key":null` for none; the caller places the comma.
void write_border_style_field(std::string& out, std::string_view key, const std::optional<BorderStyle>& border);
// The present sides only, `{}` when there is none.
void write_paragraph_borders(std::string& out, const ParagraphBorders& borders);
// All eight members, always.
void write_horizontal_rule(std::string& out, const HorizontalRule& rule);

}  // namespace qmd::layout
