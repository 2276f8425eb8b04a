// Reading the layout input. The envelope, each entry and each block and measure up to its tag are
// read straight from the text in one pass; each block and measure is buffered once and its body
// read from that buffer. The first failure ends the reading; nothing of what was read is kept.
#pragma once

#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "json/json_error.hpp"
#include "layout_input/layout_envelope.hpp"

namespace qmd::layout {

// Failures carry their line and column; only whitespace may follow the envelope.
Result<Input, json::ReadError> read_layout_input(std::string_view text);
// The blocks of a table cell, from the cell's buffered value.
Result<LayoutBlock, json::ReadError> read_buffered_layout_block(const json::Content& value);

}  // namespace qmd::layout
