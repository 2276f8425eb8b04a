// Pictures held as image data URLs become media parts of their own before stories are written:
// each gets a new "word/media/image{n}.{ext}", an image relationship in its story's
// relationships part, and that relationship's id, so the drawing writer writes an ordinary
// embedded picture.
#pragma once

#include "base/result.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "docx_write/save_request.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// Over the body, the notes, and the internal headers and footers, in that order. Only pictures
// of runs standing in a paragraph, in tracked inline content or in table cells are reached; a
// picture that already has a relationship id is left alone. Blocks without such a picture stay
// shared with the document's model. Fails with the data URL errors or "no free media image
// number"; the request is then partly changed and must be dropped.
Status<opc::PackageError> embed_data_url_images(SaveRequest& request, const RelationshipIndex& relationships,
                                                OutputPartTable& table);

}  // namespace qmd::docx
