// The paragraph-identity plan of a save: identities stamped into the model's stories by source
// ordinal, and into parts kept from their source bytes by w:p ordinal. The comments part has
// its own patch, because its companion parts key comments by the same identities.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "docx_read/comments_reader.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "docx_write/save_request.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

using PartAssignmentIndex = std::map<std::string, std::vector<std::pair<uint32_t, std::string>>, std::less<>>;
// Source texts with their identities restamped, under the part names the plan spells.
using RepairedParts = std::map<std::string, std::string, std::less<>>;

struct AppliedPlan {
  PartAssignmentIndex part_assignments;
  RepairedParts repaired;
};

// Validates every identity of the plan before anything is stamped ("S13 package save: {} is
// not a paragraph ID"), stamps the story assignments into the request's stories, and restamps
// the source bytes of the parts the part assignments name (the comments part aside).
Result<AppliedPlan, opc::PackageError> apply_para_id_plan(const ParaIdPlan& plan, SaveRequest& request,
                                                          const RelationshipIndex& relationships,
                                                          const OutputPartTable& table);

// The comments part's source bytes with the planned identities, followed by its companion parts
// (commentsExtended, then commentsIds) when an identity they key by moved; nothing when the
// patch cannot be made safely, and the comment parts are then written from the model.
std::optional<std::vector<std::pair<std::string, std::string>>> patch_comment_para_ids(
    const OutputPartTable& table, const std::vector<std::pair<uint32_t, std::string>>& items);

}  // namespace qmd::docx
