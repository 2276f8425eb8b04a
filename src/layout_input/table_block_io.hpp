// Reading table blocks, their rows and their cells from buffered values. A cell's blocks are read
// in place from the same buffer as the table, however deep tables nest.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "json/json_error.hpp"
// A cell's blocks are the block union's: the records read here are complete only with it.
#include "layout_input/layout_envelope.hpp"
#include "layout_input/table_block.hpp"

namespace qmd::layout {

Result<TableBlock, json::ReadError> read_table_block(const json::Content& value);
// "rows" and "cells": arrays whose elements are rows or cells (objects or arrays).
Result<std::vector<TableRow>, json::ReadError> read_table_row_list(const json::Content& value);
Result<std::vector<TableCell>, json::ReadError> read_table_cell_list(const json::Content& value);

// A key's position in declaration order, the field count (20, 12, 18) for a key the record does
// not define ("kind" inside a row or cell among them); such a key is skipped.
size_t match_table_block_field(std::string_view key);
size_t match_table_row_field(std::string_view key);
size_t match_table_cell_field(std::string_view key);

}  // namespace qmd::layout
