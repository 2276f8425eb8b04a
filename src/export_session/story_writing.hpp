// Seeded stories written into an editing document: every insertion list is built before
// anything is written, so a story whose list fails leaves the document as it was.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_writes.hpp"
#include "seeding/seed_context.hpp"
#include "seeding/story_insertions.hpp"

namespace qmd::session {

struct BuiltInsertions {
  std::vector<std::string> story_ids;  // seeding order
  std::vector<edit::StoryWrite> writes;
  // The comment records the lists write into the root "comments".
  std::set<std::string, std::less<>> comment_ids;
  seeding::FontNames fonts;
};

Result<BuiltInsertions, std::string> build_insertions(std::vector<seeding::SeededStory> stories);

// Creates the stories, then writes them under the local origin; the failure is the edit error's
// message.
Status<std::string> write_seeded_stories(edit::EditingDoc& doc, BuiltInsertions built);

}  // namespace qmd::session
