#include "structured_export/embed_export.hpp"

namespace qmd::structured_export {

structured::Inline export_embed(WalkContext&, StoryState&, std::string_view kind, const crdt::ValueMap&,
                                InlineBase base, std::optional<std::string>, std::vector<PackageOnlyInline>,
                                uint64_t) {
  return structured::Inline{{}, std::move(base.anchor), std::move(base.marks), std::move(base.link),
                            std::move(base.revisions), structured::UnsupportedInline{std::string(kind), std::nullopt}};
}

}  // namespace qmd::structured_export
