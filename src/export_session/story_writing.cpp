/*
 * Works in two steps: `build_stories` turns seeded stories into content without touching a
 * document, and `write_seeded_stories` creates the stories and fills them. `story_ids` and
 * `stories` run parallel, and the write hands both over in that order.
 */
#include "export_session/story_writing.hpp"

#include <utility>

#include "docx_edit/story_content.hpp"

namespace qmd::session {

Result<BuiltStories, std::string> build_stories(std::vector<seeding::SeededStory> stories,
                                                seeding::DrainedStories drained) {
  BuiltStories out;
  out.story_ids.reserve(stories.size());
  out.stories.reserve(stories.size());
  for (size_t i = 0; i < stories.size(); ++i) {
    seeding::SeededStory& story = stories[i];
    out.story_ids.push_back(story.story_id);
    // Checked in story order, so a story that fails to build earlier is reported first.
    if (drained.failure && drained.failure->first == i) return make_err(std::move(drained.failure->second));
    seeding::FreshStoryContent content;
    // With `first` at 2 and three built stories, stories 2 to 4 are taken from `drained` and the
    // rest are built here.
    if (i >= drained.first && i - drained.first < drained.built.size()) {
      content = std::move(drained.built[i - drained.first]);
    } else {
      QMD_TRY_ASSIGN(content, seeding::build_fresh_story(std::move(story)));
    }
    // The ids are copied before `content.story` is moved into the result.
    for (const edit::story_op::AddComment& comment : content.story.comments) out.comment_ids.insert(comment.id);
    out.fonts.merge(content.fonts);
    out.stories.push_back(std::move(content.story));
  }
  return out;
}

Status<std::string> write_seeded_stories(edit::EditingDoc& doc, BuiltStories built) {
  // Stories the write refuses are made as create_stories makes them, so the refusal leaves what
  // it always left; the others are made without the paragraph end the write would remove.
  const bool kept = edit::fresh_stories_keep_control_values(built.stories);
  // `kept` also goes to the write below, so both steps agree on how the stories were made.
  auto created = kept ? edit::create_fresh_stories(doc, built.story_ids, built.stories)
                      : edit::create_stories(doc, built.story_ids);
  if (!created.ok()) return make_err(edit::story_edit_error_display(created.error()));
  if (auto applied = edit::apply_fresh_stories(doc, std::move(built.stories), edit::EditOrigin::Local, kept);
      !applied.ok())
    return make_err(edit::edit_error_display(applied.error()));
  return Ok{};
}

}  // namespace qmd::session
