/*
 * Holds the codecs for block identities and content-control groups, and forwards each read and
 * write to them.
 */
#include "layout_input/block_parts_io.hpp"
#include "layout_input/block_parts_json.hpp"
#include "layout_input/layout_json.hpp"

QMD_BLOCK_PARTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

// An integer such as 7 matches the number alternative first and is held as the double 7.0.
Result<BlockId, json::ReadError> read_block_id(const json::Content& value) {
  return json::read_json_content<BlockId>(value);
}
Result<std::vector<SdtGroup>, json::ReadError> read_sdt_group_list(const json::Content& value) {
  return json::read_json_content<std::vector<SdtGroup>>(value);
}
Result<SdtGroups, json::ReadError> read_buffered_sdt_group_list(const json::Content& value) {
  return json::read_json_content<SdtGroups>(value);
}

void write_block_id(std::string& out, const BlockId& id) { write_layout_json(id, out); }
void write_sdt_group(std::string& out, const SdtGroup& group) { write_layout_json(group, out); }
// The optional is passed whole, so the writer can still tell none from an empty list.
void write_sdt_groups_field(std::string& out, const SdtGroups& groups) {
  write_layout_member(out, "sdtGroups", groups);
}

}  // namespace qmd::layout
