// Reading a paragraph's spacing, indentation, numbering reference and tab stops from the buffered
// value of the block that holds them, and writing a tab stop back. The buffered readers give none
// for null and read anything else as the record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/content.hpp"
#include "json/json_error.hpp"
#include "layout_input/paragraph_spacing.hpp"

namespace qmd::layout {

Result<ParagraphSpacing, json::ReadError> read_paragraph_spacing(const json::Content& value);
Result<std::optional<ParagraphSpacing>, json::ReadError> read_buffered_paragraph_spacing(const json::Content& value);
Result<SpacingExplicit, json::ReadError> read_spacing_explicit(const json::Content& value);
Result<std::optional<SpacingExplicit>, json::ReadError> read_buffered_spacing_explicit(const json::Content& value);
Result<ParagraphIndent, json::ReadError> read_paragraph_indent(const json::Content& value);
Result<std::optional<ParagraphIndent>, json::ReadError> read_buffered_paragraph_indent(const json::Content& value);
Result<ListNumPr, json::ReadError> read_list_num_pr(const json::Content& value);
Result<std::optional<ListNumPr>, json::ReadError> read_buffered_list_num_pr(const json::Content& value);
// The list must be an array; an empty one is a list, apart from none.
Result<std::vector<TabStop>, json::ReadError> read_tab_stop_list(const json::Content& value);
Result<std::optional<std::vector<TabStop>>, json::ReadError> read_buffered_tab_stop_list(const json::Content& value);

// "val" and "pos", then "leader" only when there is one.
void write_tab_stop(std::string& out, const TabStop& stop);

}  // namespace qmd::layout
