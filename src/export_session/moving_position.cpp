/*
 * Turns an offset in a story into a position that moves with edits, and later reads it back as an
 * index in a new read transaction.
 */
#include "export_session/moving_position.hpp"

namespace qmd::session {

MovingPosition anchor_position(const crdt::Txn& txn, std::string_view story_id, uint32_t offset) {
  MovingPosition out{std::string(story_id), offset, std::nullopt};
  auto story = edit::story_text(txn, story_id);
  // A story that cannot be read leaves `position` empty, keeping the recorded offset.
  if (story.ok()) out.position = story.value().relative_position(txn, offset, crdt::Assoc::after);
  return out;
}

std::optional<uint32_t> resolve_moving_position(const MovingPosition& position, const edit::EditingDoc& doc) {
  if (!position.position) return std::nullopt;
  const crdt::ReadTxn txn = doc.doc().read();
  std::optional<crdt::AbsolutePosition> at = txn.resolve(*position.position);
  if (!at) return std::nullopt;
  return at->index;
}

}  // namespace qmd::session
