// Hyperlinks name their external target in the model ("href"), while the package keeps it in a
// relationship of the story's relationships part. Before stories are written, every hyperlink's
// relationship id is settled: kept when it already names a read relationship with that target,
// pointed at an existing external hyperlink relationship with the target, or given a new one.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "docx_write/save_request.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

inline constexpr std::string_view kHyperlinkRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// The five predefined entities and decimal or lower-case-x hexadecimal character references of
// Unicode scalar values decoded; any other reference is kept as written, and an "&" without a
// later ";" ends the decoding.
std::string decode_xml_references(std::string_view text);

// Over the body, the notes and the internal headers and footers. Only hyperlinks standing
// directly in a paragraph (of the story, its tables and block controls) are settled; one with
// an anchor is left alone. Fails only on a header or footer target that does not resolve, a
// relationships part that is not UTF-8, or relationship ids used up.
Status<opc::PackageError> assign_hyperlink_relationships(SaveRequest& request, const RelationshipIndex& relationships,
                                                         OutputPartTable& table);

}  // namespace qmd::docx
