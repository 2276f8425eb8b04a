#include "structured_export/story_walk.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "crdt/utf16.hpp"
#include "structured/structured_io.hpp"
#include "structured_export/list_marker.hpp"
#include "structured_export/paragraph_classification.hpp"
#include "structured_export/text_merging.hpp"

namespace qmd::structured_export {
namespace {

using structured::Anchor;
using structured::Block;
using structured::Inline;

constexpr uint64_t kTextCharge = 48;
constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";

struct ParagraphInlines {
  const WalkContext& ctx;
  const std::string& story_id;
  const ParagraphProjection& paragraph;
  const Anchor& fallback;
  structured::RangeView view;
  std::vector<Inline> out;
  uint32_t utf16_offset = 0;

  Anchor range(uint32_t start, uint32_t end) const {
    if (!std::holds_alternative<structured::ParagraphAnchor>(fallback)) return fallback;
    return structured::TextRange{story_id, {paragraph.paragraph_id, start}, {paragraph.paragraph_id, end},
                                 view};
  }

  Inline make(structured::InlineKind content, uint32_t start, uint32_t end) const {
    Inline item{.id = {}, .anchor = range(start, end), .marks = std::nullopt, .link = std::nullopt,
                .revisions = {}, .content = std::move(content)};
    if (ctx.options.include_formatting) item.marks.emplace();
    return item;
  }

  void text(std::string_view piece) {
    if (piece.empty()) return;
    const auto start = utf16_offset;
    utf16_offset += static_cast<uint32_t>(crdt::utf16_length(piece));
    out.push_back(make(structured::TextInline{std::string(piece)}, start, utf16_offset));
  }

  void single(structured::InlineKind content) {
    const auto start = utf16_offset;
    utf16_offset += 1;
    out.push_back(make(std::move(content), start, utf16_offset));
  }
};

bool has_own_inline(std::string_view kind) {
  return kind == "commentRef" || kind == "noteRef" || kind == "image" || kind == "field" || kind == "sdt";
}

// The class of the embed at each U+FFFC of the paragraph's text, in order.
std::vector<Inline> paragraph_inlines(WalkContext& ctx, const std::string& story_id,
                                      const ParagraphProjection& paragraph, const Anchor& anchor) {
  const auto view = ctx.options.revision_view == structured::RevisionView::original ? structured::RangeView::original
                                                                                   : structured::RangeView::accepted;
  ParagraphInlines walk{ctx, story_id, paragraph, anchor, view, {}, 0};
  const std::string_view text = paragraph.text;
  size_t embed_index = 0;
  size_t piece_start = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\t') {
      walk.text(text.substr(piece_start, i - piece_start));
      walk.single(structured::TabInline{});
      i += 1;
      piece_start = i;
      continue;
    }
    if (text.compare(i, kObjectReplacement.size(), kObjectReplacement) == 0) {
      walk.text(text.substr(piece_start, i - piece_start));
      const auto* stop = embed_index < paragraph.embed_stops.size() ? &paragraph.embed_stops[embed_index] : nullptr;
      const auto* embed = embed_index < paragraph.inline_embeds.size() ? &paragraph.inline_embeds[embed_index] : nullptr;
      ++embed_index;
      if (stop != nullptr && stop->embed_class == EmbedClass::line_break) {
        walk.single(structured::BreakInline{structured::BreakType::line});
      } else {
        const std::string kind = embed != nullptr ? embed->kind : std::string("embed");
        // Kinds with an inline of their own (notes, comments, images, fields, controls) are
        // exported by the embed export; until it reads them they stand as placeholders without
        // a warning, so that only kinds that will never be represented are reported.
        if (!has_own_inline(kind)) push_diagnostic(ctx, structured::DiagnosticCode::unsupported_content, structured::DiagnosticSeverity::warning,
                        walk.range(walk.utf16_offset, walk.utf16_offset + 1),
                        "A " + kind + " inline is not represented in the export.");
        walk.single(structured::UnsupportedInline{kind, std::nullopt});
      }
      i += kObjectReplacement.size();
      piece_start = i;
      continue;
    }
    ++i;
  }
  walk.text(text.substr(piece_start));
  return merge_adjacent_text(std::move(walk.out));
}

bool present(const crdt::Value* value) { return value != nullptr && !value->is_null() && !value->is_undefined(); }

MarkChanges mark_changes(const ParagraphProjection& paragraph) {
  return {present(paragraph.mark_attributes.find("ins")), present(paragraph.mark_attributes.find("del"))};
}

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

uint64_t inline_bytes(const std::vector<Inline>& inlines) {
  uint64_t bytes = 0;
  for (const auto& item : inlines) {
    if (const auto* text = std::get_if<structured::TextInline>(&item.content)) {
      bytes += text->text.size() + kTextCharge;
    } else {
      bytes += kTextCharge;
    }
  }
  return bytes;
}

}  // namespace

