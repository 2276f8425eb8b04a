#include "structured_export/story_projection.hpp"

#include <algorithm>
#include <array>

#include "docx_edit/story_content.hpp"
#include "structured_export/attribute_number.hpp"

namespace qmd::structured_export {

namespace {

bool is_block_embed(std::string_view kind) {
  return kind == "table" || kind == "blockSdt" || kind == "pageBreak" || kind == "columnBreak";
}

// The string value of `v`, else empty, set in `out` in the room it has.
void set_text_or_empty(std::string& out, const crdt::Value* v) {
  if (v != nullptr && v->is_string()) {
    out.assign(v->as_string());
  } else {
    out.clear();
  }
}

// The plain value under `key`, as `plain_entries` would hold it; none for a nested type.
const crdt::Value* plain_value(const std::optional<crdt::Map>& map, const crdt::Txn& txn, std::string_view key) {
  if (!map) return nullptr;
  const std::optional<crdt::Entry> entry = map->get(txn, key);
  return entry ? entry->value() : nullptr;
}

const crdt::Value* text_value(const crdt::Value* v) { return v != nullptr && v->is_string() ? v : nullptr; }

// The entries of a mark the projection reads itself, seen as its entries are visited.
struct OwnMarkKeys {
  const crdt::Value* style = nullptr;
  const crdt::Value* change = nullptr;
  const crdt::Value* property_insertion = nullptr;
  const crdt::Value* property_deletion = nullptr;

  // A key given again keeps its last value, as the mark's attributes do.
  [[gnu::always_inline]] void see(std::string_view key, const crdt::Value* value) {
    switch (key.size()) {
      case 6:
        if (key == "pStyle") {
          style = value;
        } else if (key == "pPrIns") {
          property_insertion = value;
        } else if (key == "pPrDel") {
          property_deletion = value;
        }
        break;
      case 9:
        if (key == "pPrChange") change = value;
        break;
      default: break;
    }
  }
};

const crdt::Value* style_of(const OwnMarkKeys& mark, ProjectionView view) {
  if (view == ProjectionView::original) {
    const crdt::Value* change = mark.change;
    if (change != nullptr && change->is_array() && !change->as_array().empty() && change->as_array()[0].is_map()) {
      const crdt::Value* previous = change->as_array()[0].as_map().find("previousFormatting");
      if (previous != nullptr && previous->is_map()) {
        const crdt::ValueMap& formatting = previous->as_map();
        const crdt::Value* style = formatting.find("pStyle");
        if (style == nullptr) style = formatting.find("styleId");
        return text_value(style);
      }
    }
  }
  return text_value(mark.style);
}

// Where each paragraph's runs begin, in order: a few in place (a table cell's story holds one
// paragraph most often, and each cell is projected), else in a list made at the count given.
class RunStarts {
 public:
  explicit RunStarts(size_t count) {
    if (count > kInPlace) {
      spilled_.resize(count);
      data_ = spilled_.data();
      room_ = count;
    }
  }
  RunStarts(const RunStarts&) = delete;
  RunStarts& operator=(const RunStarts&) = delete;

  void push_back(uint32_t first) {
    if (size_ == room_) grow();
    data_[size_++] = first;
  }
  uint32_t operator[](size_t i) const { return data_[i]; }
  uint32_t back() const { return data_[size_ - 1]; }

 private:
  void grow() {
    std::vector<uint32_t> larger(2 * room_);
    std::copy(data_, data_ + size_, larger.begin());
    spilled_ = std::move(larger);
    data_ = spilled_.data();
    room_ = spilled_.size();
  }

  static constexpr size_t kInPlace = 8;
  std::array<uint32_t, kInPlace> in_place_{};
  std::vector<uint32_t> spilled_;
  uint32_t* data_ = in_place_.data();
  size_t room_ = kInPlace;
  size_t size_ = 0;
};

// A visible text joins the run before it when the two are one stretch of the same tracking, so
// that a paragraph's runs stay as few as its formatting allows; gives the text offset after it.
[[gnu::always_inline]] inline uint32_t add_text_run(std::vector<ProjectedRun>& runs, size_t first, uint32_t text_offset,
                                                    const edit::StorySegment& s, bool tracked) {
  ProjectedRun* last = runs.size() > first ? &runs.back() : nullptr;
  if (last != nullptr && !last->embed && last->tracked == tracked &&
      uint64_t{last->text_offset} + last->length == text_offset && uint64_t{last->position} + last->length == s.offset) {
    last->length += s.length;
  } else {
    runs.push_back(ProjectedRun{text_offset, s.offset, s.length, tracked, false});
  }
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{text_offset} + s.length, UINT32_MAX));
}

