// Reading the controls of each story, and the walk over every story of the session.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "base/utf16.hpp"
#include "control_listing/control_entries.hpp"
#include "docx_edit/pilcrow_identity.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_edit/story_writes.hpp"
#include "docx_source/control_metadata.hpp"
#include "docx_source/source_scanners.hpp"
#include "docx_source/story_ids.hpp"

namespace qmd::listing {

namespace {

using structured::DiagnosticCode;
using structured::DiagnosticSeverity;
using structured::ExportFailure;
using structured::ExportFailureCode;

// The numbers are also the listing order: walk_stories sorts its stories by category, so headers
// come before footers, then footnotes, then endnotes. The body is read before that sort and
// comment bodies after it.
constexpr uint8_t kBody = 0, kHeaders = 1, kFooters = 2, kFootnotes = 3, kEndnotes = 4, kComments = 5;

ExportFailure limit_failure(std::string message) {
  return ExportFailure{std::move(message), std::nullopt, ExportFailureCode::limit_exceeded};
}
// Both depth checks use a strict comparison, so content at exactly kMaxNestingDepth is still read
// and the failure comes one level deeper.
ExportFailure depth_failure() { return limit_failure(fmt::format("content is nested more than {} levels deep", kMaxNestingDepth)); }

// The counter lives in the shared state, so the limit covers the whole walk and not one story. It
// is raised before the comparison: exactly kMaxVisitedChunks visits succeed and the next one
// fails.
Status<ExportFailure> visit(ListingState& state) {
  if (++state.visits > kMaxVisitedChunks)
    return make_err(limit_failure(fmt::format("a content-control read visits at most {} stream chunks", kMaxVisitedChunks)));
  return Ok{};
}

// What a block control needs to know of its inner story to form its value: the paragraph texts,
// and the flags that withhold them. A story that was already visited or cannot be read returns
// these defaults, with no text and no flag set.
struct StoryReadResult {
  std::vector<std::string> paragraph_texts;
  std::optional<std::string> first_source_paragraph_id;
  bool non_text = false;
  bool tracked = false;
  bool holds_controls = false;
};

// A null pointer and a value that is no string both give nullopt, so callers can pass a lookup
// straight in and compare the result with a kind name; a missing kind then equals none of them.
std::optional<std::string> string_of(const crdt::Value* v) {
  if (v && v->is_string()) return std::string(v->as_string());
  return std::nullopt;
}

// An inline control's items are read where the document holds them: its entry keeps every other
// member (what the later steps read: the raw properties, an authored value), not a copy of its
// runs and nested controls.
constexpr std::string_view kContent = "content";

// `content` borrows from the value that holds the control and owns nothing, so that value has to
// outlive the reading of the items. It stays null when the control has no such member, which
// read_inline treats as an empty list.
struct InlineMembers {
  crdt::ValueMap kept;
  const crdt::Value* content = nullptr;
};

// Members go on the end in the order they are handed over, with no check for an existing key.
// Callers must therefore deliver each key once and in key order, as the visit methods below do.
void keep_member(InlineMembers& out, std::string_view key, const crdt::Value& value) {
  if (key == kContent)
    out.content = &value;
  else
    out.kept.append_slot(std::string(key)) = value;
}

InlineMembers inline_members(const crdt::ValueMap& payload) {
  InlineMembers out;
  out.kept.reserve(payload.size());
  for (const auto& [key, value] : payload) keep_member(out, key, value);
  return out;
}

// The cell stories of a table embed's "rows", read in place.
std::vector<std::string> table_cell_stories(const crdt::Value* rows) {
  // Stories come out row by row, so two rows of two cells give the first row's two and then the
  // second row's two. A row, cell list or cell of the wrong shape is passed over without failing
  // the walk.
  std::vector<std::string> out;
  if (!rows || !rows->is_array()) return out;
  for (const crdt::Value& row : rows->as_array()) {
    if (!row.is_map()) continue;
    const crdt::Value* cells = row.as_map().find("cells");
    if (!cells || !cells->is_array()) continue;
    for (const crdt::Value& cell : cells->as_array()) {
      if (!cell.is_map()) continue;
      if (auto story = string_of(cell.as_map().find("story"))) out.push_back(std::move(*story));
    }
  }
  return out;
}

// Raw-block ordinals grouped by the block key that follows them; `order` keeps the keys in the
// order they first appear so that untaken groups come out the same on every run.
struct RawBlockGroups {
  std::unordered_map<std::string, std::vector<uint64_t>> groups;
  std::vector<std::string> order;
  std::vector<uint64_t> trailing;

  // Taking a group removes it, so its raw blocks are emitted once even if the same key turns up
  // again; a later call returns an empty list. `order` still names the key, and read_story skips
  // it when it collects what is left.
  std::vector<uint64_t> take(const std::string& key) {
    auto it = groups.find(key);
    if (it == groups.end()) return {};
    std::vector<uint64_t> out = std::move(it->second);
    groups.erase(it);
    return out;
  }
};

// A null in the sequence is a raw block and a string is the key of an ordinary block. Ordinals
// count the raw blocks alone: null, null, A, null, B, null gives A the ordinals 0 and 1, B the
// ordinal 2, and leaves 3 as trailing. Without sources, or for a story they do not know, the
// groups are empty.
RawBlockGroups group_raw_blocks(const ListingState& state, const std::string& story_id) {
  RawBlockGroups g;
  if (!state.sources) return g;
  auto it = state.sources->story_block_sequences.find(story_id);
  if (it == state.sources->story_block_sequences.end()) return g;
  uint64_t next = 0;
  std::vector<uint64_t> pending;
  for (const std::optional<std::string>& key : it->second) {
    if (!key) {
      pending.push_back(next++);
      continue;
    }
    if (pending.empty()) continue;
    // A key met twice collects the raw blocks before both of its places in one group and is
    // entered in `order` once, so they are all emitted at the first block that takes the key.
    auto [slot, inserted] = g.groups.try_emplace(*key);
    if (inserted) g.order.push_back(*key);
    slot->second.insert(slot->second.end(), pending.begin(), pending.end());
    pending.clear();
  }
  g.trailing = std::move(pending);
  return g;
}

// The stories as the session's editing document holds them, read back.
class SessionStories {
 public:
  using Segment = edit::StorySegment;
  static constexpr ControlTypeSource kControlTypes = ControlTypeSource::properties_text;
  // Holding the shared pointer keeps the segments alive while read_story loops over them, which
  // includes the time spent in nested reads of other stories.
  struct Content {
    std::shared_ptr<const edit::StoryContent> held;
    const std::vector<Segment>& segments() const { return held->segments; }
  };

