// A table embed as a table block: the grid from the package when the table still has the rows
// and cells it was seeded with, else rebuilt from the editing model's spans; every cell's story
// walked one level deeper. A table whose grid the revision view cannot reconstruct is refused
// whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "crdt/value.hpp"
#include "structured/content.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/story_state.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::structured_export {

// A table block, or an unsupported "w:tbl" block with its diagnostic.
structured::Block export_table(WalkContext& ctx, StoryState& state, AttributeLookup payload,
                               const structured::Anchor& table_anchor, uint64_t depth);

// The part of the first cell story id that names the table ("body:t3" of "body:t3:r0c1").
std::optional<std::string> table_key_of(AttributeLookup payload);

// `found`, when given, receives what was found of the story, for its walk.
structured::Anchor cell_anchor(WalkContext& ctx, StoryState& state, const std::optional<std::string>& story_id,
                               const structured::Anchor& table_anchor, FoundStory* found = nullptr);

}  // namespace qmd::structured_export
