// What an export keeps in its editing document while it walks it: the record of the comment
// writes made after the session opened, and the records of the seeding, which are built by a
// layer above this one and held here only by handle.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "crdt/doc.hpp"

namespace qmd::edit {

class EditingDoc;

// Which comment records, and which of their entries, were inserted, replaced or removed:
// (K, none) for the entry K of the root "comments" itself, (K, F) for the entry F of the
// record under K. Each pair once; the set only grows.
class CommentWriteRecorder {
 public:
  using Write = std::pair<std::string, std::optional<std::string>>;

  std::set<Write> writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  bool empty() const {
    std::lock_guard lock(mutex_);
    return writes_.empty();
  }

 private:
  friend crdt::Subscription observe_comment_writes(EditingDoc& doc, std::shared_ptr<CommentWriteRecorder> recorder);
  mutable std::mutex mutex_;
  std::set<Write> writes_;
};

inline constexpr std::string_view kCommentWritesObserverKey = "structured-export-comment-writes";

// Registers the deep observer of the root "comments" that feeds `recorder` (replacing one
// registered before under the same key). Writes committed before it are not recorded; the
// recording stops when the subscription is dropped.
crdt::Subscription observe_comment_writes(EditingDoc& doc, std::shared_ptr<CommentWriteRecorder> recorder);

// The seeding's records of a session. Their type belongs to the layer that seeds; this one
// only keeps them alive as long as the session.
class SessionRecords {
 public:
  virtual ~SessionRecords() = default;
};

struct ExportSession {
  std::shared_ptr<CommentWriteRecorder> comment_writes = std::make_shared<CommentWriteRecorder>();
  crdt::Subscription comment_observer;
  std::shared_ptr<const SessionRecords> records;
};

}  // namespace qmd::edit