  SessionStories(edit::EditingDoc& doc, const crdt::Txn& txn) : doc_(doc), txn_(txn) {}

  // Every story of the root, in key order, and those that are texts.
  void story_ids(std::unordered_set<std::string>& ids, std::vector<std::string>& live) const {
    // `ids` receives every entry of the root but `live` only those that are texts. Notes are
    // picked from `live`, while the search for unreached stories goes through `ids`; an entry that
    // is no text then reads as nothing.
    std::optional<crdt::Map> stories = txn_.root_map(edit::kStoriesRoot);
    if (!stories) return;
    for (auto& [id, entry] : stories->entries(txn_)) {
      ids.insert(id);
      if (entry.text()) live.push_back(id);
    }
  }
  std::optional<Content> read(const std::string& story_id) const {
    auto text = edit::story_text(txn_, story_id);
    if (!text.ok()) return std::nullopt;
    return Content{edit::read_story_content(doc_, story_id, text.value(), txn_)};
  }
  // Each embed other than a pilcrow, in story order.
  template <class F>
  void visit_embeds(const std::string& story_id, F&& f) const {
    const std::optional<Content> content = read(story_id);
    if (!content) return;
    for (const Segment& segment : content->segments())
      if (segment.kind == Segment::Kind::embed && segment.map) f(segment);
  }
  void append_text(const Segment& segment, std::string& out) const { out += segment.text; }
  bool has_map(const Segment& segment) const { return segment.map.has_value(); }
  // The segment must have a map, as it is dereferenced unchecked: read_story tests has_map first
  // and visit_embeds passes on no segment without one. An entry holding a shared type gives null,
  // just like a missing key.
  const crdt::Value* get(const Segment& segment, std::string_view key) const {
    std::optional<crdt::Entry> entry = segment.map->get(txn_, key);
    return entry ? entry->value() : nullptr;
  }
  // The plain members in key order; members holding shared types are left out.
  template <class F>
  void visit(const Segment& segment, F&& f) const {
    segment.map->visit_entries(txn_, [&f](std::string_view key, const crdt::Entry& entry) {
      if (entry.value()) f(key, *entry.value());
    });
  }
  // This counts members with shared types too, which visit leaves out, so it is an upper bound fit
  // for reserving space and not the number of members visited.
  size_t size(const Segment& segment) const { return segment.map->len(txn_); }
  session::ControlLocationKey identity(const Segment& segment) const { return segment.map->identity(txn_); }

 private:
  edit::EditingDoc& doc_;
  const crdt::Txn& txn_;
};

// The same stories as their built pieces, before any is written: what a session's document
// would hold, read from the pieces the way the document keeps them. A text holds no empty piece,
// and neighbouring texts whose attributes match without their nulls are one chunk; an embed's
// map keeps the last entry of a key, and a pilcrow's (its first entry the pilcrow kind) only the
// identity entries of their form. walks_as_written says when this is all there is to the write.
struct BuiltSegment {
  using Kind = edit::StorySegment::Kind;
  Kind kind = Kind::text;
  const crdt::ValueMap* attributes = nullptr;
  // Offsets and lengths are in UTF-16 units, with an embed counting as one unit, so that positions
  // computed from pieces can be compared with those of a written story.
  uint32_t offset = 0;
  uint32_t length = 0;
  // The embed's piece, or a text's pieces from `first` up to `end`.
  const crdt::BulkInsert* first = nullptr;
  const crdt::BulkInsert* end = nullptr;
  // Indexes of the story in the span and of the piece in the story; for text merged from several
  // pieces, the index of the first. identity builds an embed's location key from the two.
  uint64_t story = 0;
  uint64_t piece = 0;
};

// Walks both maps side by side and skips nulls on each, so {bold: true, italic: null} equals
// {bold: true}, and a map of nulls equals an empty one. Keys are compared by position, so both
// maps must iterate in the same key order.
bool same_without_nulls(const crdt::ValueMap& a, const crdt::ValueMap& b) {
  if (&a == &b) return true;
  crdt::ValueMap::const_iterator x = a.begin();
  crdt::ValueMap::const_iterator y = b.begin();
  for (;;) {
    while (x != a.end() && x->second.is_null()) ++x;
    while (y != b.end() && y->second.is_null()) ++y;
    // Trailing nulls have been skipped by now, so the maps match only if both end together; one
    // that still has a member left holds a non-null value the other lacks.
    if (x == a.end() || y == b.end()) return x == a.end() && y == b.end();
    if (x->first != y->first || !crdt::identical(x->second, y->second)) return false;
    ++x;
    ++y;
  }
}

bool keeps_identity_only(const crdt::BulkInsert& piece) {
  return edit::is_pilcrow_kind(piece.first_entry_value());
}

// Offers the same methods as SessionStories, so StoryReader and walk_stories run unchanged over
// either. It copies no story: the index keys view the story ids and the segments point into the
// pieces, so the span passed in must outlive this object and what it returns.
class BuiltStories {
 public:
  using Segment = BuiltSegment;
  static constexpr ControlTypeSource kControlTypes = ControlTypeSource::seeded_member;
  struct Content {
    std::vector<Segment> list;
    const std::vector<Segment>& segments() const { return list; }
  };

  explicit BuiltStories(std::span<const edit::FreshStory> stories) : stories_(stories) {
    // emplace keeps the first story of a repeated id and ignores later ones; walks_as_written
    // turns such input down. The ordered map yields ids in key order, as the session's stories do.
    for (size_t i = 0; i < stories.size(); ++i) by_id_.emplace(stories[i].story_id, i);
  }

