// The painters of the placed fragments other than paragraphs and pictures: tables, text boxes,
// shapes and charts. Each appends to the page's primitive list and does not fail.
#pragma once

#include <vector>

#include "build_input/chart_records.hpp"
#include "build_input/drawing_blocks.hpp"
#include "build_input/page_records.hpp"
#include "build_input/table_records.hpp"
#include "build_input/typeset_lines.hpp"
#include "display_builder/page_paint_context.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

// The rows rowStart up to, not including, rowEnd.
void paint_table_fragment(std::vector<display::Primitive>& primitives, const build_input::TableFragmentIn& fragment,
                          const build_input::TableBlockIn& block, const build_input::TableExtentIn& measure,
                          const PagePaintContext& context);

// `inner_measures` are the text box measure's, matched with the box's paragraphs by position.
void paint_text_box(std::vector<display::Primitive>& primitives, const build_input::TextBoxFragmentIn& fragment,
                    const build_input::TextBoxBlockIn& block,
                    const std::vector<build_input::ParagraphExtentIn>& inner_measures,
                    const PagePaintContext& context);

// A shape and, for a group, its members at every depth.
void paint_shape(std::vector<display::Primitive>& primitives, const build_input::ShapeFragmentIn& fragment,
                 const build_input::ShapeBlockIn& block, const PagePaintContext& context);

void paint_chart(std::vector<display::Primitive>& primitives, const build_input::ChartFragmentIn& fragment,
                 const build_input::ChartBlockIn& block);

}  // namespace qmd::display_builder
