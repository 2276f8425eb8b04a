#include "structured_export/inline_walk.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "base/unicode.hpp"
#include "base/utf16.hpp"
#include "export_session/export_session.hpp"
#include "export_session/source_records.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/block_walk.hpp"
#include "structured_export/embed_export.hpp"
#include "structured_export/formatting_marks.hpp"
#include "structured_export/revisions.hpp"
#include "structured_export/text_merging.hpp"

namespace qmd::structured_export {
namespace {

using structured::Anchor;
using structured::Inline;
using structured::RevisionView;

uint32_t advanced(uint32_t position, uint64_t units) {
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{position} + units, UINT32_MAX));
}

std::optional<int64_t> whole_number_member(const crdt::Value* value, std::string_view key) {
  if (value == nullptr || !value->is_map()) return std::nullopt;
  return attribute_whole_number(value->as_map(), key);
}

structured::RevisionKind revision_kind(seeding::RevisionMark::Kind kind) {
  switch (kind) {
    case seeding::RevisionMark::Kind::insertion: return structured::RevisionKind::insertion;
    case seeding::RevisionMark::Kind::deletion: return structured::RevisionKind::deletion;
    case seeding::RevisionMark::Kind::move_from: return structured::RevisionKind::move_from;
    case seeding::RevisionMark::Kind::move_to: return structured::RevisionKind::move_to;
  }
  return structured::RevisionKind::deletion;
}

// Converts to what `make` returns, so that a container's emplace constructs the record in place
// from the call's result.
template <class Make>
struct BuiltBy {
  Make make;
  operator std::invoke_result_t<Make&>() { return make(); }
};

template <class Make>
BuiltBy<Make> built_by(Make make) {
  return BuiltBy<Make>{std::move(make)};
}

// What one paragraph item shares among the inlines made of it.
// The marks are the item's attribute set's own, read once for every run of that set: each inline
// takes a copy, and a text that joins the inline before it needs none.
struct ItemBase {
  std::vector<structured::Revision> revisions;
  const std::vector<structured::FormattingMark>* marks = nullptr;  // none without formatting
  json::Boxed<structured::Link> link;
  AnchorView view = AnchorView::accepted;

  std::optional<std::vector<structured::FormattingMark>> marks_copy() const {
    return marks != nullptr ? std::optional(*marks) : std::nullopt;
  }
};

// One paragraph's walk. Everything here lives for the paragraph only; the package-only items
// are taken out of the story state, so each is placed once.
class ParagraphWalk {
 public:
  ParagraphWalk(WalkContext& ctx, StoryState& state, uint64_t index, uint64_t depth)
      : ctx_(ctx), state_(state), index_(index), depth_(depth), view_(ctx.options.revision_view),
        accepted_(&state.accepted->paragraphs[index]),
        original_(state.original && index < state.original->paragraphs.size() ? &state.original->paragraphs[index]
                                                                              : nullptr) {
    if (state.package_only_items.empty()) return;
    if (auto found = state.package_only_items.find(accepted_->paragraph_id);
        found != state.package_only_items.end()) {
      package_only_ = std::move(found->second);
      state.package_only_items.erase(found);
    }
    std::stable_sort(package_only_.begin(), package_only_.end(), [](const auto& a, const auto& b) {
      return a.position != b.position ? a.position < b.position : (!a.nested && b.nested);
    });
  }

  // Most items make one inline each: placed once, an inline is not moved again as the list
  // grows (an inline with its anchor's strings is a large record). The list of `spare`, when
  // given, is taken first, its inlines kept as slots to write over: their texts' and lists' room
  // serves this paragraph's, where each was destroyed and made again.
  void expect(size_t items, std::vector<Inline>* spare) {
    if (spare != nullptr) out_ = std::move(*spare);
    out_.reserve(items);
  }

  // The ranges of the texts and tabs placed from here on leave out the story's and paragraph's
  // ids, which no reader of the list looks at: they stand for those of this paragraph.
  void elide_range_ids() { elide_ = !state_.current_anchor_override(); }

