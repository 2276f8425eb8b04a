// Shapes, groups and text boxes placed on a page, and drawings anchored in header and footer
// stories.
#pragma once

#include <span>
#include <vector>

#include "build_input/drawing_blocks.hpp"
#include "build_input/page_records.hpp"
#include "build_input/typeset_lines.hpp"
#include "display_builder/page_paint_context.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

// The shape with its children and its text body; no failure.
void paint_shape(std::vector<display::Primitive>& primitives, const build_input::ShapeFragmentIn& fragment,
                 const build_input::ShapeBlockIn& block, const PagePaintContext& context);

// The box's fill and outline, then its paragraphs with the measures given (a paragraph without a
// measure is skipped).
void paint_text_box(std::vector<display::Primitive>& primitives, const build_input::TextBoxFragmentIn& fragment,
                    const build_input::TextBoxBlockIn& block,
                    std::span<const build_input::ParagraphExtentIn> inner_measures, const PagePaintContext& context);

// A shape of a header or footer story, placed by its anchor against `page` at the story's
// current y.
void place_anchored_drawing(std::vector<display::Primitive>& primitives, const build_input::ShapeBlockIn& block,
                            const PagePaintContext& context, const build_input::PageIn& page, double width,
                            double height, double current_y);

}  // namespace qmd::display_builder
