#include "structured_export/block_walk.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <type_traits>
#include <utility>

#include "base/freed_memory.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_source/control_metadata.hpp"
#include "docx_source/story_source_map.hpp"
#include "export_session/export_session.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/inline_walk.hpp"
#include "structured_export/paragraph_classification.hpp"
#include "structured_export/table_export.hpp"

namespace qmd::structured_export {
namespace {

using structured::Anchor;
using structured::Block;
using structured::DiagnosticCode;
using structured::DiagnosticSeverity;
using structured::RevisionView;

// The room of the segments behind a walk goes back once this much of it is whole pages: a cell's
// or a short story's list is left as it is.
constexpr size_t kSegmentBytesHandedBack = size_t{256} << 10;
static_assert(std::is_trivially_destructible_v<edit::StorySegment>,
              "a segment whose room went back is never read, not even by a destructor");

structured::SectionBreakType section_break_type(const WalkContext& ctx, size_t section) {
  if (section >= ctx.sections.size() || !ctx.sections[section].break_type) {
    return structured::SectionBreakType::next_page;
  }
  const std::string& type = *ctx.sections[section].break_type;
  if (type == "continuous") return structured::SectionBreakType::continuous;
  if (type == "nextColumn") return structured::SectionBreakType::next_column;
  if (type == "oddPage") return structured::SectionBreakType::odd_page;
  if (type == "evenPage") return structured::SectionBreakType::even_page;
  return structured::SectionBreakType::next_page;
}

// The paragraph id a block embed at `position` is anchored at: of the first paragraph for which
// `after` holds (positions grow with the paragraphs, so it is found by halving), else of the
// last paragraph, else empty. Only the paragraphs the projection still holds are searched: the
// walk meets an embed after the mark of every paragraph before the one it walks, where `after`
// holds for none of them, and lets go of none from the one before it on.
template <typename After>
std::string_view paragraph_id_near(const StoryState& state, uint32_t position, After after) {
  const auto& paragraphs = state.accepted->paragraphs;
  if (paragraphs.empty()) return {};
  const auto held = paragraphs.begin() + static_cast<ptrdiff_t>(paragraphs.first_held());
  const auto it = std::partition_point(held, paragraphs.end(),
                                       [&](const ParagraphProjection& p) { return !after(p, position); });
  return it == paragraphs.end() ? paragraphs.back().paragraph_id : it->paragraph_id;
}

// The cached block list of the `ordinal`-th field of the block whose result is given as blocks.
std::vector<Block>* field_result_blocks(Block& block, uint64_t ordinal) {
  structured::ParagraphData* paragraph = paragraph_of(block);
  if (paragraph == nullptr) return nullptr;
  for (structured::Inline& item : paragraph->inlines) {
    auto* field = structured::alternative_if<structured::FieldInline>(item.content);
    auto* result = field != nullptr ? std::get_if<structured::BlocksResult>(&field->cached_result) : nullptr;
    if (result != nullptr && ordinal-- == 0) return &result->blocks;
  }
  return nullptr;
}

// The empty paragraph that seeding adds to close a story (after a final table or block
// control, or in place of no blocks at all) is no paragraph of the document: it is not exported.
bool added_by_seeding(const ParagraphProjection& paragraph) {
  // Only a string reads as that text.
  const crdt::Value* origin = paragraph.mark_attributes.find("paraOrigin");
  return origin != nullptr && origin->is_string() && origin->as_string() == "synthetic";
}

// The paragraphs a walk of a story no read holds reads the items of at once.
constexpr size_t kWindowParagraphs = 1024;

// The most inlines a list kept for the next paragraph's room may have room for.
constexpr size_t kSpareInlines = 256;

// The most blocks a nested walk's list handed on to the next nested walk may have room for.
constexpr size_t kSpareEmittedBlocks = 16;

// The inline list of a paragraph, heading or list-item block, if it still has one: a block the
// drain took may have had its records taken.
std::vector<structured::Inline>* inline_room(Block& block) {
  if (auto* p = std::get_if<structured::ParagraphBlock>(&block.body)) return &p->paragraph.inlines;
  if (auto* h = std::get_if<structured::HeadingBlock>(&block.body)) return &h->paragraph.inlines;
  auto* item = std::get_if<json::Boxed<structured::ListItemBlock>>(&block.body);
  return item != nullptr && *item ? &(*item)->paragraph.inlines : nullptr;
}

void flush_held(WalkContext& ctx, std::vector<EmittedBlock>& out, bool top_level, std::optional<PendingBlock>& pending) {
  if (!pending) return;
  PendingBlock held = std::move(*pending);
  pending.reset();
  flush_pending_block(ctx, out, top_level, std::move(held));
}

// One walk of one story: the item cursor's companions, the pending block and the output.
class Walker {
 public:
  Walker(WalkContext& ctx, StoryState& state, const BlockWalk& walk)
      : ctx_(ctx), state_(state), walk_(walk), segments_(state.items ? state.items->segments : window_.segments),
        handed_on_(walk.top_level && ctx.drain != nullptr && ctx.drain->drain != nullptr),
        elides_(handed_on_ && !ctx.drain->drain->reads_inline_anchors() && ctx.measure == RecordMeasure::hand_written) {
    if (!walk.top_level) {
      out_ = std::move(ctx.spare_emitted);
      out_.clear();
    }
  }

