// Joining text inlines that a reader could not tell apart, so that the export holds one text
// inline per stretch of equally formatted, equally tracked text.
#pragma once

#include <vector>

#include "structured/content.hpp"

namespace qmd::structured_export {

// One pass; ids are not looked at (they are given later).
std::vector<structured::Inline> merge_adjacent_text(std::vector<structured::Inline> inlines);

}  // namespace qmd::structured_export