// Where an item ends, summed in 64 bits and kept within the 32-bit positions.
uint32_t segment_end(const edit::StorySegment& s) {
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{s.offset} + s.length, UINT32_MAX));
}

}  // namespace

void ParagraphProjection::reset_keeping_room() {
  static_assert(sizeof(ParagraphProjection) == 128, "a member added to ParagraphProjection is reset here too");
  paragraph_id.clear();
  runs = {};
  style = nullptr;
  mark_attributes.clear();
  mark.reset();
  mark_tracked = false;
  mark_inserted = false;
  mark_deleted = false;
  start = 0;
  content_start = 0;
  mark_position = 0;
  has_visible_text = false;
}

void ParagraphList::reserve(size_t n) {
  reserved_ = std::max(reserved_, n);
  if (n == 0) return;
  if (blocks_.empty()) blocks_.emplace_back();
  blocks_.front().reserve(std::min(n, kBlock));
}

ParagraphProjection& ParagraphList::emplace_back() {
  const size_t block = size_ >> kBlockShift;
  if (block == blocks_.size()) {
    // A block after the first is made whole unless the room asked for ends within it.
    const size_t first = block << kBlockShift;
    blocks_.emplace_back().reserve(block == 0 || reserved_ <= first ? kBlock : std::min(reserved_ - first, kBlock));
  }
  ParagraphProjection& made = blocks_[block].emplace_back();
  ++size_;
  return made;
}

void ParagraphList::truncate(size_t n) {
  if (n >= size_) return;
  if (n < first_held()) {
    // Only emptied once some went: none is kept past those let go.
    blocks_.clear();
    size_ = released_ = 0;
    return;
  }
  const size_t kept_blocks = (n + kBlock - 1) >> kBlockShift;
  // A list left empty keeps its first block's room, for the next projection made into it.
  blocks_.resize(std::max<size_t>(kept_blocks, blocks_.empty() ? 0 : 1));
  if (!blocks_.empty()) {
    std::vector<ParagraphProjection>& last = blocks_.back();
    const size_t in_last = n - ((blocks_.size() - 1) << kBlockShift);
    last.erase(last.begin() + static_cast<ptrdiff_t>(in_last), last.end());
  }
  size_ = n;
}

void ParagraphList::release_before(size_t i) {
  const size_t block = std::min(i >> kBlockShift, blocks_.size());
  for (; released_ < block; ++released_) std::vector<ParagraphProjection>().swap(blocks_[released_]);
}

void ParagraphProjection::release_detail() {
  runs = {};
  mark_attributes = MarkAttributes();
  mark.reset();
}

void see_mark_entries(const crdt::Map& mark, const crdt::Txn& txn, MarkAttributes& out) {
  out.clear();
  mark.visit_values(txn, [&](std::string_view key, const crdt::Value& value) {
    if (key != "_kind" && key != "paraId") out.add(key, &value);
  });
}

const crdt::Value* mark_entry(const ParagraphProjection& paragraph, const crdt::Txn& txn, std::string_view key) {
  if (!paragraph.mark) return paragraph.mark_attributes.find(key);
  const std::optional<crdt::Entry> entry = paragraph.mark->get(txn, key);
  return entry ? entry->value() : nullptr;
}

crdt::ValueMap plain_entries(const crdt::Map& map, const crdt::Txn& txn) {
  crdt::ValueMap out;
  map.visit_values(txn, [&](std::string_view key, const crdt::Value& value) { out.put(std::string(key), value); });
  return out;
}

