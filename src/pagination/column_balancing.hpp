// Balancing the columns of a short multi-column section: when the section's content fits on the
// rest of the current page, the region's bottom is lowered so that the columns run about equally
// long, each ending where a column may legally end. The page flow then fills the columns as usual.
#pragma once

#include <cstddef>
#include <vector>

#include "layout_input/layout_envelope.hpp"
#include "pagination/paginator.hpp"

namespace qmd::pagination {

// No runs, or one text run with no text. The page flow reads paragraphs by the same rule.
bool is_empty_paragraph(const layout::ParagraphBlock& paragraph);
// The paragraph's space before as its content adds it: none for an empty paragraph unless the
// caller marked it explicit. A value that is not a finite number counts as absent.
double paragraph_space_before(const layout::ParagraphBlock& paragraph);
double paragraph_space_after(const layout::ParagraphBlock& paragraph);
// A line's height in the flow: its float skip (when a finite number) and its line height, the
// latter taken as given.
double typeset_line_height(const layout::TypesetRow& line);

// Blocks [start, end) are the section; an end past the blocks counts as their count. Its only
// effect is a lowered bottom of the current region (the first page is opened when there is none).
// Spacing is added in full, without collapsing: the estimate errs long. A section holding a
// shape, a chart, a break or a block of an unknown measure is left unbalanced.
void balance_columns(const std::vector<layout::MeasuredBlock>& blocks, size_t start, size_t end,
                     Paginator& paginator);

}  // namespace qmd::pagination
