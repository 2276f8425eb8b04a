#include "docx_edit/story_writes.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "base/recent_ring.hpp"
#include "base/utf16.hpp"
#include "docx_edit/comment_anchors.hpp"
#include "docx_edit/embed_records.hpp"
#include "docx_edit/pilcrow_identity.hpp"
#include "docx_edit/story_content.hpp"

namespace qmd::edit {

namespace {

using document_edit::IndexOutsideStory;

struct PendingEmbed {
  std::string kind;
  std::vector<std::pair<std::string, crdt::Value>> payload;
  uint32_t index = 0;
};

// One insertion waiting in a batch: a run of text, or an embed.
struct BatchedInsertion {
  std::string text;
  crdt::ValueMap attributes;
  uint32_t index = 0;
  uint32_t units = 0;  // the units the insertion moves the cursor by; 1 for an embed
  bool embed = false;
};

struct FormatSpan {
  crdt::Value value;
  uint32_t index = 0;
  uint32_t length = 0;
};

// The insertions that continue each other, waiting to be written as one delta.
struct WriteBatch {
  uint32_t start = 0;  // where the first insertion goes
  std::vector<BatchedInsertion> insertions;
  std::vector<PendingEmbed> embeds;
  std::optional<uint32_t> cursor;
  // Every text is well-formed UTF-8, so each decodes alike alone and joined to its neighbours.
  bool well_formed = true;
};

class StoryWriter {
 public:
  StoryWriter(crdt::WriteTxn& txn, crdt::Text story, std::string_view story_id, StoryWriteCounts* counts)
      : txn_(txn), story_(story), story_id_(story_id), counts_(counts ? counts : &scratch_) {}

  Status<DocumentEditError> apply(StoryOp& op) {
    if (auto* embed = std::get_if<story_op::InsertEmbed>(&op); embed && embed->kind == kPilcrowKind) {
      std::erase_if(embed->payload, [](const auto& pair) { return !keep_identity_attribute(pair.first, pair.second); });
    }
    if (auto* text = std::get_if<story_op::InsertText>(&op); text && joins_batch(text->index)) {
      batch_text(*text);
      return Ok{};
    }
    if (auto* embed = std::get_if<story_op::InsertEmbed>(&op); embed && joins_batch(embed->index)) {
      batch_embed(*embed);
      return Ok{};
    }
    QMD_TRY(flush());
    ++counts_->direct_operations;
    return std::visit([&](auto& o) { return direct(o); }, op);
  }

  Status<DocumentEditError> flush() {
    WriteBatch batch = std::exchange(batch_, WriteBatch{});
    if (batch.insertions.empty()) return Ok{};
    return batch.well_formed ? write_formatted(batch) : write_then_format(batch);
  }

 private:
  bool joins_batch(uint32_t index) const {
    return batch_.cursor ? *batch_.cursor == index : is_insertion_boundary(story_, txn_, index);
  }

  void batch_text(story_op::InsertText& op) {
    const qmd::Utf16Measure measure = qmd::measure_utf16(op.text);
    const uint64_t n = measure.units;
    // Past 2^32 - 1 units the insertion fails when the batch is written; the cursor only has
    // to stay where it was meanwhile.
    batch_.cursor = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{op.index} + n, UINT32_MAX));
    if (n == 0) return;
    if (batch_.insertions.empty()) batch_.start = op.index;
    batch_.well_formed = batch_.well_formed && measure.well_formed;
    batch_.insertions.push_back({std::move(op.text), std::move(op.attributes), op.index,
                                 static_cast<uint32_t>(std::min<uint64_t>(n, UINT32_MAX)), false});
  }

  void batch_embed(story_op::InsertEmbed& op) {
    batch_.cursor = op.index == UINT32_MAX ? UINT32_MAX : op.index + 1;
    if (batch_.insertions.empty()) batch_.start = op.index;
    batch_.embeds.push_back({std::move(op.kind), std::move(op.payload), op.index});
    batch_.insertions.push_back({{}, std::move(op.attributes), op.index, 1, true});
  }

