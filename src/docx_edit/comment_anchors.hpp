// Comments anchored to ranges of a story. The root "comments" maps each comment id to a record
// {"author", "date", "parentId", "done", "body", "anchors"}; each anchor names its story and
// holds the ends of its range as relative positions (the start following the unit after it,
// the end the unit before it), so text inserted at either edge stays outside the range.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "crdt/doc.hpp"
#include "docx_edit/edit_error.hpp"
#include "docx_edit/story_ops.hpp"

namespace qmd::edit {

// Validates every range and makes every position before writing, so a failure leaves the
// comments root as it was; a record already under the id is replaced whole.
Status<DocumentEditError> add_anchored_comment(const crdt::Text& story, std::string_view story_id,
                                               crdt::WriteTxn& txn, story_op::AddComment op);

struct CommentAnchor {
  std::string story_id;
  crdt::RelativePosition start;
  crdt::RelativePosition end;
};

struct AnchorError {
  std::string message;
};

// One element of a record's "anchors" read back.
Result<CommentAnchor, AnchorError> read_anchor(const crdt::Value& anchor);

}  // namespace qmd::edit
