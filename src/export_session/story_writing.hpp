// Seeded stories written into an editing document: every story's content is built before
// anything is written, so a story whose content fails leaves the document as it was.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_writes.hpp"
#include "seeding/seed_context.hpp"
#include "seeding/story_drain.hpp"
#include "seeding/story_insertions.hpp"

namespace qmd::session {

struct BuiltStories {
  std::vector<std::string> story_ids;  // seeding order
  std::vector<edit::FreshStory> stories;
  // The comment records the stories write into the root "comments".
  std::set<std::string, std::less<>> comment_ids;
  seeding::FontNames fonts;
};

// The stories `drained` holds built already are taken as they are; its failure is met where the
// build of its story would have failed.
Result<BuiltStories, std::string> build_stories(std::vector<seeding::SeededStory> stories,
                                                seeding::DrainedStories drained = {});

// Creates the stories, then writes each whole under the local origin; the failure is the edit
// error's message.
Status<std::string> write_seeded_stories(edit::EditingDoc& doc, BuiltStories built);

}  // namespace qmd::session
