// Positions that seeding recorded as (story id, offset), anchored in the written story texts so
// that later edits carry them along: each stays with the unit it stood before, and one recorded
// at a story's end stays at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crdt/doc.hpp"
#include "docx_edit/editing_doc.hpp"

namespace qmd::session {

struct MovingPosition {
  std::string story_id;
  uint32_t recorded_offset = 0;
  // None when the story was not written or the offset lay beyond it: such a position never
  // resolves.
  std::optional<crdt::RelativePosition> position;
  friend bool operator==(const MovingPosition&, const MovingPosition&) = default;
};

// Anchors (story id, offset) in the story text as `txn` sees it.
MovingPosition anchor_position(const crdt::Txn& txn, std::string_view story_id, uint32_t offset);

// Where the position stands now, in UTF-16 units from its story's start; nothing when it no
// longer resolves (its story replaced or removed, or never anchored).
std::optional<uint32_t> resolve_moving_position(const MovingPosition& position, const edit::EditingDoc& doc);

}  // namespace qmd::session