  // False once the walk is to end.
  bool item(const edit::StorySegment& s) {
    if (!ctx_.count_walk_step() || ctx_.stopped) return false;
    const RunAttributes& attributes =
        state_.document.projections.run_attributes().of(*s.attributes, ctx_.options.include_formatting);
    const crdt::Value* deletion = attributes.deletion;
    const crdt::Value* marker = attributes.field_result;
    const crdt::Value* insertion = attributes.insertion;
    std::optional<int64_t> result_id;
    std::optional<int64_t> result_index;
    if (marker != nullptr) {
      result_id = whole_number_member(marker, "id");
      result_index = whole_number_member(marker, "index");
      if (!result_id || !result_index) result_id.reset();
    }
    const size_t first = placed_;

    while (next_ < package_only_.size() && !package_only_[next_].nested &&
           package_only_[next_].position <= s.offset) {
      place(package_only_[next_++]);
    }
    std::vector<PackageOnlyInline> own;
    while (next_ < package_only_.size() && package_only_[next_].nested &&
           package_only_[next_].position == s.offset) {
      own.push_back(package_only_[next_++]);
    }

    // A key that is there counts, whatever it holds: a null "del" still marks a deletion.
    const bool inserted = insertion != nullptr;
    const bool deleted = deletion != nullptr;
    const bool is_embed = s.kind == edit::StorySegment::Kind::embed;
    crdt::ValueMap embed;
    if (is_embed && s.map) {
      embed = plain_entries(*s.map, state_.document.txn);
      // Counted before the view is applied, so that control ids and result ordinals stay the
      // same in every view.
      if (const crdt::Value* kind = embed.find("_kind"); kind != nullptr && kind->is_string()) {
        if (kind->as_string() == "sdt") ++controls_;
        if (kind->as_string() == "field" && is_block_result_field(embed)) ++block_fields_;
      }
    }

    if ((view_ == RevisionView::accepted && deleted) || (view_ == RevisionView::original && inserted)) {
      ctx_.revision_content_excluded = true;
      return true;
    }
    if (result_id && *result_index < 0) return true;

    // A piece of a field's result leaves the list whole: none of its texts joins one before it.
    joining_ = !result_id;
    // A piece of a field's result goes into the field's own inlines, which are measured as they
    // are: its ranges keep their ids.
    if (elide_) eliding_ = !result_id;
    ItemBase base;
    if (view_ == RevisionView::markup) {
      if (inserted) base.revisions.push_back(read_revision(*insertion, RevisionSide::insertion, state_.move_keys));
      if (deleted) base.revisions.push_back(read_revision(*deletion, RevisionSide::deletion, state_.move_keys));
    }
    base.view = anchor_view(inserted, deleted);
    if (ctx_.options.include_formatting) base.marks = &attributes.marks;
    base.link = link_from_attribute(attributes.hyperlink);

    if (s.kind == edit::StorySegment::Kind::text) {
      text(s, base);
    } else if (is_embed) {
      embed_step(s, std::move(base), embed, std::move(own));
    }

    if (result_id) {
      ResultPiece piece{*result_index, {}};
      piece.inlines.assign(std::make_move_iterator(out_.begin() + static_cast<ptrdiff_t>(first)),
                           std::make_move_iterator(out_.begin() + static_cast<ptrdiff_t>(placed_)));
      placed_ = first;
      pieces_[*result_id].push_back(std::move(piece));
    }
    return !ctx_.stopped;
  }

