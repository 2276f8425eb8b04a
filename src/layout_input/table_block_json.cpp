// The cells' blocks are lowered with the block union; its description is seen here, so the cell's
// list of blocks reaches the union's codec.
#include "layout_input/layout_envelope_json.hpp"
#include "layout_input/table_block_io.hpp"
#include "layout_input/table_block_json.hpp"

QMD_TABLE_BLOCK_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

Result<TableBlock, json::ReadError> read_table_block(const json::Content& value) {
  return json::read_json_content<TableBlock>(value);
}
Result<std::vector<TableRow>, json::ReadError> read_table_row_list(const json::Content& value) {
  return json::read_json_content<std::vector<TableRow>>(value);
}
Result<std::vector<TableCell>, json::ReadError> read_table_cell_list(const json::Content& value) {
  return json::read_json_content<std::vector<TableCell>>(value);
}

size_t match_table_block_field(std::string_view key) { return json::description_of<TableBlock>().match(key); }
size_t match_table_row_field(std::string_view key) { return json::description_of<TableRow>().match(key); }
size_t match_table_cell_field(std::string_view key) { return json::description_of<TableCell>().match(key); }

}  // namespace qmd::layout