  std::vector<EmittedBlock> run() {
    if (state_.streamed) {
      walk_streamed(*state_.streamed);
    } else {
      walk_paragraphs(state_.accepted->paragraphs.size());
    }
    finish();
    return std::move(out_);
  }

 private:
  // Walks the paragraphs from the next one up to `end`, whose items up to its mark the walk holds;
  // stops with the walk.
  void walk_paragraphs(size_t end) {
    const auto& paragraphs = state_.accepted->paragraphs;
    for (; next_ < end && !ctx_.stopped; ++next_) {
      const size_t i = next_;
      const ParagraphProjection& paragraph = paragraphs[i];
      skip_before(paragraph.start);
      for (; cursor_ < segments_.size() && segments_[cursor_].offset < paragraph.content_start && !ctx_.stopped;
           ++cursor_) {
        place_block_embed(segments_[cursor_]);
      }
      if (ctx_.stopped) return;
      emit_omitted_source_blocks(paragraph.paragraph_id);
      const size_t own_begin = cursor_;
      last_own_begin_ = own_begin;
      skip_before(paragraph.mark_position);
      see_mark(i);
      if (added_by_seeding(paragraph)) {
        section_break_after(i);
        release_before(i);
        continue;
      }
      const std::span<const edit::StorySegment> own = std::span(segments_).subspan(own_begin, cursor_ - own_begin);
      if (state_.streamed) project_runs(i, own);
      if (!walk_paragraph(i, own)) return;
      release_before(i);
    }
  }

  // A story no read holds was projected without its paragraphs' runs: paragraph `i`'s are made
  // now from its items in the window, in each view the walk reads. Two lists in turn, so that the
  // paragraph before it keeps its runs until the walk lets its detail go.
  void project_runs(size_t i, std::span<const edit::StorySegment> own) {
    const size_t turn = i % 2;
    ParagraphProjection& accepted = state_.own_accepted->paragraphs[i];
    accepted.has_visible_text = project_paragraph_runs(own, ProjectionView::accepted, accepted_runs_[turn], revision_keys_);
    accepted.runs = accepted_runs_[turn];
    if (state_.own_original != nullptr && i < state_.own_original->paragraphs.size()) {
      ParagraphProjection& original = state_.own_original->paragraphs[i];
      original.has_visible_text = project_paragraph_runs(own, ProjectionView::original, original_runs_[turn], revision_keys_);
      original.runs = original_runs_[turn];
    }
  }

  // A story no read holds is read again as it is walked, into a window of items that holds a
  // run of whole paragraphs (their marks the projection's): each run is walked once its last
  // mark is read, and the window is emptied but for what the last paragraph walked holds. The
  // items the walk's end reads (the block embeds after the last paragraph) are the window's then.
  void walk_streamed(const crdt::Text& text) {
    const auto& paragraphs = state_.accepted->paragraphs;
    window_.kinds_left = true;
    size_t mark = 0;  // the paragraph whose mark is read next
    size_t edge = std::min(kWindowParagraphs, paragraphs.size());
    bool walking = true;
    text.visit_chunk_views(state_.document.txn, [&](crdt::Chunk& chunk) {
      if (!walking) return;
      // As a read of the walk's own holds it, its embed's kind left: the store's text where it
      // stands in one stretch, else the text gathered for it, held by the window.
      edit::StorySegment& segment = window_.segments.emplace_back();
      segment.offset = chunk.offset;
      segment.length = chunk.length;
      segment.attributes = chunk.attributes;
      if (chunk.embed) {
        segment.kind = edit::StorySegment::Kind::embed;
        segment.map = chunk.embed;
      } else if (chunk.view.data() != chunk.text.data()) {
        segment.text = chunk.view;
      } else {
        segment.text = window_.held.emplace_back(std::move(chunk.text));
      }
      // Every paragraph end within the projection is a paragraph's mark, met in order; none
      // after the last is read by the walk.
      if (!segment.map || mark >= paragraphs.size() || segment.offset != paragraphs[mark].mark_position) return;
      segment.kind = edit::StorySegment::Kind::pilcrow;
      if (++mark < edge) return;
      walk_paragraphs(edge);
      if (ctx_.stopped) {
        walking = false;
        return;
      }
      empty_window_behind();
      edge = std::min(edge + kWindowParagraphs, paragraphs.size());
    });
    window_.kinds_left = false;
    if (walking) walk_paragraphs(paragraphs.size());
  }

