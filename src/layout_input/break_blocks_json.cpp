/*
 * Holds the codecs of the three break records and gives each a reader.
 */
#include "layout_input/break_blocks_io.hpp"
#include "layout_input/break_blocks_json.hpp"

QMD_BREAK_BLOCKS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

Result<SectionBreakBlock, json::ReadError> read_section_break_block(const json::Content& value) {
  return json::read_json_content<SectionBreakBlock>(value);
}
Result<PageBreakBlock, json::ReadError> read_page_break_block(const json::Content& value) {
  return json::read_json_content<PageBreakBlock>(value);
}
// The members are those of a page break, so the caller must choose between the two readers by the
// block's kind.
Result<ColumnBreakBlock, json::ReadError> read_column_break_block(const json::Content& value) {
  return json::read_json_content<ColumnBreakBlock>(value);
}

}  // namespace qmd::layout
