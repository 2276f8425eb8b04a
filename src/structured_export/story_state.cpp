#include "structured_export/story_state.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include "export_session/export_session.hpp"
#include "export_session/moving_position.hpp"
#include "export_session/scratch_seeding.hpp"
#include "export_session/source_records.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/formatting_marks.hpp"
#include "structured_export/inline_walk.hpp"
#include "structured_export/table_export.hpp"

namespace qmd::structured_export {
namespace {

using structured::DiagnosticCode;
using structured::DiagnosticSeverity;
using Segments = std::vector<edit::StorySegment>;

uint32_t end_of(const edit::StorySegment& s) {
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{s.offset} + s.length, kNoPositionLimit));
}

// Items are in position order, so the one starting at a position is found by halving.
Segments::const_iterator first_at_or_after(const Segments& items, uint32_t position) {
  return std::lower_bound(items.begin(), items.end(), position,
                          [](const edit::StorySegment& s, uint32_t p) { return s.offset < p; });
}

const edit::StorySegment* item_at(const Segments& items, uint32_t position) {
  const auto it = first_at_or_after(items, position);
  return it != items.end() && it->offset == position ? &*it : nullptr;
}

crdt::ValueMap payload_of(const edit::StorySegment& s, const crdt::Txn& txn) {
  return s.map ? plain_entries(*s.map, txn) : crdt::ValueMap{};
}

std::optional<std::string> text_of(const crdt::ValueMap& map, std::string_view key) {
  return attribute_text(map.find(key));
}

bool is_block_embed_kind(const std::optional<std::string>& kind) {
  return kind == "table" || kind == "blockSdt" || kind == "pageBreak" || kind == "columnBreak";
}

// The kind of the embed starting exactly at `position`, when one does.
std::optional<std::string> embed_kind_at(const Segments& items, const crdt::Txn& txn, uint32_t position) {
  const edit::StorySegment* s = item_at(items, position);
  if (s == nullptr || s->kind != edit::StorySegment::Kind::embed) return std::nullopt;
  return text_of(payload_of(*s, txn), "_kind");
}

bool is_break_kind(const std::optional<std::string>& kind) { return kind == "pageBreak" || kind == "columnBreak"; }

// The ids an item past a cut would have claimed: a paragraph mark its paragraph's, an embed its
// block's, its story's and a table's key.
void note_unread_ids(StoryState& state, const crdt::ValueMap& payload, bool mark) {
  if (mark) {
    if (auto id = text_of(payload, "paraId")) state.unread_ids.insert(std::move(*id));
    return;
  }
  if (auto id = text_of(payload, "blockId")) state.unread_ids.insert(std::move(*id));
  if (auto story = text_of(payload, "story")) state.unread_ids.insert(std::move(*story));
  if (text_of(payload, "_kind") == "table") {
    if (auto key = table_key_of(payload)) state.unread_ids.insert(std::move(*key));
  }
}

// Where reading stops within the limit, and the ids of everything beyond it.
void record_unread(StoryState& state, const Segments& items, const crdt::Txn& txn, uint32_t limit) {
  const auto& paragraphs = state.accepted->paragraphs;
  // A projected mark ends within the limit, so the position after it is a position too.
  uint32_t read_end = paragraphs.empty() ? 0 : paragraphs.back().mark_position + 1;
  auto it = first_at_or_after(items, read_end);
  for (; it != items.end() && it->kind == edit::StorySegment::Kind::embed && it->offset == read_end &&
         end_of(*it) <= limit;
       ++it) {
    if (!is_block_embed_kind(text_of(payload_of(*it, txn), "_kind"))) break;
    read_end = end_of(*it);
  }
  state.read_end = read_end;
  for (; it != items.end(); ++it) {
    if (it->kind == edit::StorySegment::Kind::text) continue;
    note_unread_ids(state, payload_of(*it, txn), it->kind == edit::StorySegment::Kind::pilcrow);
  }
}