  // Lets go of the window's items before the last paragraph walked: no reader looks further back.
  void empty_window_behind() {
    const size_t behind = std::min(last_own_begin_, cursor_);
    if (behind == 0) return;
    auto& segments = window_.segments;
    for (size_t k = 0; k < behind; ++k) {
      if (!window_.held.empty() && window_.held.front().data() == segments[k].text.data()) window_.held.pop_front();
    }
    segments.erase(segments.begin(), segments.begin() + static_cast<ptrdiff_t>(behind));
    cursor_ -= behind;
    last_own_begin_ -= behind;
  }

  // A projection of the walk's own that left the marks' entries in the document gets those of
  // paragraph `i` now, in the room the paragraph before it had: only the paragraph walked reads
  // its mark's entries.
  void see_mark(size_t i) {
    if (state_.own_accepted == nullptr) return;
    ParagraphProjection& paragraph = state_.own_accepted->paragraphs[i];
    if (!paragraph.mark) return;
    if (seen_mark_ != nullptr) seen_marks_ = std::move(seen_mark_->mark_attributes);
    see_mark_entries(*paragraph.mark, state_.document.txn, seen_marks_);
    paragraph.mark_attributes = std::move(seen_marks_);
    seen_mark_ = &paragraph;
    seen_mark_index_ = i;
  }

  // Once `i` is walked, the paragraph before it is behind every reader: a paragraph's walk looks
  // back at most at the one before it.
  // Of the items, the texts of those before the paragraph before `i` go too.
  void release_before(size_t i) {
    if (i == 0) return;
    if (state_.own_accepted != nullptr) state_.own_accepted->paragraphs[i - 1].release_detail();
    if (state_.own_original != nullptr && i - 1 < state_.own_original->paragraphs.size()) {
      state_.own_original->paragraphs[i - 1].release_detail();
    }
    if (state_.streamed) release_paragraphs_before(i - 1);
    if (state_.own_items != nullptr) {
      // Most texts show the document's own bytes; those the read had to gather are held in
      // the segments' order.
      edit::StoryContent& own = *state_.own_items;
      const uint32_t behind = state_.accepted->paragraphs[i - 1].start;
      for (; released_ < own.segments.size() && own.segments[released_].offset < behind; ++released_) {
        edit::StorySegment& segment = own.segments[released_];
        if (!own.held.empty() && own.held.front().data() == segment.text.data()) own.held.pop_front();
        segment.text = {};
      }
      hand_back_released_segments(own);
    }
  }

  // A long story's projection stood whole to the walk's end beside the result (128 bytes a
  // paragraph): its paragraphs before `i` go a block at a time. What reads further back keeps a
  // copy of its own (the field results' openers, the repeated and unread ids, the omitted blocks'
  // and package-only items' places, all taken as the story is opened); the block embeds'
  // paragraphs are searched among those still held.
  void release_paragraphs_before(size_t i) {
    if (state_.own_accepted == nullptr) return;
    const size_t kept = i & ~(ParagraphList::kBlock - 1);  // the first paragraph of `i`'s block
    ParagraphList& accepted = state_.own_accepted->paragraphs;
    if (kept <= accepted.first_held()) return;
    // The room of the marks' entries goes back to the walk before the paragraph holding it goes.
    if (seen_mark_ != nullptr && seen_mark_index_ < kept) {
      seen_marks_ = std::move(seen_mark_->mark_attributes);
      seen_mark_ = nullptr;
    }
    accepted.release_before(i);
    if (state_.own_original != nullptr) state_.own_original->paragraphs.release_before(i);
  }

  // The segments behind every reader are never read again, so their room goes back to the system
  // a whole page at a time as the walk passes it: a long body's segments (about 10 MiB at 50,000
  // paragraphs) stood to the walk's end beside the growing result, and a list made anew for the
  // segments still ahead stood beside the whole one as it was made.
  void hand_back_released_segments(edit::StoryContent& own) {
    auto* segments = reinterpret_cast<std::byte*>(own.segments.data());
    std::byte* released_end = segments + released_ * sizeof(edit::StorySegment);
    std::byte* from = handed_back_ != nullptr ? handed_back_ : segments;
    if (released_end - from < static_cast<ptrdiff_t>(kSegmentBytesHandedBack)) return;
    handed_back_ = hand_back_pages(from, static_cast<size_t>(released_end - from));
  }

  void skip_before(uint32_t position) {
    while (cursor_ < segments_.size() && segments_[cursor_].offset < position) ++cursor_;
  }

  std::optional<FieldRoute> membership(const std::string& id) const {
    // Most stories have no field result spanning blocks: no id is hashed for nothing.
    if (state_.field_result_membership.empty()) return std::nullopt;
    const auto it = state_.field_result_membership.find(id);
    return it == state_.field_result_membership.end() ? std::nullopt : std::optional(it->second);
  }

  void flush_pending() { flush_held(ctx_, out_, walk_.top_level, pending_); }

  // A block that does not continue the pending paragraph's field result ends the hold.
  void flush_unless_continued(const std::optional<FieldRoute>& route) {
    if (pending_ && (!route || pending_->block.paragraph_index != route->paragraph_index)) flush_pending();
  }

