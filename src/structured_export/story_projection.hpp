// A story as it reads under one revision view, cut into paragraphs at their marks, with what the
// export needs to map offsets in the visible text back to document positions (the runs) and the
// fields whose results span blocks. Each story is projected at most once per view for a whole
// export, through the cache, or once for the walk of a top-level story alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "crdt/doc.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_content.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/formatting_marks.hpp"

namespace qmd::structured_export {

enum class ProjectionView : uint8_t { accepted, original };

struct ProjectedRun {
  uint32_t text_offset = 0;
  uint32_t position = 0;
  uint32_t length = 0;
  bool tracked = false;
  bool embed = false;
  friend bool operator==(const ProjectedRun&, const ProjectedRun&) = default;
};

// The walk reads a paragraph's text from the story's items; what it needs of the projection is
// where the visible text's offsets stand in the story (the runs), and of its inline embeds only
// the fields, whose results may span the blocks after it. A long body's paragraphs are most of an
// export's working memory, so nothing else is kept per paragraph.
struct ParagraphProjection {
  std::string paragraph_id;  // empty when the mark has none
  // Its own among its projection's runs.
  std::span<const ProjectedRun> runs;
  MarkAttributes mark_attributes;  // without "_kind" and "paraId"
  // The mark itself when a projection leaves its entries where the document holds them, for its
  // walk to see as it reaches the paragraph (`mark_attributes` empty until then).
  std::optional<crdt::Map> mark;
  // The style the view gives the paragraph: a text value where the document holds it, valid as
  // the mark's entries are (until the document's next write, which an export never makes); null
  // when there is none. A long body's paragraphs stand through its walk, and a copy of each
  // style took 40 bytes a paragraph.
  const crdt::Value* style = nullptr;
  uint32_t start = 0;
  uint32_t content_start = 0;
  uint32_t mark_position = 0;
  bool mark_tracked = false;
  // The mark's own insertion or deletion: its item's "ins" or its "pPrIns" (the deletion: "del"
  // or "pPrDel") present.
  bool mark_inserted = false;
  bool mark_deleted = false;
  // Whether its visible text (each visible inline embed counting as a character) is not empty.
  bool has_visible_text = false;

  std::optional<std::string> style_id() const {
    return style != nullptr ? std::optional<std::string>(style->as_string()) : std::nullopt;
  }

  // Lets go of what only the walk of this paragraph reads (its runs and mark entries); its
  // identity, style, flags and positions stay.
  void release_detail();
  // As made anew, the room of its id and entries kept for the next paragraph made in it.
  void reset_keeping_room();
};

// The paragraphs of a projection, in story order, in blocks of at most `kBlock`: a walk that made
// a long story's projection for itself alone lets the blocks behind it go as it passes them
// (`release_before`), where one list held every paragraph of a long body to the walk's end beside
// the growing result. A paragraph keeps its index and its place whatever is made or let go after
// it; one let go is never read again.
class ParagraphList {
 public:
  static constexpr size_t kBlockShift = 10;
  static constexpr size_t kBlock = size_t{1} << kBlockShift;

  template <bool kConst>
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = ParagraphProjection;
    using difference_type = ptrdiff_t;
    using pointer = std::conditional_t<kConst, const ParagraphProjection*, ParagraphProjection*>;
    using reference = std::conditional_t<kConst, const ParagraphProjection&, ParagraphProjection&>;
    using List = std::conditional_t<kConst, const ParagraphList, ParagraphList>;

    Iterator() = default;
    Iterator(List* list, size_t at) : list_(list), at_(at) {}
    operator Iterator<true>() const { return Iterator<true>(list_, at_); }

