// The pictures of header watermarks before the headers are written: every picture watermark gets
// a relationship id that its header's own relationships part holds, made from the media part it
// names or from its data URL when it has none there yet.
#pragma once

#include "base/result.hpp"
#include "docx_model/notes_headers.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// Changes only the relationship ids of picture watermarks, in the save's own copy of the
// headers. A watermark whose id its header's relationships part already holds keeps it; else it
// takes the id of a relationship whose target is its media part, or a new one. Identical data
// URLs share one new media part. Footers are not visited: only headers draw watermarks. Fails
// on an unsafe header target, an invalid data URL, and when media image or relationship numbers
// run out.
Status<opc::PackageError> embed_watermark_pictures(HeaderFooterEntries& header_entries,
                                                   const RelationshipIndex& relationships, OutputPartTable& table);

}  // namespace qmd::docx
