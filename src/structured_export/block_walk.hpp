// The block walk: one story of an editing document turned into blocks. It serves the top-level
// stories of the export, whose blocks are admitted into the result as they are placed, and the
// nested ones (table cells, block content controls, field results), whose blocks go back to the
// caller. Placement holds a paragraph back while a field result runs on over the paragraphs
// after it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "structured/content.hpp"
#include "structured_export/list_marker.hpp"
#include "structured_export/story_state.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::structured_export {

// Nesting deeper than this is left out with a diagnostic (cells, block controls, field results).
inline constexpr uint64_t kMaxNestingDepth = 32;

struct BlockWalk {
  DocumentHandle document;
  std::string story_id;
  const session::ScratchStory* scratch = nullptr;
  // Stands for the location of everything in the story (a comment body's, a cell's).
  std::optional<structured::Anchor> anchor_override;
  // The package part the story is read from, shared by the walks nested in it: a cell's walk
  // made a copy of its own.
  std::shared_ptr<const std::string> source_part;
  uint64_t depth = 0;
  // Shared with the enclosing walk; none at the top level, where each story starts afresh.
  ListMarkerState* markers = nullptr;
  bool top_level = true;
  // What the caller has found of the story already; the rest is looked up.
  FoundStory found = {};
  // Where the story is opened when the caller keeps a state for a run of stories walked one after
  // another (a table's cells); none: a state of the walk's own.
  std::unique_ptr<StoryState>* state_room = nullptr;
};

// At the top level the blocks are emitted as they are placed and the result is empty; nested,
// the story's blocks in order.
// What the walk has found of the story is taken out of it.
std::vector<EmittedBlock> walk_story_blocks(WalkContext& ctx, BlockWalk&& walk);

// Places a finished block: into the field result of the pending paragraph it is routed to, or
// held as the pending block when it opens a field result, or emitted (any pending block first).
void place_emitted_block(WalkContext& ctx, const StoryState& state, std::vector<EmittedBlock>& out,
                         std::optional<PendingBlock>& pending, bool top_level, EmittedBlock&& block,
                         std::optional<FieldRoute> route);

// The blocks of a cell or block-control story, one level deeper, under the state's current
// anchor override; the diagnostics raised for each block move to the pending diagnostics.
// Past the nesting bound, nothing but the nesting diagnostic on `anchor`.
// With `state_room`, the story is opened there (see BlockWalk).
std::vector<structured::Block> walk_nested_story(WalkContext& ctx, StoryState& state, const std::string& story_id,
                                                 uint64_t depth, const structured::Anchor& anchor,
                                                 FoundStory found = {},
                                                 std::unique_ptr<StoryState>* state_room = nullptr);

// An unsupported block, with its diagnostic, for an embed kind the export does not represent,
// anchored at the paragraph the embed stands before.
structured::Block unrepresented_block(WalkContext& ctx, const StoryState& state, std::string_view kind,
                                      uint32_t position);

structured::Anchor paragraph_anchor(const StoryState& state, std::string_view paragraph_id);
structured::Anchor field_result_anchor(const StoryState& state, uint64_t opener, uint64_t ordinal);

}  // namespace qmd::structured_export
