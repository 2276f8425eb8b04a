// The main part after text replacements, patched where the edited paragraphs lie in its source
// bytes and nowhere else. The source element of each edited paragraph is found by its identity
// among the part's body paragraphs (those inside no other paragraph and no alternate content,
// which the body's paragraphs never are), so text boxes, fallbacks and whatever else the readers
// leave out are never counted, located or touched. Inside the element only the run's text
// changes: the start tag, the paragraph properties, the run's start tag and properties and every
// empty marker beside the run keep their bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/story_content.hpp"
#include "docx_read/paragraph_identity.hpp"

namespace qmd::docx {

struct EditedParagraph {
  const Paragraph* paragraph = nullptr;  // as the edit left it, with its identity
  // The identity its source element carries: its own, or, for a paragraph the opening gave a
  // fresh identity because its source one repeated, that source one.
  std::string_view source_id;
  // Its place among the body's paragraphs in document order (table cells and block content
  // controls included), for an identity that does not address one source element alone.
  uint64_t ordinal = 0;
};

// Why a patch cannot be made; nothing is written then.
struct EditPatchRefusal {
  std::string reason;
};

// `text` is the main part as UTF-8; `body_paragraphs` the number of paragraphs the body holds.
// An edited paragraph is found by its source identity when exactly one body paragraph of the
// part carries it, else by its ordinal when the part holds as many body paragraphs as the model,
// the one found carrying the same identity. Refused when one is found neither way, when its
// element holds anything but properties, one run of text and empty markers, or when two edits
// name one element.
Result<std::string, EditPatchRefusal> patch_edited_paragraphs(std::string_view text,
                                                              std::span<const EditedParagraph> edits,
                                                              uint64_t body_paragraphs);

// The same patch as the replacements of the edited elements' spans, for a caller that writes the
// part without gathering it into one buffer (see patched_spans).
Result<std::vector<TextInsertion>, EditPatchRefusal> edited_paragraph_insertions(
    std::string_view text, std::span<const EditedParagraph> edits, uint64_t body_paragraphs);

// The patched part as consecutive views into `text` and into the insertions' texts (which must
// neither move nor go before the views do); refused when two insertions overlap.
Result<std::vector<std::string_view>, EditPatchRefusal> patched_spans(std::string_view text,
                                                                      const std::vector<TextInsertion>& insertions);

}  // namespace qmd::docx
