// The comments of the document, read from the model's JSON form into the records that the story
// sources keep and that seed the comment stories.
#pragma once

#include <optional>

#include "docx_source/story_source_map.hpp"
#include "json/value.hpp"

namespace qmd::seeding {

using CommentRecord = source::SeededComment;

// Nothing when the comment has no usable id (a non-empty string, or a number); every other
// member only falls back to its default.
std::optional<CommentRecord> read_comment_record(const json::Value& comment);

}  // namespace qmd::seeding
