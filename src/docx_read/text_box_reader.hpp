// The text boxes of a paragraph's runs: a DrawingML shape whose wps:txbx holds WordprocessingML
// blocks. The drawing reader gives nothing for them; once the paragraph has been read, each
// one's blocks are read one nesting level deeper and its shape, holding them, is appended to
// the run that holds the drawing.
#pragma once

#include <cstdint>
#include <optional>

#include "base/result.hpp"
#include "docx_model/drawing_shape.hpp"
#include "docx_model/story_content.hpp"
#include "docx_read/block_content_reader.hpp"
#include "docx_read/inline_content_reader.hpp"
#include "opc/package_error.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// The body properties of a text box's wps:bodyPr; none when it sets nothing.
std::optional<ShapeTextBodyProperties> read_text_box_body_properties(const xml::XmlElement& body);

// Reads the text box of one w:drawing of `paragraph`'s run `holder` (noted while the paragraph
// was read at `depth`) and appends its shape to that run. A drawing that is no text box changes
// nothing. Fails with the errors of the text box's blocks, which leave the paragraph as it was.
Status<opc::PackageError> read_shape_body(const StoryReadContext& ctx, Paragraph& paragraph,
                                          const xml::XmlElement& drawing, const DrawingRun& holder,
                                          uint64_t depth);

// Every text box of the runs noted while `paragraph` was read at `depth`, in document order:
// the w:drawing children of each run and those of the first mc:Choice (else the first
// mc:Fallback) of each of its mc:AlternateContent children.
Status<opc::PackageError> read_text_boxes(const StoryReadContext& ctx, Paragraph& paragraph,
                                          const DrawingRuns& runs, uint64_t depth);

}  // namespace qmd::docx
