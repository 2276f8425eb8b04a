// The items of one run's content (text, tabs, breaks, symbols, references, field characters
// and instructions, hyphens), read from the children of a w:r. Drawings stay opaque
// placeholders here; the run-with-drawings reader puts what the drawing reader gives in their
// place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx_model/run.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// One item per child element it knows, in document order; other elements are skipped with
// their content. Never fails.
RunContentList read_run_content(const xml::XmlChildren& children);

// A w:br with these w:type and w:clear values: each kept only when it is one the break knows.
BreakItem break_item(std::optional<std::string_view> type, std::optional<std::string_view> clear);

// The w:val of the children named `local` (any prefix), in order, at most `limit` of them, each
// cut to 255 characters; collection stops at the first such child without a w:val.
std::vector<std::string> collect_child_values(const xml::XmlChildren& children, std::string_view local,
                                              size_t limit);

// True when one of the element's children is, or holds at any depth, a w:drawing, w:pict or
// w:object (by local name).
bool holds_drawing(const xml::XmlElement& alternate_content);

}  // namespace qmd::docx
