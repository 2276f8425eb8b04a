// Text services over read paragraphs: the plain text of a paragraph's content, and the
// template variables ({name} placeholders) of the main body.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qmd::docx_parse {

// The names written as "{name}" in the text (a letter or underscore, then letters, digits,
// '-', '.' and '_'), each once, in order of first appearance.
std::vector<std::string> template_variables_in_text(std::string_view text);

}  // namespace qmd::docx_parse
