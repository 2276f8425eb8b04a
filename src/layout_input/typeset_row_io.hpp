// Reading and writing the typeset rows of a paragraph measure. Rows are read from the buffered
// value of the measure that holds them; writing cannot fail.
#pragma once

#include <string>
#include <vector>

#include "json/content.hpp"
#include "json/json_error.hpp"
#include "layout_input/typeset_row.hpp"

namespace qmd::layout {

// One row from its buffered value (an object or the array of its values).
Result<TypesetRow, json::ReadError> read_typeset_row(const json::Content& value);
// The "lines" of a paragraph measure: an array of rows, the first failing row failing the list.
Result<std::vector<TypesetRow>, json::ReadError> read_typeset_rows(const json::Content& lines);

void write_typeset_row(std::string& out, const TypesetRow& row);
void write_typeset_row_segment(std::string& out, const TypesetRowSegment& segment);
void write_typeset_run_advance(std::string& out, const TypesetRunAdvance& advance);
void write_typeset_cluster_advance(std::string& out, const TypesetClusterAdvance& advance);
void write_typeset_bidi_slice(std::string& out, const TypesetBidiSlice& slice);

}  // namespace qmd::layout
