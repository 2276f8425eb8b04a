// The block-level content controls around a block, marked on every primitive drawn for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "build_input/paragraph_parts.hpp"
#include "display_list/content_control_records.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

display::SdtAttrs sdt_attrs_from_group(const build_input::SdtGroupIn& group, uint64_t depth);

// Outermost first, at depth 1.
std::vector<display::SdtAttrs> sdt_path_from_groups(std::span<const build_input::SdtGroupIn> groups);

// Marks the primitives from `first` to the end with the innermost group and the whole path. Lines
// are left alone, and so is a primitive that already has an innermost group: the painter of the
// innermost block stamps first and wins.
void apply_sdt_groups(std::vector<display::Primitive>& primitives, size_t first,
                      std::span<const build_input::SdtGroupIn> groups);

}  // namespace qmd::display_builder