  static void lead_in(std::vector<crdt::DeltaOp>& delta, const WriteBatch& batch) {
    if (batch.start > 0) delta.push_back(crdt::DeltaOp::retain(batch.start));
  }

  Status<DocumentEditError> insert_batch(WriteBatch& batch, std::span<const crdt::DeltaOp> delta) {
    const uint32_t length = story_.len(txn_);
    auto inserted = story_.apply_delta(txn_, delta);
    if (!inserted.ok()) return make_err(failure(batch.start, length));
    ++counts_->insertion_deltas;
    // The delta hands back its embedded maps in order, the pending embeds' order.
    const std::vector<crdt::Map>& maps = inserted.value();
    for (size_t i = 0; i < batch.embeds.size() && i < maps.size(); ++i) {
      QMD_TRY(fill_embed(maps[i], batch.embeds[i].kind, batch.embeds[i].payload, batch.embeds[i].index));
    }
    return Ok{};
  }

  // Every unit goes in with its attributes: one bulk insertion writes the whole batch, embeds
  // filled. The formatting passes that write_then_format runs are only counted, and their items
  // numbered, so the document ends exactly as it would after them.
  Status<DocumentEditError> write_formatted(WriteBatch& batch) {
    // Per attribute name: whether some unit sets it, which is when its pass would change a unit.
    std::map<std::string, bool, std::less<>> names;
    std::vector<crdt::BulkInsert> pieces;
    pieces.reserve(batch.insertions.size());  // `previous` points into it
    // The runs' bytes, one after another: each run holds its stretch (BulkInsert::hold_text), and
    // the room is taken once so that no stretch moves.
    std::string texts;
    size_t text_bytes = 0;
    for (const BatchedInsertion& insertion : batch.insertions) text_bytes += insertion.embed ? 0 : insertion.text.size();
    texts.reserve(text_bytes);
    const crdt::ValueMap* previous = nullptr;
    size_t next_embed = 0;
    for (BatchedInsertion& insertion : batch.insertions) {
      if (previous == nullptr || !crdt::identical(*previous, insertion.attributes)) {
        for (const auto& [name, value] : insertion.attributes) {
          auto it = names.try_emplace(name, false).first;
          it->second = it->second || !value.is_null();
        }
      }
      crdt::BulkInsert* last = pieces.empty() ? nullptr : &pieces.back();
      if (!insertion.embed && last && !last->embed && crdt::identical(last->attributes, insertion.attributes)) {
        // The last run's bytes are the last appended: it grows over the new ones.
        texts.append(insertion.text);
        const size_t joined = last->text_in_use().size() + insertion.text.size();
        last->hold_text(std::string_view(texts.data() + (texts.size() - joined), joined));
      } else if (insertion.embed) {
        PendingEmbed& embed = batch.embeds[next_embed++];
        std::vector<std::pair<std::string, crdt::Value>> entries;
        entries.reserve(embed.payload.size() + 1);
        entries.emplace_back("_kind", crdt::Value(std::move(embed.kind)));
        for (auto& entry : embed.payload) entries.push_back(std::move(entry));
        pieces.push_back(crdt::BulkInsert::map(std::move(insertion.attributes), std::move(entries)));
      } else {
        const size_t at = texts.size();
        texts.append(insertion.text);
        pieces.push_back(crdt::BulkInsert::run(std::string_view(texts).substr(at), std::move(insertion.attributes)));
      }
      previous = &pieces.back().attributes;
    }
    const uint32_t length = story_.len(txn_);
    if (!story_.insert_bulk(txn_, batch.start, pieces).ok()) return make_err(failure(batch.start, length));
    ++counts_->insertion_deltas;
    uint32_t changing = 0;
    for (const auto& [name, sets] : names) changing += sets ? 1 : 0;
    counts_->formatting_deltas += static_cast<uint32_t>(names.size());
    if (!story_.record_formatting_items(txn_, changing).ok()) return make_err(failure(batch.start, story_.len(txn_)));
    return Ok{};
  }

