#include "structured_export/inline_walk.hpp"

namespace qmd::structured_export {

void walk_paragraph_inlines(std::vector<structured::Inline>&, WalkContext&, StoryState&, uint64_t,
                            std::span<const edit::StorySegment>, uint64_t) {}

std::optional<structured::Link> link_from_attribute(const crdt::Value*) { return std::nullopt; }

std::optional<structured::Inline> project_package_only_item(WalkContext&, const structured::Anchor&,
                                                            const PackageOnlyInline&) {
  return std::nullopt;
}

structured::Anchor inline_range_anchor(AnchorView, const ParagraphProjection*, const StoryState&,
                                       const structured::Anchor& fallback, uint32_t, uint32_t) {
  return fallback;
}

}  // namespace qmd::structured_export
