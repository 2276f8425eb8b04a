/*
 * Turns one story into export blocks in document order. `walk_story` takes the paragraph list from
 * the accepted projection and the text from the story's segments, and a single cursor that moves
 * only forward ties the two together, so embeds between paragraphs and each paragraph's text must
 * be consumed in position order. `InlineWalk` builds a paragraph's inlines from the segments
 * handed to it, while classification decides whether they end up in a list item, a heading or a
 * plain paragraph. Budget, stop flag and pending diagnostics live in the shared context: warnings
 * wait there until the next emitted block takes them, and `ctx.stopped` is tested again after the
 * steps that may set it.
 */
#include "structured_export/story_walk.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "crdt/utf16.hpp"
#include "docx_edit/story_content.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/formatting_marks.hpp"
#include "structured_export/list_marker.hpp"
#include "structured_export/paragraph_classification.hpp"
#include "structured_export/revisions.hpp"
#include "structured_export/text_merging.hpp"

namespace qmd::structured_export {
namespace {

using structured::Anchor;
using structured::Block;
using structured::Inline;

// The estimate each inline adds to the advance check; only the exact measure at the commit
// bounds the result.
constexpr uint64_t kInlineCharge = 48;

// A null or undefined attribute counts as absent, so an `ins` or `del` key left behind without a
// value is not read as a revision.
bool present(const crdt::Value* value) { return value != nullptr && !value->is_null() && !value->is_undefined(); }

// Reads the revisions of the paragraph mark itself, insertion before deletion; those of the
// paragraph's text are on its segments.
MarkChanges mark_changes(const ParagraphProjection& paragraph) {
  return {present(paragraph.mark_attributes.find("ins")), present(paragraph.mark_attributes.find("del"))};
}

// Accepts two shapes: a plain string is the target with no tooltip, a map gives `href` and an
// optional `tooltip`. Without a non-empty target there is no link, even when a tooltip is present.
std::optional<structured::Link> link_from_attribute(const crdt::Value* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) {
    if (value->as_string().empty()) return std::nullopt;
    return structured::Link{value->as_string(), std::nullopt};
  }
  if (!value->is_map()) return std::nullopt;
  const crdt::ValueMap& map = value->as_map();
  auto href = attribute_text(map.find("href"));
  if (!href || href->empty()) return std::nullopt;
  return structured::Link{std::move(*href), attribute_text(map.find("tooltip"))};
}

// Decides only whether `embed` warns. A kind listed here still comes out as an unsupported inline.
bool has_own_inline(std::string_view kind) {
  return kind == "commentRef" || kind == "noteRef" || kind == "image" || kind == "field" || kind == "sdt";
}

// The inlines of one paragraph from its own segments, in the export's revision view. Offsets
// count UTF-16 units of the visible text, so an astral character counts two.
class InlineWalk {
 public:
  // The ids and the anchor are kept by reference, so they must outlive the walk; `walk_story`
  // makes one walk per paragraph, which is also what starts the offsets at zero again.
  InlineWalk(WalkContext& ctx, const crdt::Txn& txn, const std::string& story_id, const std::string& paragraph_id,
             const Anchor& anchor, const MoveKeys* moves)
      : ctx_(ctx), txn_(txn), story_id_(story_id), paragraph_id_(paragraph_id), anchor_(anchor), moves_(moves),
        view_(ctx.options.revision_view) {}

  // Skipped revision text returns before `offset_` moves, so later offsets count only what the
  // view shows. The markup view passes both tests and keeps inserted and deleted text alike.
  void segment(const edit::StorySegment& s) {
    if (view_ == structured::RevisionView::accepted && present(s.attributes.find("del"))) return excluded();
    if (view_ == structured::RevisionView::original && present(s.attributes.find("ins"))) return excluded();
    if (s.kind == edit::StorySegment::Kind::embed) return embed(s);
    std::string_view text = s.text;
    // Each tab becomes an inline of its own. "a\tb" gives text at 0 to 1, the tab at 1 to 2 and
    // text at 2 to 3; for a leading tab the empty text before it is dropped by `piece`.
    for (size_t tab = text.find('\t'); tab != std::string_view::npos; tab = text.find('\t')) {
      piece(s, structured::TextInline{std::string(text.substr(0, tab))}, tab, 0);
      piece(s, structured::TabInline{}, 1, 1);
      text.remove_prefix(tab + 1);
    }
    // What follows the last tab, or the whole text when it has none.
    piece(s, structured::TextInline{std::string(text)}, text.size(), 0);
  }

