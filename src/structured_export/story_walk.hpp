// Walking one story at the top level into the last story of the result. The block walk commits
// each finished block through emit_block; until it is in place a story is exported with no
// blocks, and only what is pending is flushed.
#pragma once

#include <optional>
#include <string>

#include "crdt/doc.hpp"
#include "docx_edit/editing_doc.hpp"
#include "export_session/scratch_seeding.hpp"
#include "structured/content.hpp"
#include "structured_export/story_projection.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::structured_export {

struct StoryWalk {
  edit::EditingDoc& doc;  // the session's editing document, or a scratch one
  const crdt::Txn& txn;
  ProjectionCache& projections;  // of `doc`
  std::string story_id;
  // A seeded scratch story with its own package grids and source records; none for a story of
  // the session's document.
  const session::ScratchStory* scratch = nullptr;
  // Replaces the anchors the walk would give its blocks (a comment body's, the comment's).
  std::optional<structured::Anchor> anchor_override;
  std::optional<std::string> source_part;
};

void walk_story(WalkContext& ctx, const StoryWalk& walk);

}  // namespace qmd::structured_export