  void story_ids(std::unordered_set<std::string>& ids, std::vector<std::string>& live) const {
    for (const auto& [id, index] : by_id_) {
      (void)index;
      ids.emplace(id);
      live.emplace_back(id);
    }
  }
  // Rebuilds the chunks with running offsets. Pieces "ab", "" and "c" with equal attributes,
  // followed by an embed, give a text at offset 0 of length 3 and an embed at offset 3; whatever
  // follows starts at 4. The number of chunks matters as well as their text, since each one costs
  // a visit.
  std::optional<Content> read(const std::string& story_id) const {
    auto found = by_id_.find(story_id);
    if (found == by_id_.end()) return std::nullopt;
    const std::vector<crdt::BulkInsert>& pieces = stories_[found->second].pieces;
    Content content;
    content.list.reserve(pieces.size());
    uint32_t position = 0;
    bool open_text = false;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const crdt::BulkInsert& piece = pieces[i];
      if (piece.embed) {
        Segment& s = content.list.emplace_back(embed_at(found->second, pieces, i));
        s.offset = position;
        if (is_pilcrow(s)) s.kind = Segment::Kind::pilcrow;
        // An embed ends the open text, so texts on its two sides stay separate chunks even when
        // their attributes match.
        open_text = false;
        position += 1;
        continue;
      }
      // An empty piece is passed over without closing the open text, so the texts before and after
      // it can still join. It may then lie inside the segment's range of pieces, where append_text
      // adds nothing for it.
      if (piece.text_in_use().empty()) continue;
      const auto units = static_cast<uint32_t>(utf16_length(piece.text_in_use()));
      if (open_text && same_without_nulls(*content.list.back().attributes, piece.attributes_in_use())) {
        Segment& s = content.list.back();
        s.length += units;
        s.end = &piece + 1;
      } else {
        Segment& s = content.list.emplace_back();
        s.attributes = &piece.attributes_in_use();
        s.offset = position;
        s.length = units;
        s.first = &piece;
        s.end = &piece + 1;
        s.story = found->second;
        s.piece = i;
        open_text = true;
      }
      position += units;
    }
    return content;
  }
  template <class F>
  void visit_embeds(const std::string& story_id, F&& f) const {
    auto found = by_id_.find(story_id);
    if (found == by_id_.end()) return;
    const std::vector<crdt::BulkInsert>& pieces = stories_[found->second].pieces;
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (!pieces[i].embed) continue;
      const Segment s = embed_at(found->second, pieces, i);
      if (!is_pilcrow(s)) f(s);
    }
  }
  void append_text(const Segment& segment, std::string& out) const {
    for (const crdt::BulkInsert* p = segment.first; p != segment.end; ++p) out += p->text_in_use();
  }
  bool has_map(const Segment&) const { return true; }
  const crdt::Value* get(const Segment& segment, std::string_view key) const {
    const crdt::BulkInsert& piece = *segment.first;
    const bool identity_only = keeps_identity_only(piece);
    // Of a key given twice the last one counts.
    const crdt::Value* found = nullptr;
    piece.for_each_entry([&](std::string_view held, const crdt::Value& value) {
      if (held == key && (!identity_only || edit::keep_identity_attribute(held, value))) found = &value;
    });
    return found;
  }
  // Reports each kept key once, in key order, as a written map would. Entries already in strictly
  // ascending order are passed on directly; a repeated key breaks the strict order and so takes
  // the sorting path. An embed that keeps only identity entries takes that path too, because it
  // needs filtering.
  template <class F>
  void visit(const Segment& segment, F&& f) const {
    const crdt::BulkInsert& piece = *segment.first;
    const bool identity_only = keeps_identity_only(piece);
    if (!identity_only) {
      bool ascending = true;
      std::optional<std::string_view> last;
      piece.for_each_entry([&](std::string_view key, const crdt::Value&) {
        ascending = ascending && (!last || *last < key);
        last = key;
      });
      if (ascending) {
        piece.for_each_entry([&](std::string_view key, const crdt::Value& value) { f(key, value); });
        return;
      }
    }
    std::vector<std::pair<std::string_view, const crdt::Value*>> kept;
    kept.reserve(piece.entry_count());
    piece.for_each_entry([&](std::string_view key, const crdt::Value& value) {
      if (!identity_only || edit::keep_identity_attribute(key, value)) kept.emplace_back(key, &value);
    });
    // The sort must be stable: equal keys keep the order they were given in, so the last of a run
    // is the entry that counts. Given b=1, a=2, b=3, it yields a=2, b=1, b=3, and the loop reports
    // a=2 and b=3.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < kept.size(); ++i)
      if (i + 1 == kept.size() || kept[i + 1].first != kept[i].first) f(kept[i].first, *kept[i].second);
  }
  // Repeated and filtered entries are included, so this too is an upper bound used for reserving.
  size_t size(const Segment& segment) const { return segment.first->entry_count(); }
  session::ControlLocationKey identity(const Segment& segment) const {
    return crdt::ItemId{segment.story, segment.piece};
  }

 private:
  // An embed's segment, one unit long; its offset is the reader's to set.
  static Segment embed_at(size_t story, const std::vector<crdt::BulkInsert>& pieces, size_t i) {
    // `pieces` refers to the vector inside the caller's story and not to a copy, so the pointers
    // set here remain good after the call.
    Segment s;
    s.kind = Segment::Kind::embed;
    s.attributes = &pieces[i].attributes_in_use();
    s.length = 1;
    s.first = &pieces[i];
    s.end = s.first + 1;
    s.story = story;
    s.piece = i;
    return s;
  }
  bool is_pilcrow(const Segment& segment) const {
    return edit::is_pilcrow_kind(get(segment, "_kind"));
  }

  std::span<const edit::FreshStory> stories_;
  std::map<std::string_view, size_t> by_id_;
};

template <class Stories>
InlineMembers inline_members(const Stories& stories, const typename Stories::Segment& segment) {
  InlineMembers out;
  out.kept.reserve(stories.size(segment));
  stories.visit(segment, [&out](std::string_view key, const crdt::Value& value) { keep_member(out, key, value); });
  return out;
}

// The plain members of an embedded map, in key order, each put on the end.
template <class Stories>
crdt::ValueMap snapshot_of(const Stories& stories, const typename Stories::Segment& segment) {
  crdt::ValueMap out;
  out.reserve(stories.size(segment));
  stories.visit(segment, [&out](std::string_view key, const crdt::Value& value) { out.append_slot(std::string(key)) = value; });
  return out;
}

// One reader serves a root story and whatever it embeds. Cells and inner stories inherit its
// category and its listable flag, while the entries, the visit count and the set of visited
// stories are shared through the state with every other reader of the walk.
template <class Stories>
class StoryReader {
 public:
  StoryReader(const Stories& stories, ListingState& state, uint8_t category, bool listable)
      : stories_(stories), state_(state), category_(category), listable_(listable) {}