  // Texts that are not all well-formed are joined before they are decoded, as they always were:
  // the batch goes in as plain insertions, then one formatting delta per attribute name.
  Status<DocumentEditError> write_then_format(WriteBatch& batch) {
    std::map<std::string, std::vector<FormatSpan>, std::less<>> spans;
    std::vector<crdt::DeltaOp> delta;
    lead_in(delta, batch);
    for (BatchedInsertion& insertion : batch.insertions) {
      for (const auto& [name, value] : insertion.attributes) {
        spans[name].push_back({value, insertion.index, insertion.units});
      }
      if (insertion.embed) {
        delta.push_back(crdt::DeltaOp::insert_map());
      } else if (!delta.empty() && delta.back().kind == crdt::DeltaOp::Kind::insert_text) {
        delta.back().text.append(insertion.text);
      } else {
        delta.push_back(crdt::DeltaOp::insert(std::move(insertion.text)));
      }
    }
    QMD_TRY(insert_batch(batch, delta));
    for (auto& [name, name_spans] : spans) {
      std::vector<crdt::DeltaOp> formatting_delta;
      formatting_delta.reserve(2 * name_spans.size());
      uint32_t p = 0;
      for (FormatSpan& span : name_spans) {
        if (span.index > p) formatting_delta.push_back(crdt::DeltaOp::retain(span.index - p));
        crdt::ValueMap formatting;
        formatting.put(name, std::move(span.value));
        formatting_delta.push_back(crdt::DeltaOp::retain(span.length, std::move(formatting)));
        p = span.index + span.length;
      }
      const uint32_t length = story_.len(txn_);
      if (!story_.apply_delta(txn_, formatting_delta).ok()) return make_err(failure(p, length));
      ++counts_->formatting_deltas;
    }
    return Ok{};
  }

  // Positions are checked against the story before each write, so the document refuses one
  // only for a text that would pass 2^32 - 1 units; that is reported at the write's position.
  DocumentEditError failure(uint32_t index, uint32_t length) const {
    return {IndexOutsideStory{index, length}};
  }

  Status<DocumentEditError> fill_embed(crdt::Map map, const std::string& kind,
                                       std::vector<std::pair<std::string, crdt::Value>>& payload, uint32_t index) {
    if (!map.insert(txn_, "_kind", crdt::Value(kind)).ok()) return make_err(failure(index, story_.len(txn_)));
    for (auto& [name, value] : payload) {
      if (!map.insert(txn_, std::move(name), std::move(value)).ok()) return make_err(failure(index, story_.len(txn_)));
    }
    return Ok{};
  }

  Status<DocumentEditError> direct(story_op::InsertText& op) {
    const uint32_t length = story_.len(txn_);
    if (op.index > length) return make_err(failure(op.index, length));
    if (!story_.insert(txn_, op.index, op.text, op.attributes).ok()) return make_err(failure(op.index, length));
    return Ok{};
  }

  Status<DocumentEditError> direct(story_op::Delete& op) {
    const uint32_t length = story_.len(txn_);
    const uint64_t sum = uint64_t{op.index} + op.length;
    const uint32_t end = sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
    if (end > length) return make_err(failure(end, length));
    if (!story_.remove(txn_, op.index, op.length).ok()) return make_err(failure(end, length));
    return Ok{};
  }

  Status<DocumentEditError> direct(story_op::InsertEmbed& op) {
    const uint32_t length = story_.len(txn_);
    if (op.index > length) return make_err(failure(op.index, length));
    auto map = story_.insert_embed(txn_, op.index, op.attributes);
    if (!map.ok()) return make_err(failure(op.index, length));
    return fill_embed(map.value(), op.kind, op.payload, op.index);
  }

  Status<DocumentEditError> direct(story_op::AddComment& op) {
    return add_anchored_comment(story_, story_id_, txn_, std::move(op));
  }

