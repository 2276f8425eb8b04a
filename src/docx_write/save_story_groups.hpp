// The stories whose relationships the save's model passes settle, each with the relationships
// part its pictures and links are registered in: the body, all footnotes together, all endnotes
// together, then every internal header and every internal footer of the main part.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/story_content.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "docx_write/save_request.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

inline constexpr std::string_view kFootnotesRelsPart = "word/_rels/footnotes.xml.rels";
inline constexpr std::string_view kEndnotesRelsPart = "word/_rels/endnotes.xml.rels";

// The block lists of one relationships part, in walk order.
using StoryBlockLists = std::vector<std::vector<BlockContent>*>;

using StoryGroupVisitor = std::function<Status<opc::PackageError>(std::string_view rels_part, const StoryBlockLists&)>;

// True when `pred` holds for a block of some cell of the table, rows and cells in order.
template <class Pred>
bool any_cell_block(const Table& table, Pred&& pred) {
  for (const TableRow& row : table.rows) {
    for (const TableCell& cell : row.cells) {
      for (const BlockContent& block : cell.content) {
        if (pred(block)) return true;
      }
    }
  }
  return false;
}

// Replaces the shared table by a copy whose cell blocks `change` has seen in order, each
// allowed to replace itself; the first failure ends the walk and leaves the table as it was.
template <class Change>
Status<opc::PackageError> change_cell_blocks(BlockContent& block, const json::Shared<Table>& table, Change&& change) {
  Table copy = table.get();
  for (TableRow& row : copy.rows) {
    for (TableCell& cell : row.cells) {
      for (BlockContent& inner : cell.content) QMD_TRY(change(inner));
    }
  }
  block = BlockContent(std::move(copy));
  return Ok{};
}

// True when `pred` holds for some block of the group's lists. A pass asks before it loads the
// group's relationships part: a story with nothing to register costs no load, however many
// header entries name the same part.
template <class Pred>
bool any_group_block(const StoryBlockLists& lists, Pred&& pred) {
  for (const std::vector<BlockContent>* blocks : lists) {
    for (const BlockContent& block : *blocks) {
      if (pred(block)) return true;
    }
  }
  return false;
}

// Calls `visit` once per story group in the order above, separators before the notes. A header
// or footer entry counts only when its relationship exists, has exactly the header (footer)
// type and is not External; a target that does not resolve fails the walk. The first failure
// ends it.
Status<opc::PackageError> for_each_story_group(SaveRequest& request, const RelationshipIndex& relationships,
                                               const OutputPartTable& table, const StoryGroupVisitor& visit);

}  // namespace qmd::docx
