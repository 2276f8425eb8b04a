// The two instruments that tell whether the paragraphs of a story can be patched one by one in
// its source text: a lexical index of the w:p elements of the text by their w14:paraId, and a
// census of the w:p elements the writers would produce for the model's blocks. The patch is
// safe only when both agree paragraph for paragraph.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_model/story_content.hpp"
#include "docx_write/save_request.hpp"

namespace qmd::docx {

struct ParagraphSpanIndex {
  // The ranges of the w:p elements carrying each identity, raw as written, in the order the
  // elements end (so an inner paragraph comes before the one around it). Ordered, so that
  // crafted identities cannot buy hash collisions.
  std::map<std::string, std::vector<std::pair<size_t, size_t>>, std::less<>> spans;
  uint64_t paragraph_count = 0;  // w:p start and empty-element tags
};

// Nothing when the text cannot be scanned: an unterminated comment, CDATA section or tag, an
// end tag "</w:p>" with no paragraph open, or a paragraph still open at the end.
std::optional<ParagraphSpanIndex> scan_paragraph_spans(std::string_view text);

// The w:p start and empty-element tags of the text, nesting unexamined.
std::optional<uint64_t> count_paragraph_start_tags(std::string_view text);

struct ParagraphCensus {
  const ChangedParaIdSet* changed_ids = nullptr;  // borrowed from the save
  // A copy of every model paragraph carrying a changed identity, in walk order.
  std::map<std::string, std::vector<Paragraph>, std::less<>> paragraphs;
  uint64_t paragraph_count = 0;
  bool refused = false;  // a drawing the patch cannot carry
};

// False when a stored fragment fails its check or cannot be counted, a chart has no drawing, or
// the blocks nest deeper than any opened document does.
bool census_blocks(ParagraphCensus& census, const std::vector<BlockContent>& blocks);

}  // namespace qmd::docx
