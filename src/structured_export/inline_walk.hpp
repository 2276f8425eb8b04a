// The inline walk: one paragraph's items turned into inlines under the export's revision view,
// with the package-only items put back where they stood and anchors in UTF-16 offsets of the
// paragraph's text in the view each item belongs to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "crdt/value.hpp"
#include "docx_edit/story_content.hpp"
#include "json/boxed.hpp"
#include "structured/content.hpp"
#include "structured_export/story_projection.hpp"
#include "structured_export/story_state.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::structured_export {

// What every inline made for one item shares.
struct InlineBase {
  std::vector<structured::Revision> revisions;
  std::optional<std::vector<structured::FormattingMark>> marks;  // none without formatting
  json::Boxed<structured::Link> link;
  structured::Anchor anchor;
};

// Appends the inlines of paragraph `paragraph_index` of the state's accepted projection, read
// from `items` (its own items, from its content start up to its mark). Into an empty `out` they
// come in the room of `spare` when given (a list a block let go of), and with no room to spare
// when `kept`: a block the result holds keeps its list to the end of the export, while one
// handed on at once is let go of before the next. With `elide_range_ids`, the ranges of its texts
// and tabs leave out the story's and paragraph's ids (see OwnRangeIds, record_sizes.hpp): for a
// block whose inline anchors nobody reads, measured knowing what they stand for.
void walk_paragraph_inlines(std::vector<structured::Inline>& out, WalkContext& ctx, StoryState& state,
                            uint64_t paragraph_index, std::span<const edit::StorySegment> items, uint64_t depth,
                            std::vector<structured::Inline>* spare = nullptr, bool kept = true,
                            bool elide_range_ids = false);

// A non-empty string is an href; a map needs a non-empty "href" text and may give a "tooltip".
json::Boxed<structured::Link> link_from_attribute(const crdt::Value* value);

// A break or an unsupported element of the package, as an inline anchored at `anchor`; none
// when the view leaves a tracked break out. Charged at its exact size.
std::optional<structured::Inline> project_package_only_item(WalkContext& ctx, const structured::Anchor& anchor,
                                                            const PackageOnlyInline& item);

// A field embed's map that marks a result spread over blocks: an "instruction" whose text is
// ASCII digits inside optional white space, with a "fieldResultBlocks" array. Story opening and
// the inline walk both number such fields per paragraph and must agree on which they are.
bool is_block_result_field(const crdt::ValueMap& embed);

enum class AnchorView : uint8_t { accepted, original, none };

// The text range over [start, end) of `paragraph`, in UTF-16 units of its text, as `view` reads it.
structured::Anchor paragraph_text_range(AnchorView view, const ParagraphProjection& paragraph, const StoryState& state,
                                        uint32_t start, uint32_t end);

// The same, the run of `start` looked for from `hint` on, which is left at the run of `end`: for
// ranges made in story order.
structured::Anchor text_range(AnchorView view, const ParagraphProjection& paragraph, const StoryState& state,
                              uint32_t start, uint32_t end, size_t& hint);
// The offset in the paragraph's visible text of story position `position`, the run looked for
// from `hint` on and left there.
uint32_t text_offset(const ParagraphProjection& paragraph, uint32_t position, size_t& hint);

// A text range over [start, end) in the view's paragraph, unless an override stands for it;
// `fallback()` when the view is none or has no paragraph, called only then: the paragraph's
// own anchor costs a lookup that most inlines never need.
template <class Fallback>
structured::Anchor inline_range_anchor(AnchorView view, const ParagraphProjection* paragraph, const StoryState& state,
                                       Fallback&& fallback, uint32_t start, uint32_t end) {
  if (const auto& override = state.current_anchor_override()) return *override;
  if (view == AnchorView::none || paragraph == nullptr) return fallback();
  return paragraph_text_range(view, *paragraph, state, start, end);
}

}  // namespace qmd::structured_export