  // Reads one story in stream order and calls itself for table cells and for the inner stories of
  // block controls. `chain` holds the enclosing controls, outermost first, each with its lock.
  Result<StoryReadResult, ExportFailure> read_story(const std::string& story_id, const ParentChain& chain,
                                                    uint32_t depth) {
    if (depth > kMaxNestingDepth) return make_err(depth_failure());
    StoryReadResult result;
    // Marking the story before reading it means that no story is read twice in a walk, and that a
    // story which embeds itself, directly or through others, ends here instead of recursing to the
    // depth limit.
    if (!state_.visited.insert(story_id).second) return result;
    const std::optional<typename Stories::Content> content = stories_.read(story_id);
    if (!content) return result;
    RawBlockGroups groups = group_raw_blocks(state_, story_id);
    auto emit_group = [&](const std::vector<uint64_t>& ordinals) {
      for (uint64_t ordinal : ordinals) emit_raw_block_controls(state_, story_id, ordinal, category_, listable_, chain);
    };

    // An inline control is met before the pilcrow that closes its paragraph, yet its id and anchor
    // need that paragraph's id, so controls wait here until the pilcrow arrives.
    struct Queued {
      InlineMembers payload;
      uint32_t offset = 0;
      bool tracked = false;
      std::optional<session::ControlLocationKey> key;
    };
    std::string buffer;
    std::vector<Queued> queue;
    // The offset at which the current paragraph begins. It moves past each pilcrow and each
    // block-level embed that stands at the start, so several such embeds in a row all count as
    // standing there.
    uint32_t paragraph_start = 0;
    bool first_mark = true;
    for (const auto& segment : content->segments()) {
      QMD_TRY(visit(state_));
      const bool tracked = is_tracked_attributes(*segment.attributes);
      if (segment.kind == edit::StorySegment::Kind::text) {
        // Tracked text is gathered like other text, but it also sets the flag, and read_block then
        // withholds the value of the whole control. A tracked pilcrow or embed has the same
        // effect.
        stories_.append_text(segment, buffer);
        result.tracked = result.tracked || tracked;
        continue;
      }
      if (!stories_.has_map(segment)) continue;
      if (segment.kind == edit::StorySegment::Kind::pilcrow) {
        const std::string para_id = string_of(stories_.get(segment, "paraId")).value_or("");
        std::optional<std::string> source_para_id = string_of(stories_.get(segment, "sourceParaId"));
        if (tracked || has_value(stories_.get(segment, "pPrIns")) || has_value(stories_.get(segment, "pPrDel")))
          result.tracked = true;
        // Raw blocks recorded before this paragraph are emitted ahead of its own controls, which
        // keeps the entries in document order.
        std::vector<uint64_t> group = groups.take(para_id);
        emit_group(group);
        if (!group.empty()) result.non_text = true;
        for (size_t k = 0; k < queue.size(); ++k) {
          Queued& q = queue[k];
          // The last part of the id is the position in the paragraph's queue, so the first two
          // controls of paragraph P1 in the body are body|P1|0 and body|P1|1. The queue is cleared
          // at each pilcrow and numbering starts again at 0.
          QMD_TRY(read_inline(story_id, InParagraph{q.offset, para_id}, std::move(q.payload), q.tracked,
                              fmt::format("{}|{}|{}", story_id, para_id, k), chain, depth, std::move(q.key),
                              source_para_id));
        }
        if (!queue.empty()) result.holds_controls = true;
        queue.clear();
        result.paragraph_texts.push_back(std::move(buffer));
        // A string that was moved from holds an unspecified value, so it has to be cleared before
        // the next paragraph's text is added.
        buffer.clear();
        // Taken from the first pilcrow even when that one has no source id; a later paragraph's id
        // is never put in its place.
        if (first_mark) result.first_source_paragraph_id = source_para_id;
        first_mark = false;
        paragraph_start = segment.offset + segment.length;
        continue;
      }
      result.tracked = result.tracked || tracked;
      const std::optional<std::string> kind = string_of(stories_.get(segment, "_kind"));
      // With the start at 0, a table at offset 0 is block-level and moves the start to 1, so a
      // second table at offset 1 is too. A table at offset 3, after text, fails the test: it only
      // marks the story as non-text and its cells are not read here.
      const bool at_start = segment.offset == paragraph_start;
      if (kind == "sdt") {
        result.non_text = true;
        queue.push_back({inline_members(stories_, segment), segment.offset, tracked, stories_.identity(segment)});
      } else if (kind == "break") {
        buffer += '\n';
      } else if (at_start && (kind == "table" || kind == "blockSdt" || kind == "pageBreak" || kind == "columnBreak")) {
        result.non_text = true;
        paragraph_start = segment.offset + segment.length;
        if (kind == "table") {
          const std::vector<std::string> cells = table_cell_stories(stories_.get(segment, "rows"));
          if (!cells.empty()) {
            // Raw blocks in front of a table are filed under the table's key, which is parsed from
            // the id of its first cell. They are emitted before the cells are read, again to keep
            // document order.
            if (auto table_key = source::parse_cell_story_id(cells.front()))
              emit_group(groups.take(std::string(*table_key)));
          }
          for (const std::string& cell : cells) {
            // Only holds_controls is carried up from a cell. The table has already marked this
            // story as non-text, so the text of its cells could not become part of a value.
            QMD_TRY_ASSIGN(StoryReadResult inner, read_story(cell, chain, depth + 1));
            if (inner.holds_controls) result.holds_controls = true;
          }
        } else if (kind == "blockSdt") {
          result.holds_controls = true;
          QMD_TRY(read_block(story_id, segment, tracked, chain, depth, groups, emit_group));
        }
      } else {
        result.non_text = true;
      }
    }
    // Groups that no paragraph, table or block control claimed are emitted after the stream, then
    // the trailing ones, so that raw blocks with an unmatched key are still looked at for
    // controls.
    for (const std::string& key : groups.order) {
      auto it = groups.groups.find(key);
      if (it == groups.groups.end()) continue;
      if (!it->second.empty()) result.non_text = true;
      emit_group(it->second);
    }
    if (!groups.trailing.empty()) result.non_text = true;
    emit_group(groups.trailing);
    return result;
  }