  void finish(std::vector<Inline>& out, bool kept) {
    while (next_ < package_only_.size()) place(package_only_[next_++]);
    // Slots no inline of this paragraph took go with the list's room to spare.
    out_.erase(out_.begin() + static_cast<ptrdiff_t>(placed_), out_.end());
    // The texts of the items joined as they were placed; only what came otherwise may join still.
    std::vector<Inline> merged = placed_otherwise_ ? merge_adjacent_text(std::move(out_)) : std::move(out_);
    if (out.empty()) {
      // Reserved for every item, the mark and the runs merged away included, the list kept
      // room for several times the inlines it holds, and the result holds every paragraph's
      // list until the export ends.
      if (kept) merged.shrink_to_fit();
      out = std::move(merged);
    } else {
      out.insert(out.end(), std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end()));
    }
  }

 private:
  AnchorView anchor_view(bool inserted, bool deleted) const {
    if (view_ == RevisionView::accepted) return AnchorView::accepted;
    if (view_ == RevisionView::original) return AnchorView::original;
    if (deleted) return inserted ? AnchorView::none : AnchorView::original;
    return AnchorView::accepted;
  }

  // The paragraph's own anchor, made when an inline first needs it: most paragraphs' inlines
  // all take ranges. Nothing the walk of one paragraph does changes what it is.
  const Anchor& fallback() {
    if (!fallback_) fallback_ = paragraph_anchor(state_, accepted_->paragraph_id);
    return *fallback_;
  }

  Anchor range(AnchorView view, uint32_t start, uint32_t end) {
    if (const auto& override = state_.current_anchor_override()) return *override;
    const bool original = view == AnchorView::original;
    const ParagraphProjection* paragraph = original ? original_ : accepted_;
    if (view == AnchorView::none || paragraph == nullptr) return fallback();
    return text_range(view, *paragraph, state_, start, end, run_hints_[original ? 1 : 0]);
  }

  // The anchor of a text or tab: its range's ids left out while the walk elides them.
  [[gnu::always_inline]] Anchor text_anchor(AnchorView view, uint32_t start, uint32_t end) {
    if (!eliding_) return range(view, start, end);
    return elided_range(view, start, end);
  }
  // The anchor of the text or tab just appended, its range's ids let go of while the walk elides
  // them.
  void elide_last_ids() {
    if (auto* range = std::get_if<structured::TextRange>(&out_[placed_ - 1].anchor)) {
      range->story.clear();
      range->start.para_id.clear();
      range->end.para_id.clear();
    }
  }
  Anchor elided_range(AnchorView view, uint32_t start, uint32_t end) {
    if (const auto& override = state_.current_anchor_override()) return *override;
    const bool original = view == AnchorView::original;
    const ParagraphProjection* paragraph = original ? original_ : accepted_;
    if (view == AnchorView::none || paragraph == nullptr) return fallback();
    return range_without_ids(view, *paragraph, start, end, run_hints_[original ? 1 : 0]);
  }
  // Made in its place, as text_range makes one.
  static Anchor range_without_ids(AnchorView view, const ParagraphProjection& paragraph, uint32_t start, uint32_t end,
                                  size_t& hint) {
    Anchor anchor(std::in_place_type<structured::TextRange>);
    auto& range = *std::get_if<structured::TextRange>(&anchor);
    range.start.offset = text_offset(paragraph, start, hint);
    range.end.offset = text_offset(paragraph, end, hint);
    range.view = view == AnchorView::original ? structured::RangeView::original : structured::RangeView::accepted;
    return anchor;
  }

  // The same, written over the anchor `out` holds.
  void range_into(Anchor& out, AnchorView view, uint32_t start, uint32_t end) {
    if (const auto& override = state_.current_anchor_override()) {
      out = *override;
      return;
    }
    const bool original = view == AnchorView::original;
    const ParagraphProjection* paragraph = original ? original_ : accepted_;
    if (view == AnchorView::none || paragraph == nullptr) {
      out = fallback();
      return;
    }
    size_t& hint = run_hints_[original ? 1 : 0];
    const uint32_t from = text_offset(*paragraph, start, hint);
    if (eliding_) {
      auto* held = std::get_if<structured::TextRange>(&out);
      structured::TextRange& range = held != nullptr ? *held : out.emplace<structured::TextRange>();
      range.story.clear();
      range.start.para_id.clear();
      range.start.offset = from;
      range.end.para_id.clear();
      range.end.offset = text_offset(*paragraph, end, hint);
      range.view = original ? structured::RangeView::original : structured::RangeView::accepted;
      return;
    }
    write_range(out, state_.story_id, paragraph->paragraph_id, from, text_offset(*paragraph, end, hint),
                view == AnchorView::original ? structured::RangeView::original : structured::RangeView::accepted);
  }

  void place(const PackageOnlyInline& item) {
    if (auto converted = project_package_only_item(ctx_, fallback(), item)) {
      put(std::move(*converted));
      placed_otherwise_ = true;
    }
  }

  // Joins a text onto the inline before it when the list's merge would: the same marks, link and
  // revisions, and an anchor that follows on from that inline's. No inline is made for it then.
  bool joined(const ItemBase& base, std::string_view piece, uint32_t start, uint32_t end) {
    if (!joining_ || placed_ == 0) return false;
    Inline& last = out_[placed_ - 1];
    auto* text = std::get_if<structured::TextInline>(&last.content);
    if (text == nullptr || last.marks.has_value() != (base.marks != nullptr) ||
        (base.marks != nullptr && *last.marks != *base.marks) || last.link != base.link ||
        last.revisions != base.revisions) {
      return false;
    }
    return join_text(last, piece, text_anchor(base.view, start, end));
  }

  // An inline made elsewhere takes the next slot.
  void put(Inline&& made) {
    if (placed_ < out_.size()) {
      out_[placed_] = std::move(made);
    } else {
      out_.push_back(std::move(made));
    }
    ++placed_;
  }

  // Built in the list's own slot: an inline is a large record, which a temporary would be moved
  // out of and destroyed. So is its kind, from the alternative it holds.
  template <class Kind>
  void append(const ItemBase& base, Kind&& content, uint32_t start, uint32_t end) {
    out_.emplace_back(built_by([&] {
      return Inline{{}, range(base.view, start, end), base.marks_copy(), base.link, base.revisions,
                    structured::InlineKind(std::forward<Kind>(content))};
    }));
    ++placed_;
  }
  // The item's last inline takes what the item shares instead of a copy.
  template <class Kind>
  void append_last(ItemBase& base, Kind&& content, uint32_t start, uint32_t end) {
    out_.emplace_back(built_by([&] {
      return Inline{{},
                    range(base.view, start, end),
                    base.marks_copy(),
                    std::move(base.link),
                    std::move(base.revisions),
                    structured::InlineKind(std::forward<Kind>(content))};
    }));
    ++placed_;
  }

  // A text inline (a tab without `text`) written over the next slot the last paragraph's list
  // left, its strings and lists keeping their room; false when none is left. The item's last
  // inline (`last`) takes what the item shares.
  bool rewritten(ItemBase& base, std::optional<std::string_view> text, uint32_t start, uint32_t end, bool last) {
    if (placed_ == out_.size()) return false;
    Inline& slot = out_[placed_++];
    range_into(slot.anchor, base.view, start, end);
    write_text_inline(slot, base.marks, base.link, base.revisions, last, text);
    return true;
  }

  // A part of a text item holding no package-only item, `units` long: text cut at its tabs.
  // The last part of the item (`last`) hands the item's shared fields to its last inline.
  // False when a charge stopped the export.
  bool text_part(std::string_view part, uint64_t units, uint32_t& position, ItemBase& base, bool last) {
    for (bool first = true;; first = false) {
      const size_t tab = part.find('\t');
      const std::string_view piece = part.substr(0, tab);
      const bool final_piece = last && tab == std::string_view::npos;
      if (!first) {
        if (!ctx_.advance(0, kInlineEstimate)) return false;
        const bool takes = final_piece && piece.empty();
        if (rewritten(base, std::nullopt, position, advanced(position, 1), takes)) {
          // Written over a slot.
        } else {
          if (takes) {
            append_last(base, structured::TabInline{}, position, advanced(position, 1));
          } else {
            append(base, structured::TabInline{}, position, advanced(position, 1));
          }
          if (eliding_) elide_last_ids();
        }
        position = advanced(position, 1);
      }
      if (!piece.empty()) {
        if (!ctx_.advance(0, piece.size() + kInlineEstimate)) return false;
        // A part without tabs is its one piece, whose length is already known.
        const bool whole = first && tab == std::string_view::npos;
        const uint32_t end = advanced(position, whole ? units : qmd::utf16_length(piece));
        if (joined(base, piece, position, end)) {
          // Joined: nothing of the item's is taken.
        } else if (rewritten(base, piece, position, end, final_piece)) {
          // Written over a slot.
        } else {
          if (final_piece) {
            append_last(base, structured::TextInline{std::string(piece)}, position, end);
          } else {
            append(base, structured::TextInline{std::string(piece)}, position, end);
          }
          if (eliding_) elide_last_ids();
        }
        position = end;
      }
      if (tab == std::string_view::npos) return true;
      part.remove_prefix(tab + 1);
    }
  }

  void text(const edit::StorySegment& s, ItemBase& base) {
    std::string_view rest = s.text;
    uint32_t position = s.offset;
    // Kept as a running count so that many items inside one long text stay linear. A text
    // item's length is the UTF-16 units of its text (a lone surrogate, read back as U+FFFD,
    // is one unit either way), so it needs no counting.
    uint64_t remaining = s.length;
    for (;;) {
      const bool cut = next_ < package_only_.size() && !package_only_[next_].nested &&
                       package_only_[next_].position > position &&
                       package_only_[next_].position < uint64_t{position} + remaining;
      // A cut that would fall between the two halves of a character above U+FFFF moves to just
      // after it, so that both texts stay valid UTF-8; the item then follows that character.
      const qmd::Utf8Prefix prefix =
          cut ? qmd::utf8_prefix_of_units(rest, package_only_[next_].position - position)
              : qmd::Utf8Prefix{rest.size(), remaining};
      if (!text_part(rest.substr(0, prefix.bytes), prefix.units, position, base, !cut)) return;
      if (!cut || ctx_.stopped) return;
      remaining -= std::min(remaining, prefix.units);
      rest.remove_prefix(prefix.bytes);
      place(package_only_[next_++]);
    }
  }

  void embed_step(const edit::StorySegment& s, ItemBase item, const crdt::ValueMap& embed,
                  std::vector<PackageOnlyInline> own) {
    InlineBase base{std::move(item.revisions), item.marks_copy(), std::move(item.link),
                    range(item.view, s.offset, advanced(s.offset, 1))};
    const std::string kind = attribute_text(embed.find("_kind")).value_or("embed");
    std::optional<std::string> control_id;
    if (kind == "sdt") {
      control_id = state_.story_id + "|" + accepted_->paragraph_id + "|" + std::to_string(controls_ - 1);
    }
    if (kind == "field" && is_block_result_field(embed)) {
      state_.field_result_anchors.insert_or_assign(std::pair(index_, block_fields_ - 1), base.anchor);
    }
    ctx_.pending_result_pieces.clear();
    if (const auto id = whole_number_member(embed.find("resultProjection"), "id")) {
      if (auto found = pieces_.find(*id); found != pieces_.end()) {
        ctx_.pending_result_pieces = std::move(found->second);
        pieces_.erase(found);
      }
    }
    Inline result = export_embed(ctx_, state_, kind, embed, std::move(base), std::move(control_id), std::move(own),
                                 depth_);
    // A field and a content control charge their own bytes, nested content included.
    if (structured::alternative_if<structured::FieldInline>(result.content) == nullptr &&
        structured::alternative_if<structured::ContentControlInline>(result.content) == nullptr) {
      ctx_.advance(0, measured_size(ctx_, result));
    }
    put(std::move(result));
    placed_otherwise_ = true;
  }

  WalkContext& ctx_;
  StoryState& state_;
  uint64_t index_;
  uint64_t depth_;
  RevisionView view_;
  const ParagraphProjection* accepted_;
  const ParagraphProjection* original_;
  std::optional<Anchor> fallback_;
  std::vector<PackageOnlyInline> package_only_;
  size_t next_ = 0;
  uint64_t controls_ = 0;
  uint64_t block_fields_ = 0;
  // Pieces of field results met before their field, by result id; those whose field never
  // comes are dropped with the paragraph.
  std::unordered_map<int64_t, std::vector<ResultPiece>> pieces_;
  std::vector<Inline> out_;
  size_t placed_ = 0;  // the inlines of the paragraph; the slots after them are room to write over
  // Where the last range of each view was found among its paragraph's runs (accepted, original).
  std::array<size_t, 2> run_hints_{};
  bool joining_ = true;  // whether a text may join the inline before it as it is placed
  bool placed_otherwise_ = false;  // an inline came from elsewhere than an item's text
  bool elide_ = false;  // whether texts' ranges leave their ids out
  bool eliding_ = false;  // whether those of the item being walked do
};

}  // namespace