  void place(Block&& block, std::optional<uint64_t> paragraph_index, std::optional<FieldRoute> route) {
    place_emitted_block(ctx_, state_, out_, pending_, walk_.top_level,
                        EmittedBlock{paragraph_index, std::move(block), take_pending_diagnostics(ctx_)}, route);
  }

  // False when the walk ends here.
  bool walk_paragraph(size_t i, std::span<const edit::StorySegment> own_items) {
    const auto& paragraphs = state_.accepted->paragraphs;
    const ParagraphProjection& paragraph = paragraphs[i];
    const std::optional<FieldRoute> route = membership(paragraph.paragraph_id);
    flush_unless_continued(route);
    if (!ctx_.count_walk_step()) return false;
    if (route) state_.paragraph_override = field_result_anchor(state_, route->paragraph_index, route->ordinal);
    if (!ctx_.advance(1, 0) || ctx_.stopped) {
      state_.paragraph_override.reset();
      return false;
    }
    if (!state_.current_anchor_override() && !state_.duplicate_paragraph_ids.empty() &&
        state_.duplicate_paragraph_ids.count(paragraph.paragraph_id) != 0) {
      const Anchor unlocated = structured::UnlocatedAnchor{state_.story_id, structured::UnlocatedReason::duplicate_paragraph_id};
      push_diagnostic(ctx_, DiagnosticCode::ambiguous_identity, DiagnosticSeverity::warning, unlocated,
                      "Paragraph id " + paragraph.paragraph_id + " occurs more than once in story " + state_.story_id +
                          ", so this paragraph and its text have no location of their own.");
      state_.paragraph_override = unlocated;
    }
    // Made where it is emitted from, its anchor first, then its kind, then its inlines walked
    // into it: the block is moved once, into its story.
    EmittedBlock emitted{
        i, Block{{}, paragraph_anchor(state_, paragraph.paragraph_id), structured::UnsupportedBlock{}}, {}};
    Block& block = emitted.block;

    ParagraphInput input{state_.story_id, paragraph, i > 0 ? &paragraphs[i - 1] : nullptr, nullptr,
                         MarkChanges{paragraph.mark_inserted, paragraph.mark_deleted}, std::nullopt};
    if (ctx_.options.revision_view != RevisionView::accepted && i < state_.original->paragraphs.size()) {
      input.original = &state_.original->paragraphs[i];
    }
    if (i > 0) input.previous_mark = MarkChanges{paragraphs[i - 1].mark_inserted, paragraphs[i - 1].mark_deleted};
    auto classification = classify_paragraph(ctx_, input, block.anchor, *state_.markers);
    if (auto* cls = std::get_if<ParagraphClass>(&classification)) {
      state_.current_paragraph_style = cls->style_id;
      structured::ParagraphData* data = nullptr;
      if (cls->list) {
        auto& item = block.body.emplace<json::Boxed<structured::ListItemBlock>>(
            structured::ListItemBlock{{}, std::move(*cls->list), cls->heading});
        data = &item->paragraph;
      } else if (cls->heading) {
        data = &block.body.emplace<structured::HeadingBlock>(structured::HeadingBlock{{}, *cls->heading}).paragraph;
      } else {
        data = &block.body.emplace<structured::ParagraphBlock>().paragraph;
      }
      data->style_id = std::move(cls->style_id);
      // A block handed on at once to a drain that never reads its inlines' anchors, measured here
      // and nowhere else (neither one a field's result holds nor one held for such a result):
      // its texts' ranges need not name the ids every one of them names.
      const bool elided = elides_ && !route &&
                          (state_.field_result_openers.empty() || state_.field_result_openers.count(i) == 0) &&
                          !state_.current_anchor_override();
      walk_paragraph_inlines(data->inlines, ctx_, state_, i, own_items, walk_.depth, &spare_inlines_, !handed_on_,
                             elided);
      if (elided) {
        own_range_ids_ = OwnRangeIds{state_.story_id, paragraph.paragraph_id,
                                     input.original != nullptr ? std::string_view(input.original->paragraph_id)
                                                               : std::string_view()};
        emitted.own_range_ids = &own_range_ids_;
      }
    } else {
      block = std::get<Block>(std::move(classification));
    }
    state_.paragraph_override.reset();
    if (ctx_.stopped) return false;
    emitted.diagnostics = take_pending_diagnostics(ctx_);
    place_emitted_block(ctx_, state_, out_, pending_, walk_.top_level, std::move(emitted), route);
    // A block the drain took is let go of here: what is left of its list is the room of the next
    // paragraph's, unless a long paragraph made it larger than most paragraphs need, which the
    // rest of the walk would hold for nothing.
    if (handed_on_) {
      std::vector<structured::Inline>* room = inline_room(emitted.block);
      if (room != nullptr && room->capacity() <= kSpareInlines) spare_inlines_ = std::move(*room);
    }
    section_break_after(i);
    return true;
  }

