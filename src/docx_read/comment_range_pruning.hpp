// Removal of the comment range marks that name no comment of the document, from any story's
// blocks. The comments' own blocks are never pruned: a mark there refers to its own thread.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "docx_model/document_body.hpp"
#include "docx_model/story_content.hpp"

namespace qmd::docx {

// The ids of the document's comments, compared as numbers by their bit pattern with -0 taken
// as 0. Built once per open so that pruning many stories (thousands of notes) costs one pass
// over the comments, not one per story.
class CommentIdSet {
 public:
  CommentIdSet() = default;
  explicit CommentIdSet(const std::vector<double>& ids);

  bool contains(double id) const;
  bool empty() const { return bits_.empty(); }

 private:
  std::unordered_set<uint64_t> bits_;
};

// The ids of `comments`, in order; none when there are no comments.
std::vector<double> comment_ids(const std::optional<std::vector<Comment>>& comments);

// Removes every commentRangeStart and commentRangeEnd standing directly in a paragraph of
// `blocks` (through table cells and block content controls, at any depth) whose id is not in
// `ids`; marks inside hyperlinks, tracked changes and inline content controls stay. A block
// that needs a change is replaced by a changed copy, so other lists sharing it keep theirs.
void prune_comment_ranges(std::vector<BlockContent>& blocks, const CommentIdSet& ids);
void prune_comment_ranges(std::vector<BlockContent>& blocks, const std::vector<double>& ids);

}  // namespace qmd::docx