  crdt::WriteTxn& txn_;
  crdt::Text story_;
  std::string_view story_id_;
  StoryWriteCounts scratch_;
  StoryWriteCounts* counts_;
  WriteBatch batch_;
};

// Whether an inserted embed of `kind` with `payload` keeps the value of every text content
// control it is or holds.
template <class Payload>
bool keeps_control_values(const crdt::Value& kind, const Payload& payload) {
  // Only a control's value, its own or one inside its "content", is checked: an embed of another
  // kind without content, a paragraph end above all, keeps every value there is.
  const bool control = kind.is_string() && (kind.as_string() == "sdt" || kind.as_string() == "blockSdt");
  // Asked of every paragraph end of a story: a key's length settles most of its entries unread.
  constexpr std::string_view kContent = "content";
  if (!control && std::none_of(payload.begin(), payload.end(),
                               [&](const auto& e) { return std::string_view(e.first) == kContent; }))
    return true;
  EmbedRecord record;
  for (const auto& [name, value] : payload) record.put(name, &value);
  // Put last, the kind stands over any "_kind" of the payload; it is only read, not kept.
  record.put("_kind", &kind);
  return text_control_values_preserved(EmbedRecord{}, record);
}

bool is_string(const crdt::Value* value, std::string_view text) {
  return value != nullptr && value->is_string() && std::string_view(value->as_string()) == text;
}

bool is_control_kind(const crdt::Value* kind) { return is_string(kind, "sdt") || is_string(kind, "blockSdt"); }

// Whether the embed's first entry, its kind, is the pilcrow kind.
bool is_pilcrow_piece(const crdt::BulkInsert& piece) { return is_string(piece.first_entry_value(), kPilcrowKind); }

// Whether keeps_control_values of a prepared embed's kind and payload reads more than their
// keys: the kind is a control's, or the payload holds a "content".
bool may_hold_control_values(const crdt::BulkInsert& piece) {
  if (is_control_kind(piece.first_entry_value())) return true;
  const auto& entries = piece.prepared->entries;
  return std::any_of(entries.begin() + (entries.empty() ? 0 : 1), entries.end(),
                     [](const auto& e) { return std::string_view(e.first) == "content"; });
}

// Whether a prepared embed reads its kind and every entry but its own values from the prepared
// entries alone, so that what those settle holds for every embed filled from them: its own
// values, one per index, none of them the kind.
bool kind_is_shared(const crdt::BulkInsert& piece) {
  const crdt::PreparedEntries& prepared = *piece.prepared;
  return !prepared.entries.empty() && piece.own_values().size() >= prepared.own.size() &&
         (prepared.own.empty() || prepared.own.front() != 0);
}

// What the entries a story's paragraph ends are filled from settle for all of them, found once.
// A story's pieces hold their prepared entries for the whole write, so an address seen here
// names one set of entries throughout.
struct PreparedFacts {
  const crdt::PreparedEntries* prepared = nullptr;
  // The indices of the own values ascend within the entries, each read where for_each_entry reads it.
  bool ordered = true;
  bool pilcrow = false;       // the kind is the pilcrow kind
  bool shared_drops = false;  // an entry that is not an embed's own is an identity entry to drop
};

PreparedFacts facts_of(const crdt::PreparedEntries& prepared) {
  PreparedFacts facts{&prepared, true, is_string(&prepared.entries.front().second, kPilcrowKind), false};
  for (size_t k = 0; k < prepared.own.size(); ++k)
    facts.ordered = facts.ordered && prepared.own[k] < prepared.entries.size() && (k == 0 || prepared.own[k - 1] < prepared.own[k]);
  size_t mine = 0;
  for (size_t i = 0; i < prepared.entries.size(); ++i) {
    if (mine < prepared.own.size() && prepared.own[mine] == i) {
      ++mine;
      continue;
    }
    const auto& [key, value] = prepared.entries[i];
    facts.shared_drops = facts.shared_drops || !keep_identity_attribute(key, value);
  }
  return facts;
}

