// The text boxes of a paragraph's runs: a DrawingML shape whose wps:txbx holds WordprocessingML
// blocks. The drawing reader gives nothing for them; the inline reader marks them at the end of
// the runs that hold them, and once the paragraph has been read, each one's blocks are read one
// nesting level deeper and its shape, holding them, takes the place of its marks.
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

// Reads the text boxes marked while `paragraph` was read at `depth`, in reading order, each one's
// blocks one nesting level deeper, and puts each box's shape in place of every mark of it. A box
// whose run kept no mark (its content went with the field characters it held) goes to the run
// of the paragraph at its run's ordinal, else the paragraph's last run, else nowhere. Fails with
// the errors of the boxes' blocks, or with "fieldDepth" when the copies that fields keep of the
// boxes would hold more than a field may; the paragraph is then to be dropped.
Status<opc::PackageError> read_text_boxes(const StoryReadContext& ctx, Paragraph& paragraph,
                                          const TextBoxMarks& marks, uint64_t depth);

}  // namespace qmd::docx
