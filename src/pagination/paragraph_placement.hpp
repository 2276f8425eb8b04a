// Placing one paragraph: its lines, measured by the caller, go into fragments one column or page
// at a time. A paragraph kept whole moves on when it does not fit; widow and orphan control keep
// a single first or last line from standing alone; each fragment carries its line range and the
// document positions its lines cover (its shown runs are derived from the block when written).
#pragma once

#include "base/result.hpp"
#include "layout_input/layout_envelope.hpp"
#include "pagination/layout_failure.hpp"
#include "pagination/paginator.hpp"

namespace qmd::pagination {

// Whether the paragraph asks for widow and orphan control: unless its attributes say no. A
// paragraph of one line never uses it.
bool asks_widow_control(const layout::ParagraphBlock& paragraph);

// Fails only on a run of a kind the engine does not lay out, before anything is placed.
Result<Ok, LayoutFailure> layout_paragraph(const layout::ParagraphBlock& block, const layout::ParagraphExtent& measure,
                                           Paginator& paginator);

}  // namespace qmd::pagination