// Whether a prepared pilcrow drops an identity entry when written, as materialize() then an
// erase of each entry keep_identity_attribute refuses would.
bool drops_identity_entry(const crdt::BulkInsert& piece, RecentRing<PreparedFacts, 4>& known) {
  const PreparedFacts* facts = nullptr;
  if (kind_is_shared(piece)) {
    facts = known.find_if([&](const PreparedFacts& f) { return f.prepared == piece.prepared; });
    if (facts == nullptr) facts = &known.keep(facts_of(*piece.prepared));
  }
  if (facts == nullptr || !facts->ordered) {
    if (!is_pilcrow_piece(piece)) return false;
    bool dropping = false;
    piece.for_each_entry([&](std::string_view key, const crdt::Value& value) {
      dropping = dropping || !keep_identity_attribute(key, value);
    });
    return dropping;
  }
  if (!facts->pilcrow) return false;
  if (facts->shared_drops) return true;
  const crdt::PreparedEntries& prepared = *piece.prepared;
  for (size_t k = 0; k < prepared.own.size(); ++k) {
    if (!keep_identity_attribute(prepared.entries[prepared.own[k]].first, piece.own_values()[k])) return true;
  }
  return false;
}

// Per attribute name of a story's pieces: whether some unit sets it, which is when its formatting
// pass would change a unit. A story's pieces carry a handful of names, kept in a short list; a
// story of many names keeps them in a tree past that. The names are the pieces' own keys, which
// outlive the list.
class AttributeNames {
 public:
  void see(std::string_view name, bool sets) {
    if (tree_.empty()) {
      for (size_t i = 0; i < used_; ++i) {
        if (few_[i].first == name) {
          few_[i].second = few_[i].second || sets;
          return;
        }
      }
      if (used_ < kFew) {
        few_[used_++] = {name, sets};
        return;
      }
      tree_.insert(few_.begin(), few_.end());
    }
    auto it = tree_.try_emplace(name, false).first;
    it->second = it->second || sets;
  }
  // The names that some unit sets.
  uint32_t setting() const {
    uint32_t n = 0;
    if (tree_.empty()) {
      for (size_t i = 0; i < used_; ++i) n += few_[i].second ? 1 : 0;
    } else {
      for (const auto& [name, sets] : tree_) n += sets ? 1 : 0;
    }
    return n;
  }

 private:
  static constexpr size_t kFew = 16;
  std::array<std::pair<std::string_view, bool>, kFew> few_{};
  size_t used_ = 0;
  std::map<std::string_view, bool> tree_;
};

Result<crdt::WriteTxn, DocumentEditError> open_write(EditingDoc& doc, EditOrigin origin) {
  auto opened = doc.doc().write(doc.origin_bytes(origin));
  // Only an edit started while another one is open meets a transaction already open.
  if (!opened.ok()) return make_err(DocumentEditError{document_edit::InvalidUpdate{opened.error().message}});
  return std::move(opened).value();
}

