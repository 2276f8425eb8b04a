#include "export_session/story_writing.hpp"

#include <utility>

#include "docx_edit/story_content.hpp"

namespace qmd::session {

Result<BuiltInsertions, std::string> build_insertions(std::vector<seeding::SeededStory> stories) {
  BuiltInsertions out;
  out.story_ids.reserve(stories.size());
  out.writes.reserve(stories.size());
  for (seeding::SeededStory& story : stories) {
    out.story_ids.push_back(story.story_id);
    QMD_TRY_ASSIGN(seeding::StoryInsertions insertions, seeding::build_story_insertions(std::move(story)));
    for (const edit::StoryOp& op : insertions.ops)
      if (const auto* comment = std::get_if<edit::story_op::AddComment>(&op)) out.comment_ids.insert(comment->id);
    out.fonts.merge(insertions.fonts);
    out.writes.push_back({std::move(insertions.story_id), std::move(insertions.ops)});
  }
  return out;
}

Status<std::string> write_seeded_stories(edit::EditingDoc& doc, BuiltInsertions built) {
  if (auto created = edit::create_stories(doc, built.story_ids); !created.ok())
    return make_err(edit::story_edit_error_display(created.error()));
  if (auto applied = edit::apply_story_ops(doc, std::move(built.writes), edit::EditOrigin::Local); !applied.ok())
    return make_err(edit::edit_error_display(applied.error()));
  return Ok{};
}

}  // namespace qmd::session
