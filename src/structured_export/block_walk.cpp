#include "structured_export/block_walk.hpp"

#include "structured_export/story_walk.hpp"

namespace qmd::structured_export {

std::vector<EmittedBlock> walk_story_blocks(WalkContext& ctx, const BlockWalk& walk) {
  if (walk.top_level) {
    walk_story(ctx, StoryWalk{walk.document.doc, walk.document.txn, walk.document.projections, walk.story_id,
                              walk.scratch, walk.anchor_override, walk.source_part});
  }
  return {};
}

void place_emitted_block(WalkContext& ctx, const StoryState&, std::vector<EmittedBlock>& out,
                         std::optional<PendingBlock>&, bool top_level, EmittedBlock block, std::optional<FieldRoute>) {
  emit_block(ctx, out, top_level, std::move(block));
}

std::vector<structured::Block> walk_nested_story(WalkContext&, StoryState&, const std::string&, uint64_t,
                                                 const structured::Anchor&) {
  return {};
}

structured::Block unrepresented_block(WalkContext&, const StoryState& state, std::string_view kind, uint32_t) {
  return {{}, paragraph_anchor(state, ""), structured::UnsupportedBlock{std::string(kind)}};
}

structured::Anchor paragraph_anchor(const StoryState& state, std::string_view paragraph_id) {
  if (const auto& override = state.current_anchor_override()) return *override;
  return structured::ParagraphAnchor{state.story_id, std::string(paragraph_id)};
}

structured::Anchor field_result_anchor(const StoryState& state, uint64_t, uint64_t) {
  return paragraph_anchor(state, "");
}

}  // namespace qmd::structured_export
