/*
 * Writes the surrounding content controls into the metadata of primitives already in the list, so
 * it must run after a block's painting is finished.
 */
#include "display_builder/sdt_stamping.hpp"

#include <variant>

namespace qmd::display_builder {

void apply_sdt_groups(std::vector<display::Primitive>& primitives, size_t first,
                      std::span<const build_input::SdtGroupIn> groups) {
  if (groups.empty()) return;
  // The last group is the innermost, and its depth is the group count: 3 for three nested
  // controls.
  const display::SdtAttrs innermost = sdt_attrs_from_group(groups.back(), groups.size());
  const std::vector<display::SdtAttrs> path = sdt_path_from_groups(groups);
  // Entries before the given index belong to earlier painting and stay untouched.
  for (size_t i = first; i < primitives.size(); ++i) {
    display::Primitive& p = primitives[i];
    if (display::is_line(p)) continue;
    if (const display::PrimitiveMetadata* whole = p.metadata.whole(); whole && whole->sdt) continue;
    display::edit_metadata(p, [&](display::PrimitiveMetadata& m) {
      m.sdt = innermost;
      m.sdtPath = path;
    });
  }
}

}  // namespace qmd::display_builder
