// The operations that write a story: what the seeding of stories produces for each story and
// the raw story writer carries out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "crdt/types.hpp"
#include "crdt/value.hpp"

namespace qmd::edit::story_op {

// `text` at `index`, formatted with `attributes` (a null value stores nothing).
struct InsertText {
  std::string text;
  crdt::ValueMap attributes;
  uint32_t index = 0;
};
// `length` units from `index`.
struct Delete {
  uint32_t index = 0;
  uint32_t length = 0;
};
// One embedded map at `index` holding "_kind" = `kind` and the payload pairs in order.
struct InsertEmbed {
  std::string kind;
  std::vector<std::pair<std::string, crdt::Value>> payload;
  crdt::ValueMap attributes;
  uint32_t index = 0;
};
// The comment `id` anchored to ranges [start, end) of the story.
struct AddComment {
  std::string id;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  std::string author;
  std::string date;
  crdt::Value body;
};

}  // namespace qmd::edit::story_op

namespace qmd::edit {
using StoryOp = std::variant<story_op::InsertText, story_op::Delete, story_op::InsertEmbed, story_op::AddComment>;

// The whole content of a story that holds only the paragraph end it was made with, written at
// once: the pieces from the start (each embed's entries are "_kind" and then its payload), then
// the comments. As operations it reads: the removal of that paragraph end, each piece inserted
// where the one before ended, each comment added.
struct FreshStory {
  std::string story_id;
  std::vector<crdt::BulkInsert> pieces;
  bool well_formed = true;  // every text of the pieces is well-formed UTF-8
  std::vector<story_op::AddComment> comments;
  // The attribute maps the pieces share (BulkInsert::shared_attributes), held here for them.
  std::vector<std::shared_ptr<const crdt::ValueMap>> shared_attributes;
  // The prepared entries the pieces are filled from (BulkInsert::prepared), held here for them.
  std::vector<std::shared_ptr<const crdt::PreparedEntries>> prepared_entries;
  // The bytes of the pieces' held texts (BulkInsert::hold_text), in blocks that never move; a
  // copy of the story shares them. The texts lie in them in piece order, and each block after the
  // first starts with a text: the write lets each block go once past it (crdt::Text::insert_bulk).
  std::vector<std::shared_ptr<const char[]>> held_texts;
  // The own values of the pieces filled from prepared entries (BulkInsert::own_values), in blocks
  // that never move; a copy of the story shares them, and the write takes them (the document
  // keeps the blocks a story holds alone and reads the values there), so one copy alone is written.
  std::vector<std::shared_ptr<crdt::Value[]>> held_own_values;
  // Made by create_fresh_stories with that paragraph end removed already: the write leaves it.
  bool paragraph_end_removed = false;
  // The story's text as create_fresh_stories made it, so that the write need not look it up
  // again. Once it is deleted (the story was taken away, or made again) the write looks the
  // story up, and whatever it finds holds a paragraph end to remove.
  std::optional<crdt::Text> made;
};
}  // namespace qmd::edit