// What StoryWriter does with a fresh story's operations, without them: the removal is one
// direct operation, the pieces one batch of well-formed insertions, each comment one direct
// operation.
// `memo` carries the shared values found to the next stories; `held` keeps the story's prepared
// entries alive for it once the story is gone.
Status<DocumentEditError> write_fresh_story(crdt::WriteTxn& txn, FreshStory story, crdt::BulkMemo& memo,
                                            std::vector<std::shared_ptr<const crdt::PreparedEntries>>& held) {
  for (auto& prepared : story.prepared_entries) held.push_back(std::move(prepared));
  if (!story.well_formed) {
    const std::string story_id = story.story_id;
    return write_story_ops(txn, story_id, fresh_story_operations(std::move(story)));
  }
  // A text of this document that is not deleted still stands under its key: a key written again
  // or removed deletes what it held. A story made again since holds a paragraph end of its own.
  const bool made_here = story.made && !story.made->deleted(txn);
  auto found = made_here ? Result<crdt::Text, StoryEditError>(*story.made) : story_text(txn, story.story_id);
  if (!found.ok()) return make_err(lift_story_edit_error(std::move(found).error()));
  crdt::Text& text = found.value();
  if (!story.paragraph_end_removed || (story.made && !made_here)) {
    const uint32_t length = text.len(txn);
    if (length < 1 || !text.remove(txn, 0, 1).ok()) return make_err(DocumentEditError{IndexOutsideStory{1, length}});
  }
  if (!story.pieces.empty()) {
    AttributeNames names;
    const crdt::ValueMap* previous = nullptr;
    // Shared maps whose names are in `names` already: naming one again changes nothing.
    RecentRing<const crdt::ValueMap*, 8> named;
    RecentRing<PreparedFacts, 4> prepared_facts;
    for (crdt::BulkInsert& piece : story.pieces) {
      // Prepared entries are written as they are unless an entry is to be dropped.
      if (piece.embed && piece.prepared != nullptr && drops_identity_entry(piece, prepared_facts)) piece.materialize();
      if (piece.embed && piece.prepared == nullptr && !piece.entries.empty() && piece.entries.front().second.is_string() &&
          piece.entries.front().second.as_string() == kPilcrowKind) {
        std::erase_if(piece.entries.list(), [](const auto& e) { return !keep_identity_attribute(e.first, e.second); });
      }
      const crdt::ValueMap& attributes = piece.attributes_in_use();
      const bool shared = piece.shared_attributes != nullptr;
      if (shared && named.find_if([&](const crdt::ValueMap* m) { return m == &attributes; }) != nullptr) {
        previous = &attributes;
        continue;
      }
      if (previous == nullptr || (previous != &attributes && !crdt::identical(*previous, attributes))) {
        for (const auto& [name, value] : attributes) names.see(name, !value.is_null());
        if (shared) named.keep(&attributes);
      }
      previous = &attributes;
    }
    const uint32_t before = text.len(txn);
    // The story's blocks of own values go to the document, which reads them in place.
    // And the blocks of its texts go once the store holds them.
    if (!text.insert_bulk(txn, 0, story.pieces, &memo, &story.held_own_values, &story.held_texts).ok())
      return make_err(DocumentEditError{IndexOutsideStory{0, before}});
    if (!text.record_formatting_items(txn, names.setting()).ok()) {
      return make_err(DocumentEditError{IndexOutsideStory{0, text.len(txn)}});
    }
    // The pieces are spent: they go before the story's comments are written.
    std::vector<crdt::BulkInsert>().swap(story.pieces);
  }
  for (story_op::AddComment& comment : story.comments) {
    QMD_TRY(add_anchored_comment(text, story.story_id, txn, std::move(comment)));
  }
  return Ok{};
}

}  // namespace

std::vector<StoryOp> fresh_story_operations(FreshStory story) {
  std::vector<StoryOp> ops;
  ops.reserve(story.pieces.size() + story.comments.size() + 1);
  ops.emplace_back(story_op::Delete{0, 1});
  uint32_t position = 0;
  auto advance = [&position](uint64_t units) {
    position = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{position} + units, UINT32_MAX));
  };
  for (crdt::BulkInsert& piece : story.pieces) {
    const uint32_t index = position;
    // An operation holds its own attributes: a shared map is copied.
    crdt::ValueMap attributes;
    if (piece.shared_attributes != nullptr) {
      attributes = *piece.shared_attributes;
    } else {
      attributes = std::move(piece.attributes);
    }
    if (!piece.embed) {
      advance(qmd::utf16_length(piece.text_in_use()));
      std::string text(piece.text_in_use());
      ops.emplace_back(story_op::InsertText{std::move(text), std::move(attributes), index});
      continue;
    }
    story_op::InsertEmbed op;
    piece.materialize();
    auto entries = piece.entries.begin();
    if (entries != piece.entries.end()) {
      if (entries->second.is_string()) op.kind = entries->second.as_string();
      ++entries;
    }
    op.payload.assign(std::make_move_iterator(entries), std::make_move_iterator(piece.entries.end()));
    op.attributes = std::move(attributes);
    op.index = index;
    ops.emplace_back(std::move(op));
    advance(1);
  }
  for (story_op::AddComment& comment : story.comments) ops.emplace_back(std::move(comment));
  return ops;
}

