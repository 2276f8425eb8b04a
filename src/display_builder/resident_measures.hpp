// The measured blocks of the builder's input made straight from the resident records where that
// is plainly the same as writing them into a JSON value, normalising its numbers and reading them
// back: the paragraphs and tables of text with their measures, and image measures, which are most
// of a layout's records. Anything else takes the road through the value, one measured block at
// a time, so a refusal is the same one with the same words.
#pragma once

#include <vector>

#include "base/result.hpp"
#include "build_input/measured_blocks.hpp"
#include "json/json_error.hpp"
#include "layout_input/layout_envelope.hpp"

namespace qmd::display_builder {

// The block as the value's road reads it, or false when that road is taken for it: a paragraph
// of text runs and line breaks, a table of such cells, a picture, a break; what they hold that the builder
// reads as records of its own (borders, tab stops, revisions, content controls, underlines,
// hyperlinks, a floating position, a picture's looks, crop, effects and outline) and a number that reads otherwise as an integer send the
// block the value's way.
bool block_from_record(const layout::LayoutBlock& block, build_input::BlockIn& out);

// The measure as the value's road reads it, or false when that road is taken for it: a number
// that is not finite where the reader needs one, or a line that lists advances or slices.
bool measure_from_record(const layout::BlockExtent& extent, build_input::MeasureIn& out);

// The measured blocks as the value's road reads them, the first refusal included.
Result<std::vector<build_input::MeasuredBlockIn>, json::ReadError> measured_blocks_from_records(
    const std::vector<layout::MeasuredBlock>& measured);

}  // namespace qmd::display_builder