void walk_paragraph_inlines(std::vector<structured::Inline>& out, WalkContext& ctx, StoryState& state,
                            uint64_t paragraph_index, std::span<const edit::StorySegment> items, uint64_t depth,
                            std::vector<structured::Inline>* spare, bool kept, bool elide_range_ids) {
  if (!state.accepted || paragraph_index >= state.accepted->paragraphs.size()) return;
  ParagraphWalk walk(ctx, state, paragraph_index, depth);
  walk.expect(items.size(), spare);
  if (elide_range_ids) walk.elide_range_ids();
  for (const edit::StorySegment& item : items) {
    if (!walk.item(item)) break;
  }
  walk.finish(out, kept);
}

json::Boxed<structured::Link> link_from_attribute(const crdt::Value* value) {
  if (value == nullptr) return {};
  if (value->is_string()) {
    if (value->as_string().empty()) return {};
    return structured::Link{std::string(value->as_string()), std::nullopt};
  }
  if (!value->is_map()) return {};
  const crdt::ValueMap& map = value->as_map();
  auto href = attribute_text(map.find("href"));
  if (!href || href->empty()) return {};
  return structured::Link{std::move(*href), attribute_text(map.find("tooltip"))};
}

std::optional<structured::Inline> project_package_only_item(WalkContext& ctx, const structured::Anchor& anchor,
                                                            const PackageOnlyInline& item) {
  if (item.item == nullptr) return std::nullopt;
  Inline result{{}, anchor, std::nullopt, {}, {}, structured::UnsupportedInline{}};
  if (ctx.options.include_formatting) result.marks.emplace();
  if (const auto* element = std::get_if<session::UnsupportedElement>(&item.item->item)) {
    push_diagnostic(ctx, structured::DiagnosticCode::unsupported_content, structured::DiagnosticSeverity::warning,
                    anchor, "An inline " + element->name + " is not represented in the export; it stays in the package.");
    result.content = structured::UnsupportedInline{element->name, std::nullopt};
  } else {
    const auto& mark = std::get<session::PackageBreak>(item.item->item);
    const RevisionView view = ctx.options.revision_view;
    if (mark.revision) {
      const structured::RevisionKind kind = revision_kind(mark.revision->kind);
      const bool removed = kind == structured::RevisionKind::deletion || kind == structured::RevisionKind::move_from;
      if ((view == RevisionView::accepted && removed) || (view == RevisionView::original && !removed)) {
        ctx.revision_content_excluded = true;
        return std::nullopt;
      }
      if (view == RevisionView::markup) {
        result.revisions.push_back(
            structured::Revision{kind, mark.revision->id, mark.revision->author, mark.revision->date});
      }
    }
    result.content = structured::BreakInline{mark.kind == seeding::BreakKind::column ? structured::BreakType::column
                                                                                      : structured::BreakType::page};
  }
  ctx.advance(0, measured_size(ctx, result));
  return result;
}

