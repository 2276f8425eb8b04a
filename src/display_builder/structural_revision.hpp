// The mark of a tracked change to a document's structure (a paragraph mark, a table, a row or a
// cell), as every painter writes it.
#pragma once

#include <cstdint>
#include <optional>

#include "build_input/revision_records.hpp"
#include "display_list/revision_records.hpp"

namespace qmd::display_builder {

// The author empty and the id "" when the info lacks them; the id in decimal, a minus sign
// included; the date only when the info has one.
display::StructuralRevision structural_revision_from(const build_input::RevisionInfoIn& info,
                                                     display::StructuralRevisionScope scope,
                                                     display::StructuralRevisionKind kind,
                                                     std::optional<uint64_t> row_index = std::nullopt,
                                                     std::optional<uint64_t> col_index = std::nullopt);

}  // namespace qmd::display_builder
