#include "display_builder/sdt_stamping.hpp"

#include <variant>

namespace qmd::display_builder {

display::SdtAttrs sdt_attrs_from_group(const build_input::SdtGroupIn& group, uint64_t depth) {
  display::SdtAttrs out;
  out.groupId = group.id;
  out.sdtType = group.sdt_type;
  out.depth = depth;
  out.tag = group.tag;
  out.alias = group.alias;
  out.lock = group.lock;
  out.checked = group.checked;
  out.bound = group.bound;
  out.repeatingItem = group.repeating_item;
  return out;
}

std::vector<display::SdtAttrs> sdt_path_from_groups(std::span<const build_input::SdtGroupIn> groups) {
  std::vector<display::SdtAttrs> path;
  path.reserve(groups.size());
  for (size_t i = 0; i < groups.size(); ++i) path.push_back(sdt_attrs_from_group(groups[i], i + 1));
  return path;
}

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
