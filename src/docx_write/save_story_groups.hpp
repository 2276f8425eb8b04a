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

// Calls `visit` once per story group in the order above, separators before the notes. A header
// or footer entry counts only when its relationship exists, has exactly the header (footer)
// type and is not External; a target that does not resolve fails the walk. The first failure
// ends it.
Status<opc::PackageError> for_each_story_group(SaveRequest& request, const RelationshipIndex& relationships,
                                               const OutputPartTable& table, const StoryGroupVisitor& visit);

}  // namespace qmd::docx