void walk_story(WalkContext& ctx, const StoryWalk& walk) {
  std::vector<EmittedBlock> out;
  const auto view = ctx.options.revision_view == structured::RevisionView::accepted ? ProjectionView::accepted
                                                                                    : ProjectionView::original;
  const auto limit = static_cast<uint32_t>(std::min<uint64_t>(ctx.read_budget(), kNoPositionLimit));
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
    if (!ctx.pending.empty() && !ctx.stopped) flush_diagnostics(ctx);
    return;
  }
  std::shared_ptr<const StoryProjection> original;
  if (view == ProjectionView::original) {
    original = walk.projections.bounded(walk.txn, ctx.session, walk.story_id, ProjectionView::original, limit).first;
  }

  std::shared_ptr<const docx::NumberingDefinitions> numbering;
  if (ctx.session != nullptr && ctx.session->sources) numbering = ctx.session->sources->numbering;
  ListMarkerState markers(numbering);

  std::unordered_map<std::string_view, uint32_t> id_counts;
  for (const auto& paragraph : accepted->paragraphs) ++id_counts[paragraph.paragraph_id];
  const bool sections = walk.story_id == "body" && !walk.anchor_override && walk.scratch == nullptr &&
                        !ctx.section_index.empty();

  const auto& paragraphs = accepted->paragraphs;
  for (size_t i = 0; i < paragraphs.size() && !ctx.stopped; ++i) {
    const auto& paragraph = paragraphs[i];
    if (!ctx.count_walk_step()) break;
    if (!ctx.advance(1, 0) || ctx.stopped) break;
    Anchor anchor = structured::ParagraphAnchor{walk.story_id, paragraph.paragraph_id};
    if (walk.anchor_override) {
      anchor = *walk.anchor_override;
    } else if (id_counts[paragraph.paragraph_id] > 1) {
      anchor = structured::UnlocatedAnchor{walk.story_id, structured::UnlocatedReason::duplicate_paragraph_id};
      push_diagnostic(ctx, structured::DiagnosticCode::ambiguous_identity, structured::DiagnosticSeverity::warning,
                      anchor,
                      "Paragraph id " + paragraph.paragraph_id + " occurs more than once in story " + walk.story_id +
                          ", so this paragraph and its text have no location of their own.");
    }
    ParagraphInput input{walk.story_id, paragraph, i > 0 ? &paragraphs[i - 1] : nullptr, nullptr, {}, std::nullopt};
    if (original && i < original->paragraphs.size()) input.original = &original->paragraphs[i];
    input.mark = mark_changes(paragraph);
    if (i > 0) input.previous_mark = mark_changes(paragraphs[i - 1]);
    auto classification = classify_paragraph(ctx, input, anchor, markers);
    Block block{{}, anchor, structured::UnsupportedBlock{"w:p"}};
    if (auto* cls = std::get_if<ParagraphClass>(&classification)) {
      // The original view reads the paragraph as it stood before the tracked changes.
      const bool original_view = ctx.options.revision_view == structured::RevisionView::original;
      const auto& shown = original_view && input.original != nullptr ? *input.original : paragraph;
      structured::ParagraphData data{cls->style_id, paragraph_inlines(ctx, walk.story_id, shown, anchor)};
      if (!ctx.advance(0, inline_bytes(data.inlines))) break;
      if (cls->list) {
        block.body = structured::ListItemBlock{std::move(data), std::move(*cls->list), cls->heading};
      } else if (cls->heading) {
        block.body = structured::HeadingBlock{std::move(data), *cls->heading};
      } else {
        block.body = structured::ParagraphBlock{std::move(data)};
      }
    } else {
      block = std::get<Block>(std::move(classification));
    }
    if (ctx.stopped) break;
    emit_block(ctx, out, true, EmittedBlock{i, std::move(block), take_pending_diagnostics(ctx)});
    if (sections) {
      const auto found = ctx.section_index.find(paragraph.paragraph_id);
      if (found != ctx.section_index.end() && ctx.advance(1, 0) && !ctx.stopped) {
        const size_t next = found->second + 1;
        emit_block(ctx, out, true,
                   EmittedBlock{std::nullopt,
                                Block{{}, Anchor{structured::ParagraphAnchor{walk.story_id, paragraph.paragraph_id}},
                                      structured::SectionBreakBlock{static_cast<uint32_t>(next),
                                                                    section_break_type(ctx, next)}},
                                {}});
      }
    }
  }
  if (status == ProjectionStatus::cut && !ctx.stopped) {
    ctx.story_too_large = true;
    ctx.stop();
  }
  if (!ctx.pending.empty() && !ctx.stopped) flush_diagnostics(ctx);
}

}  // namespace qmd::structured_export
