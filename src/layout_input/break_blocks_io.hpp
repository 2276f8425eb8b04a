// Reading the three break blocks from the buffered members of their kind-tagged block.
#pragma once

#include "json/content.hpp"
#include "json/json_error.hpp"
#include "layout_input/break_blocks.hpp"

namespace qmd::layout {

Result<SectionBreakBlock, json::ReadError> read_section_break_block(const json::Content& value);
Result<PageBreakBlock, json::ReadError> read_page_break_block(const json::Content& value);
Result<ColumnBreakBlock, json::ReadError> read_column_break_block(const json::Content& value);

}  // namespace qmd::layout