namespace {

// A story's paragraphs made from its items one at a time, in story order, whether the items stand
// in a read (a table cell's, or a story read whole) or are read for the projection alone as the
// document hands them out (a long story walked a window of its items at a time, whose items are
// never held whole).
class ProjectionBuilder {
 public:
  // `marks`: room for that many paragraphs (those within the limit). `sorting`: the items' embeds'
  // kinds are left to this projection, which tells the paragraph ends in the one visit of each
  // embed's entries it makes anyway.
  // `runs_later`: the items are the story's embeds alone, and each paragraph's runs are left to
  // its walk (project_paragraph_runs).
  ProjectionBuilder(StoryProjection& projection, const crdt::Txn& txn, ProjectionView view, uint32_t limit,
                    MarkEntries entries, bool sorting, size_t marks, bool runs_later = false)
      : projection_(projection), txn_(txn), view_(view), limit_(limit), kept_(entries == MarkEntries::kept),
        sorting_(sorting), runs_later_(runs_later), runs_(projection.runs.all), first_runs_(runs_later ? 0 : marks + 2) {
    projection.view = view;
    projection.complete = true;
    projection.paragraphs.reserve(marks + 1);
    current_ = open_paragraph();
    first_runs_.push_back(0);
  }

  // False, the projection cut there, once an item ends past the limit: nothing after it is taken.
  // `told`, with the kinds left to this projection: where a paragraph end's kind is set.
  [[gnu::always_inline]] bool take(const edit::StorySegment& s, edit::StorySegment* told) {
    if (uint64_t{s.offset} + s.length > limit_) {
      projection_.complete = false;
      return false;
    }
    const auto [deletion, insertion] = revision_keys_.of(*s.attributes);
    const bool is_tracked = present(insertion) || present(deletion);
    const bool hidden = present(view_ == ProjectionView::accepted ? deletion : insertion);
    // With the kinds left, an embed's entries are seen once here: its kind, and a mark's own keys.
    OwnMarkKeys mark;
    const crdt::Value* seen_kind = nullptr;
    const bool seen = sorting_ && s.map.has_value();
    bool is_mark = s.kind == edit::StorySegment::Kind::pilcrow;
    if (seen) {
      const crdt::Value* para_id = nullptr;
      // The open paragraph holds no entries before its mark: an embed that turns out to be no
      // mark gives back those it was given.
      MarkAttributes& taken = current_->mark_attributes;
      // One visitor for each case, so that the walk that leaves the entries tests nothing for them.
      const auto visit = [&]<bool kTake>() {
        s.map->visit_values(txn_, [&](std::string_view key, const crdt::Value& value) {
          if (key == "_kind") {
            seen_kind = &value;
          } else if (key == "paraId") {
            para_id = &value;
          } else {
            if constexpr (kTake) taken.add(key, &value);
            mark.see(key, &value);
          }
        });
      };
      if (kept_) {
        taken.reserve(s.map->len(txn_));
        visit.template operator()<true>();
      } else {
        visit.template operator()<false>();
      }
      if (edit::is_pilcrow_kind(seen_kind)) {
        if (told != nullptr) told->kind = edit::StorySegment::Kind::pilcrow;
        is_mark = true;
        if (!kept_) current_->mark = s.map;
        if (para_id != nullptr) set_text_or_empty(current_->paragraph_id, para_id);
      } else if (kept_) {
        taken.clear();
      }
    }
    if (is_mark) {
      // The mark's plain entries are seen in place, not copied; every key read from the mark
      // below but "paraId" is among them.
      // Those the projection reads itself are taken on the way.
      if (s.map && !seen) {
        if (kept_) {
          current_->mark_attributes.reserve(s.map->len(txn_));
        } else {
          current_->mark = s.map;
        }
        s.map->visit_values(txn_, [&](std::string_view key, const crdt::Value& entry) {
          const crdt::Value* value = &entry;
          if (key == "_kind") return;
          if (key == "paraId") {
            set_text_or_empty(current_->paragraph_id, value);
          } else {
            if (kept_) current_->mark_attributes.add(key, value);
            mark.see(key, value);
          }
        });
      }
      const bool property_insertion = present(mark.property_insertion);
      const bool property_deletion = present(mark.property_deletion);
      current_->mark_tracked = is_tracked || property_insertion || property_deletion;
      current_->mark_inserted = present(insertion) || property_insertion;
      current_->mark_deleted = present(deletion) || property_deletion;
      current_->style = style_of(mark, view_);
      current_->mark_position = s.offset;
      if (!runs_later_) first_runs_.push_back(static_cast<uint32_t>(runs_.size()));
      current_ = open_paragraph();
      current_->start = current_->content_start = segment_end(s);
      text_offset_ = 0;
      return true;
    }
    if (s.kind == edit::StorySegment::Kind::embed) {
      // A block embed standing before the paragraph is skipped on its kind alone, without
      // copying its content (a table's whole grid).
      const crdt::Value* kind_value = seen ? seen_kind : plain_value(s.map, txn_, "_kind");
      const std::string_view kind =
          kind_value != nullptr && kind_value->is_string() ? std::string_view(kind_value->as_string()) : std::string_view();
      if (is_block_embed(kind) && s.offset == current_->content_start) {
        current_->content_start = segment_end(s);
        return true;
      }
      if (kind == "field") {
        projection_.field_embeds.push_back(
            FieldEmbed{static_cast<uint32_t>(std::min<size_t>(made_ - 1, UINT32_MAX)),
                       s.map ? plain_entries(*s.map, txn_) : crdt::ValueMap{}});
      }
      if (hidden || runs_later_) return true;
      current_->has_visible_text = true;
      runs_.push_back(ProjectedRun{text_offset_, s.offset, 1, is_tracked, true});
      ++text_offset_;
      return true;
    }
    if (hidden) return true;
    if (!s.text.empty()) current_->has_visible_text = true;
    text_offset_ = add_text_run(runs_, first_runs_.back(), text_offset_, s, is_tracked);
    return true;
  }