 private:
  // Works in three stages: gather the text from the items, register the control, then read the
  // controls nested in it. Registration comes before the nested reads so that a parent's entry
  // precedes its children, and the value is set last, once it is known whether there are any.
  Status<ExportFailure> read_inline(const std::string& story_id, PlacementAnchor anchor, InlineMembers members,
                                    bool tracked, std::string control_id, const ParentChain& chain, uint32_t depth,
                                    std::optional<session::ControlLocationKey> key,
                                    const std::optional<std::string>& source_para_id) {
    if (depth > kMaxNestingDepth) return make_err(depth_failure());
    crdt::ValueMap& payload = members.kept;
    ControlSnapshot properties = inline_control_properties(payload, std::move(control_id), Stories::kControlTypes);
    std::string gathered;
    std::optional<UnavailableReason> reason;
    const crdt::Value* content = members.content;
    const crdt::Array empty;
    const crdt::Array& items = content && content->is_array() ? content->as_array() : empty;
    for (const crdt::Value& item : items) {
      if (!item.is_map()) continue;
      // A tracked item outranks non-text content: it overwrites a reason set earlier and ends the
      // loop, as nothing later could change the outcome.
      if (is_tracked_item(item.as_map())) {
        reason = UnavailableReason::tracked_revisions;
        break;
      }
      const std::optional<std::string> kind = string_of(item.as_map().find("kind"));
      if (kind == "tab") {
        gathered += '\t';
      } else if (kind == "text") {
        if (auto t = string_of(item.as_map().find("text"))) gathered += *t;
      } else if (kind == "break") {
        gathered += '\n';
      } else {
        // The loop goes on after this, because a later tracked item must still be able to replace
        // the reason. Text gathered in the meantime is dropped when the value is set.
        reason = UnavailableReason::non_text_content;
      }
    }
    // The payload moves into the entry, which a nested read may move again: the nested controls'
    // members are taken out first, one step per item so that the visits fall as they would.
    struct NestedStep {
      InlineMembers payload;
      bool tracked = false;
    };
    // There is one slot per item, empty for those that are not nested controls to be read, so the
    // second loop can count a visit for each item. Five items with one nested control cost five
    // visits.
    std::vector<std::optional<NestedStep>> nested_steps;
    nested_steps.reserve(items.size());
    for (const crdt::Value& item : items) {
      std::optional<NestedStep>& step = nested_steps.emplace_back();
      if (!item.is_map()) continue;
      const crdt::ValueMap& m = item.as_map();
      if (string_of(m.find("kind")) != "sdt") continue;
      const crdt::Value* attrs = m.find("attrs");
      // A nested control that carries a deletion mark gets no step, so it is neither listed nor
      // given a child number, though its item still counts as a visit.
      if (attrs && attrs->is_map() && has_value(attrs->as_map().find("del"))) continue;
      const crdt::Value* nested_payload = m.find("payload");
      step = NestedStep{nested_payload && nested_payload->is_map() ? inline_members(nested_payload->as_map())
                                                                   : InlineMembers{},
                        is_tracked_item(m)};
    }
    Registration r{std::move(properties), story_id, category_, listable_, std::move(anchor), tracked,
                   std::move(payload), std::move(key)};
    // The entry is kept by index because nested reads append to the same list, which can move its
    // elements; a reference held across them could dangle. It is looked up again below for the
    // value.
    const size_t index = register_control(state_, std::move(r), chain);
    state_.entries[index].source_paragraph_id = source_para_id;
    const std::string own_id = state_.entries[index].snapshot.control_id;
    ParentChain inner = chain;
    // Children receive a copy of the chain with this control and its lock on the end, while the
    // caller's chain stays as it was for the siblings that follow.
    inner.push_back({own_id, state_.entries[index].snapshot.lock});
    uint64_t nested = 0;
    for (std::optional<NestedStep>& step : nested_steps) {
      QMD_TRY(visit(state_));
      if (!step) continue;
      // A child counts as tracked if its parent does. It has no embed of its own in the stream, so
      // it gets no location key and a NestedInline anchor in place of a paragraph position.
      QMD_TRY(read_inline(story_id, NestedInline{}, std::move(step->payload), tracked || step->tracked,
                          source::child_control_id(own_id, nested), inner, depth + 1, std::nullopt, source_para_id));
      // Only controls that are read advance the number, so in text, sdt, text, sdt the two
      // children are numbered 0 and 1.
      ++nested;
    }
    ControlEntry& entry = state_.entries[index];
    if (reason == UnavailableReason::tracked_revisions || reason == UnavailableReason::non_text_content)
      set_control_value(entry, std::nullopt, *reason, nested > 0);
    else
      set_control_value(entry, std::move(gathered), UnavailableReason::non_text_content, nested > 0);
    return Ok{};
  }

  // Registers the control, then reads its inner story with the control added to the chain, and
  // derives the value from what that read reports. The inner story's id serves as the control's
  // id, so an embed that names no story is skipped.
  template <class EmitGroup>
  Status<ExportFailure> read_block(const std::string& story_id, const typename Stories::Segment& segment, bool tracked,
                                   const ParentChain& chain, uint32_t depth, RawBlockGroups& groups,
                                   EmitGroup& emit_group) {
    crdt::ValueMap embed = snapshot_of(stories_, segment);
    std::optional<std::string> inner_id = string_of(embed.find("story"));
    if (!inner_id) return Ok{};
    // These raw blocks stand in front of the control and not inside it, so they are emitted with
    // the outer chain before the control is registered.
    emit_group(groups.take(*inner_id));
    ControlSnapshot properties = block_control_properties(embed, *inner_id);
    Registration r{std::move(properties), story_id, category_, listable_, AsBlock{segment.offset}, tracked,
                   std::move(embed), stories_.identity(segment)};
    const size_t index = register_control(state_, std::move(r), chain);
    ParentChain inner = chain;
    inner.push_back({*inner_id, state_.entries[index].snapshot.lock});
    QMD_TRY_ASSIGN(StoryReadResult read, read_story(*inner_id, inner, depth + 1));
    ControlEntry& entry = state_.entries[index];
    entry.source_paragraph_id = read.first_source_paragraph_id;
    // Tracked changes are tested before non-text content, the same precedence that inline controls
    // follow.
    if (read.tracked) {
      set_control_value(entry, std::nullopt, UnavailableReason::tracked_revisions, read.holds_controls);
    } else if (read.non_text) {
      set_control_value(entry, std::nullopt, UnavailableReason::non_text_content, read.holds_controls);
    } else {
      // Paragraphs are joined with line feeds and empty ones keep their place: "a", "" and "b"
      // give "a\n\nb". There is no line feed after the last one.
      std::string joined;
      for (size_t i = 0; i < read.paragraph_texts.size(); ++i) {
        if (i) joined += '\n';
        joined += read.paragraph_texts[i];
      }
      set_control_value(entry, std::move(joined), UnavailableReason::non_text_content, read.holds_controls);
    }
    return Ok{};
  }

