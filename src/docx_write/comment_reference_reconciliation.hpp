// Before stories are written, the comment reference runs that would become surplus are taken
// out of the save's copy of the model: the paragraph writer adds a reference after every range
// end of a paragraph it rewrites, and paragraphs kept from the source keep theirs, so without
// this a comment could end up with two references.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "docx_model/story_content.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "docx_write/save_request.hpp"

namespace qmd::docx {

inline constexpr std::string_view kFootnotesPart = "word/footnotes.xml";
inline constexpr std::string_view kEndnotesPart = "word/endnotes.xml";

// What the reconciliation knows of one paragraph. Ids are the bit patterns of the numbers,
// with a negative zero stored as zero.
struct ParagraphCommentRefs {
  std::vector<uint64_t> range_end_ids;
  std::vector<uint64_t> reference_ids;
  std::optional<std::string> para_id;
  size_t story = 0;
  size_t block = 0;
  bool nested = false;
};

// The ids of the comment references reached inside one inline item, in walk order.
void collect_inline_comment_references(const InlineNode& item, std::vector<uint64_t>& ids);

// One record per paragraph of the block, nested ones included, in document order.
void collect_comment_references(const BlockContent& block, size_t story, size_t block_index, bool nested,
                                std::vector<ParagraphCommentRefs>& out);

size_t count_paragraphs(const BlockContent& block);

// Removes the references of the request's stories that another reference or the paragraph
// writer makes surplus, and the runs left empty by that. `repaired_parts` names the parts
// whose source bytes the save keeps with restamped identities; `changed` is the selection's
// set of changed paragraph identities, when the save has one (the header, footer and note parts
// are then kept as they are). Blocks without a removal are
// left shared with the document's model.
void reconcile_comment_references(SaveRequest& request, const RelationshipIndex& relationships,
                                  const OutputPartTable& table,
                                  const std::set<std::string, std::less<>>& repaired_parts,
                                  const ChangedParaIdSet* changed);

// The source-paragraph road's reconciliation: only the body's top-level paragraphs at
// `body_indexes` are rewritten; every other story keeps its paragraphs.
void reconcile_source_paragraph_references(SaveRequest& request, std::set<uint64_t> body_indexes);

}  // namespace qmd::docx
