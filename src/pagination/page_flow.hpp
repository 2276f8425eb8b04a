// The page flow: every measured block, in input order, laid out on pages and columns. Paragraphs
// are cut between columns, kept whole or kept with the block after them; tables go through the
// table hooks; images, shapes, charts and text boxes stand in the flow or float where their anchor
// puts them; page, column and section breaks move the flow on. Its only output is what it leaves
// in the Paginator.
#pragma once

#include <vector>

#include "base/result.hpp"
#include "layout_input/layout_envelope.hpp"
#include "pagination/layout_failure.hpp"
#include "pagination/paginator.hpp"
#include "pagination/section_prescan.hpp"

namespace qmd::pagination {

// `current` is the first section's setup; it also stands in for a section the plan has none for.
// The first failure ends the flow; what was placed before it stays in the Paginator.
Result<Ok, LayoutFailure> flow_blocks(const std::vector<layout::MeasuredBlock>& blocks, const FlowPlan& plan,
                                      Paginator& paginator, const SectionSetup& current);

// The height a keep-with-next chain needs on one page: its paragraphs with their spacing and the
// first piece of the block after it.
double keep_chain_height(const std::vector<layout::MeasuredBlock>& blocks, const KeepChain& chain);
// Moves the chain to a new page when the current page holds content and the chain fits an empty
// column but not the rest of this one. A chain taller than a column stays.
void keep_with_next(const std::vector<layout::MeasuredBlock>& blocks, const KeepChain& chain, Paginator& paginator);

// The stacking order of an anchored object: -1 behind the text, else its relative height limited
// to the largest 32-bit signed value, 0 counting as 1.
double anchored_z_index(bool behind_doc, uint64_t relative_height);

}  // namespace qmd::pagination
