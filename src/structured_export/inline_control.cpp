#include "structured_export/inline_control.hpp"

#include <algorithm>
#include <utility>

#include "base/utf16.hpp"
#include "docx_source/control_metadata.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/block_walk.hpp"
#include "structured_export/embed_export.hpp"
#include "structured_export/formatting_marks.hpp"
#include "structured_export/revisions.hpp"
#include "structured_export/text_merging.hpp"

namespace qmd::structured_export {
namespace {

using structured::Inline;

// The walk over one control's content items. Positions count UTF-16 units from the content's
// start; a package-only item placed by path stands at the first step of its path.
class ControlContentWalk {
 public:
  ControlContentWalk(WalkContext& ctx, StoryState& state, const std::string& control_id, structured::Anchor anchor,
                     std::vector<PackageOnlyInline> placed, uint64_t depth)
      : ctx_(ctx), state_(state), control_id_(control_id), anchor_(std::move(anchor)), placed_(std::move(placed)),
        depth_(depth) {}

  void walk(const crdt::Array& content) {
    for (const crdt::Value& entry : content) {
      if (ctx_.stopped) break;
      if (!entry.is_map()) continue;
      walk_item(entry.as_map());
    }
  }

  // Whatever placed items the content never reached, then the given unplaced ones.
  std::vector<Inline> finish(const std::vector<PackageOnlyInline>& unplaced) {
    for (; next_ < placed_.size(); ++next_) convert(placed_[next_]);
    for (const PackageOnlyInline& item : unplaced) convert(item);
    return merge_adjacent_text(std::move(out_));
  }

 private:
  uint32_t first_position(size_t index) const { return placed_[index].path->front(); }

  void convert(const PackageOnlyInline& item) {
    if (auto converted = project_package_only_item(ctx_, anchor_, item)) out_.push_back(std::move(*converted));
  }

  void walk_item(const crdt::ValueMap& item) {
    const std::string kind = attribute_text(item.find("kind")).value_or(std::string());
    const crdt::Value* text = item.find("text");
    const std::string_view chars = text != nullptr && text->is_string() ? std::string_view(text->as_string()) : "";
    const uint64_t length = kind == "text" ? qmd::utf16_length(chars) : 1;

    // Items at this position or before stand before the item, unless their path leads into it.
    std::vector<PackageOnlyInline> own;
    for (; next_ < placed_.size() && first_position(next_) <= position_; ++next_) {
      PackageOnlyInline& placed = placed_[next_];
      if (placed.path->size() >= 2 && first_position(next_) == position_) {
        placed.path->erase(placed.path->begin());
        own.push_back(std::move(placed));
      } else {
        convert(placed);
      }
    }

    static const crdt::ValueMap kNoAttributes;
    const crdt::Value* attrs_value = item.find("attrs");
    const crdt::ValueMap& attrs =
        attrs_value != nullptr && attrs_value->is_map() ? attrs_value->as_map() : kNoAttributes;
    std::vector<structured::Revision> revisions;
    const crdt::Value* ins = attrs.find("ins");
    const crdt::Value* del = attrs.find("del");
    if (present(ins)) revisions.push_back(read_revision(*ins, RevisionSide::insertion, state_.move_keys));
    if (present(del)) revisions.push_back(read_revision(*del, RevisionSide::deletion, state_.move_keys));

    const structured::RevisionView view = ctx_.options.revision_view;
    if ((view == structured::RevisionView::accepted && present(del)) ||
        (view == structured::RevisionView::original && present(ins))) {
      ctx_.revision_content_excluded = true;
      position_ += length;
      return;
    }

    if (view != structured::RevisionView::markup) revisions.clear();
    InlineBase base{std::move(revisions), std::nullopt, link_from_attribute(attrs.find("hyperlink")), anchor_};
    if (ctx_.options.include_formatting) base.marks = item_marks(attrs);

    bool consumed = false;
    if (kind == "tab") {
      append(base, structured::TabInline{});
    } else if (kind == "text") {
      text_pieces(base, chars, length);
    } else {
      consumed = embed(kind, item, std::move(base), own);
    }
    if (!consumed) {
      for (const PackageOnlyInline& nested : own) convert(nested);
    }
    position_ += length;
  }

  void append(const InlineBase& base, structured::InlineKind content) {
    out_.push_back(Inline{{}, base.anchor, base.marks, base.link, base.revisions, std::move(content)});
  }

