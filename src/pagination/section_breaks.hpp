// The step of the page flow at a section break block: it ends the current section and starts the
// next on the same page, in the next column, on the next page or on the next even or odd page;
// installs the new section's page size, margins and columns; keeps page-number restarts on their
// parity; and balances the new section's columns. The break block itself yields no fragment.
//
// Page numbers stay physical (fillers count): a restart acts only through the parity of its
// start, which is that number's lowest bit whatever its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "layout_input/layout_envelope.hpp"
#include "pagination/layout_failure.hpp"
#include "pagination/paginator.hpp"
#include "pagination/section_prescan.hpp"

namespace qmd::pagination {

// Widths and heights compared after rounding each to the nearest whole pixel, halves up; zero,
// infinities and NaN are compared as they are (NaN is never the same).
bool same_page_size(const Size& a, const Size& b);

// Balances section `section` (whose setup is `setup`) from block `start` to the block that ends
// it, unless it has one column or the break that ends it moves to the next column (that section
// runs on into the next one's columns). The flow calls it for the first section before any block.
void balance_section_columns(const std::vector<layout::MeasuredBlock>& blocks, const FlowPlan& plan,
                             const SectionSetup& setup, uint64_t section, size_t start, Paginator& paginator);

// Block `block_index` ends section `section_index`; `current` stands in for a section the plan
// has no setup for. The index of the section begun, or the failure of a page setup that leaves
// no content area.
Result<uint64_t, LayoutFailure> flow_section_break(size_t block_index, const FlowPlan& plan, Paginator& paginator,
                                                   const std::vector<layout::MeasuredBlock>& blocks,
                                                   const SectionSetup& current, uint64_t section_index);

}  // namespace qmd::pagination
