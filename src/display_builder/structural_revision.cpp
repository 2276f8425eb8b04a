/*
 * Copies a tracked change's author, date and id into the display list's record and adds the scope,
 * kind and grid indices of the caller.
 */
#include "display_builder/structural_revision.hpp"

#include <string>

namespace qmd::display_builder {

display::StructuralRevision structural_revision_from(const build_input::RevisionInfoIn& info,
                                                     display::StructuralRevisionScope scope,
                                                     display::StructuralRevisionKind kind,
                                                     std::optional<uint64_t> row_index,
                                                     std::optional<uint64_t> col_index) {
  display::StructuralRevision out;
  out.scope = scope;
  out.kind = kind;
  out.author = info.author.value_or("");
  out.date = info.date;
  // Without an id the field keeps its default and does not become "0"; an id of -3 becomes "-3".
  if (info.revision_id) out.revisionId = std::to_string(*info.revision_id);
  out.rowIndex = row_index;
  out.colIndex = col_index;
  return out;
}

}  // namespace qmd::display_builder
