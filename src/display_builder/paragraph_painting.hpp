// The paragraph painter: one placed paragraph fragment (its lines fromLine up to toLine) drawn
// into the page's primitive list.
#pragma once

#include <vector>

#include "build_input/page_records.hpp"
#include "build_input/paragraph_block.hpp"
#include "build_input/paragraph_parts.hpp"
#include "build_input/typeset_lines.hpp"
#include "display_builder/page_paint_context.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

// The border sets are those of the paragraph painted before and of the one after, each null when
// that neighbour is not a paragraph with borders; only the body's page loop passes them.
void paint_paragraph_fragment(std::vector<display::Primitive>& primitives,
                              const build_input::ParagraphFragmentIn& fragment,
                              const build_input::ParagraphBlockIn& block,
                              const build_input::ParagraphExtentIn& measure, const PagePaintContext& context,
                              const build_input::ParaBordersIn* previous_borders, double origin_x, double origin_y,
                              const build_input::ParaBordersIn* next_borders, bool stamp_line_range);

}  // namespace qmd::display_builder
