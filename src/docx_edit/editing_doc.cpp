/*
 * Sets up the shared document and hands out its origins, ids and seeds. The constructor declares
 * the roots before it subscribes the revision counter, and story_text later finds stories through
 * those roots. Process-wide atomic counters number the documents and vary the seeds, while a mutex
 * guards the session handle.
 */
#include "docx_edit/editing_doc.hpp"

#include <fmt/format.h>

#include <bit>
#include <chrono>
#include <functional>
#include <thread>

#include "docx_edit/export_session.hpp"
#include "docx_edit/story_content.hpp"

namespace qmd::edit {

namespace {

std::atomic<uint64_t> g_instance_counter{0};
std::atomic<uint64_t> g_seed_counter{0};

// Keeps no state: equal inputs give equal outputs, and different inputs give different ones, so
// variety must come from the caller.
uint64_t splitmix64(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The guid generator of one thread, seeded once from the monotonic clock and the thread.
uint64_t next_random() {
  thread_local uint64_t state = [] {
    const auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const uint64_t thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
    return splitmix64(ticks ^ std::rotl(thread, 29));
  }();
  state += 0x9E3779B97F4A7C15ull;
  return splitmix64(state);
}

// A random version-4 UUID in its 36-character lowercase form.
std::string random_guid() {
  uint64_t hi = next_random();
  uint64_t lo = next_random();
  // The third group then starts with 4, and the fourth with 8, 9, a or b.
  hi = (hi & ~0xF000ull) | 0x4000ull;                                 // version 4
  lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48);                 // variant 10
  return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", hi >> 32, (hi >> 16) & 0xFFFF, hi & 0xFFFF, lo >> 48,
                     lo & 0xFFFFFFFFFFFFull);
}

}  // namespace

uint64_t fresh_seed(uint64_t salt) {
  const uint64_t c = g_seed_counter.fetch_add(1);
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  uint64_t t = 0;
  // A clock at or before the epoch leaves t at 0, and the call count alone keeps seeds with the
  // same salt apart.
  if (since_epoch.count() > 0) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
    t = static_cast<uint64_t>(seconds.count()) * 1000000000ull + static_cast<uint64_t>(nanos.count());
  }
  // Rotating moves a small salt into the high half. Unrotated, count 1 with salt 1 would cancel to
  // 0, just like count 0 with salt 0.
  const uint64_t a = splitmix64(c ^ std::rotl(salt, 32));
  const uint64_t b = splitmix64(t);
  return splitmix64(a ^ b ^ 0xE220A8397B1DCDAFull);
}

EditingDoc::EditingDoc()
    : doc_(random_guid(), kEditingClientId), revision_(std::make_shared<std::atomic<uint64_t>>(0)) {
  for (std::string_view root : {kStoriesRoot, kCommentsRoot, kParagraphIdsRoot, kSourceParagraphIdsRoot, kSessionRoot}) {
    doc_.root_map(root);
  }
  // The callback shares ownership of the counter and does not capture the EditingDoc itself.
  update_subscription_ = doc_.observe_updates([counter = revision_](const crdt::CommitInfo& info) {
    if (info.changed()) counter->fetch_add(1, std::memory_order_acq_rel);
  });
  instance_number_ = g_instance_counter.fetch_add(1);
  session_seed_ = fresh_seed(1);
}

EditingDoc::~EditingDoc() = default;

std::string EditingDoc::local_origin() const {
  std::string bytes(8, '\0');
  // Highest byte first: number 1 gives seven zero bytes, then 0x01. The zeros are part of the
  // origin, so it cannot be handled as a C string.
  for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(local_origin_number_ >> (56 - 8 * i));
  return bytes;
}

std::string EditingDoc::origin_bytes(EditOrigin origin) const {
  switch (origin) {
    case EditOrigin::Local: return local_origin();
    case EditOrigin::Agent: return "agent";
    case EditOrigin::Remote: return "remote";
    case EditOrigin::System: return "system";
  }
  // Reached just for a value outside the enum, which is treated as Local.
  return local_origin();
}

// The first ids are "1:0" and "1:1"; after skip_local_ids(3) the next is "1:5".
std::string EditingDoc::next_local_id() {
  return fmt::format("{}:{}", local_origin_number_, local_sequence_.fetch_add(1));
}

// The returned copy keeps the session alive even if store_session replaces it meanwhile.
std::shared_ptr<ExportSession> EditingDoc::lock_session() const {
  std::lock_guard lock(session_mutex_);
  return session_;
}

void EditingDoc::store_session(std::shared_ptr<ExportSession> session) {
  // Declared outside the locked block so that, if this is the last handle, the old session is
  // destroyed after the mutex is released.
  std::shared_ptr<ExportSession> previous;
  {
    std::lock_guard lock(session_mutex_);
    previous = std::exchange(session_, std::move(session));
  }
}

// A missing root gives the same error as a missing story.
Result<crdt::Text, StoryEditError> story_text(const crdt::Txn& txn, std::string_view story_id) {
  if (std::optional<crdt::Map> stories = txn.root_map(kStoriesRoot)) {
    if (std::optional<crdt::Entry> entry = stories->get(txn, story_id)) {
      if (std::optional<crdt::Text> text = entry->text()) return *text;
    }
  }
  return make_err(StoryEditError{story_edit::StoryNotFound{std::string(story_id)}});
}

}  // namespace qmd::edit
