// The scratch seeding of the exports: blocks that are no story of the document (a comment's
// body, the blocks of a field's result) seeded into one story of a scratch editing document,
// from the session's seeding data, with records of their own.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "docx_edit/editing_doc.hpp"
#include "export_session/source_records.hpp"
#include "json/value.hpp"
#include "seeding/seed_context.hpp"

namespace qmd::session {

class SessionData;

struct ScratchStory {
  // The story and the cell and control stories seeded inside it, in seeding order.
  std::vector<std::string> story_ids;
  std::map<std::string, seeding::TableStructure, std::less<>> package_grids;
  // Always usable: they were made with the story.
  SourceRecordsByStory source_records;
  std::set<std::string, std::less<>> move_keys;
};

// Seeds `blocks` (in the model's JSON form) as the story `story_id` with the session's styles,
// theme, compatibility mode and field-order texts (empty ones without a session), and writes it
// with its nested stories into `scratch`. Fails with the failing step's message: a story id that
// is already there, or a value the editing document cannot hold.
Result<ScratchStory, std::string> seed_scratch_story(edit::EditingDoc& scratch, const SessionData* session,
                                                     std::string story_id, std::span<const json::Value> blocks);

}  // namespace qmd::session