  // `reused`: the projection's lists keep the room they had, for the next made into it.
  void finish(bool reused) {
    // The paragraph still open when the items end has no mark and is no paragraph: its fields go
    // with it.
    const size_t open = made_ - 1;
    while (!projection_.field_embeds.empty() && projection_.field_embeds.back().paragraph >= open) {
      projection_.field_embeds.pop_back();
    }
    projection_.paragraphs.truncate(open);
    // The open paragraph's runs are no paragraph's either. The list stands as long as its story's
    // walk, past the paragraphs walked: it keeps no room beyond its runs.
    // Made without runs, its paragraphs' views stay empty until their walk.
    if (runs_later_) return;
    runs_.resize(first_runs_.back());
    if (!reused) runs_.shrink_to_fit();
    for (size_t i = 0; i < projection_.paragraphs.size(); ++i) {
      projection_.paragraphs[i].runs = std::span(runs_).subspan(first_runs_[i], first_runs_[i + 1] - first_runs_[i]);
    }
  }

 private:
  // A projection made into the room of one before it (a table's cells, one after another) takes
  // that one's paragraphs in turn, their texts' and entries' room kept.
  ParagraphProjection* open_paragraph() {
    if (made_ < projection_.paragraphs.size()) {
      ParagraphProjection& again = projection_.paragraphs[made_++];
      again.reset_keeping_room();
      return &again;
    }
    ++made_;
    return &projection_.paragraphs.emplace_back();
  }