  const Stories& stories_;
  ListingState& state_;
  uint8_t category_;
  bool listable_;
};

template <class Stories>
Result<StoryReadResult, ExportFailure> read_story_controls(const Stories& stories, ListingState& state,
                                                           const std::string& story_id, uint8_t category,
                                                           bool listable) {
  StoryReader<Stories> reader(stories, state, category, listable);
  return reader.read_story(story_id, {}, 0);
}

// `owner` names the story that first claimed the same part, and is empty for a story that shares
// none. A story with an owner is still read, but its controls are not listed.
struct StoryEntry {
  std::string story_id;
  uint8_t category = kNoCategory;
  std::optional<std::string> owner;
};

// (has number, number, text): a note id that is no signed 64-bit decimal sorts first.
struct NoteSortKey {
  uint8_t category;
  bool numeric;
  int64_t number;
  std::string_view text;
  auto operator<=>(const NoteSortKey&) const = default;
};

// The id must begin with the three-character prefix that is cut off here; the caller passes only
// ids starting with fn: or en:. Notes 2 and 10 sort by number, and a note x comes before both.
// Equal numbers written differently, as 1 and 01, are ordered by their text.
NoteSortKey note_sort_key(std::string_view story_id, uint8_t category) {
  const std::string_view text = story_id.substr(3);
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The number must use up the whole text, so 12a and values outside 64 bits are not numeric.
  // from_chars takes no plus sign, hence its removal above; the last test rejects +-5, which would
  // otherwise parse as -5.
  const bool numeric = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
                       !(text.front() == '+' && digits.front() == '-');
  return {category, numeric, numeric ? n : 0, text};
}

structured::Diagnostic diagnostic(DiagnosticSeverity severity, DiagnosticCode code, std::string message,
                                  std::optional<structured::Anchor> anchor = std::nullopt) {
  return structured::Diagnostic{code, severity, std::move(anchor), std::move(message)};
}

// Control ids begin with the id of the story that holds them, and an inline control's id names
// its paragraph, which seeding renames in a story that repeats another's paragraphs. Two
// stories reading one part are compared by the ids after the story's own prefix, with the
// paragraph named by its source id.
std::string comparable_id(std::string_view id, std::string_view story, const std::optional<std::string>& source_para) {
  if (id.starts_with(story)) id.remove_prefix(story.size());
  const size_t bar = id.find('|');
  const size_t next = bar == std::string_view::npos ? bar : id.find('|', bar + 1);
  if (next == std::string_view::npos) return std::string(id);
  std::string out(id.substr(0, bar + 1));
  out += source_para.value_or("");
  out += id.substr(next);
  return out;
}

bool same_id(const std::optional<std::string>& a, const ControlEntry& ea, std::string_view a_story,
             const std::optional<std::string>& b, const ControlEntry& eb, std::string_view b_story) {
  if (!a || !b) return !a && !b;
  return comparable_id(*a, a_story, ea.source_paragraph_id) == comparable_id(*b, b_story, eb.source_paragraph_id);
}

// The snapshot's anchor is left out, and of the placement anchor only its kind is compared,
// because both can name the story or paragraph. Other differences count, so a new snapshot field
// must be added here or copies that differ in it would be taken as equal.
bool entries_equal(const ControlEntry& a, std::string_view a_story, const ControlEntry& b, std::string_view b_story) {
  const ControlSnapshot& x = a.snapshot;
  const ControlSnapshot& y = b.snapshot;
  return same_id(x.control_id, a, a_story, y.control_id, b, b_story) &&
         same_id(x.parent_control_id, a, a_story, y.parent_control_id, b, b_story) &&
         x.control_type == y.control_type && x.ooxml_id == y.ooxml_id &&
         x.tag == y.tag && x.alias == y.alias && x.lock == y.lock && x.showing_placeholder == y.showing_placeholder &&
         x.data_bound == y.data_bound && x.value == y.value &&
         x.placement == y.placement && x.effective_lock == y.effective_lock && x.multi_line == y.multi_line &&
         a.placement_anchor.index() == b.placement_anchor.index() && a.holds_nested == b.holds_nested &&
         a.tracked == b.tracked;
}

// Looks at every embed wherever it stands in its paragraph, unlike read_story. The cells of a
// table that stands after text are thus known as referenced, and are not taken for stories nothing
// leads to.
template <class Stories>
void collect_referenced(const Stories& stories, const std::string& story_id, std::unordered_set<std::string>& referenced) {
  stories.visit_embeds(story_id, [&](const typename Stories::Segment& segment) {
    const std::optional<std::string> kind = string_of(stories.get(segment, "_kind"));
    if (kind == "blockSdt") {
      if (auto inner = string_of(stories.get(segment, "story"))) referenced.insert(std::move(*inner));
    } else if (kind == "table") {
      for (std::string& cell : table_cell_stories(stories.get(segment, "rows"))) referenced.insert(std::move(cell));
    }
  });
}