  void section_break_after(size_t i) {
    if (state_.story_id != "body" || state_.anchor_override || state_.scratch != nullptr || ctx_.section_index.empty()) {
      return;
    }
    const std::string& id = state_.accepted->paragraphs[i].paragraph_id;
    const auto found = ctx_.section_index.find(id);
    if (found == ctx_.section_index.end() || !ctx_.advance(1, 0) || ctx_.stopped) return;
    const size_t next = found->second + 1;
    EmittedBlock section{std::nullopt,
                         Block{{}, paragraph_anchor(state_, id),
                               structured::SectionBreakBlock{static_cast<uint32_t>(std::min<size_t>(next, UINT32_MAX)),
                                                             section_break_type(ctx_, next)}},
                         {}};
    if (pending_ && pending_->block.paragraph_index == i) {
      pending_->trailing.push_back(std::move(section));
    } else {
      place_emitted_block(ctx_, state_, out_, pending_, walk_.top_level, std::move(section), std::nullopt);
    }
  }

  void place_block_embed(const edit::StorySegment& item) {
    if (state_.placed_embeds.count(item.offset) != 0) return;
    const bool is_embed = item.kind == edit::StorySegment::Kind::embed && item.map;
    // Read where the document holds it: a table's payload is its whole grid, every cell's
    // properties included, which a copy would duplicate.
    MarkAttributes payload;
    if (is_embed) {
      item.map->visit_values(state_.document.txn,
                             [&](std::string_view name, const crdt::Value& value) { payload.add(name, &value); });
    }
    const std::optional<std::string> kind = attribute_text(payload.find("_kind"));
    const std::optional<std::string> story = attribute_text(payload.find("story"));

    // Only a block the seeding left out is placed by the key: most stories have none.
    if (!state_.omitted_source_blocks.empty()) {
      std::optional<std::string> key;
      if (kind == "blockSdt") {
        key = story;
      } else if (kind == "table") {
        key = table_key_of(payload);
        if (!key) key = state_.story_id + ":t" + std::to_string(table_counter_);
      }
      if (key) emit_omitted_source_blocks(*key);
    }

    const std::optional<std::string> member_id = attribute_text(payload.find("blockId"));
    const std::optional<FieldRoute> route = member_id ? membership(*member_id) : story ? membership(*story) : std::nullopt;
    flush_unless_continued(route);
    if (!ctx_.count_walk_step()) return;
    if (route) state_.paragraph_override = field_result_anchor(state_, route->paragraph_index, route->ordinal);
    std::optional<Block> block;
    if (ctx_.advance(1, 0) && !ctx_.stopped) block = block_of_embed(item, payload, kind, story);
    if (block && !ctx_.stopped) place(std::move(*block), std::nullopt, route);
    state_.paragraph_override.reset();
  }

  bool hidden_by_view(const edit::StorySegment& item) {
    const RevisionView view = ctx_.options.revision_view;
    const bool hidden = (view == RevisionView::accepted && present(item.attributes->find("del"))) ||
                        (view == RevisionView::original && present(item.attributes->find("ins")));
    if (hidden) ctx_.revision_content_excluded = true;
    return hidden;
  }

  bool tracked_in_markup(const edit::StorySegment& item) const {
    return ctx_.options.revision_view == RevisionView::markup &&
           (present(item.attributes->find("ins")) || present(item.attributes->find("del")));
  }

  std::optional<Block> block_of_embed(const edit::StorySegment& item, const MarkAttributes& payload,
                                      const std::optional<std::string>& kind, const std::optional<std::string>& story) {
    const auto& override = state_.current_anchor_override();
    if (kind == "table") {
      const uint32_t index = table_counter_;
      if (table_counter_ < UINT32_MAX) ++table_counter_;
      if (hidden_by_view(item)) return std::nullopt;
      const Anchor anchor = override ? *override : structured::TableAnchor{state_.story_id, index};
      if (tracked_in_markup(item)) {
        return unsupported_paragraph_block(
            ctx_, anchor, "w:tbl", "The table's tracked insertion or deletion cannot be attributed in the markup view.");
      }
      return export_table(ctx_, state_, payload, anchor, walk_.depth);
    }
    if (hidden_by_view(item)) return std::nullopt;
    if (kind == "blockSdt") {
      if (!story) return std::nullopt;
      const Anchor anchor = override ? *override : structured::ControlAnchor{state_.story_id, *story};
      if (tracked_in_markup(item)) {
        return unsupported_paragraph_block(
            ctx_, anchor, "w:sdt",
            "The content control's tracked insertion or deletion cannot be attributed in the markup view.");
      }
      structured::ContentControlBlock control{
          source::control_metadata_from_attributes(*story, plain_entries(*item.map, state_.document.txn)),
                                              state_.scratch != nullptr ? std::nullopt : story,
                                              {}};
      if (present(payload.find("value"))) {
        push_diagnostic(ctx_, DiagnosticCode::legacy_control_value, DiagnosticSeverity::warning, anchor,
                        "An authored value replaces this control's content when the document is saved; the export "
                        "shows its current content.");
      }
      control.blocks = walk_nested_story(ctx_, state_, *story, walk_.depth, anchor);
      return Block{{}, anchor, std::move(control)};
    }
    if (kind == "pageBreak" || kind == "columnBreak") {
      const std::string_view before = paragraph_id_near(
          state_, item.offset, [](const ParagraphProjection& p, uint32_t at) { return p.content_start > at; });
      return Block{{}, paragraph_anchor(state_, before),
                   structured::BreakBlock{kind == "pageBreak" ? structured::BreakType::page : structured::BreakType::column}};
    }
    return unrepresented_block(ctx_, state_, kind.value_or("embed"), item.offset);
  }

