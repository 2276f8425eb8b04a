// The paragraph painter as shape text bodies, text boxes and table cells reach it: through one
// replaceable entry, so that the placement of their paragraphs can be watched apart from what
// paragraphs draw.
#pragma once

#include "display_builder/paragraph_painting.hpp"

namespace qmd::display_builder {

using ParagraphPainter = decltype(&paint_paragraph_fragment);

// `paint_paragraph_fragment` unless a test put another painter in its place.
ParagraphPainter& body_paragraph_painter();

}  // namespace qmd::display_builder