bool is_block_result_field(const crdt::ValueMap& embed) {
  const crdt::Value* blocks = embed.find("fieldResultBlocks");
  const std::optional<std::string> instruction = attribute_text(embed.find("instruction"));
  if (blocks == nullptr || !blocks->is_array() || !instruction) return false;
  // Trimmed as seeding trims it when it decides that the result spans blocks, so that an
  // instruction padded with a no-break space is a block-result field on both sides.
  const std::string_view digits = trim_unicode_white_space(*instruction);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

structured::Anchor paragraph_text_range(AnchorView view, const ParagraphProjection& paragraph, const StoryState& state,
                                        uint32_t start, uint32_t end) {
  size_t hint = 0;
  return text_range(view, paragraph, state, start, end, hint);
}

namespace {

// The last of the runs starting at or before `position`, looked for from `hint` on: a paragraph's
// inlines come in story order, so the run is most often the hint's or one of the next few; else
// it is found by halving. Runs.size() when none starts there.
size_t run_at(std::span<const ProjectedRun> runs, uint32_t position, size_t hint) {
  const auto halved = [&](size_t from) {
    const auto after = std::upper_bound(runs.begin() + static_cast<ptrdiff_t>(from), runs.end(), position,
                                        [](uint32_t p, const ProjectedRun& run) { return p < run.position; });
    return after == runs.begin() ? runs.size() : static_cast<size_t>(after - runs.begin()) - 1;
  };
  if (hint >= runs.size() || runs[hint].position > position) return halved(0);
  for (int step = 0; step < 4; ++step, ++hint) {
    if (hint + 1 == runs.size() || runs[hint + 1].position > position) return hint;
  }
  return halved(hint);
}

}  // namespace

uint32_t text_offset(const ParagraphProjection& paragraph, uint32_t position, size_t& hint) {
  const size_t at = run_at(paragraph.runs, position, hint);
  if (at == paragraph.runs.size()) return 0;
  hint = at;
  const ProjectedRun& run = paragraph.runs[at];
  return advanced(run.text_offset, std::min<uint64_t>(position - run.position, run.length));
}

structured::Anchor text_range(AnchorView view, const ParagraphProjection& paragraph, const StoryState& state,
                              uint32_t start, uint32_t end, size_t& hint) {
  // Made in its place in the anchor and its texts copied in: a range made first and moved into
  // the anchor copied each of its three texts twice, for every inline.
  Anchor anchor(std::in_place_type<structured::TextRange>);
  auto& range = *std::get_if<structured::TextRange>(&anchor);
  range.story = state.story_id;
  range.start.para_id = paragraph.paragraph_id;
  range.start.offset = text_offset(paragraph, start, hint);
  range.end.para_id = paragraph.paragraph_id;
  range.end.offset = text_offset(paragraph, end, hint);
  range.view = view == AnchorView::original ? structured::RangeView::original : structured::RangeView::accepted;
  return anchor;
}

}  // namespace qmd::structured_export