bool is_insertion_boundary(const crdt::Text& story, const crdt::Txn& txn, uint32_t index) {
  return index <= story.len(txn) && !story.splits_surrogate_pair(txn, index);
}

Status<DocumentEditError> write_story_ops(crdt::WriteTxn& txn, std::string_view story_id, std::vector<StoryOp> ops,
                                          StoryWriteCounts* counts) {
  auto story = story_text(txn, story_id);
  if (!story.ok()) return make_err(lift_story_edit_error(std::move(story).error()));
  StoryWriter writer(txn, story.value(), story_id, counts);
  for (StoryOp& op : ops) QMD_TRY(writer.apply(op));
  return writer.flush();
}

Status<DocumentEditError> apply_story_ops(EditingDoc& doc, std::vector<StoryWrite> stories, EditOrigin origin) {
  for (const StoryWrite& story : stories) {
    for (const StoryOp& op : story.ops) {
      const auto* embed = std::get_if<story_op::InsertEmbed>(&op);
      if (embed && !keeps_control_values(crdt::Value(embed->kind), embed->payload)) {
        return make_err(DocumentEditError{document_edit::TextControlContent{}});
      }
    }
  }
  QMD_TRY_ASSIGN(crdt::WriteTxn txn, open_write(doc, origin));
  for (StoryWrite& story : stories) QMD_TRY(write_story_ops(txn, story.story_id, std::move(story.ops)));
  return Ok{};
}

bool fresh_stories_keep_control_values(std::span<const FreshStory> stories) {
  for (const FreshStory& story : stories) {
    // Prepared entries whose embeds take their kind from them and hold no control value there
    // nor a "content": every such embed keeps its values (the pieces hold their entries for the
    // call, so an address seen here names one set of entries throughout).
    RecentRing<const crdt::PreparedEntries*, 4> plain;
    for (const crdt::BulkInsert& piece : story.pieces) {
      if (piece.embed && piece.prepared != nullptr) {
        // Asked of every paragraph end: one of no control kind and no content keeps its values.
        const bool shared = kind_is_shared(piece);
        if (shared && plain.find_if([&](const crdt::PreparedEntries* p) { return p == piece.prepared; }) != nullptr)
          continue;
        if (!may_hold_control_values(piece)) {
          if (shared) plain.keep(piece.prepared);
          continue;
        }
        crdt::BulkInsert whole = piece;  // the own values are read, not taken
        whole.materialize();
        const std::span<const std::pair<std::string, crdt::Value>> payload(whole.entries);
        if (!keeps_control_values(whole.entries.front().second, payload.subspan(1))) return false;
        continue;
      }
      if (!piece.embed || piece.entries.empty()) continue;
      const std::span<const std::pair<std::string, crdt::Value>> payload(piece.entries);
      if (!keeps_control_values(piece.entries.front().second, payload.subspan(1))) return false;
    }
  }
  return true;
}

Status<DocumentEditError> apply_fresh_stories(EditingDoc& doc, std::vector<FreshStory> stories, EditOrigin origin,
                                              bool control_values_kept) {
  if (!control_values_kept && !fresh_stories_keep_control_values(stories))
    return make_err(DocumentEditError{document_edit::TextControlContent{}});
  // The prepared entries outlive the memo: they go after it.
  std::vector<std::shared_ptr<const crdt::PreparedEntries>> held;
  crdt::BulkMemo memo;
  QMD_TRY_ASSIGN(crdt::WriteTxn txn, open_write(doc, origin));
  for (FreshStory& story : stories) QMD_TRY(write_fresh_story(txn, std::move(story), memo, held));
  return Ok{};
}

}  // namespace qmd::edit