  StoryProjection& projection_;
  const crdt::Txn& txn_;
  const ProjectionView view_;
  const uint32_t limit_;
  const bool kept_;
  const bool sorting_;
  const bool runs_later_;
  std::vector<ProjectedRun>& runs_;
  // Where each paragraph's runs begin, the one after the last paragraph's included; the views
  // are taken once the list has stopped growing.
  RunStarts first_runs_;
  size_t made_ = 0;
  ParagraphProjection* current_ = nullptr;
  uint32_t text_offset_ = 0;
  RevisionKeysSeen revision_keys_;
};

// `reused`: the projection's lists keep the room they had, for the next made into it.
bool project_into(StoryProjection& projection, edit::EditingDoc& doc, const crdt::Txn& txn, std::string_view story_id,
                  ProjectionView view, uint32_t limit, const ReadStory* read, MarkEntries entries, bool reused) {
  std::shared_ptr<const edit::StoryContent> held;
  const edit::StoryContent* items = nullptr;
  if (read != nullptr) {
    items = &read->items;
  } else {
    auto story = edit::story_text(txn, story_id);
    if (!story.ok()) {
      projection.paragraphs.clear();
      return false;
    }
    held = edit::read_story_content(doc, story_id, story.value(), txn);
    items = held.get();
  }
  projection.story_id.assign(story_id);
  // Items whose embeds' kinds are left to this projection: it tells the paragraph ends in the one
  // visit of each embed's entries it makes anyway, where the read looked each kind up first. A
  // projection that keeps the marks' entries has them told apart first.
  // A projection that keeps the marks' entries takes them in that same visit.
  edit::StoryContent* sorting =
      read != nullptr && read->kinds_left_to != nullptr && read->kinds_left_to->kinds_left ? read->kinds_left_to : nullptr;
  // The paragraphs are large records; counted first (those within the limit; with the kinds left,
  // every embed that may be a mark), each is made in its place and filled there, the one still
  // open when the items end (no mark) taken out again.
  size_t marks = 0;
  for (const edit::StorySegment& s : items->segments) {
    if (uint64_t{s.offset} + s.length > limit) break;
    if (sorting != nullptr ? s.map.has_value() : s.kind == edit::StorySegment::Kind::pilcrow) ++marks;
  }
  ProjectionBuilder builder(projection, txn, view, limit, entries, sorting != nullptr, marks);
  size_t unsorted = items->segments.size();  // where the kinds this pass did not tell begin
  for (size_t at = 0; at < items->segments.size(); ++at) {
    if (!builder.take(items->segments[at], sorting != nullptr ? &sorting->segments[at] : nullptr)) {
      unsorted = at;
      break;
    }
  }
  if (sorting != nullptr) edit::set_embed_kinds(*sorting, txn, unsorted);
  builder.finish(reused);
  return true;
}
}  // namespace

std::optional<StoryProjection> story_projection(edit::EditingDoc& doc, const crdt::Txn& txn,
                                                std::string_view story_id,
                                                ProjectionView view, uint32_t limit, const ReadStory* read,
                                                MarkEntries entries) {
  StoryProjection projection;
  if (!project_into(projection, doc, txn, story_id, view, limit, read, entries, false)) return std::nullopt;
  return projection;
}

std::optional<StoryProjection> streamed_story_projection(const crdt::Txn& txn, std::string_view story_id,
                                                         const crdt::Text& text, ProjectionView view, uint32_t limit,
                                                         MarkEntries entries, size_t room) {
  StoryProjection projection;
  projection.story_id.assign(story_id);
  // Counting the embeds here would be a pass of its own over the story.
  ProjectionBuilder builder(projection, txn, view, limit, entries, true, room, true);
  // Only the embeds are read, as a read with its kinds left holds them: what the projection
  // keeps of a paragraph but its runs comes from its mark and the block embeds before it.
  edit::StorySegment segment;
  segment.kind = edit::StorySegment::Kind::embed;
  bool within = true;
  text.visit_embeds(txn, [&](const crdt::Chunk& chunk) {
    if (!within) return;
    segment.offset = chunk.offset;
    segment.length = chunk.length;
    segment.attributes = chunk.attributes;
    segment.map = chunk.embed;
    within = builder.take(segment, nullptr);
  });
  // A text past the limit cuts the projection as an embed past it does: the items end where the
  // text does.
  if (text.len(txn) > limit) projection.complete = false;
  builder.finish(false);
  return projection;
}

bool project_paragraph_runs(std::span<const edit::StorySegment> own, ProjectionView view,
                            std::vector<ProjectedRun>& runs, RevisionKeysSeen& revision_keys) {
  runs.clear();
  bool visible = false;
  uint32_t text_offset = 0;
  for (const edit::StorySegment& s : own) {
    const auto [deletion, insertion] = revision_keys.of(*s.attributes);
    const bool is_tracked = present(insertion) || present(deletion);
    const bool hidden = present(view == ProjectionView::accepted ? deletion : insertion);
    if (hidden) continue;
    if (s.kind != edit::StorySegment::Kind::text) {
      visible = true;
      runs.push_back(ProjectedRun{text_offset, s.offset, 1, is_tracked, true});
      ++text_offset;
      continue;
    }
    if (!s.text.empty()) visible = true;
    text_offset = add_text_run(runs, 0, text_offset, s, is_tracked);
  }
  return visible;
}