    reference operator*() const { return (*list_)[at_]; }
    pointer operator->() const { return &(*list_)[at_]; }
    reference operator[](difference_type n) const { return *(*this + n); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++at_;
      return was;
    }
    Iterator& operator--() {
      --at_;
      return *this;
    }
    Iterator operator--(int) {
      Iterator was = *this;
      --at_;
      return was;
    }
    Iterator& operator+=(difference_type n) {
      at_ = static_cast<size_t>(static_cast<difference_type>(at_) + n);
      return *this;
    }
    Iterator& operator-=(difference_type n) { return *this += -n; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

   private:
    List* list_ = nullptr;
    size_t at_ = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ParagraphProjection& operator[](size_t i) { return blocks_[i >> kBlockShift][i & (kBlock - 1)]; }
  const ParagraphProjection& operator[](size_t i) const { return blocks_[i >> kBlockShift][i & (kBlock - 1)]; }
  ParagraphProjection& front() { return (*this)[0]; }
  const ParagraphProjection& front() const { return (*this)[0]; }
  ParagraphProjection& back() { return (*this)[size_ - 1]; }
  const ParagraphProjection& back() const { return (*this)[size_ - 1]; }
  iterator begin() { return {this, 0}; }
  iterator end() { return {this, size_}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

  // Room for `n` paragraphs in all: the first block made at that size up to a whole block, and
  // each block after it at what is left of `n`, else whole.
  void reserve(size_t n);
  ParagraphProjection& emplace_back();
  // Those from `n` on go; the room of the blocks before them stays. Below the paragraphs let go,
  // the list is emptied.
  void truncate(size_t n);
  void clear() { truncate(0); }
  // Lets go of every block wholly before paragraph `i`.
  void release_before(size_t i);
  // The first paragraph not let go.
  size_t first_held() const { return released_ << kBlockShift; }

 private:
  std::vector<std::vector<ParagraphProjection>> blocks_;
  size_t size_ = 0;
  size_t reserved_ = 0;
  size_t released_ = 0;  // the blocks let go, the first ones
};

// The plain attributes of an inline field embed, visible or not; nested shared types are left
// out.
struct FieldEmbed {
  uint32_t paragraph = 0;  // its index among the projection's paragraphs
  crdt::ValueMap entries;
};

// The runs of every paragraph of a projection, in story order, in one list: a list of each
// paragraph's own cost an allocation for every paragraph, and more room than the runs. Moved,
// never copied, so that the paragraphs' views of it stay where they point.
struct ProjectedRuns {
  std::vector<ProjectedRun> all;

  ProjectedRuns() = default;
  ProjectedRuns(ProjectedRuns&&) noexcept = default;
  ProjectedRuns& operator=(ProjectedRuns&&) noexcept = default;
};

struct StoryProjection {
  std::string story_id;
  ParagraphList paragraphs;
  ProjectionView view = ProjectionView::accepted;
  bool complete = true;
  // Of every paragraph, in story order: few paragraphs hold a field, and each paragraph's record
  // stands through its story's walk.
  std::vector<FieldEmbed> field_embeds;
  ProjectedRuns runs;
};

// The "del" and "ins" entries of the run maps a story's items carry. The document interns its
// attribute maps, so a story's items share a few, each met again and again: a slot found by the
// map's address holds them, where a scan of the map's keys was made for every item.
class RevisionKeysSeen {
 public:
  std::array<const crdt::Value*, 2> of(const crdt::ValueMap& map) {
    const auto address = reinterpret_cast<uintptr_t>(&map);
    Slot& slot = slots_[(address >> 4 ^ address >> 10) % kSlots];
    if (slot.map != &map) {
      static constexpr std::array<std::string_view, 2> kRevisionKeys = {"del", "ins"};
      slot = Slot{&map, find_attributes(map, kRevisionKeys)};
    }
    return slot.keys;
  }

 private:
  static constexpr size_t kSlots = 16;
  struct Slot {
    const crdt::ValueMap* map = nullptr;
    std::array<const crdt::Value*, 2> keys{};
  };
  std::array<Slot, kSlots> slots_{};
};

// The plain entries of an embedded map; entries holding shared types are left out.
crdt::ValueMap plain_entries(const crdt::Map& map, const crdt::Txn& txn);

inline constexpr uint32_t kNoPositionLimit = UINT32_MAX;

// A story its caller has already found and read: handed in, it is not looked up again.
struct ReadStory {
  const crdt::Text& text;
  const edit::StoryContent& items;
  // The items themselves when their read left the embeds' kinds (edit::EmbedKinds::left) to the
  // first projection made of them, which sets them.
  edit::StoryContent* kinds_left_to = nullptr;
};

enum class MarkEntries : uint8_t { kept, left };

// None when the story does not exist. Items that end past `limit` are not projected. With
// `MarkEntries::left` each paragraph keeps its `mark` instead of its `mark_attributes`.
std::optional<StoryProjection> story_projection(edit::EditingDoc& doc, const crdt::Txn& txn,
                                                std::string_view story_id,
                                                ProjectionView view, uint32_t limit = kNoPositionLimit,
                                                const ReadStory* read = nullptr, MarkEntries marks = MarkEntries::kept);

// story_projection of the story `text` for a reader that does not hold its items, made from its
// embeds alone as the document hands them out: every paragraph as story_projection makes it but
// for its runs and `has_visible_text`, left to its walk, which reads the paragraph's items in a
// window of them (project_paragraph_runs). The embeds' kinds are told as with items read with
// their kinds left. `room`: the paragraphs the caller knows there may be at most (the story's
// embeds), else the list grows as the marks are met.
std::optional<StoryProjection> streamed_story_projection(const crdt::Txn& txn, std::string_view story_id,
                                                         const crdt::Text& text, ProjectionView view,
                                                         uint32_t limit = kNoPositionLimit,
                                                         MarkEntries marks = MarkEntries::kept,
                                                         size_t room = 0);

// The runs story_projection gives a paragraph in `view`, made in `runs` (emptied first) from the
// paragraph's own items: those from its content's start up to its mark, paragraph ends told.
// Gives whether its visible text is not empty.
bool project_paragraph_runs(std::span<const edit::StorySegment> own, ProjectionView view,
                            std::vector<ProjectedRun>& runs, RevisionKeysSeen& revision_keys);

// story_projection made into `room`, whose lists and paragraphs keep their room for the next
// (a table's cells projected one after another); false, and `room` empty, when the story does
// not exist.
bool story_projection_into(StoryProjection& room, edit::EditingDoc& doc, const crdt::Txn& txn,
                           std::string_view story_id, ProjectionView view, uint32_t limit = kNoPositionLimit,
                           const ReadStory* read = nullptr, MarkEntries marks = MarkEntries::kept);

// The mark's plain entries as `mark_attributes` holds them, seen in place, into `out` (emptied
// first, its room kept).
void see_mark_entries(const crdt::Map& mark, const crdt::Txn& txn, MarkAttributes& out);

// The mark's entry `key` (neither "_kind" nor "paraId") whether the projection kept its entries
// or left them.
const crdt::Value* mark_entry(const ParagraphProjection& paragraph, const crdt::Txn& txn, std::string_view key);

enum class ProjectionStatus : uint8_t { complete, cut, missing };

// A document's story projections for a whole export, and what the walks read of its runs'
// attribute maps; the document stays unchanged meanwhile.
class ProjectionCache {
 public:
  explicit ProjectionCache(edit::EditingDoc& doc) : doc_(doc) {}

  RunAttributesSeen& run_attributes() { return run_attributes_; }

  // Projected in full on the first request, the absence of the story included.
  std::shared_ptr<const StoryProjection> cached(const crdt::Txn& txn,
                                                std::string_view story_id, ProjectionView view,
                                                const ReadStory* read = nullptr);
  // Whether the view of the story is cached, its absence included.
  bool holds(std::string_view story_id, ProjectionView view) const;
  // Drops both views of the story; a later request projects it again.
  void forget(std::string_view story_id);
  // Within `limit` unless the full projection is cached or no longer than it; a cut one is not kept.
  std::pair<std::shared_ptr<const StoryProjection>, ProjectionStatus> bounded(const crdt::Txn& txn,
                                                                              std::string_view story_id,
                                                                              ProjectionView view, uint32_t limit,
                                                                              const ReadStory* read = nullptr);

 private:
  // A story's entry holds both views; a view is cached once `held` says so, its absence included.
  struct Views {
    std::array<std::shared_ptr<const StoryProjection>, 2> projection;
    std::array<bool, 2> held{};
  };

  // Hashed: a table's every cell is a story of its own, and ids share long prefixes.
  struct IdHash {
    using is_transparent = void;
    size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>{}(id); }
  };

  // The entry of `story_id`, made empty when missing; the id is copied only when it is new.
  Views& views_of(std::string_view story_id);

  edit::EditingDoc& doc_;
  std::unordered_map<std::string, Views, IdHash, std::equal_to<>> cache_;
  RunAttributesSeen run_attributes_;
};

// The paragraph holding position `x` and the offset in its visible text; none without paragraphs.
// A position on a mark gives the end of that paragraph's text.
std::optional<std::pair<std::string, uint32_t>> locate_story_offset(const StoryProjection& projection, uint64_t x);

}  // namespace qmd::structured_export
