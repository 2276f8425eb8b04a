/*
 * Turns deep change events under the root "comments" into pairs in a recorder that the observer's
 * callback co-owns, so it can outlive the caller's handle.
 */
#include "docx_edit/export_session.hpp"

#include "docx_edit/editing_doc.hpp"

namespace qmd::edit {

crdt::Subscription observe_comment_writes(EditingDoc& doc, std::shared_ptr<CommentWriteRecorder> recorder) {
  const crdt::ReadTxn txn = doc.doc().read();
  const std::optional<crdt::Map> comments = txn.root_map(kCommentsRoot);
  // Without that root nothing is observed: the caller gets an empty subscription.
  if (!comments) return {};
  return comments->observe_deep(
      txn, std::string(kCommentWritesObserverKey),
      [recorder = std::move(recorder)](const crdt::Txn&, std::span<const crdt::Event> events) {
        // Held over the whole batch, so writes() sees all of its pairs or none.
        std::lock_guard lock(recorder->mutex_);
        for (const crdt::Event& event : events) {
          if (!event.is_map()) continue;
          if (event.path.empty()) {
            for (const std::string& key : event.keys) recorder->writes_.emplace(key, std::nullopt);
          } else if (event.path.size() == 1 && std::holds_alternative<std::string>(event.path.front())) {
            // An event at path ["c1"] with key "body" records ("c1", "body").
            const std::string& comment = std::get<std::string>(event.path.front());
            for (const std::string& key : event.keys) recorder->writes_.emplace(comment, key);
          }
          // Deeper changes, and changes inside arrays, are not comment writes.
        }
      });
}

}  // namespace qmd::edit
