// One embed of a paragraph as exactly one inline: a line break, a note or comment reference, a
// field, an image, an inline content control, or an unsupported inline naming the package
// element it stands for, with a diagnostic saying what was left out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crdt/value.hpp"
#include "structured/content.hpp"
#include "structured_export/inline_walk.hpp"
#include "structured_export/story_state.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::structured_export {

// `control_id` is used for "sdt" only; `own_items` are the package-only items inside the embed,
// which only an inline content control places. The base moves into the result unchanged.
structured::Inline export_embed(WalkContext& ctx, StoryState& state, std::string_view kind,
                                const crdt::ValueMap& attributes, InlineBase base,
                                std::optional<std::string> control_id, std::vector<PackageOnlyInline> own_items,
                                uint64_t depth);

}  // namespace qmd::structured_export
