#include "docx_edit/story_content.hpp"

#include <array>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "docx_edit/editing_doc.hpp"

namespace qmd::edit {

namespace {

// Writes to types this call just made cannot fail but for a text past 2^32 - 1 units; such a
// failure is still reported, never ignored.
StoryEditError story_write_failure(const crdt::CrdtError& e) { return {story_edit::InvalidUpdate{e.message}}; }

}  // namespace

namespace {

// The paragraph end a story is made with, as create_stories fills it.
std::array<std::pair<const char*, crdt::Value>, 4> paragraph_end_entries(std::string para_id) {
  return {{{"_kind", crdt::Value(kPilcrowKind)},
           {"paraId", crdt::Value(std::move(para_id))},
           {"pStyle", crdt::Value("Normal")},
           {"alignment", crdt::Value("left")}}};
}
constexpr uint32_t kParagraphEndEntries = std::tuple_size_v<decltype(paragraph_end_entries({}))>;

Status<StoryEditError> write_paragraph_end(crdt::WriteTxn& txn, crdt::Text& text, std::string para_id) {
  static const crdt::ValueMap pilcrow_attributes{{"ins", nullptr}, {"del", nullptr}};
  auto pilcrow = text.insert_embed(txn, 0, pilcrow_attributes);
  if (!pilcrow.ok()) return make_err(story_write_failure(pilcrow.error()));
  for (auto& [key, value] : paragraph_end_entries(std::move(para_id))) {
    auto put = pilcrow->insert(txn, key, std::move(value));
    if (!put.ok()) return make_err(story_write_failure(put.error()));
  }
  return Ok{};
}

}  // namespace

Status<StoryEditError> create_stories(EditingDoc& doc, std::span<const std::string> story_ids) {
  auto opened = doc.doc().write(doc.local_origin());
  if (!opened.ok()) return make_err(story_write_failure(opened.error()));
  crdt::WriteTxn& txn = opened.value();
  // "stories" is declared by EditingDoc's constructor.
  std::optional<crdt::Map> stories = txn.root_map(kStoriesRoot);
  if (!stories) return make_err(StoryEditError{story_edit::StoryNotFound{std::string(kStoriesRoot)}});
  for (const std::string& id : story_ids) {
    // The id is taken before the check, so a refused story still uses one.
    std::string para_id = doc.next_local_id();
    if (stories->contains(txn, id)) return make_err(StoryEditError{story_edit::StoryAlreadyExists{id}});
    auto text = stories->insert_text(txn, id);
    if (!text.ok()) return make_err(story_write_failure(text.error()));
    QMD_TRY(write_paragraph_end(txn, text.value(), std::move(para_id)));
  }
  return Ok{};
}

Status<StoryEditError> create_fresh_stories(EditingDoc& doc, std::span<const std::string> story_ids,
                                            std::span<FreshStory> stories) {
  bool fits = story_ids.size() == stories.size();
  for (size_t i = 0; fits && i < stories.size(); ++i) fits = stories[i].story_id == story_ids[i];
  if (fits) {
    const crdt::ReadTxn txn = doc.doc().read();
    const std::optional<crdt::Map> held = txn.root_map(kStoriesRoot);
    std::unordered_set<std::string_view> seen;
    seen.reserve(story_ids.size());
    fits = held.has_value();
    for (size_t i = 0; fits && i < story_ids.size(); ++i)
      fits = seen.insert(story_ids[i]).second && !held->contains(txn, story_ids[i]);
  }
  if (!fits) return create_stories(doc, story_ids);
  auto opened = doc.doc().write(doc.local_origin());
  if (!opened.ok()) return make_err(story_write_failure(opened.error()));
  crdt::WriteTxn& txn = opened.value();
  crdt::Map root = *txn.root_map(kStoriesRoot);
  for (FreshStory& story : stories) {
    auto text = root.insert_text(txn, story.story_id);
    if (!text.ok()) return make_err(story_write_failure(text.error()));
    if (!story.well_formed) {
      // Its write goes the operations' road, which removes the paragraph end itself.
      QMD_TRY(write_paragraph_end(txn, text.value(), doc.next_local_id()));
      continue;
    }
    doc.skip_local_ids(1);
    if (auto removed = text->insert_removed_embed(txn, kParagraphEndEntries); !removed.ok())
      return make_err(story_write_failure(removed.error()));
    story.paragraph_end_removed = true;
    story.made = text.value();
  }
  return Ok{};
}

const crdt::ValueMap& no_attributes() {
  static const crdt::ValueMap empty;
  return empty;
}

bool is_pilcrow_map(const crdt::Map& map, const crdt::Txn& txn) {
  const std::optional<crdt::Entry> kind = map.get(txn, "_kind");
  return kind && is_pilcrow_kind(kind->value());
}

bool fill_segment_embed(StorySegment& s, const crdt::Chunk& chunk, const crdt::Txn& txn) {
  s.offset = chunk.offset;
  s.length = chunk.length;
  s.attributes = chunk.attributes;
  if (!chunk.embed) return false;
  s.kind = is_pilcrow_map(*chunk.embed, txn) ? StorySegment::Kind::pilcrow : StorySegment::Kind::embed;
  s.map = chunk.embed;
  return true;
}

namespace {

// The segment of `chunk` (read by Text::visit_chunk_views) made in `s`. Its text is the store's
// when `viewed` lets it be, else held by `content`; an embed's kind is left to the reader when
// the content says so.
void fill_story_segment(StorySegment& s, crdt::Chunk& chunk, const crdt::Txn& txn, StoryContent& content,
                        bool viewed) {
  if (content.kinds_left && chunk.embed) {
    s.offset = chunk.offset;
    s.length = chunk.length;
    s.attributes = chunk.attributes;
    s.kind = StorySegment::Kind::embed;
    s.map = chunk.embed;
    return;
  }
  if (fill_segment_embed(s, chunk, txn)) return;
  if (viewed && chunk.view.data() != chunk.text.data()) {
    s.text = chunk.view;
  } else if (chunk.view.data() == chunk.text.data()) {
    s.text = content.held.emplace_back(std::move(chunk.text));
  } else {
    s.text = content.held.emplace_back(chunk.view);
  }
}

// `viewed`: the read is let go before the document's next write, so it may show the store's text.
// Made into `content`, emptied first; the room its lists have is kept.
void fill_segments(StoryContent& content, const crdt::Text& story, const crdt::Txn& txn, bool viewed,
                   EmbedKinds kinds) {
  content.segments.clear();
  content.held.clear();
  content.kinds_left = kinds == EmbedKinds::left;
  // Each chunk becomes its segment as it is met, in its place in the list: no list of chunks is
  // made first, and neither the chunk nor the segment is moved on the way.
  content.segments.reserve(story.chunk_bound(txn));
  story.visit_chunk_views(txn, [&](crdt::Chunk& chunk) {
    fill_story_segment(content.segments.emplace_back(), chunk, txn, content, viewed);
  });
}

std::shared_ptr<StoryContent> read_segments(const crdt::Text& story, const crdt::Txn& txn, bool viewed,
                                            EmbedKinds kinds = EmbedKinds::read) {
  auto content = std::make_shared<StoryContent>();
  fill_segments(*content, story, txn, viewed, kinds);
  return content;
}

}  // namespace

std::shared_ptr<const StoryContent> read_story_content(EditingDoc& doc, std::string_view story_id,
                                                       const crdt::Text& story, const crdt::Txn& txn) {
  const uint64_t revision = doc.revision();
  const std::string key(story_id);
  {
    std::lock_guard lock(doc.cache_mutex_);
    auto it = doc.story_content_cache_.find(key);
    if (it != doc.story_content_cache_.end() && it->second.revision == revision) return it->second.content;
  }

  // The walk runs without the lock: two readers of one story may both build it, and the later
  // store wins.
  std::shared_ptr<const StoryContent> content = read_segments(story, txn, false);

  std::lock_guard lock(doc.cache_mutex_);
  // Only a committed change can take a story out of the root, and every one moves the
  // revision: one sweep per revision keeps an export's read of every story linear.
  const std::optional<crdt::Map> stories = txn.root_map(kStoriesRoot);
  if (stories && doc.cache_swept_revision_ != revision) {
    doc.cache_swept_revision_ = revision;
    std::erase_if(doc.story_content_cache_,
                  [&](const auto& entry) { return entry.first != key && !stories->contains(txn, entry.first); });
  }
  doc.story_content_cache_[key] = {revision, content};
  return content;
}

OnceRead read_story_content_once(EditingDoc& doc, std::string_view story_id, const crdt::Text& story,
                                 const crdt::Txn& txn, EmbedKinds kinds, StoryContent* room) {
  {
    // An export reads each story once and keeps none of its reads, so the cache is most often
    // empty: a table's cells are answered without an id made and hashed for each.
    std::lock_guard lock(doc.cache_mutex_);
    if (!doc.story_content_cache_.empty()) {
      auto it = doc.story_content_cache_.find(std::string(story_id));
      if (it != doc.story_content_cache_.end() && it->second.revision == doc.revision()) {
        return {it->second.content, nullptr};
      }
    }
  }
  if (room != nullptr) {
    fill_segments(*room, story, txn, true, kinds);
    // Owning nothing: the room is its reader's, and outlives every holder of this read.
    return {std::shared_ptr<const StoryContent>(std::shared_ptr<const StoryContent>(), room), room};
  }
  std::shared_ptr<StoryContent> content = read_segments(story, txn, true, kinds);
  StoryContent* own = content.get();
  return {std::move(content), own};
}

bool holds_story_content(EditingDoc& doc, std::string_view story_id) {
  std::lock_guard lock(doc.cache_mutex_);
  if (doc.story_content_cache_.empty()) return false;
  const auto it = doc.story_content_cache_.find(std::string(story_id));
  return it != doc.story_content_cache_.end() && it->second.revision == doc.revision();
}

void set_embed_kinds(StoryContent& content, const crdt::Txn& txn, size_t first) {
  if (!content.kinds_left) return;
  for (size_t i = first; i < content.segments.size(); ++i) {
    StorySegment& s = content.segments[i];
    if (s.map && is_pilcrow_map(*s.map, txn)) s.kind = StorySegment::Kind::pilcrow;
  }
  content.kinds_left = false;
}

void forget_story_content(EditingDoc& doc, std::string_view story_id) {
  std::lock_guard lock(doc.cache_mutex_);
  if (doc.story_content_cache_.empty()) return;
  if (const auto it = doc.story_content_cache_.find(std::string(story_id)); it != doc.story_content_cache_.end()) {
    doc.story_content_cache_.erase(it);
  }
}

}  // namespace qmd::edit
