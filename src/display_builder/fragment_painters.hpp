// The painters of the placed fragments other than paragraphs and pictures: tables here, text boxes
// and shapes in shape_painting.hpp, charts in chart_painting.hpp. Each appends to the page's
// primitive list and does not fail.
#pragma once

#include <vector>

#include "build_input/chart_records.hpp"
#include "build_input/drawing_blocks.hpp"
#include "build_input/page_records.hpp"
#include "build_input/table_records.hpp"
#include "build_input/typeset_lines.hpp"
#include "display_builder/chart_painting.hpp"
#include "display_builder/page_paint_context.hpp"
#include "display_builder/shape_painting.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

// The rows rowStart up to, not including, rowEnd.
void paint_table_fragment(std::vector<display::Primitive>& primitives, const build_input::TableFragmentIn& fragment,
                          const build_input::TableBlockIn& block, const build_input::TableExtentIn& measure,
                          const PagePaintContext& context);

}  // namespace qmd::display_builder