  // Moves the collected inlines out, so call it once, after the paragraph's last segment.
  std::vector<Inline> finish() { return merge_adjacent_text(std::move(out_)); }

 private:
  void excluded() { ctx_.revision_content_excluded = true; }

  // An embed without a map reads as an empty one and gets the kind "embed", which is reported as
  // unsupported. Whatever its kind, an embed takes one unit of the offset.
  void embed(const edit::StorySegment& s) {
    const crdt::ValueMap content = s.map ? plain_entries(*s.map, txn_) : crdt::ValueMap{};
    const std::string kind = attribute_text(content.find("_kind")).value_or("embed");
    if (kind == "break") return piece(s, structured::BreakInline{structured::BreakType::line}, 1, 1);
    // Kinds with an inline of their own (notes, comments, images, fields, controls) belong to
    // the embed export; until it reads them they stand as placeholders without a warning, so
    // that only kinds that will never be represented are reported.
    if (!has_own_inline(kind)) {
      // Pushed before `piece` moves the offset, so the warning covers the same unit as the
      // placeholder: at offset 5 both run from 5 to 6.
      push_diagnostic(ctx_, structured::DiagnosticCode::unsupported_content, structured::DiagnosticSeverity::warning,
                      range(offset_, offset_ + 1), "A " + kind + " inline is not represented in the export.");
    }
    piece(s, structured::UnsupportedInline{kind, std::nullopt}, 1, 1);
  }

  // Offsets mean something only inside a paragraph that can be located. Under another kind of
  // anchor, such as the one for a duplicate id, the inline carries that anchor unchanged.
  Anchor range(uint32_t start, uint32_t end) const {
    if (!std::holds_alternative<structured::ParagraphAnchor>(anchor_)) return anchor_;
    const auto range_view = view_ == structured::RevisionView::original ? structured::RangeView::original
                                                                        : structured::RangeView::accepted;
    return structured::TextRange{story_id_, {paragraph_id_, start}, {paragraph_id_, end}, range_view};
  }

  // `units` is the piece's UTF-16 length when known (tabs and embeds), else 0 to count it.
  void piece(const edit::StorySegment& s, structured::InlineKind content, uint64_t bytes, uint64_t units) {
    // Drops the empty texts that splitting at tabs leaves, and adds nothing more once the walk has
    // stopped.
    if (bytes == 0 || ctx_.stopped) return;
    const auto* text = std::get_if<structured::TextInline>(&content);
    // Bytes and units differ: "é😀" is 6 bytes, which the budget is charged, but 3 UTF-16 units,
    // which the offset moves by.
    if (text != nullptr) units = crdt::utf16_length(text->text);
    const uint32_t start = offset_;
    // Added in 64 bits and capped, so an overlong paragraph holds at the largest offset instead of
    // wrapping round to a small one.
    offset_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{offset_} + units, UINT32_MAX));
    // A tab costs 48, a text of 10 bytes 58. The block count stays at 0 here because `walk_story`
    // has already counted the paragraph; a refused piece is not kept.
    if (!ctx_.advance(0, (text != nullptr ? bytes : 0) + kInlineCharge)) return;
    Inline item{{}, range(start, offset_), std::nullopt, link_from_attribute(s.attributes.find("hyperlink")), {},
                std::move(content)};
    if (ctx_.options.include_formatting) item.marks = item_marks(s.attributes);
    // The other views have already left out one side of the change, so revisions are recorded in
    // markup only. A segment both inserted and deleted gets two entries, the insertion first.
    if (view_ == structured::RevisionView::markup) {
      if (const auto* ins = s.attributes.find("ins"); present(ins)) {
        item.revisions.push_back(read_revision(*ins, RevisionSide::insertion, moves_));
      }
      if (const auto* del = s.attributes.find("del"); present(del)) {
        item.revisions.push_back(read_revision(*del, RevisionSide::deletion, moves_));
      }
    }
    out_.push_back(std::move(item));
  }

  WalkContext& ctx_;
  const crdt::Txn& txn_;
  const std::string& story_id_;
  const std::string& paragraph_id_;
  const Anchor& anchor_;
  const MoveKeys* moves_;
  structured::RevisionView view_;
  // Where the next piece starts, in UTF-16 units from the start of the paragraph's visible text.
  uint32_t offset_ = 0;
  std::vector<Inline> out_;
};