// record_unread of a story whose items no read holds: its embeds are visited at the offsets the
// items have, the texts between them passed over (a text where a block embed would continue the
// read ends it, as the embed after it then stands past the end).
void record_unread_streamed(StoryState& state, const crdt::Text& text, const crdt::Txn& txn, uint32_t limit) {
  const auto& paragraphs = state.accepted->paragraphs;
  const uint32_t from = paragraphs.empty() ? 0 : paragraphs.back().mark_position + 1;
  uint32_t read_end = from;
  bool extending = true;
  text.visit_embeds(txn, [&](const crdt::Chunk& chunk) {
    if (chunk.offset < from) return;
    const crdt::ValueMap payload = plain_entries(*chunk.embed, txn);
    const bool mark = edit::is_pilcrow_kind(payload.find("_kind"));
    if (extending) {
      const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{chunk.offset} + chunk.length, kNoPositionLimit));
      if (!mark && chunk.offset == read_end && end <= limit && is_block_embed_kind(text_of(payload, "_kind"))) {
        read_end = end;
        return;
      }
      extending = false;
    }
    note_unread_ids(state, payload, mark);
  });
  state.read_end = read_end;
}

// The embeds of a story whose items no read holds, but for its paragraph ends, as a read would
// hold them: what the scans of the items below read of them (the paragraph ends and texts they
// pass over).
Segments embeds_of(const crdt::Text& text, const crdt::Txn& txn) {
  Segments embeds;
  text.visit_embeds(txn, [&](const crdt::Chunk& chunk) {
    if (edit::is_pilcrow_map(*chunk.embed, txn)) return;
    edit::StorySegment& s = embeds.emplace_back();
    s.offset = chunk.offset;
    s.length = chunk.length;
    s.attributes = chunk.attributes;
    s.map = chunk.embed;
    s.kind = edit::StorySegment::Kind::embed;
  });
  return embeds;
}

void find_field_results(StoryState& state) {
  uint64_t paragraph = 0;
  uint64_t ordinal = 0;  // among the paragraph's block-result fields
  for (const FieldEmbed& embed : state.accepted->field_embeds) {
    if (embed.paragraph != paragraph) {
      paragraph = embed.paragraph;
      ordinal = 0;
    }
    const crdt::ValueMap& field = embed.entries;
    if (!is_block_result_field(field)) continue;
    for (const crdt::Value& id : field.find("fieldResultBlocks")->as_array()) {
      if (!id.is_string()) continue;
      state.field_result_membership.insert_or_assign(std::string(id.as_string()), FieldRoute{paragraph, ordinal});
      if (!state.field_result_openers.contains(paragraph)) {
        const auto& paragraphs = state.accepted->paragraphs;
        state.field_result_openers.emplace(paragraph, paragraph < paragraphs.size() ? paragraphs[paragraph].paragraph_id
                                                                                    : std::string());
      }
    }
    ++ordinal;
  }
  // Nothing else reads them: a projection of the walk's own lets them go before its walk.
  for (StoryProjection* own : {state.own_accepted, state.own_original}) {
    if (own != nullptr) std::vector<FieldEmbed>().swap(own->field_embeds);
  }
}

// Up to this many paragraphs (a table cell's, most often one) the ids are compared pairwise
// rather than through a set made for them.
constexpr size_t kPairwiseParagraphs = 8;

