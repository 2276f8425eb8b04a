/*
 * Seeds loose blocks in memory, builds their content, writes it into the scratch document and then
 * anchors the recorded offsets. That order is needed because anchoring reads the written texts.
 * One seeding context carries the stories and the working records through the steps.
 */
#include "export_session/scratch_seeding.hpp"

#include <utility>

#include "export_session/export_session.hpp"
#include "export_session/story_writing.hpp"
#include "seeding/story_block_seeding.hpp"

namespace qmd::session {
namespace {

seeding::SeedContext scratch_context(const SessionData* session) {
  if (session == nullptr) return seeding::new_seed_context({});
  const SeedData& data = session->seed_data;
  seeding::SeedContext context = seeding::new_seed_context(data.styles);
  context.theme = data.theme;
  context.compatibility_mode = data.compatibility_mode;
  if (data.field_order_texts) context.field_order_texts = data.field_order_texts;
  return context;
}

}  // namespace

Result<ScratchStory, std::string> seed_scratch_story(edit::EditingDoc& scratch, const SessionData* session,
                                                     std::string story_id, std::span<const json::Value> blocks) {
  seeding::SeedContext context = scratch_context(session);
  // Copied here because the next call moves `story_id` away.
  context.current_story_id = story_id;
  seeding::seed_story_blocks(context, std::move(story_id), blocks, seeding::StoryBlockOptions{});
  QMD_TRY_ASSIGN(BuiltStories built, build_stories(std::move(context.stories)));
  ScratchStory out;
  // Taken before `built` is moved into the write.
  out.story_ids = built.story_ids;
  QMD_TRY(write_seeded_stories(scratch, std::move(built)));
  // Anchoring before the write would find no text for these stories and leave the positions
  // unanchored.
  const SeededPositions positions = anchor_seeded_positions(scratch, context.working);
  out.source_records = build_source_records(context.working, positions, nullptr);
  out.package_grids = std::move(context.working.table_layouts);
  out.move_keys = std::move(context.working.move_keys);
  return out;
}

}  // namespace qmd::session
