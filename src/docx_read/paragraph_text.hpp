// Text services over read paragraphs: the plain text of a paragraph's content, and the
// template variables ({name} placeholders) of the main body.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "docx_model/story_content.hpp"

namespace qmd::docx {

// The text of a paragraph's content: text items of runs (also those of hyperlinks, of simple
// fields and of complex field results), tabs as U+0009, page breaks as U+000C and other breaks
// as U+000A. Bookmarks, content controls, equations, tracked changes and raw XML add nothing.
std::string paragraph_plain_text(const std::vector<ParagraphContentItem>& content);
// The same text appended to `out`, for callers that reuse one buffer.
void append_paragraph_plain_text(const std::vector<ParagraphContentItem>& content, std::string& out);

// The names written as "{name}" in the text (a letter or underscore, then letters, digits,
// '-', '.' and '_'), each once, in order of first appearance.
std::vector<std::string> template_variables_in_text(std::string_view text);

// The variables of the main body's top-level blocks: paragraphs and (nested) tables; block
// content controls and raw XML are not searched.
std::vector<std::string> collect_template_variables(const std::vector<BlockContent>& body);

// The variables of a table's cells, row by row.
std::vector<std::string> table_template_variables(const Table& table);

}  // namespace qmd::docx
