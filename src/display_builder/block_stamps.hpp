// What a primitive carries of the block it was drawn for: the block's identity and the content
// controls around it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "build_input/paragraph_parts.hpp"
#include "display_list/content_control_records.hpp"
#include "display_list/primitive_metadata.hpp"
#include "json/value.hpp"

namespace qmd::display_builder {

// A number id becomes `blockId` (in the form it was read in), a text id `blockKey`; any other
// value sets neither.
void set_block_identity(display::PrimitiveMetadata& metadata, const json::Value& id);

// One group's attributes at the given depth (1 for the outermost group).
display::SdtAttrs sdt_attrs_from_group(const build_input::SdtGroupIn& group, uint64_t depth);

// Every group, outermost first, at depths 1, 2, ...
std::vector<display::SdtAttrs> sdt_path_from_groups(std::span<const build_input::SdtGroupIn> groups);

// `sdt` the innermost group at the depth of the whole chain, `sdtPath` the chain; no groups
// leave both as they are.
void set_sdt_groups(display::PrimitiveMetadata& metadata, std::span<const build_input::SdtGroupIn> groups);

}  // namespace qmd::display_builder
