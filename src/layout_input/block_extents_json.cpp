/*
 * Puts the codecs of the extent records in one unit and wraps them in plain functions, so callers
 * need only the declarations in block_extents_io.hpp. Each reader selects its codec by the result
 * type alone and hands back the value or the read error unchanged.
 */
#include "layout_input/block_extents_io.hpp"
#include "layout_input/block_extents_json.hpp"
#include "layout_input/layout_json.hpp"

QMD_BLOCK_EXTENTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

Result<std::vector<BlockExtent>, json::ReadError> read_buffered_block_extent_list(const json::Content& value) {
  return json::read_json_content<std::vector<BlockExtent>>(value);
}
Result<ParagraphExtent, json::ReadError> read_paragraph_extent(const json::Content& value) {
  return json::read_json_content<ParagraphExtent>(value);
}
Result<std::vector<ParagraphExtent>, json::ReadError> read_paragraph_extent_list(const json::Content& value) {
  return json::read_json_content<std::vector<ParagraphExtent>>(value);
}
// The optional in the type argument is what makes null readable as none here.
Result<std::optional<std::vector<ParagraphExtent>>, json::ReadError> read_buffered_paragraph_extent_list(
    const json::Content& value) {
  return json::read_json_content<std::optional<std::vector<ParagraphExtent>>>(value);
}
Result<TableExtent, json::ReadError> read_table_extent(const json::Content& value) {
  return json::read_json_content<TableExtent>(value);
}
Result<std::vector<TableRowExtent>, json::ReadError> read_table_row_extent_list(const json::Content& value) {
  return json::read_json_content<std::vector<TableRowExtent>>(value);
}
Result<std::vector<TableCellExtent>, json::ReadError> read_table_cell_extent_list(const json::Content& value) {
  return json::read_json_content<std::vector<TableCellExtent>>(value);
}

// The index counts the union table's entries in their declared order: "paragraph" gives 0 and
// "table" 4.
size_t match_block_extent_kind(std::string_view kind) {
  const json::UnionTable& table = *json::codec_of<BlockExtent>().union_;
  for (size_t i = 0; i < table.alternatives.size(); ++i) {
    if (!table.alternatives[i].is_fallback && table.alternatives[i].name == kind) return i;
  }
  // Relies on the fallback being declared last: with ten alternatives this is 10 - 1 = 9. A kind
  // added after the fallback would be returned for every unknown name.
  return table.alternatives.size() - 1;
}

void write_paragraph_measure(std::string& out, const ParagraphExtent& measure) { write_layout_json(measure, out); }

}  // namespace qmd::layout
