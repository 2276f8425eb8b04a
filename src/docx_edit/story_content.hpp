// Stories as the editing document holds them: one attributed text per story under the root
// "stories", every paragraph ending in a pilcrow embed (a map whose "_kind" is "pilcrow"
// carrying the paragraph's identity and properties), other embeds inline. Positions count
// UTF-16 code units; an embed counts 1.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "crdt/doc.hpp"
#include "docx_edit/edit_error.hpp"
#include "docx_edit/story_ops.hpp"

namespace qmd::edit {

class EditingDoc;

inline constexpr std::string_view kPilcrowKind = "pilcrow";

// The map of a segment without formatting.
const crdt::ValueMap& no_attributes();

struct StorySegment {
  enum class Kind : uint8_t { text, pilcrow, embed };
  // text: the run's characters, held by the content the segment belongs to (StoryContent::held)
  // or, for a read that the document outlives, by the document's own text store.
  std::string_view text;
  std::optional<crdt::Map> map;  // pilcrow and embed: the embedded map
  // Ordered by key bytes: the document's own map, which lives as long as the document, so a
  // read of a story holds no second copy of its formatting.
  const crdt::ValueMap* attributes = &no_attributes();
  uint32_t offset = 0;
  uint32_t length = 0;  // UTF-16 units of a text; 1 for an embed
  Kind kind = Kind::text;
};

// The texts a read holds itself, in the order it read them. Most reads hold none (a table
// cell's most often), so nothing is allocated until the first: an empty deque took two
// allocations. A deque, so that a text keeps its place as more are added.
class HeldTexts {
 public:
  template <typename... Args>
  std::string& emplace_back(Args&&... args) {
    if (!texts_) texts_ = std::make_unique<std::deque<std::string>>();
    return texts_->emplace_back(std::forward<Args>(args)...);
  }
  bool empty() const { return !texts_ || texts_->empty(); }
  const std::string& front() const { return texts_->front(); }
  void pop_front() { texts_->pop_front(); }
  // Emptied, its room kept for the next read made into the same content.
  void clear() {
    if (texts_) texts_->clear();
  }

 private:
  std::unique_ptr<std::deque<std::string>> texts_;
};

// One story at one revision of its document, shared and never changed.
struct StoryContent {
  std::vector<StorySegment> segments;
  // The texts that the segments show and the document does not hold as they are read: all of
  // them for a read that is kept past the next write, else those gathered or mended.
  HeldTexts held;
  // A read made with EmbedKinds::left: every embed's kind reads `embed` until its reader sets it.
  bool kinds_left = false;

  StoryContent() = default;
  // A copy's segments would show the first one's texts; a move keeps them in place.
  StoryContent(const StoryContent&) = delete;
  StoryContent& operator=(const StoryContent&) = delete;
  StoryContent(StoryContent&&) = default;
  StoryContent& operator=(StoryContent&&) = default;
};

// Creates each story with one empty paragraph whose pilcrow carries a fresh local id. An id
// that names a story already there fails, the stories before it staying created.
Status<StoryEditError> create_stories(EditingDoc& doc, std::span<const std::string> story_ids);

// create_stories of `story_ids` for the fresh stories that apply_fresh_stories writes next,
// `stories` holding them in the same order: the paragraph end of each well-formed one, which that
// write removes first, is made removed already (Text::insert_removed_embed) and the story marked,
// so the document ends, item ids and clocks included, as after the two calls. Ids that repeat,
// name a story already there or differ from the stories' take create_stories' road whole, so
// that a refusal leaves the document as it does.
Status<StoryEditError> create_fresh_stories(EditingDoc& doc, std::span<const std::string> story_ids,
                                            std::span<FreshStory> stories);

// Whether an embed's "_kind" value (null when it has none) is the string "pilcrow".
inline bool is_pilcrow_kind(const crdt::Value* kind) {
  return kind != nullptr && kind->is_string() && kind->as_string() == kPilcrowKind;
}
// Whether the embedded map is a pilcrow: its "_kind" is the string "pilcrow".
bool is_pilcrow_map(const crdt::Map& map, const crdt::Txn& txn);

// A chunk's place, formatting and embed made in `s`: false for a text, whose characters its
// caller places where its read keeps them.
bool fill_segment_embed(StorySegment& s, const crdt::Chunk& chunk, const crdt::Txn& txn);

// The story read back as segments. Kept per story until the next committed change of the
// document, so repeated reads of an unchanged story hand out the same content.
std::shared_ptr<const StoryContent> read_story_content(EditingDoc& doc, std::string_view story_id,
                                                       const crdt::Text& story, const crdt::Txn& txn);

// A story read for a reader that goes through it once, front to back: the content an earlier
// read kept, when it is current (shared, and `own` is null), else a read of the reader's own
// that is not kept, which the reader may thin behind it as it goes (`own` is that content). A
// long story's segments then stand once, and only for as long as its reader needs them. The
// reader's own read shows the document's text where it can instead of copying it: it is let go
// before the document's next write.
struct OnceRead {
  std::shared_ptr<const StoryContent> content;
  StoryContent* own = nullptr;
};
// Whether a read of the reader's own tells a paragraph end from another embed (`read`), or
// leaves that to a reader that visits every embed's entries anyway (`left`): the kind is then
// found in that visit rather than looked up first. A kept read always tells them apart.
enum class EmbedKinds : uint8_t { read, left };
// With `room`, a read of the reader's own is made into it, its lists' room kept from the read
// before (a table's cells read one after another): the content handed out then owns nothing,
// and stands only until the next read into the same room.
OnceRead read_story_content_once(EditingDoc& doc, std::string_view story_id, const crdt::Text& story,
                                 const crdt::Txn& txn, EmbedKinds kinds = EmbedKinds::read,
                                 StoryContent* room = nullptr);

// Whether the document keeps a current read of the story (read_story_content's), which a reader
// going through it once then takes whole rather than reading it again.
bool holds_story_content(EditingDoc& doc, std::string_view story_id);

// Tells the paragraph ends among the embeds of a read made with EmbedKinds::left, from segment
// `first` on (those before it told already by its reader); the read's kinds are then all set.
void set_embed_kinds(StoryContent& content, const crdt::Txn& txn, size_t first = 0);

// Lets go of the read of the story that read_story_content kept, for a reader done with a story
// nothing reads again (a table cell's, once walked); a later read makes it anew.
void forget_story_content(EditingDoc& doc, std::string_view story_id);

}  // namespace qmd::edit
