// An inline content control: its metadata and the inlines of the content seeding keeps inside
// its embed, walked like paragraph text, with nested embeds exported one level deeper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crdt/value.hpp"
#include "structured/content.hpp"
#include "structured_export/inline_walk.hpp"
#include "structured_export/story_state.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::structured_export {

// A "contentControl" inline with the base's revisions, marks, link and anchor.
structured::Inline export_inline_control(WalkContext& ctx, StoryState& state, const crdt::ValueMap& attributes,
                                         InlineBase base, std::string control_id,
                                         std::vector<PackageOnlyInline> own_items, uint64_t depth);

}  // namespace qmd::structured_export