void find_duplicate_ids(StoryState& state) {
  const auto& paragraphs = state.accepted->paragraphs;
  const auto unread = [&](const std::string& id) { return !state.unread_ids.empty() && state.unread_ids.count(id) != 0; };
  if (paragraphs.size() <= kPairwiseParagraphs) {
    for (size_t i = 0; i < paragraphs.size(); ++i) {
      const std::string& id = paragraphs[i].paragraph_id;
      const bool again = std::any_of(paragraphs.begin(), paragraphs.begin() + static_cast<ptrdiff_t>(i),
                                     [&](const ParagraphProjection& p) { return p.paragraph_id == id; });
      if (again || unread(id)) state.duplicate_paragraph_ids.insert(id);
    }
    return;
  }
  // An open table of the ids met so far, at most half full: a set of nodes cost an allocation
  // for each paragraph of a long body.
  const size_t mask = std::bit_ceil(2 * paragraphs.size()) - 1;
  std::vector<const std::string*> met(mask + 1, nullptr);
  for (const ParagraphProjection& paragraph : paragraphs) {
    const std::string& id = paragraph.paragraph_id;
    bool again = false;
    for (size_t at = std::hash<std::string_view>{}(id) & mask;; at = (at + 1) & mask) {
      if (met[at] == nullptr) {
        met[at] = &id;
        break;
      }
      if (*met[at] == id) {
        again = true;
        break;
      }
    }
    if (again || unread(id)) state.duplicate_paragraph_ids.insert(id);
  }
}

// The ids of the blocks the story still holds, which omitted blocks can be placed before.
std::unordered_set<std::string> present_ids(const StoryState& state, const Segments& items, const crdt::Txn& txn) {
  std::unordered_set<std::string> ids(state.unread_ids);
  for (const ParagraphProjection& paragraph : state.accepted->paragraphs) ids.insert(paragraph.paragraph_id);
  for (const edit::StorySegment& s : items) {
    if (s.kind != edit::StorySegment::Kind::embed) continue;
    const crdt::ValueMap payload = payload_of(s, txn);
    const auto kind = text_of(payload, "_kind");
    if (kind == "table") {
      if (auto key = table_key_of(payload)) ids.insert(std::move(*key));
    } else if (kind == "blockSdt") {
      if (auto story = text_of(payload, "story")) ids.insert(std::move(*story));
    }
  }
  return ids;
}

void place_omitted_blocks(WalkContext& ctx, StoryState& state, const session::StorySourceRecords& records,
                          const Segments& items, const crdt::Txn& txn) {
  if (records.blocks.empty()) return;
  const std::unordered_set<std::string> present = present_ids(state, items, txn);
  std::vector<const std::string*> next_present(records.blocks.size(), nullptr);
  const std::string* following = nullptr;
  for (size_t k = records.blocks.size(); k-- > 0;) {
    next_present[k] = following;
    const auto* id = std::get_if<std::string>(&records.blocks[k]);
    if (id != nullptr && present.count(*id) != 0) following = id;
  }
  for (size_t k = 0; k < records.blocks.size(); ++k) {
    const auto* gap = std::get_if<session::SourceGap>(&records.blocks[k]);
    if (gap == nullptr) continue;
    if (next_present[k] == nullptr) {
      push_diagnostic(ctx, DiagnosticCode::provenance_unavailable, DiagnosticSeverity::warning, gap->anchor,
                      "A " + gap->element_kind + " block of story " + state.story_id +
                          " lost every block after it, so its position is unknown.");
      continue;
    }
    auto [entry, added] = state.omitted_source_blocks.try_emplace(*next_present[k]);
    if (added) state.omitted_order.push_back(*next_present[k]);
    entry->second.push_back(OmittedBlock{gap->element_kind, gap->anchor});
  }
}

// A package-only break stays only while what it was seeded with is still there.
bool break_still_placed(StoryState& state, const session::PackageBreak& item, const ParagraphProjection& paragraph,
                        const Segments& items, const crdt::Txn& txn) {
  return std::visit(
      [&](const auto& rule) -> bool {
        using Rule = std::decay_t<decltype(rule)>;
        if constexpr (std::is_same_v<Rule, session::placement::Always>) {
          return true;
        } else if constexpr (std::is_same_v<Rule, session::placement::WhilePageBreakBeforeRun>) {
          return attribute_is_on(mark_entry(paragraph, txn, "pageBreakBeforeRun"));
        } else {
          const auto position = session::resolve_moving_position(rule.position, state.document.doc);
          if (!position) return false;
          const auto kind = embed_kind_at(items, txn, *position);
          if (kind != (item.kind == seeding::BreakKind::column ? "columnBreak" : "pageBreak")) return false;
          state.placed_embeds.insert(*position);
          return true;
        }
      },
      item.placement);
}

