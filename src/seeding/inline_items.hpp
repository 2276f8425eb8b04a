// The items of a run's content (text, tabs, hyphens, symbols, breaks, note and comment
// references, rules, pictures, shapes, charts) as the segments that stand for them in a story.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {

// One item in, no segment or one out. `comment_id` is the comment range the item lies in; kinds
// that are not anchored to comments (drawings, comment references) drop it.
std::vector<SeededSegment> seed_inline_item(const json::Value& item, const SeededMarks& marks,
                                            std::optional<std::string> comment_id, const FormattingKeyTable& table);

// A text segment: its length counts UTF-16 units, as the story counts them.
SeededSegment seed_text_segment(std::string text, const SeededMarks& marks, std::optional<std::string> comment_id);

// The same with the marks' attribute map already derived (marks_to_attributes of `marks`), for
// callers that derive it once for many segments.
SeededSegment text_segment(std::string text, json::Object attributes, const SeededMarks& marks,
                           std::optional<std::string> comment_id);

// A "noteRef" embed; `note_type` is "footnote" or "endnote".
SeededSegment seed_note_reference(const json::Value& id, std::string_view note_type, const SeededMarks& marks,
                                  std::optional<std::string> comment_id);

// `marks` without any mark of `mark`'s name, then `mark`.
SeededMarks replace_mark(const SeededMarks& marks, SeededMark mark);

// Appends `segment` to an inline content control's content entries, joining a text to the text
// entry before it when their attributes are equal.
void push_content_op(json::Array& entries, SeededSegment segment);

}  // namespace qmd::seeding
