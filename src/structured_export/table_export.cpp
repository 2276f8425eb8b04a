#include "structured_export/table_export.hpp"

namespace qmd::structured_export {

structured::Block export_table(WalkContext&, StoryState&, const crdt::ValueMap&, const structured::Anchor& table_anchor,
                               uint64_t) {
  return {{}, table_anchor, structured::UnsupportedBlock{"w:tbl"}};
}

std::optional<std::string> table_key_of(const crdt::ValueMap&) { return std::nullopt; }

structured::Anchor cell_anchor(WalkContext&, StoryState&, const std::optional<std::string>&,
                               const structured::Anchor& table_anchor) {
  return table_anchor;
}

}  // namespace qmd::structured_export
