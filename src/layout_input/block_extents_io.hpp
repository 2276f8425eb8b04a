// Reading the measured extents of blocks, and writing a paragraph's measure back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "json/json_error.hpp"
#include "layout_input/block_extents.hpp"

namespace qmd::layout {

// The extents of a table cell's blocks: an array of extents, each kind a name or a position.
Result<std::vector<BlockExtent>, json::ReadError> read_buffered_block_extent_list(const json::Content& value);
Result<ParagraphExtent, json::ReadError> read_paragraph_extent(const json::Content& value);
// An array of paragraph extents; the buffered reader gives none for null first.
Result<std::vector<ParagraphExtent>, json::ReadError> read_paragraph_extent_list(const json::Content& value);
Result<std::optional<std::vector<ParagraphExtent>>, json::ReadError> read_buffered_paragraph_extent_list(
    const json::Content& value);
// A table's measure, and the lists of its rows' and cells' extents; a cell's blocks are read by
// the cell-extent list reader above, from the same buffer.
Result<TableExtent, json::ReadError> read_table_extent(const json::Content& value);
Result<std::vector<TableRowExtent>, json::ReadError> read_table_row_extent_list(const json::Content& value);
Result<std::vector<TableCellExtent>, json::ReadError> read_table_cell_extent_list(const json::Content& value);
// The position of a kind name in the extent union's order, 9 (unsupported) for any other text.
size_t match_block_extent_kind(std::string_view kind);

// `{"lines":[rows...],"totalHeight":x}`, both members always.
void write_paragraph_measure(std::string& out, const ParagraphExtent& measure);

}  // namespace qmd::layout
