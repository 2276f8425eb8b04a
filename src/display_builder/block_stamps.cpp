/*
 * Copies a block's id and its surrounding content control groups into a primitive's metadata; the
 * group functions build on one another, from one group to the chain to the stamped metadata.
 */
#include "display_builder/block_stamps.hpp"

namespace qmd::display_builder {

void set_block_identity(display::PrimitiveMetadata& metadata, const json::Value& id) {
  // At most one of the two fields is written and the other is not cleared, so metadata that
  // already holds an identity keeps the field not chosen here.
  switch (id.kind()) {
    case json::Value::Kind::unsigned_integer:
      metadata.blockId = display::DisplayNumber::from_unsigned(id.as_u64());
      break;
    case json::Value::Kind::signed_integer: metadata.blockId = display::DisplayNumber::from_signed(id.as_i64()); break;
    case json::Value::Kind::floating: metadata.blockId = display::DisplayNumber::from_double(id.as_f64_exact()); break;
    case json::Value::Kind::string: metadata.blockKey = id.as_string(); break;
    default: break;
  }
}

display::SdtAttrs sdt_attrs_from_group(const build_input::SdtGroupIn& group, uint64_t depth) {
  display::SdtAttrs attrs;
  attrs.groupId = group.id;
  attrs.sdtType = group.sdt_type;
  attrs.depth = depth;
  attrs.tag = group.tag;
  attrs.alias = group.alias;
  attrs.lock = group.lock;
  attrs.checked = group.checked;
  attrs.bound = group.bound;
  attrs.repeatingItem = group.repeating_item;
  return attrs;
}

std::vector<display::SdtAttrs> sdt_path_from_groups(std::span<const build_input::SdtGroupIn> groups) {
  std::vector<display::SdtAttrs> path;
  path.reserve(groups.size());
  // The index counts from 0 and depth from 1, so three groups get depths 1, 2 and 3.
  for (size_t i = 0; i < groups.size(); ++i) path.push_back(sdt_attrs_from_group(groups[i], i + 1));
  return path;
}

void set_sdt_groups(display::PrimitiveMetadata& metadata, std::span<const build_input::SdtGroupIn> groups) {
  // This return also guards back() below, which needs a non-empty path.
  if (groups.empty()) return;
  metadata.sdtPath = sdt_path_from_groups(groups);
  metadata.sdt = metadata.sdtPath.back();
}

}  // namespace qmd::display_builder
