#include "structured_export/inline_walk.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "crdt/utf16.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/block_walk.hpp"
#include "structured_export/formatting_marks.hpp"
#include "structured_export/revisions.hpp"
#include "structured_export/text_merging.hpp"

namespace qmd::structured_export {
namespace {

using structured::Anchor;
using structured::Inline;

// The estimate each inline adds to the advance check; only the exact measure at the commit
// bounds the result.
constexpr uint64_t kInlineCharge = 48;

bool present(const crdt::Value* value) { return value != nullptr && !value->is_null() && !value->is_undefined(); }

bool has_own_inline(std::string_view kind) {
  return kind == "commentRef" || kind == "noteRef" || kind == "image" || kind == "field" || kind == "sdt";
}

// The inlines of one paragraph from its own segments, in the export's revision view. Offsets
// count UTF-16 units of the visible text, so an astral character counts two.
class InlineWalk {
 public:
  InlineWalk(WalkContext& ctx, const crdt::Txn& txn, const std::string& story_id, const std::string& paragraph_id,
             const Anchor& anchor, const MoveKeys* moves)
      : ctx_(ctx), txn_(txn), story_id_(story_id), paragraph_id_(paragraph_id), anchor_(anchor), moves_(moves),
        view_(ctx.options.revision_view) {}

  void segment(const edit::StorySegment& s) {
    if (s.kind == edit::StorySegment::Kind::pilcrow) return;
    if (view_ == structured::RevisionView::accepted && present(s.attributes.find("del"))) return excluded();
    if (view_ == structured::RevisionView::original && present(s.attributes.find("ins"))) return excluded();
    if (s.kind == edit::StorySegment::Kind::embed) return embed(s);
    std::string_view text = s.text;
    for (size_t tab = text.find('\t'); tab != std::string_view::npos; tab = text.find('\t')) {
      piece(s, structured::TextInline{std::string(text.substr(0, tab))}, tab, 0);
      piece(s, structured::TabInline{}, 1, 1);
      text.remove_prefix(tab + 1);
    }
    piece(s, structured::TextInline{std::string(text)}, text.size(), 0);
  }

  std::vector<Inline> finish() { return merge_adjacent_text(std::move(out_)); }

 private:
  void excluded() { ctx_.revision_content_excluded = true; }

  void embed(const edit::StorySegment& s) {
    const crdt::ValueMap content = s.map ? plain_entries(*s.map, txn_) : crdt::ValueMap{};
    const std::string kind = attribute_text(content.find("_kind")).value_or("embed");
    if (kind == "break") return piece(s, structured::BreakInline{structured::BreakType::line}, 1, 1);
    // Kinds with an inline of their own (notes, comments, images, fields, controls) belong to
    // the embed export; until it reads them they stand as placeholders without a warning, so
    // that only kinds that will never be represented are reported.
    if (!has_own_inline(kind)) {
      push_diagnostic(ctx_, structured::DiagnosticCode::unsupported_content, structured::DiagnosticSeverity::warning,
                      range(offset_, offset_ + 1), "A " + kind + " inline is not represented in the export.");
    }
    piece(s, structured::UnsupportedInline{kind, std::nullopt}, 1, 1);
  }

  Anchor range(uint32_t start, uint32_t end) const {
    if (!std::holds_alternative<structured::ParagraphAnchor>(anchor_)) return anchor_;
    const auto range_view = view_ == structured::RevisionView::original ? structured::RangeView::original
                                                                        : structured::RangeView::accepted;
    return structured::TextRange{story_id_, {paragraph_id_, start}, {paragraph_id_, end}, range_view};
  }

  // `units` is the piece's UTF-16 length when known (tabs and embeds), else 0 to count it.
  void piece(const edit::StorySegment& s, structured::InlineKind content, uint64_t bytes, uint64_t units) {
    if (bytes == 0 || ctx_.stopped) return;
    const auto* text = std::get_if<structured::TextInline>(&content);
    if (text != nullptr) units = crdt::utf16_length(text->text);
    const uint32_t start = offset_;
    offset_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{offset_} + units, UINT32_MAX));
    if (!ctx_.advance(0, (text != nullptr ? bytes : 0) + kInlineCharge)) return;
    Inline item{{}, range(start, offset_), std::nullopt, link_from_attribute(s.attributes.find("hyperlink")), {},
                std::move(content)};
    if (ctx_.options.include_formatting) item.marks = item_marks(s.attributes);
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
  uint32_t offset_ = 0;
  std::vector<Inline> out_;
};

}  // namespace

void walk_paragraph_inlines(std::vector<structured::Inline>& out, WalkContext& ctx, StoryState& state,
                            uint64_t paragraph_index, std::span<const edit::StorySegment> items, uint64_t) {
  if (!state.accepted || paragraph_index >= state.accepted->paragraphs.size()) return;
  const std::string& paragraph_id = state.accepted->paragraphs[paragraph_index].paragraph_id;
  const Anchor anchor = paragraph_anchor(state, paragraph_id);
  InlineWalk walk(ctx, state.document.txn, state.story_id, paragraph_id, anchor, state.move_keys);
  for (const edit::StorySegment& item : items) walk.segment(item);
  std::vector<Inline> inlines = walk.finish();
  out.insert(out.end(), std::make_move_iterator(inlines.begin()), std::make_move_iterator(inlines.end()));
}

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

std::optional<structured::Inline> project_package_only_item(WalkContext&, const structured::Anchor&,
                                                            const PackageOnlyInline&) {
  return std::nullopt;
}

structured::Anchor inline_range_anchor(AnchorView, const ParagraphProjection*, const StoryState&,
                                       const structured::Anchor& fallback, uint32_t, uint32_t) {
  return fallback;
}

}  // namespace qmd::structured_export
