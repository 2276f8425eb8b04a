// The single reader of run formatting: one w:rPr element into a TextFormatting. It serves the
// document defaults, styles, table-style regions, paragraph marks and runs; the run reader adds
// the w14 text effects itself.
#pragma once

#include <optional>
#include <string_view>

#include "docx_model/text_formatting.hpp"
#include "docx_model/theme.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// No element gives no formatting, and so does an element that sets nothing (unless it holds a
// w:shd, which makes a present, possibly empty, record). `theme` (the document's, or the default
// theme standing in for a missing part) fills font names from theme font references; without it
// nothing is resolved. Never fails.
std::optional<TextFormatting> read_run_properties(const xml::XmlElement* rpr, const Theme* theme);

// The w:lang language-tag rule: trimmed, 1 to 63 characters, hyphen-separated subtags of 1 to 8
// ASCII letters or digits; the trimmed text is kept with its case.
std::optional<std::string> parse_language_tag(std::string_view text);

}  // namespace qmd::docx