  // Cut where placed items stand inside the text (moved past a character whose two units a cut
  // would split), each piece charged before it is split at its tabs.
  void text_pieces(const InlineBase& base, std::string_view chars, uint64_t length) {
    const uint64_t end = position_ + length;
    uint64_t at = position_;
    bool cut = false;
    while (next_ < placed_.size() && first_position(next_) < end) {
      const qmd::Utf8Prefix prefix = qmd::utf8_prefix_of_units(chars, first_position(next_) - at);
      if (!piece(base, chars.substr(0, prefix.bytes))) return;
      chars.remove_prefix(prefix.bytes);
      at += prefix.units;
      cut = true;
      for (; next_ < placed_.size() && first_position(next_) <= at && first_position(next_) < end; ++next_) {
        convert(placed_[next_]);
      }
    }
    if (!chars.empty() || !cut) piece(base, chars);
  }

  // False once the budget is spent: the rest of the text is dropped.
  bool piece(const InlineBase& base, std::string_view chars) {
    if (ctx_.stopped || !ctx_.advance(0, chars.size() + kInlineEstimate)) return false;
    for (size_t tab = chars.find('\t');; tab = chars.find('\t')) {
      const std::string_view part = chars.substr(0, tab);
      if (!part.empty()) append(base, structured::TextInline{std::string(part)});
      if (tab == std::string_view::npos) break;
      append(base, structured::TabInline{});
      chars.remove_prefix(tab + 1);
    }
    return true;
  }

  // Whether the embed took the package-only items that lie inside it.
  bool embed(const std::string& kind, const crdt::ValueMap& item, InlineBase base,
             std::vector<PackageOnlyInline>& own) {
    static const crdt::ValueMap kNoPayload;
    const crdt::Value* payload_value = item.find("payload");
    const crdt::ValueMap& payload =
        payload_value != nullptr && payload_value->is_map() ? payload_value->as_map() : kNoPayload;
    std::optional<std::string> child_id;
    // A nested control left out by the depth bound still takes its ordinal, so the ids of its
    // siblings do not depend on how deep the content sits.
    if (kind == "sdt") child_id = source::child_control_id(control_id_, child_counter_++);
    // The content of a control is held inside its embed, so only this bound keeps a crafted
    // nesting from recursing on; what lies below it is left out without a word.
    if (depth_ >= kMaxNestingDepth) return false;
    Inline nested =
        export_embed(ctx_, state_, kind, payload, std::move(base), std::move(child_id), std::move(own), depth_ + 1);
    if (structured::alternative_if<structured::FieldInline>(nested.content) == nullptr &&
        structured::alternative_if<structured::ContentControlInline>(nested.content) == nullptr) {
      ctx_.advance(0, measured_size(ctx_, nested));
    }
    out_.push_back(std::move(nested));
    return true;
  }

  WalkContext& ctx_;
  StoryState& state_;
  const std::string& control_id_;
  const structured::Anchor anchor_;
  std::vector<PackageOnlyInline> placed_;
  size_t next_ = 0;
  uint64_t depth_;
  uint64_t position_ = 0;
  uint64_t child_counter_ = 0;
  std::vector<Inline> out_;
};

}  // namespace

structured::Inline export_inline_control(WalkContext& ctx, StoryState& state, const crdt::ValueMap& attributes,
                                         InlineBase base, std::string control_id,
                                         std::vector<PackageOnlyInline> own_items, uint64_t depth) {
  structured::ControlMetadata control = source::control_metadata_from_attributes(std::move(control_id), attributes);
  structured::Anchor anchor = state.current_anchor_override()
                                  ? *state.current_anchor_override()
                                  : structured::Anchor{structured::ControlAnchor{state.story_id, control.control_id}};
  if (present(attributes.find("value"))) {
    push_diagnostic(ctx, structured::DiagnosticCode::legacy_control_value, structured::DiagnosticSeverity::warning,
                    anchor,
                    "An authored value replaces this control's content when the document is saved; the export "
                    "shows its current content.");
  }

  // Sorted by first position through their indices, keeping equal positions in their order.
  std::vector<std::pair<uint32_t, size_t>> order;
  std::vector<PackageOnlyInline> unplaced;
  for (size_t i = 0; i < own_items.size(); ++i) {
    const auto& path = own_items[i].path;
    if (path && !path->empty()) {
      order.emplace_back(path->front(), i);
    } else {
      unplaced.push_back(std::move(own_items[i]));
    }
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PackageOnlyInline> placed;
  placed.reserve(order.size());
  for (const auto& [first, index] : order) placed.push_back(std::move(own_items[index]));

  ControlContentWalk walk(ctx, state, control.control_id, std::move(anchor), std::move(placed), depth);
  if (const crdt::Value* content = attributes.find("content"); content != nullptr && content->is_array()) {
    walk.walk(content->as_array());
  }
  std::vector<Inline> inlines = walk.finish(unplaced);
  return Inline{{},
                std::move(base.anchor),
                std::move(base.marks),
                std::move(base.link),
                std::move(base.revisions),
                structured::ContentControlInline{std::move(control), std::move(inlines)}};
}

}  // namespace qmd::structured_export