bool story_projection_into(StoryProjection& room, edit::EditingDoc& doc, const crdt::Txn& txn,
                           std::string_view story_id, ProjectionView view, uint32_t limit, const ReadStory* read,
                           MarkEntries marks) {
  room.runs.all.clear();
  room.field_embeds.clear();
  return project_into(room, doc, txn, story_id, view, limit, read, marks, true);
}

ProjectionCache::Views& ProjectionCache::views_of(std::string_view story_id) {
  if (const auto it = cache_.find(story_id); it != cache_.end()) return it->second;
  return cache_.emplace(std::string(story_id), Views{}).first->second;
}

// Most exports cache nothing (each story is projected for its one walk), and a table cell's id
// is long to hash: an empty cache is answered without it.
void ProjectionCache::forget(std::string_view story_id) {
  if (cache_.empty()) return;
  if (const auto it = cache_.find(story_id); it != cache_.end()) cache_.erase(it);
}

bool ProjectionCache::holds(std::string_view story_id, ProjectionView view) const {
  if (cache_.empty()) return false;
  const auto it = cache_.find(story_id);
  return it != cache_.end() && it->second.held[static_cast<size_t>(view)];
}

std::shared_ptr<const StoryProjection> ProjectionCache::cached(const crdt::Txn& txn,
                                                               std::string_view story_id, ProjectionView view,
                                                               const ReadStory* read) {
  Views& views = views_of(story_id);
  const auto slot = static_cast<size_t>(view);
  if (views.held[slot]) return views.projection[slot];
  auto projection = story_projection(doc_, txn, story_id, view, kNoPositionLimit, read);
  std::shared_ptr<const StoryProjection> shared =
      projection ? std::make_shared<const StoryProjection>(std::move(*projection)) : nullptr;
  views.projection[slot] = shared;
  views.held[slot] = true;
  return shared;
}

std::pair<std::shared_ptr<const StoryProjection>, ProjectionStatus> ProjectionCache::bounded(
    const crdt::Txn& txn, std::string_view story_id, ProjectionView view,
    uint32_t limit, const ReadStory* read) {
  const auto slot = static_cast<size_t>(view);
  if (const auto it = cache_.find(story_id); it != cache_.end() && it->second.held[slot]) {
    const std::shared_ptr<const StoryProjection>& shared = it->second.projection[slot];
    return {shared, shared ? ProjectionStatus::complete : ProjectionStatus::missing};
  }
  std::optional<crdt::Text> found;
  const crdt::Text* text = read != nullptr ? &read->text : nullptr;
  if (text == nullptr) {
    auto story = edit::story_text(txn, story_id);
    if (!story.ok()) return {nullptr, ProjectionStatus::missing};
    text = &found.emplace(std::move(story).value());
  }
  if (text->len(txn) <= limit) {
    auto shared = cached(txn, story_id, view, read);
    return {shared, shared ? ProjectionStatus::complete : ProjectionStatus::missing};
  }
  auto projection = story_projection(doc_, txn, story_id, view, limit, read);
  if (!projection) return {nullptr, ProjectionStatus::missing};
  const ProjectionStatus status = projection->complete ? ProjectionStatus::complete : ProjectionStatus::cut;
  return {std::make_shared<const StoryProjection>(std::move(*projection)), status};
}

std::optional<std::pair<std::string, uint32_t>> locate_story_offset(const StoryProjection& projection, uint64_t x) {
  if (projection.paragraphs.empty()) return std::nullopt;
  const auto found = std::find_if(projection.paragraphs.begin(), projection.paragraphs.end(),
                                  [&](const ParagraphProjection& p) { return p.mark_position >= x; });
  const ParagraphProjection& paragraph = found == projection.paragraphs.end() ? projection.paragraphs.back() : *found;
  const uint64_t y = std::min<uint64_t>(x, paragraph.mark_position);
  uint64_t offset = 0;
  for (auto it = paragraph.runs.rbegin(); it != paragraph.runs.rend(); ++it) {
    if (it->position <= y) {
      offset = uint64_t{it->text_offset} + std::min<uint64_t>(it->length, y - it->position);
      break;
    }
  }
  return std::pair(paragraph.paragraph_id, static_cast<uint32_t>(std::min<uint64_t>(offset, UINT32_MAX)));
}

}  // namespace qmd::structured_export
