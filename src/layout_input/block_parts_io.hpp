// Reading and writing block identities and content-control groups. They are read from the
// buffered value of the block that holds them; writing cannot fail.
#pragma once

#include <string>
#include <vector>

#include "json/content.hpp"
#include "json/json_error.hpp"
#include "layout_input/block_parts.hpp"

namespace qmd::layout {

Result<BlockId, json::ReadError> read_block_id(const json::Content& value);
// The list must be an array; each element a group (object or array of its twelve values).
Result<std::vector<SdtGroup>, json::ReadError> read_sdt_group_list(const json::Content& value);
// Null gives none; anything else is read as the list.
Result<SdtGroups, json::ReadError> read_buffered_sdt_group_list(const json::Content& value);

// A string id as a JSON string, a numeric one in the layout number form (7 as 7.0).
void write_block_id(std::string& out, const BlockId& id);
void write_sdt_group(std::string& out, const SdtGroup& group);
// `"sdtGroups":[...]`, `[]` for an empty list and null for none; block writers call it only for a
// list that is there, as their object's first member.
void write_sdt_groups_field(std::string& out, const SdtGroups& groups);

}  // namespace qmd::layout
