// The single entry of pagination: a layout input, read, turned into the pages of the layout
// result. It resolves the document's page defaults, applies contextual spacing, runs the section
// prescan and the keep-with-next pass, and lets the page flow place every block. It measures
// nothing: every height and width comes from the measured extents of the input.
#pragma once

#include <memory>
#include <vector>

#include "base/result.hpp"
#include "layout_input/layout_envelope.hpp"
#include "layout_input/layout_result.hpp"
#include "pagination/layout_failure.hpp"

namespace qmd::pagination {

// The pages, with the measured blocks their fragments refer to (every fragment's id is its
// block's, and a paragraph's shown runs are derived from its block when written), and the options
// they were laid out under, which the display list's input carries as given.
struct DocumentLayout {
  std::shared_ptr<const std::vector<layout::MeasuredBlock>> measured;
  layout::LayoutOptions options;
  layout::LayoutResult result;
};

// The document's margins: 96 px each without `margins`; top and bottom absolute; the header and
// footer distances, when not given, those of the top and bottom.
layout::PageMargins resolved_document_margins(const std::optional<layout::PageMargins>& margins);

// Takes the input whole; on failure nothing of it or of the pages made so far remains.
Result<DocumentLayout, LayoutFailure> layout_document(layout::Input input);

}  // namespace qmd::pagination