void place_package_only_items(WalkContext& ctx, StoryState& state, const session::StorySourceRecords& records,
                              const Segments& items, const crdt::Txn& txn) {
  if (records.package_only_items.empty() && records.break_records.empty()) return;
  std::unordered_map<std::string_view, const ParagraphProjection*> by_id;
  for (const ParagraphProjection& paragraph : state.accepted->paragraphs) by_id.try_emplace(paragraph.paragraph_id, &paragraph);
  for (const auto& [paragraph_id, list] : records.package_only_items) {
    const auto found = by_id.find(paragraph_id);
    for (const session::PackageOnlyItem& item : list) {
      const bool element = std::holds_alternative<session::UnsupportedElement>(item.item);
      if (found == by_id.end()) {
        if (element && state.unread_ids.count(paragraph_id) == 0) {
          push_diagnostic(ctx, DiagnosticCode::provenance_unavailable, DiagnosticSeverity::warning, std::nullopt,
                          "Omitted source content lost its paragraph to an edit.");
        }
        continue;
      }
      const ParagraphProjection& paragraph = *found->second;
      const auto position = session::resolve_moving_position(item.position, state.document.doc);
      if (!position || *position < paragraph.content_start || *position > paragraph.mark_position) {
        push_diagnostic(ctx, DiagnosticCode::provenance_unavailable, DiagnosticSeverity::warning, std::nullopt,
                        "Source content of paragraph " + paragraph_id + " can no longer be placed.");
        continue;
      }
      if (const auto* package_break = std::get_if<session::PackageBreak>(&item.item);
          package_break != nullptr && !break_still_placed(state, *package_break, paragraph, items, txn)) {
        continue;
      }
      state.package_only_items[paragraph_id].push_back(PackageOnlyInline{*position, item.inside_embed, item.path, &item});
    }
  }
  for (uint64_t r = 0; r < records.break_records.size(); ++r) {
    if (records.leave_aside.count(r) != 0) continue;
    const session::BreakEmbedSource& record = records.break_records[r];
    const auto position = session::resolve_moving_position(record.position, state.document.doc);
    if (!position || !is_break_kind(embed_kind_at(items, txn, *position)) || by_id.count(record.paragraph_id) == 0) {
      continue;
    }
    state.placed_embeds.insert(*position);
  }
}

const session::StorySourceRecords* source_records_of(const WalkContext& ctx, const StoryState& state) {
  const session::SourceRecordsByStory* all = state.scratch != nullptr ? &state.scratch->source_records
                                             : ctx.session != nullptr  ? &ctx.session->source_records
                                                                       : nullptr;
  if (all == nullptr) return nullptr;
  const auto it = all->find(state.story_id);
  return it == all->end() ? nullptr : &it->second;
}

}  // namespace

namespace {

template <typename Container>
void empty_out(Container& c) {
  if (!c.empty()) c.clear();
}

bool same_document(const DocumentHandle& a, const DocumentHandle& b) {
  return &a.doc == &b.doc && &a.txn == &b.txn && &a.projections == &b.projections;
}

}  // namespace

std::unique_ptr<StoryState> open_story(WalkContext& ctx, StoryOpening&& opening) {
  std::unique_ptr<StoryState> state;
  if (open_story_in(ctx, std::move(opening), state) == nullptr) return nullptr;
  return state;
}