  void emit_omitted_source_blocks(const std::string& key) {
    // Most stories lost no block to the seeding: no id is looked up for each paragraph.
    if (state_.omitted_source_blocks.empty()) return;
    const auto found = state_.omitted_source_blocks.find(key);
    if (found == state_.omitted_source_blocks.end()) return;
    const std::vector<OmittedBlock> entries = std::move(found->second);
    state_.omitted_source_blocks.erase(found);
    if (entries.empty()) return;
    flush_pending();
    for (const OmittedBlock& entry : entries) {
      const auto& override = state_.current_anchor_override();
      const Anchor anchor = entry.anchor   ? *entry.anchor
                            : override     ? *override
                                           : structured::UnlocatedAnchor{state_.story_id,
                                                                     structured::UnlocatedReason::provenance_unavailable};
      push_diagnostic(ctx_, DiagnosticCode::unsupported_content, DiagnosticSeverity::warning, anchor,
                      "A " + entry.element_kind + " block is not represented in the export.");
      if (!ctx_.advance(1, 0) || ctx_.stopped) return;
      place(Block{{}, anchor, structured::UnsupportedBlock{entry.element_kind}}, std::nullopt, std::nullopt);
    }
  }

  void finish() {
    const auto& paragraphs = state_.accepted->paragraphs;
    skip_before(paragraphs.empty() ? 0 : paragraphs.back().mark_position + 1);
    for (; cursor_ < segments_.size() && segments_[cursor_].offset < state_.read_end && !ctx_.stopped; ++cursor_) {
      place_block_embed(segments_[cursor_]);
    }
    if (!state_.accepted->complete && !ctx_.stopped) {
      if (pending_) {
        if (field_result_unread(pending_->block.paragraph_index.value_or(0))) {
          pending_.reset();
        } else {
          flush_pending();
        }
      }
      ctx_.story_too_large = true;
      ctx_.stop();
    } else {
      flush_pending();
    }
    for (const std::string& key : state_.omitted_order) {
      const auto found = state_.omitted_source_blocks.find(key);
      if (found == state_.omitted_source_blocks.end()) continue;
      for (const OmittedBlock& entry : found->second) {
        push_diagnostic(ctx_, DiagnosticCode::provenance_unavailable, DiagnosticSeverity::warning, entry.anchor,
                        "A " + entry.element_kind + " block of story " + state_.story_id + " could not be placed.");
      }
    }
    state_.omitted_source_blocks.clear();
    if (!walk_.top_level && !out_.empty()) {
      auto& last = out_.back().diagnostics;
      for (structured::Diagnostic& d : take_pending_diagnostics(ctx_)) last.push_back(std::move(d));
    }
  }

  // Whether reading stopped inside the field result the paragraph opens.
  bool field_result_unread(uint64_t opener) const {
    return std::any_of(state_.field_result_membership.begin(), state_.field_result_membership.end(),
                       [&](const auto& member) {
                         return member.second.paragraph_index == opener && state_.unread_ids.count(member.first) != 0;
                       });
  }

