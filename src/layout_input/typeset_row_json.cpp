/*
 * Reads typeset rows from buffered JSON values and writes rows, and the parts nested in them, as
 * JSON text. Reading goes through json::read_json_content and may return an error; writing goes
 * through write_layout_json and returns nothing.
 */
#include "layout_input/layout_json.hpp"
#include "layout_input/typeset_row_io.hpp"
#include "layout_input/typeset_row_json.hpp"

QMD_TYPESET_ROW_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

Result<TypesetRow, json::ReadError> read_typeset_row(const json::Content& value) {
  return json::read_json_content<TypesetRow>(value);
}
Result<std::vector<TypesetRow>, json::ReadError> read_typeset_rows(const json::Content& lines) {
  return json::read_json_content<std::vector<TypesetRow>>(lines);
}

void write_typeset_row(std::string& out, const TypesetRow& row) { write_layout_json(row, out); }
// write_layout_json takes the record first and the string second, the reverse of the order in
// these writers.
void write_typeset_row_segment(std::string& out, const TypesetRowSegment& segment) {
  write_layout_json(segment, out);
}
void write_typeset_run_advance(std::string& out, const TypesetRunAdvance& advance) {
  write_layout_json(advance, out);
}
void write_typeset_cluster_advance(std::string& out, const TypesetClusterAdvance& advance) {
  write_layout_json(advance, out);
}
void write_typeset_bidi_slice(std::string& out, const TypesetBidiSlice& slice) { write_layout_json(slice, out); }

}  // namespace qmd::layout
