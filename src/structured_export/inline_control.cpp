#include "structured_export/inline_control.hpp"

namespace qmd::structured_export {

structured::Inline export_inline_control(WalkContext&, StoryState&, const crdt::ValueMap&, InlineBase base,
                                         std::string, std::vector<PackageOnlyInline>, uint64_t) {
  return structured::Inline{{}, std::move(base.anchor), std::move(base.marks), std::move(base.link),
                            std::move(base.revisions), structured::UnsupportedInline{"w:sdt", std::nullopt}};
}

}  // namespace qmd::structured_export