// The order of the steps fixes the order of the entries: body, headers, footers, notes, unreached
// stories, then comment bodies. The steps after those only report, and they rely on the entries
// being complete. A depth or visit failure in any read ends the walk without a result.
template <class Stories>
Result<WalkResult, ExportFailure> walk_stories(const Stories& stories, ListingState& state) {
  WalkResult out;
  const source::StorySourceMap* sources = state.sources;

  // 1. The live stories.
  std::vector<std::string> live;
  std::unordered_set<std::string> ids;
  stories.story_ids(ids, live);

  // 2. The body.
  if (ids.contains("body")) QMD_TRY(read_story_controls(stories, state, "body", kBody, true));

  // 3. Headers and footers, 4. notes, 5. in category order.
  std::vector<StoryEntry> entries;
  std::unordered_set<std::string> header_footer_ids;
  if (sources) {
    std::map<std::string, std::string, std::less<>> claims;
    for (const source::HeaderFooterEntry& e : sources->header_footer_entries) {
      // Recorded even for a story the session lacks. Such a story is skipped before it can claim a
      // part, so an owner is always a story that is present.
      header_footer_ids.insert(e.story_id);
      if (!ids.contains(e.story_id)) continue;
      const uint8_t category = e.category == "footer" ? kFooters : kHeaders;
      StoryEntry entry{e.story_id, category, std::nullopt};
      if (e.part_path) {
        // The first story to name a part keeps the claim, so a third story reading it also gets
        // the first one as owner, not the second.
        auto [claim, inserted] = claims.try_emplace(*e.part_path, e.story_id);
        if (!inserted) {
          entry.owner = claim->second;
          out.control_diagnostics.push_back(diagnostic(
              DiagnosticSeverity::info, DiagnosticCode::ambiguous_identity,
              fmt::format("Story {} reads part {} as story {} does, so only the controls of {} are listed and fills "
                          "write both.",
                          e.story_id, *e.part_path, claim->second, claim->second)));
        }
      }
      entries.push_back(std::move(entry));
    }
  }
  std::vector<StoryEntry> notes;
  for (const std::string& id : live) {
    // Cells and inner stories of a note have a root other than themselves and are left out; they
    // are reached through the embeds of the note.
    if (source::root_story_id(id) != id || header_footer_ids.contains(id)) continue;
    if (id.starts_with("fn:")) notes.push_back({id, kFootnotes, std::nullopt});
    if (id.starts_with("en:")) notes.push_back({id, kEndnotes, std::nullopt});
  }
  std::stable_sort(notes.begin(), notes.end(), [](const StoryEntry& a, const StoryEntry& b) {
    return note_sort_key(a.story_id, a.category) < note_sort_key(b.story_id, b.category);
  });
  entries.insert(entries.end(), std::make_move_iterator(notes.begin()), std::make_move_iterator(notes.end()));
  // The sort must be stable, because it compares categories alone: headers and footers keep the
  // order of the source map, and notes keep the order just given to them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const StoryEntry& a, const StoryEntry& b) { return a.category < b.category; });

  // 6. Read each.
  std::unordered_map<std::string, std::pair<size_t, size_t>> ranges;
  for (const StoryEntry& e : entries) {
    const size_t first = state.entries.size();
    QMD_TRY(read_story_controls(stories, state, e.story_id, e.category, !e.owner));
    // A half-open range of entry indexes, covering the controls of embedded stories too. If a
    // story id is listed twice, the second read adds nothing, as the story was visited, and the
    // first range is kept.
    ranges.try_emplace(e.story_id, first, state.entries.size());
  }

  // 7. Stories that read a part another story read first.
  for (const StoryEntry& e : entries) {
    if (!e.owner) continue;
    auto copy = ranges.find(e.story_id);
    auto owner = ranges.find(*e.owner);
    if (copy == ranges.end() || owner == ranges.end()) continue;
    const auto [b0, b1] = copy->second;
    const auto [a0, a1] = owner->second;
    for (size_t i = b0; i < b1; ++i) state.entries[i].shared_part_copy = true;
    // The copies are paired by position, so the counts must match before any entry is compared,
    // and the loop stops at the first difference.
    bool equal = b1 - b0 == a1 - a0;
    for (size_t i = 0; equal && i < b1 - b0; ++i) equal = entries_equal(state.entries[a0 + i], *e.owner, state.entries[b0 + i], e.story_id);
    if (equal) {
      // Maps each entry of the owner to its counterpart in the copy. With the owner at entries 4
      // to 5 and the copy at 6 to 7, entry 4 gets 6 and entry 5 gets 7; a further equal copy adds
      // a second index to each.
      for (size_t i = 0; i < b1 - b0; ++i) out.fill_twins[a0 + i].push_back(b0 + i);
    } else {
      // The owner's controls stay listed when the copies differ, but all of them are barred from
      // filling, not just the ones that differ.
      for (size_t i = a0; i < a1; ++i) out.unfillable_controls.insert(i);
      out.listing_diagnostics.push_back(
          {diagnostic(DiagnosticSeverity::warning, DiagnosticCode::ambiguous_identity,
                      fmt::format("Stories {} and {} read the same part but now hold different content controls; the "
                                  "controls of {} are not listed and those of {} cannot be filled.",
                                  e.story_id, *e.owner, e.story_id, *e.owner)),
           e.category});
      out.missed_controls = true;
    }
  }

  // 8. Stories that an embed references, 9. and those nothing reached.
  std::unordered_set<std::string> referenced;
  for (const std::string& id : live) collect_referenced(stories, id, referenced);
  std::vector<std::string> unreached;
  for (const std::string& id : ids)
    if (id != "body" && !state.visited.contains(id) && !referenced.contains(id)) unreached.push_back(id);
  // The ids come from an unordered set, so they are sorted to make the entries and the result the
  // same on every run.
  std::sort(unreached.begin(), unreached.end());
  const size_t before_unreached = state.entries.size();
  // These stories are read with listing turned off; the difference in the number of entries tells
  // whether they hold controls to report.
  for (const std::string& id : unreached) QMD_TRY(read_story_controls(stories, state, id, kNoCategory, false));
  if (state.entries.size() > before_unreached) {
    out.listing_diagnostics.push_back(
        {diagnostic(DiagnosticSeverity::warning, DiagnosticCode::provenance_unavailable,
                    fmt::format("{} content controls sit in header or footer stories that cannot be classified "
                                "without the source package and are not listed.",
                                state.entries.size() - before_unreached)),
         kHeaders});
  }

  if (!sources) {
    // 10. Without the package, source-held controls cannot be found.
    out.listing_diagnostics.push_back(
        {diagnostic(DiagnosticSeverity::info, DiagnosticCode::provenance_unavailable,
                    "The document was not opened from DOCX bytes, so controls kept only as source XML (raw blocks, "
                    "comment bodies) cannot be listed and no control can be filled."),
         kNoCategory});
    out.missed_controls = true;
  } else {
    // 11. Comment bodies.
    for (const source::SeededComment& comment : sources->seeded_comments) {
      auto it = state.raw_block_index.find(RawBlockIndexKey{"comment:" + comment.id, std::nullopt});
      if (it != state.raw_block_index.end()) emit_source_controls(state, it->second, kComments, true, {});
    }
    // 12. Controls of the package the session does not hold.
    if (sources->extra_source_control_count != 0) {
      // At most 100 controls get a diagnostic of their own, and one more sums up the rest: of 250
      // held in the list, 100 are shown and the summary says 150. The count can also exceed the
      // length of the list, so the remainder is taken from the count.
      const size_t shown = std::min<size_t>(100, sources->extra_source_controls.size());
      for (size_t i = 0; i < shown; ++i) {
        out.listing_diagnostics.push_back(
            {diagnostic(DiagnosticSeverity::warning, DiagnosticCode::provenance_unavailable,
                        "This content control of the package is not held as a control in this session, as inside a "
                        "text box or a tracked change; it is not listed.",
                        sources->extra_source_controls[i]),
             kNoCategory});
      }
      if (sources->extra_source_control_count > shown) {
        out.listing_diagnostics.push_back(
            {diagnostic(DiagnosticSeverity::warning, DiagnosticCode::provenance_unavailable,
                        fmt::format("{} more content controls of the package are not held as controls in this "
                                    "session, as inside text boxes or tracked changes; they are not listed.",
                                    sources->extra_source_control_count - shown)),
             kNoCategory});
        out.missed_controls = true;
      }
    }
    // 13. Sources that could not be located.
    uint64_t unreadable = sources->unreadable_control_source_count;
    // Completing the map consumes its raw blocks.
    if (!sources->raw_blocks.empty()) {
      for (const source::RawBlock& block : sources->raw_blocks)
        if (source::contains_sdt_content(block.xml)) ++unreadable;
      for (const source::SeededComment& comment : sources->seeded_comments)
        for (const json::Value& block : comment.blocks)
          if (source::contains_content_control(block)) {
            ++unreadable;
            // A comment counts once however many of its blocks hold controls. A recorded count of
            // 2, one raw block with a control and one comment with three such blocks make 4.
            break;
          }
    }
    if (unreadable != 0) {
      out.listing_diagnostics.push_back(
          {diagnostic(DiagnosticSeverity::warning, DiagnosticCode::provenance_unavailable,
                      fmt::format("{} raw XML blocks or comment bodies may hold content controls that could not be "
                                  "located in the package; they are not listed.",
                                  unreadable)),
           kNoCategory});
      out.missed_controls = true;
    }
  }

  // 14. Control ids held by several entries, counted in first-appearance order.
  std::unordered_map<std::string_view, size_t> counts;
  // The views point into the ids held by the entries, so the entries must not change while they
  // are in use; they are moved into the result only after the last of these steps.
  std::vector<std::string_view> order;
  for (const ControlEntry& e : state.entries)
    if (counts[e.snapshot.control_id]++ == 0) order.push_back(e.snapshot.control_id);
  for (std::string_view id : order) {
    if (counts[id] < 2) continue;
    out.control_diagnostics.push_back(
        diagnostic(DiagnosticSeverity::warning, DiagnosticCode::ambiguous_identity,
                   fmt::format("{} controls share control id {} because their paragraphs share an id; writes cannot "
                               "address them by id.",
                               counts[id], id)));
  }
  // 15. Ordered by message text.
  std::stable_sort(out.control_diagnostics.begin(), out.control_diagnostics.end(),
                   [](const structured::Diagnostic& a, const structured::Diagnostic& b) { return a.message < b.message; });
  // 16. Authored values of text controls.
  for (const ControlEntry& e : state.entries) {
    // This runs after the sort by message, so these warnings follow the sorted ones and stay in
    // the order of the entries.
    if (!has_value(e.payload.find("value"))) continue;
    if (e.snapshot.control_type != "plainText" && e.snapshot.control_type != "richText") continue;
    out.control_diagnostics.push_back(
        diagnostic(DiagnosticSeverity::warning, DiagnosticCode::legacy_control_value,
                   "This text control carries an authored value from an older version, which saving ignores; its "
                   "value here is the control's content. Filling the control drops it.",
                   e.snapshot.anchor));
  }
  out.entries = std::move(state.entries);
  out.visits = state.visits;
  return out;
}

}  // namespace

