// Fields as the document last stored them: type, instruction and the cached result, inline or
// as blocks, never evaluated. A result given as JSON items is seeded into a scratch story and
// walked there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "crdt/value.hpp"
#include "json/value.hpp"
#include "structured/content.hpp"
#include "structured_export/inline_walk.hpp"
#include "structured_export/story_state.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::structured_export {

// Never fails; what it cannot read becomes a missing result with its diagnostics.
structured::FieldInline export_field(WalkContext& ctx, StoryState& state, const crdt::ValueMap& attributes,
                                     const InlineBase& base, uint64_t depth);

// The first paragraph-like block of the result items seeded as one scratch paragraph; with
// `blocks` clear the walk costs no blocks.
std::optional<structured::Block> walk_field_result_blocks(WalkContext& ctx, StoryState& state,
                                                          std::span<const json::Value> items,
                                                          const structured::Anchor& field_anchor, uint64_t depth,
                                                          bool blocks);

}  // namespace qmd::structured_export