  WalkContext& ctx_;
  StoryState& state_;
  const BlockWalk& walk_;
  // The items read so far of a story no read holds (StoryState::streamed), a window at a time.
  edit::StoryContent window_;
  const std::vector<edit::StorySegment>& segments_;
  size_t next_ = 0;  // the paragraph walked next
  // The runs of the paragraph walked and of the one before it, in each view (project_runs).
  std::array<std::vector<ProjectedRun>, 2> accepted_runs_;
  std::array<std::vector<ProjectedRun>, 2> original_runs_;
  RevisionKeysSeen revision_keys_;
  size_t last_own_begin_ = 0;  // where the last paragraph walked has its own items
  size_t released_ = 0;  // the items before it have let their texts go
  std::byte* handed_back_ = nullptr;  // the end of the released items' pages handed back
  MarkAttributes seen_marks_;  // the room for a mark's entries, between paragraphs
  ParagraphProjection* seen_mark_ = nullptr;  // the paragraph holding that room
  size_t seen_mark_index_ = 0;
  size_t cursor_ = 0;
  uint32_t table_counter_ = 0;
  std::optional<PendingBlock> pending_;
  std::vector<EmittedBlock> out_;
  // Whether the pass hands each block it admits on to its drain as it goes (a drained window of
  // them at most is held), and the room of the list the last block handed on let go of.
  const bool handed_on_;
  // Whether the blocks it hands on may leave the ids out of their texts' ranges, and those the
  // ranges of the block being placed stand for.
  const bool elides_;
  OwnRangeIds own_range_ids_;
  std::vector<structured::Inline> spare_inlines_;
};

void report_missing_story(WalkContext& ctx, const BlockWalk& walk, std::vector<EmittedBlock>& out) {
  const Anchor anchor =
      walk.anchor_override.value_or(structured::UnlocatedAnchor{walk.story_id, structured::UnlocatedReason::missing_story});
  push_diagnostic(ctx, DiagnosticCode::unresolved_reference, DiagnosticSeverity::warning, anchor,
                  "Story " + walk.story_id + " is missing.");
  if (ctx.advance(1, 0) && !ctx.stopped) {
    emit_block(ctx, out, walk.top_level,
               EmittedBlock{std::nullopt, Block{{}, anchor, structured::UnsupportedBlock{"story"}},
                            take_pending_diagnostics(ctx)});
  }
}

// The most blocks a top-level walk of the story can place: one per paragraph, per item standing
// between a paragraph's start and its content (a table or block control), per section break and
// per block of the source the document does not represent.
uint64_t block_bound(const WalkContext& ctx, const StoryState& state) {
  const ParagraphList& paragraphs = state.accepted->paragraphs;
  uint64_t bound = paragraphs.size();
  if (state.items) {
    const std::vector<edit::StorySegment>& segments = state.items->segments;
    size_t cursor = 0;
    for (const ParagraphProjection& paragraph : paragraphs) {
      while (cursor < segments.size() && segments[cursor].offset < paragraph.start) ++cursor;
      for (; cursor < segments.size() && segments[cursor].offset < paragraph.content_start; ++cursor) ++bound;
    }
  } else {
    // The items before a paragraph's content are the block embeds its projection passed over,
    // one position each.
    for (const ParagraphProjection& paragraph : paragraphs) bound += paragraph.content_start - paragraph.start;
  }
  if (state.story_id == "body") bound += ctx.section_index.size();
  for (const auto& [key, blocks] : state.omitted_source_blocks) bound += blocks.size();
  return bound;
}

std::vector<EmittedBlock> walk_opened(WalkContext& ctx, BlockWalk& walk, ListMarkerState& markers) {
  std::vector<EmittedBlock> out;
  const uint32_t budget = static_cast<uint32_t>(std::min<uint64_t>(ctx.read_budget(), kNoPositionLimit));
  uint32_t limit = kNoPositionLimit;
  // Looked up once, for the length here and for the opening.
  FoundStory found = std::move(walk.found);
  std::optional<crdt::Text>& text = found.text;
  if (!text) {
    if (auto story = edit::story_text(walk.document.txn, walk.story_id); story.ok()) text = std::move(story).value();
  }
  if (walk.top_level) {
    limit = budget;
    // Only a story longer than the limit reads otherwise under another.
    if (text) ctx.fits_read_budget(text->len(walk.document.txn), kNoPositionLimit);
  } else if (text && !found.fits_read_budget &&
             !ctx.fits_read_budget(text->len(walk.document.txn), kNoPositionLimit)) {
    ctx.story_too_large = true;
    ctx.stop();
    return out;
  }
  // The walk's id, part and anchor override go to the state as they are: a cell's story is
  // opened for each cell, and each copy of them was an allocation.
  StoryOpening opening{walk.document, std::move(walk.story_id), walk.scratch, std::move(walk.anchor_override),
                       std::move(walk.source_part), &markers, limit, std::move(found), walk.top_level};
  std::unique_ptr<StoryState> own_state;
  StoryState* state = open_story_in(ctx, std::move(opening), walk.state_room != nullptr ? *walk.state_room : own_state);
  if (state == nullptr) {
    walk.story_id = std::move(opening.story_id);
    walk.anchor_override = std::move(opening.anchor_override);
    report_missing_story(ctx, walk, out);
    return out;
  }
  if (walk.top_level && !ctx.result.stories.empty()) {
    // Room for every block the walk can place, within what the block limit still admits, so that
    // a long story's block list is never moved as it grows: a list reserved for its paragraphs
    // alone was doubled by its tables, and the records are large.
    const uint64_t admitted = ctx.max_blocks > ctx.blocks_counted ? ctx.max_blocks - ctx.blocks_counted : 0;
    // A drained pass holds a window of them at a time. A pass always has its drain's state; only
    // one with a drain behind it hands its blocks on.
    const bool drained = ctx.drain != nullptr && ctx.drain->drain != nullptr;
    const uint64_t held = drained ? std::min<uint64_t>(admitted, kDrainWindowBlocks) : admitted;
    auto& blocks = ctx.result.stories.back().blocks;
    blocks.reserve(blocks.size() + std::min<uint64_t>(block_bound(ctx, *state), held));
  }
  return Walker(ctx, *state, walk).run();
}

}  // namespace

std::vector<EmittedBlock> walk_story_blocks(WalkContext& ctx, BlockWalk&& walk) {
  if (walk.markers != nullptr) return walk_opened(ctx, walk, *walk.markers);
  // A top-level story numbers its lists afresh; the walks nested in it share its counters.
  std::shared_ptr<const docx::NumberingDefinitions> numbering;
  if (ctx.session != nullptr && ctx.session->sources) numbering = ctx.session->sources->numbering;
  const auto markers = std::make_unique<ListMarkerState>(std::move(numbering));
  std::vector<EmittedBlock> out = walk_opened(ctx, walk, *markers);
  if (walk.top_level && !ctx.pending.empty() && !ctx.stopped) flush_diagnostics(ctx);
  return out;
}

void place_emitted_block(WalkContext& ctx, const StoryState& state, std::vector<EmittedBlock>& out,
                         std::optional<PendingBlock>& pending, bool top_level, EmittedBlock&& block,
                         std::optional<FieldRoute> route) {
  if (route && pending && pending->block.paragraph_index == route->paragraph_index) {
    if (std::vector<Block>* blocks = field_result_blocks(pending->block.block, route->ordinal)) {
      blocks->push_back(std::move(block.block));
      for (structured::Diagnostic& d : block.diagnostics) pending->block.diagnostics.push_back(std::move(d));
      return;
    }
  }
  flush_held(ctx, out, top_level, pending);
  if (!route && block.paragraph_index && state.field_result_openers.count(*block.paragraph_index) != 0) {
    pending = PendingBlock{std::move(block), {}};
    return;
  }
  emit_block(ctx, out, top_level, std::move(block));
}

std::vector<structured::Block> walk_nested_story(WalkContext& ctx, StoryState& state, const std::string& story_id,
                                                 uint64_t depth, const structured::Anchor& anchor,
                                                 FoundStory found, std::unique_ptr<StoryState>* state_room) {
  if (depth + 1 > kMaxNestingDepth) {
    push_diagnostic(ctx, DiagnosticCode::unsupported_content, DiagnosticSeverity::warning, anchor,
                    "Content nested more than " + std::to_string(kMaxNestingDepth) + " levels deep is not exported.");
    return {};
  }
  // Items the caller read for this walk alone were never in the document's cache, and nothing
  // the walk does puts them there (a read it makes itself is a cached one, and is forgotten).
  const bool read_for_walk = found.own_items != nullptr;
  std::vector<EmittedBlock> emitted =
      walk_story_blocks(ctx, BlockWalk{state.document, story_id, state.scratch, state.current_anchor_override(),
                                       state.source_part, depth + 1, state.markers, false, std::move(found),
                                       state_room});
  std::vector<structured::Block> blocks;
  blocks.reserve(emitted.size());
  for (EmittedBlock& block : emitted) {
    for (structured::Diagnostic& d : block.diagnostics) ctx.pending.push_back(std::move(d));
    blocks.push_back(std::move(block.block));
  }
  // A short list's room goes to the next nested walk; a long one's is not held to the end.
  if (emitted.capacity() <= kSpareEmittedBlocks) {
    emitted.clear();
    ctx.spare_emitted = std::move(emitted);
  }
  // Each cell of every table is a story, and none is walked twice in a pass: kept to the end of
  // the export, their reads and projections were about a tenth of what the walk held at its peak.
  // A pass after this one reads them again.
  state.document.projections.forget(story_id);
  if (!read_for_walk) edit::forget_story_content(state.document.doc, story_id);
  return blocks;
}

structured::Block unrepresented_block(WalkContext& ctx, const StoryState& state, std::string_view kind,
                                      uint32_t position) {
  const std::string_view id = paragraph_id_near(
      state, position, [](const ParagraphProjection& p, uint32_t at) { return p.mark_position >= at; });
  Anchor anchor = paragraph_anchor(state, id);
  push_diagnostic(ctx, DiagnosticCode::unsupported_content, DiagnosticSeverity::warning, anchor,
                  "A " + std::string(kind) + " block is not represented in the export.");
  return {{}, std::move(anchor), structured::UnsupportedBlock{std::string(kind)}};
}

structured::Anchor paragraph_anchor(const StoryState& state, std::string_view paragraph_id) {
  if (const auto& override = state.current_anchor_override()) return *override;
  if (!state.duplicate_paragraph_ids.empty() && state.duplicate_paragraph_ids.count(std::string(paragraph_id)) != 0) {
    return structured::UnlocatedAnchor{state.story_id, structured::UnlocatedReason::duplicate_paragraph_id};
  }
  return structured::ParagraphAnchor{state.story_id, std::string(paragraph_id)};
}

structured::Anchor field_result_anchor(const StoryState& state, uint64_t opener, uint64_t ordinal) {
  if (const auto it = state.field_result_anchors.find({opener, ordinal}); it != state.field_result_anchors.end()) {
    return it->second;
  }
  const auto found = state.field_result_openers.find(opener);
  return paragraph_anchor(state, found != state.field_result_openers.end() ? std::string_view(found->second) : "");
}

}  // namespace qmd::structured_export