// The session data and the facts are held by shared pointers for the whole walk, since the state
// is given only raw pointers to them. A document without session data passes null for both, and
// the walk then reports that source-held controls cannot be listed.
Result<WalkResult, ExportFailure> list_content_controls_impl(edit::EditingDoc& doc, const crdt::Txn& txn) {
  const std::shared_ptr<const session::SessionData> session = session::session_data(doc);
  const std::shared_ptr<const session::ControlFactsByLocation> facts =
      session && session->sources ? session->control_facts.get() : nullptr;
  ListingState state(session ? session->sources.get() : nullptr, facts.get());
  return walk_stories(SessionStories(doc, txn), state);
}

// Lists controls before the stories are written. The result stands for the written session only
// where walks_as_written holds, so that test belongs before this call.
Result<WalkResult, ExportFailure> list_built_story_controls(std::span<const edit::FreshStory> stories,
                                                            const source::StorySourceMap* sources,
                                                            const session::ControlFactsByLocation* facts) {
  ListingState state(sources, facts);
  return walk_stories(BuiltStories(stories), state);
}

// Requires the same ids in the same order, none repeated and each story well formed. Comment
// ranges are then checked against the story's length, and the last word is with the check on
// control values.
bool walks_as_written(std::span<const std::string> story_ids, std::span<const edit::FreshStory> stories) {
  if (story_ids.size() != stories.size()) return false;
  std::unordered_set<std::string_view> seen;
  for (size_t i = 0; i < stories.size(); ++i) {
    const edit::FreshStory& story = stories[i];
    if (story.story_id != story_ids[i] || !seen.insert(story.story_id).second || !story.well_formed) return false;
    if (story.comments.empty()) continue;
    uint64_t length = 0;
    for (const crdt::BulkInsert& piece : story.pieces) length += piece.embed ? 1 : utf16_length(piece.text_in_use());
    for (const edit::story_op::AddComment& comment : story.comments) {
      if (comment.ranges.empty()) return false;
      // Ranges must be non-empty and end within the story: with a length of 10, a range from 3 to
      // 10 passes, while 3 to 3 and 8 to 11 do not. The length uses the same units as the offsets
      // in BuiltStories::read, one for each embed.
      for (const auto& [start, end] : comment.ranges)
        if (end <= start || end > length) return false;
    }
  }
  return edit::fresh_stories_keep_control_values(stories);
}

}  // namespace qmd::listing