StoryState* open_story_in(WalkContext& ctx, StoryOpening&& opening, std::unique_ptr<StoryState>& room) {
  DocumentHandle& document = opening.document;
  const crdt::Txn& txn = document.txn;
  std::optional<crdt::Text>& text = opening.found.text;
  if (!text) {
    auto story = edit::story_text(txn, opening.story_id);
    if (!story.ok()) return nullptr;
    text = std::move(story).value();
  }
  // Found and read once, here or by the caller, for the projections and the walk alike; a
  // top-level story's for this walk alone, unless an earlier read kept it.
  std::shared_ptr<const edit::StoryContent> items;
  edit::StoryContent* own_items = nullptr;
  bool streamed = false;
  if (opening.found.items) {
    items = std::move(opening.found.items);
    own_items = opening.found.own_items;
  } else if (opening.walked_once) {
    // When this walk projects the story itself in every view it reads, that projection tells the
    // paragraph ends from the other embeds as it visits their entries.
    const bool projected_here =
        !document.projections.holds(opening.story_id, ProjectionView::accepted) &&
        (ctx.options.revision_view == structured::RevisionView::accepted ||
         !document.projections.holds(opening.story_id, ProjectionView::original));
    // When no read holds the story either, the projections read its items as the document hands
    // them out, and the walk reads them again a window at a time: a long story's items never
    // stand whole beside its projections.
    streamed = projected_here && !edit::holds_story_content(document.doc, opening.story_id);
    if (!streamed) {
      edit::OnceRead read = edit::read_story_content_once(
          document.doc, opening.story_id, *text, txn, projected_here ? edit::EmbedKinds::left : edit::EmbedKinds::read);
      items = std::move(read.content);
      own_items = read.own;
    }
  } else {
    items = edit::read_story_content(document.doc, opening.story_id, *text, txn);
  }
  if (!items && !streamed) return nullptr;
  const std::optional<ReadStory> read =
      streamed ? std::nullopt
               : std::optional<ReadStory>(ReadStory{*text, *items, own_items != nullptr && own_items->kinds_left ? own_items : nullptr});
  StoryProjection* own_accepted = nullptr;
  StoryProjection* own_original = nullptr;
  // Within the limit a projection of its own is the one the cache would give: whole when the
  // story fits, else cut there.
  const auto project = [&](ProjectionView view, uint32_t limit,
                           StoryProjection*& own) -> std::shared_ptr<const StoryProjection> {
    if (!streamed && (!opening.walked_once || document.projections.holds(opening.story_id, view))) {
      return document.projections.bounded(txn, opening.story_id, view, limit, &*read).first;
    }
    // Its walk reads each mark's entries as it reaches the paragraph, one paragraph's at a time,
    // where a long story's marks held whole were a large share of what the walk held.
    // The body's embeds were counted by the section scan, in this document as it stands.
    const size_t embeds_room = opening.scratch == nullptr && opening.story_id == "body" ? ctx.body_embeds : 0;
    auto projection = streamed ? streamed_story_projection(txn, opening.story_id, *text, view, limit, MarkEntries::left,
                                                           embeds_room)
                               : story_projection(document.doc, txn, opening.story_id, view, limit, &*read,
                                                  MarkEntries::left);
    if (!projection) return nullptr;
    auto shared = std::make_shared<StoryProjection>(std::move(*projection));
    own = shared.get();
    return shared;
  };
  // A projection handed in is the whole story's, which the limit would not cut: a nested walk's
  // limit is none.
  std::shared_ptr<const StoryProjection> accepted =
      opening.found.accepted && opening.position_limit == kNoPositionLimit
          ? std::move(opening.found.accepted)
          : project(ProjectionView::accepted, opening.position_limit, own_accepted);
  if (!accepted) return nullptr;
  std::shared_ptr<const StoryProjection> original = accepted;
  if (ctx.options.revision_view != structured::RevisionView::accepted) {
    const uint32_t limit = accepted->complete ? kNoPositionLimit : opening.position_limit;
    original = project(ProjectionView::original, limit, own_original);
    if (!original) return nullptr;
  }

  // The projections told the embeds' kinds; a read no projection of this walk went through has
  // them told here, before the walk reads them.
  if (own_items != nullptr) edit::set_embed_kinds(*own_items, txn);

  // Made in its place: a cell's story is opened for each cell, and the state is a large record.
  // A table's cells are opened one after another into the state the cell before left, which
  // its walk is done with: every member is set again as a state made here would have it.
  static_assert(sizeof(StoryState) == 976, "a member added to StoryState is set again below");
  if (room != nullptr && same_document(room->document, document)) {
    StoryState& again = *room;
    again.story_id = std::move(opening.story_id);
    again.source_part = std::move(opening.source_part);
    again.current_paragraph_style.reset();
    again.anchor_override = std::move(opening.anchor_override);
    again.paragraph_override.reset();
    again.accepted = std::move(accepted);
    again.original = std::move(original);
    again.items = std::move(items);
    again.streamed.reset();
    again.own_items = own_items;
    again.own_accepted = own_accepted;
    again.own_original = own_original;
    empty_out(again.field_result_membership);
    empty_out(again.field_result_openers);
    empty_out(again.field_result_anchors);
    empty_out(again.omitted_source_blocks);
    empty_out(again.omitted_order);
    empty_out(again.package_only_items);
    empty_out(again.placed_embeds);
    empty_out(again.duplicate_paragraph_ids);
    again.scratch = opening.scratch;
    again.move_keys = nullptr;
    again.markers = opening.markers;
    empty_out(again.unread_ids);
    again.read_end = kNoPositionLimit;
  } else {
    room.reset(new StoryState{
        .document = document,
        .story_id = std::move(opening.story_id),
        .source_part = std::move(opening.source_part),
        .current_paragraph_style = std::nullopt,
        .anchor_override = std::move(opening.anchor_override),
        .paragraph_override = std::nullopt,
        .accepted = std::move(accepted),
        .original = std::move(original),
        .items = items,
        .streamed = std::nullopt,
        .own_items = own_items,
        .own_accepted = own_accepted,
        .own_original = own_original,
        .field_result_membership = {},
        .field_result_openers = {},
        .field_result_anchors = {},
        .omitted_source_blocks = {},
        .omitted_order = {},
        .package_only_items = {},
        .placed_embeds = {},
        .duplicate_paragraph_ids = {},
        .scratch = opening.scratch,
        .move_keys = nullptr,
        .markers = opening.markers,
        .unread_ids = {},
        .read_end = kNoPositionLimit,
    });
  }
  StoryState* state = room.get();
  if (opening.scratch != nullptr) {
    state->move_keys = &opening.scratch->move_keys;
  } else if (ctx.session != nullptr) {
    state->move_keys = &ctx.session->move_keys;
  }
  if (streamed) state->streamed = *text;
  if (!state->accepted->complete) {
    if (streamed) {
      record_unread_streamed(*state, *text, txn, opening.position_limit);
    } else {
      record_unread(*state, state->items->segments, txn, opening.position_limit);
    }
  }
  find_field_results(*state);
  find_duplicate_ids(*state);
  if (const session::StorySourceRecords* records = source_records_of(ctx, *state)) {
    const bool package_only = state->scratch != nullptr || ctx.session->package_only_usable;
    // What the scans below read of a story no read holds: its embeds, made only when they scan.
    Segments embeds;
    if (streamed && (!records->blocks.empty() ||
                     (package_only && (!records->package_only_items.empty() || !records->break_records.empty())))) {
      embeds = embeds_of(*text, txn);
    }
    const Segments& segments = streamed ? embeds : state->items->segments;
    place_omitted_blocks(ctx, *state, *records, segments, txn);
    if (package_only) place_package_only_items(ctx, *state, *records, segments, txn);
  }
  return state;
}

}  // namespace qmd::structured_export