// An index past the last section, a section without a type and a type not listed here all give a
// next-page break.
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

}  // namespace

// A missing story yields a warning and, budget permitting, one placeholder block. Otherwise blocks
// are emitted as the walk reaches them, so what went out before a stop stays out.
void walk_story(WalkContext& ctx, const StoryWalk& walk) {
  std::vector<EmittedBlock> out;
  // Markup counts as original here: it shows both sides of a change, so it needs the original
  // projection beside the accepted one.
  const auto view = ctx.options.revision_view == structured::RevisionView::accepted ? ProjectionView::accepted
                                                                                    : ProjectionView::original;
  // The smaller value is taken before narrowing, so a budget beyond 32 bits becomes "no limit"
  // rather than a truncated small number.
  const auto limit = static_cast<uint32_t>(std::min<uint64_t>(ctx.read_budget(), kNoPositionLimit));
  // Needed in every view, since its paragraphs drive the walk; its status also tells whether
  // reading was cut at the limit.
  auto [accepted, status] = walk.projections.bounded(walk.txn, ctx.session, walk.story_id, ProjectionView::accepted,
                                                     limit);
  if (status == ProjectionStatus::missing || !accepted) {
    Anchor anchor = walk.anchor_override.value_or(
        structured::UnlocatedAnchor{walk.story_id, structured::UnlocatedReason::missing_story});
    push_diagnostic(ctx, structured::DiagnosticCode::unresolved_reference, structured::DiagnosticSeverity::warning,
                    anchor, "Story " + walk.story_id + " is missing.");
    if (ctx.advance(1, 0) && !ctx.stopped) {
      emit_block(ctx, out, true,
                 EmittedBlock{std::nullopt, Block{{}, anchor, structured::UnsupportedBlock{"story"}},
                              take_pending_diagnostics(ctx)});
    }
    // The placeholder normally takes the warning along; when the budget refused it, the warning is
    // sent without a block.
    if (!ctx.pending.empty() && !ctx.stopped) flush_diagnostics(ctx);
    return;
  }
  std::shared_ptr<const StoryProjection> original;
  if (view == ProjectionView::original) {
    original = walk.projections.bounded(walk.txn, ctx.session, walk.story_id, ProjectionView::original, limit).first;
  }

  // The story's segments in position order; each paragraph takes its own from a single cursor.
  std::shared_ptr<const edit::StoryContent> content;
  if (auto text = edit::story_text(walk.txn, walk.story_id); text.ok()) {
    content = edit::read_story_content(walk.doc, walk.story_id, text.value(), walk.txn);
  }
  // Static, so `segments` can refer to it without a copy. When the story's content can't be read,
  // paragraphs are still emitted, with no inlines.
  static const std::vector<edit::StorySegment> kNoSegments;
  const auto& segments = content ? content->segments : kNoSegments;
  size_t cursor = 0;
  const MoveKeys* moves = ctx.session != nullptr ? &ctx.session->move_keys : nullptr;

  std::shared_ptr<const docx::NumberingDefinitions> numbering;
  if (ctx.session != nullptr && ctx.session->sources) numbering = ctx.session->sources->numbering;
  // One state for the whole story: its counters run on from paragraph to paragraph, so paragraphs
  // must be classified in order.
  ListMarkerState markers(numbering);

  // Counted before the walk so that the first holder of a repeated id is caught too: with p1, p2,
  // p1 both p1 paragraphs are unlocated. The keys point into `accepted`, which is held until the
  // end.
  std::unordered_map<std::string_view, uint32_t> id_counts;
  for (const auto& paragraph : accepted->paragraphs) ++id_counts[paragraph.paragraph_id];
  // Section breaks are looked up by paragraph id, so they apply only to the body read in its own
  // right, not to a scratch story or one under a caller's anchor.
  const bool sections = walk.story_id == "body" && !walk.anchor_override && walk.scratch == nullptr &&
                        !ctx.section_index.empty();

  const auto& paragraphs = accepted->paragraphs;
  const auto paragraph_anchor = [&](const std::string& paragraph_id) -> Anchor {
    if (walk.anchor_override) return *walk.anchor_override;
    if (id_counts[paragraph_id] > 1) {
      return structured::UnlocatedAnchor{walk.story_id, structured::UnlocatedReason::duplicate_paragraph_id};
    }
    return structured::ParagraphAnchor{walk.story_id, paragraph_id};
  };
  // The embeds standing between paragraphs, up to `end`, each anchored at the paragraph it
  // stands before (the last one at the end of the story).
  const auto place_block_embeds = [&](uint64_t end, size_t next_paragraph) {
    const std::string no_paragraph;
    const std::string& before = next_paragraph < paragraphs.size() ? paragraphs[next_paragraph].paragraph_id
                                : paragraphs.empty()                ? no_paragraph
                                                                    : paragraphs.back().paragraph_id;
    // With `end` at 10, an embed of length 1 at 9 is placed and one at 10 is left for later. The
    // second test also holds back a segment of length zero standing exactly at `end`. Text passed
    // on the way is skipped.
    for (; cursor < segments.size() && uint64_t{segments[cursor].offset} + segments[cursor].length <= end &&
           segments[cursor].offset < end && !ctx.stopped;
         ++cursor) {
      const edit::StorySegment& s = segments[cursor];
      if (s.kind != edit::StorySegment::Kind::embed) continue;
      // Charged before the view is checked, so an embed the view leaves out still uses up budget.
      if (!ctx.count_walk_step() || !ctx.advance(1, 0)) return;
      const bool accepted_view = ctx.options.revision_view == structured::RevisionView::accepted;
      const bool original_view = ctx.options.revision_view == structured::RevisionView::original;
      if ((accepted_view && present(s.attributes.find("del"))) || (original_view && present(s.attributes.find("ins")))) {
        ctx.revision_content_excluded = true;
        continue;
      }
      const crdt::ValueMap payload = s.map ? plain_entries(*s.map, walk.txn) : crdt::ValueMap{};
      const std::string kind = attribute_text(payload.find("_kind")).value_or("embed");
      const Anchor anchor = paragraph_anchor(before);
      // Starts as a page break, which a "pageBreak" embed keeps; the other kinds replace the body
      // below.
      Block block{{}, anchor, structured::BreakBlock{structured::BreakType::page}};
      if (kind == "columnBreak") {
        block.body = structured::BreakBlock{structured::BreakType::column};
      } else if (kind != "pageBreak") {
        // Tables and block controls belong to their own exports; until then they stand as
        // placeholders that say what was left out.
        push_diagnostic(ctx, structured::DiagnosticCode::unsupported_content, structured::DiagnosticSeverity::warning,
                        anchor, "A " + kind + " block is not represented in the export.");
        block.body = structured::UnsupportedBlock{kind};
      }
      emit_block(ctx, out, true, EmittedBlock{std::nullopt, std::move(block), take_pending_diagnostics(ctx)});
    }
  };

  for (size_t i = 0; i < paragraphs.size() && !ctx.stopped; ++i) {
    const auto& paragraph = paragraphs[i];
    while (cursor < segments.size() && segments[cursor].offset < paragraph.start) ++cursor;
    // Embeds between the paragraph's start and its content go out first, so they precede it in the
    // block order.
    place_block_embeds(paragraph.content_start, i);
    if (ctx.stopped) break;
    if (!ctx.count_walk_step()) break;
    if (!ctx.advance(1, 0) || ctx.stopped) break;
    const Anchor anchor = paragraph_anchor(paragraph.paragraph_id);
    // Under a caller's anchor the paragraphs are not expected to have locations of their own, so a
    // repeated id is not reported there.
    if (std::holds_alternative<structured::UnlocatedAnchor>(anchor) && !walk.anchor_override) {
      push_diagnostic(ctx, structured::DiagnosticCode::ambiguous_identity, structured::DiagnosticSeverity::warning,
                      anchor,
                      "Paragraph id " + paragraph.paragraph_id + " occurs more than once in story " + walk.story_id +
                          ", so this paragraph and its text have no location of their own.");
    }
    ParagraphInput input{walk.story_id, paragraph, i > 0 ? &paragraphs[i - 1] : nullptr, nullptr, {}, std::nullopt};
    // The two projections are paired by index; the bound covers an original with fewer paragraphs.
    if (original && i < original->paragraphs.size()) input.original = &original->paragraphs[i];
    input.mark = mark_changes(paragraph);
    if (i > 0) input.previous_mark = mark_changes(paragraphs[i - 1]);
    auto classification = classify_paragraph(ctx, input, anchor, markers);
    // A provisional body: each branch below replaces it.
    Block block{{}, anchor, structured::UnsupportedBlock{"w:p"}};
    if (auto* cls = std::get_if<ParagraphClass>(&classification)) {
      InlineWalk inlines(ctx, walk.txn, walk.story_id, paragraph.paragraph_id, anchor, moves);
      while (cursor < segments.size() && segments[cursor].offset < paragraph.content_start) ++cursor;
      // Stops short of the paragraph mark: with content from 4 and the mark at 9, segments
      // starting at 4 to 8 are taken.
      for (; cursor < segments.size() && segments[cursor].offset < paragraph.mark_position; ++cursor) {
        inlines.segment(segments[cursor]);
      }
      structured::ParagraphData data{cls->style_id, inlines.finish()};
      // List membership is tested first, so a numbered heading becomes a list item that carries
      // its heading along.
      if (cls->list) {
        block.body = structured::ListItemBlock{std::move(data), std::move(*cls->list), cls->heading};
      } else if (cls->heading) {
        block.body = structured::HeadingBlock{std::move(data), *cls->heading};
      } else {
        block.body = structured::ParagraphBlock{std::move(data)};
      }
    } else {
      // The classification already made a finished block. Its segments stay unread, and the cursor
      // skips them before the next paragraph or after the loop.
      block = std::get<Block>(std::move(classification));
    }
    // The budget may have run out among the inlines; a paragraph with only part of its text is not
    // emitted.
    if (ctx.stopped) break;
    emit_block(ctx, out, true, EmittedBlock{i, std::move(block), take_pending_diagnostics(ctx)});
    if (sections) {
      const auto found = ctx.section_index.find(paragraph.paragraph_id);
      if (found != ctx.section_index.end() && ctx.advance(1, 0) && !ctx.stopped) {
        // The break describes the section that begins after it: a paragraph mapped to section 0
        // gives a break numbered 1 with the type of section 1.
        const size_t next = found->second + 1;
        emit_block(ctx, out, true,
                   EmittedBlock{std::nullopt,
                                Block{{}, paragraph_anchor(paragraph.paragraph_id),
                                      structured::SectionBreakBlock{static_cast<uint32_t>(next),
                                                                    section_break_type(ctx, next)}},
                                {}});
      }
    }
  }
  if (!ctx.stopped) {
    if (!paragraphs.empty()) {
      while (cursor < segments.size() && segments[cursor].offset <= paragraphs.back().mark_position) ++cursor;
    }
    // Embeds after the last paragraph. When reading was cut, those beyond the limit are left out,
    // as the projection did not reach them either.
    place_block_embeds(status == ProjectionStatus::cut ? uint64_t{limit} : UINT64_MAX, paragraphs.size());
  }
  // Set last, so that what fits within the limit has gone out before the story is marked too
  // large.
  if (status == ProjectionStatus::cut && !ctx.stopped) {
    ctx.story_too_large = true;
    ctx.stop();
  }
  // Sends the warnings that no later block was there to take.
  if (!ctx.pending.empty() && !ctx.stopped) flush_diagnostics(ctx);
}

}  // namespace qmd::structured_export
