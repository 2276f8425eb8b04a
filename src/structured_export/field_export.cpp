#include "structured_export/field_export.hpp"

namespace qmd::structured_export {

structured::FieldInline export_field(WalkContext&, StoryState&, const crdt::ValueMap&, const InlineBase&, uint64_t) {
  return {};
}

std::optional<structured::Block> walk_field_result_blocks(WalkContext&, StoryState&, std::span<const json::Value>,
                                                          const structured::Anchor&, uint64_t, bool) {
  return std::nullopt;
}

}  // namespace qmd::structured_export
