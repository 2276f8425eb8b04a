#include "export_session/story_writing.hpp"

#include <utility>

#include "docx_edit/story_content.hpp"

namespace qmd::session {

Result<BuiltStories, std::string> build_stories(std::vector<seeding::SeededStory> stories) {
  BuiltStories out;
  out.story_ids.reserve(stories.size());
  out.stories.reserve(stories.size());
  for (seeding::SeededStory& story : stories) {
    out.story_ids.push_back(story.story_id);
    QMD_TRY_ASSIGN(seeding::FreshStoryContent content, seeding::build_fresh_story(std::move(story)));
    for (const edit::story_op::AddComment& comment : content.story.comments) out.comment_ids.insert(comment.id);
    out.fonts.merge(content.fonts);
    out.stories.push_back(std::move(content.story));
  }
  return out;
}

Status<std::string> write_seeded_stories(edit::EditingDoc& doc, BuiltStories built) {
  if (auto created = edit::create_stories(doc, built.story_ids); !created.ok())
    return make_err(edit::story_edit_error_display(created.error()));
  if (auto applied = edit::apply_fresh_stories(doc, std::move(built.stories), edit::EditOrigin::Local); !applied.ok())
    return make_err(edit::edit_error_display(applied.error()));
  return Ok{};
}

}  // namespace qmd::session
