// The paragraph identities a package already uses, and the marking of paragraphs that repeat
// an identity met earlier in the open.
#pragma once

#include <string_view>
#include <vector>

#include "docx_model/story_content.hpp"
#include "opc/package_entry.hpp"
#include "docx_read/paragraph_identity.hpp"

namespace qmd::docx {

// Every valid paraId and paraIdParent value of one XML text, whatever the prefix. The text is
// only tokenized, never built into a tree, so it costs no budget; the walk stops at a DOCTYPE
// or at the first malformed tag and keeps what it found before.
UsedParaIds collect_xml_para_ids(std::string_view xml);

// The union over every entry whose name ends in ".xml", in any case.
UsedParaIds collect_para_ids(const std::vector<opc::PackageEntry>& entries);

// Marks repeatedParaId on each paragraph (at any depth) whose valid identity is already in
// `seen`, and adds the others' to it. Only the records on the way to a marked paragraph are
// copied; blocks shared elsewhere stay as they were.
void flag_duplicate_para_ids(std::vector<BlockContent>& blocks, UsedParaIds& seen);

}  // namespace qmd::docx
