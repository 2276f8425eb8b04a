// The editing document: a shared document built fresh for one engine call, holding every story
// of a Word document as an attributed text under the root "stories" and the comments anchored
// in them under "comments". Dropped at the end of the call; nothing is shared between calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.hpp"
#include "crdt/doc.hpp"
#include "docx_edit/edit_error.hpp"
#include "docx_edit/edit_origin.hpp"

namespace qmd::edit {

struct StoryContent;
struct OnceRead;
enum class EmbedKinds : uint8_t;
struct ExportSession;

inline constexpr std::string_view kStoriesRoot = "stories";
inline constexpr std::string_view kCommentsRoot = "comments";
inline constexpr std::string_view kParagraphIdsRoot = "paragraphIds";
inline constexpr std::string_view kSourceParagraphIdsRoot = "sourceParagraphIds";
inline constexpr std::string_view kSessionRoot = "session";

// Every editing document writes as the same client: the 64-bit form of -(2^53 - 1).
inline constexpr uint64_t kEditingClientId = 0xFFE0000000000001ull;

class EditingDoc {
 public:
  EditingDoc();
  EditingDoc(const EditingDoc&) = delete;
  EditingDoc& operator=(const EditingDoc&) = delete;
  ~EditingDoc();

  crdt::Doc& doc() { return doc_; }
  const crdt::Doc& doc() const { return doc_; }

  // Committed transactions that changed the document.
  uint64_t revision() const { return revision_->load(std::memory_order_acquire); }
  // This editing document's running number in the process, 0 for the first.
  uint64_t instance_number() const { return instance_number_; }
  uint64_t session_seed() const { return session_seed_; }
  void set_session_seed(uint64_t seed) { session_seed_ = seed; }
  uint64_t local_origin_number() const { return local_origin_number_; }

  // The origin of local write transactions: local_origin_number as 8 big-endian bytes.
  std::string local_origin() const;
  // The origin bytes of a write transaction made for `origin`.
  std::string origin_bytes(EditOrigin origin) const;
  // "{local origin number}:{sequence}", a new one each call.
  std::string next_local_id();
  // Takes `n` of those ids unmade: for ids that would name nothing the document keeps.
  void skip_local_ids(uint64_t n) { local_sequence_.fetch_add(n); }

  // A shared handle to the export session, none before one was stored.
  std::shared_ptr<ExportSession> lock_session() const;
  // Stores the session, dropping one held before.
  void store_session(std::shared_ptr<ExportSession> session);

 private:
  friend std::shared_ptr<const StoryContent> read_story_content(EditingDoc&, std::string_view, const crdt::Text&,
                                                                const crdt::Txn&);
  friend OnceRead read_story_content_once(EditingDoc&, std::string_view, const crdt::Text&, const crdt::Txn&,
                                          EmbedKinds, StoryContent*);
  friend void forget_story_content(EditingDoc&, std::string_view);
  friend bool holds_story_content(EditingDoc&, std::string_view);
  struct CachedStory {
    uint64_t revision = 0;
    std::shared_ptr<const StoryContent> content;
  };

  crdt::Doc doc_;
  std::shared_ptr<std::atomic<uint64_t>> revision_;
  crdt::Subscription update_subscription_;
  uint64_t instance_number_ = 0;
  uint64_t session_seed_ = 0;
  uint64_t local_origin_number_ = 1;
  std::atomic<uint64_t> local_sequence_{0};
  mutable std::mutex session_mutex_;
  std::shared_ptr<ExportSession> session_;
  std::mutex cache_mutex_;
  std::unordered_map<std::string, CachedStory> story_content_cache_;
  uint64_t cache_swept_revision_ = UINT64_MAX;
};

// The story's text under the root "stories"; story-not-found when there is none, or the entry
// holds anything but a text. Read and write transactions both serve.
Result<crdt::Text, StoryEditError> story_text(const crdt::Txn& txn, std::string_view story_id);

// A 64-bit seed that differs from call to call, even within one clock tick: the process-wide
// call count and the real-time clock mixed with the salt.
uint64_t fresh_seed(uint64_t salt);

}  // namespace qmd::edit
