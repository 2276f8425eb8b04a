// The header and footer parts the main part references, each read into a record, and the
// watermark of each header.
#pragma once

#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "opc/media.hpp"
#include "docx_model/notes_headers.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"
#include "docx_read/block_content_reader.hpp"
#include "opc/relationships.hpp"

namespace qmd::docx {

struct HeaderFooterParts {
  HeaderFooterEntries headers;  // keyed by the main part's relationship Id, in its order
  HeaderFooterEntries footers;
};

// Every internal header and footer relationship of `main_relationships` whose target names a
// package entry. `document_context` carries the members shared by every story of the open; the
// part name and relationships are each part's own. A part without a relationships part of its
// own resolves its pictures through the main part's. Fails on an unsafe target, a part's
// relationships or XML, the block readers' limits, or the text limit once repeated copies of a
// watermark picture pass it; a target naming no entry is skipped.
Result<HeaderFooterParts, opc::PackageError> read_header_footer_parts(const std::vector<opc::PackageEntry>& entries,
                                                                 std::string_view main_part,
                                                                 const opc::RelationshipMap& main_relationships,
                                                                 const opc::MediaTable& media,
                                                                 const StoryReadContext& document_context);

}  // namespace qmd::docx
