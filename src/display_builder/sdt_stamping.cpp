#include "display_builder/sdt_stamping.hpp"

#include <variant>

namespace qmd::display_builder {

void apply_sdt_groups(std::vector<display::Primitive>& primitives, size_t first,
                      std::span<const build_input::SdtGroupIn> groups) {
  if (groups.empty()) return;
  const display::SdtAttrs innermost = sdt_attrs_from_group(groups.back(), groups.size());
  const std::vector<display::SdtAttrs> path = sdt_path_from_groups(groups);
  for (size_t i = first; i < primitives.size(); ++i) {
    display::Primitive& p = primitives[i];
    if (std::holds_alternative<display::OutOfLine<display::LinePrimitive>>(p.kind)) continue;
    if (const display::PrimitiveMetadata* whole = p.metadata.whole(); whole && whole->sdt) continue;
    display::PrimitiveMetadata m = p.metadata.value();
    m.sdt = innermost;
    m.sdtPath = path;
    p.metadata = display::HeldMetadata(std::move(m));
  }
}

}  // namespace qmd::display_builder
