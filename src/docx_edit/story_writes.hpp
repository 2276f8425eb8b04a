// Writing stories: the raw story writer applies a story's operations inside a write
// transaction the caller opened, and apply_story_ops writes many stories under one origin.
//
// Consecutive insertions are batched: they become one delta, the inserted embeds are filled
// afterwards, and formatting costs one pass per attribute name, so a story of many runs costs a
// handful of document operations rather than one per run. When every text of a batch is
// well-formed UTF-8 the batch is one bulk insertion, units already formatted and embeds filled
// in the same call, and the passes cost only their numbering.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "crdt/doc.hpp"
#include "docx_edit/edit_error.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_ops.hpp"

namespace qmd::edit {

// What a write cost, in document operations: for tests and benchmarks of the batching.
struct StoryWriteCounts {
  uint32_t insertion_deltas = 0;
  uint32_t formatting_deltas = 0;  // formatting passes, one per attribute name of a batch
  uint32_t direct_operations = 0;  // operations carried out one by one, comments included
};

// Carries out `ops` on the story in order, stopping at the first failure; what was written
// before it stays in the transaction.
Status<DocumentEditError> write_story_ops(crdt::WriteTxn& txn, std::string_view story_id, std::vector<StoryOp> ops,
                                          StoryWriteCounts* counts = nullptr);

// Whether an insertion at `index` may start a batch: within the story, and not between the two
// halves of a surrogate pair.
bool is_insertion_boundary(const crdt::Text& story, const crdt::Txn& txn, uint32_t index);

struct StoryWrite {
  std::string story_id;
  std::vector<StoryOp> ops;
};

// Refuses, before anything is written, an inserted embed that is or holds a text content
// control with a value; then writes each story in order in one transaction of `origin`.
Status<DocumentEditError> apply_story_ops(EditingDoc& doc, std::vector<StoryWrite> stories, EditOrigin origin);

// The operations a fresh story stands for.
std::vector<StoryOp> fresh_story_operations(FreshStory story);

// The same for fresh stories, each written whole: its paragraph end removed (unless it was made
// removed, FreshStory::paragraph_end_removed), its pieces in one bulk insertion, its comments
// added. The document ends, and a failure reads, exactly as apply_story_ops of the same content
// as operations; texts not all well-formed go that road. `control_values_kept`: the caller found
// fresh_stories_keep_control_values of the stories true, and it is not asked again.
Status<DocumentEditError> apply_fresh_stories(EditingDoc& doc, std::vector<FreshStory> stories, EditOrigin origin,
                                              bool control_values_kept = false);

// Whether every embed of the stories keeps the value of each text content control it is or
// holds: what apply_fresh_stories checks before it writes anything, and refuses without.
bool fresh_stories_keep_control_values(std::span<const FreshStory> stories);

}  // namespace qmd::edit
