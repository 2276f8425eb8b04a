// Reading the shared table and drawing records from the buffered value of the block that holds
// them. The buffered readers give none for null and read anything else as the record.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "json/content.hpp"
#include "json/json_error.hpp"
#include "layout_input/table_borders.hpp"

namespace qmd::layout {

Result<CellBorderSpec, json::ReadError> read_cell_border_spec(const json::Content& value);
Result<std::optional<CellBorderSpec>, json::ReadError> read_buffered_cell_border_spec(const json::Content& value);
Result<CellBorders, json::ReadError> read_cell_borders(const json::Content& value);
Result<std::optional<CellBorders>, json::ReadError> read_buffered_cell_borders(const json::Content& value);
Result<PreferredWidth, json::ReadError> read_preferred_width(const json::Content& value);
Result<std::optional<PreferredWidth>, json::ReadError> read_buffered_preferred_width(const json::Content& value);
Result<BoxEdges, json::ReadError> read_box_edges(const json::Content& value);
Result<std::optional<BoxEdges>, json::ReadError> read_buffered_box_edges(const json::Content& value);
Result<FloatingTablePosition, json::ReadError> read_floating_table_position(const json::Content& value);
Result<std::optional<FloatingTablePosition>, json::ReadError> read_buffered_floating_table_position(
    const json::Content& value);

// The position of `key` among the record's ten keys, 10 for a key it does not define.
size_t match_floating_table_position_field(std::string_view key);

}  // namespace qmd::layout
