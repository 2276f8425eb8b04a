// Rewriting the whole text of one body paragraph found by its identity, keeping its properties
// and its run's formatting. Everything is prepared first and swapped in at the end, so a refused
// edit (or one that runs out of memory) leaves the document exactly as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_edit/edit_origin.hpp"
#include "docx_edit/story_replace.hpp"
#include "docx_document/engine_error.hpp"
#include "docx_document/opened_document.hpp"

namespace qmd::document {

struct EditResult {
  std::vector<std::string> new_para_ids;  // this edit creates no paragraph
  std::vector<std::string> revision_ids;  // nor any revision mark
  edit::StoryPosition start;
  edit::StoryPosition end;
};

// The paragraph of the body (table cells and block content controls included) whose identity
// is `para_id`, byte for byte, gets `text` as its only run, with the old run's formatting; an
// empty text leaves it without runs. Its section copies follow, its identity leaves the
// synthetic-identity table, and it joins the document's changed paragraphs.
Result<EditResult, EngineError> open_for_replace_text(OpenedDocument& document, std::string_view para_id,
                                                      std::string_view text, edit::EditOrigin origin);

}  // namespace qmd::document
