// Contextual spacing, applied to the measured blocks before pagination: of two neighbouring
// paragraphs of one style, each that asks for it loses the space on the side facing the other
// (the first its space after, the second its space before). An empty paragraph directly before
// a table in the flow is compared with the first paragraph inside the table, which keeps its own
// space before. Only `spacing.before` and `spacing.after` of paragraphs that have a spacing record
// are written; nothing is added.
#pragma once

#include <span>
#include <vector>

#include "layout_input/layout_envelope.hpp"

namespace qmd::pagination {

// A style key: the effective style when given and not empty, else the style; none without
// attributes or when both are empty. Two paragraphs without a style share the key none.
const std::string* paragraph_style_key(const layout::ParagraphBlock& paragraph);

// Block `a` directly before block `b`.
void contextual_spacing_pair(layout::LayoutBlock& a, layout::LayoutBlock& b);
// Every adjacent pair of the list, then the lists of every table cell, at any depth. Nested
// lists are walked with a stack of their own, never by recursion.
void contextual_spacing_blocks(std::span<layout::LayoutBlock> blocks);
// The same over the measured blocks of an envelope.
void contextual_spacing_measured(std::vector<layout::MeasuredBlock>& measured);

}  // namespace qmd::pagination
