// Joining text inlines that a reader could not tell apart, so that the export holds one text
// inline per stretch of equally formatted, equally tracked text.
#pragma once

#include <string_view>
#include <vector>

#include "structured/content.hpp"

namespace qmd::structured_export {

// One pass; ids are not looked at (they are given later).
std::vector<structured::Inline> merge_adjacent_text(std::vector<structured::Inline> inlines);

// Joins a text anchored at `anchor` onto `last`, a text inline, as the merge would join an inline
// of that text and anchor: when the anchor follows on from `last`'s. The marks, link and
// revisions are the caller's to compare. False, with `last` unchanged, when it does not follow.
bool join_text(structured::Inline& last, std::string_view text, const structured::Anchor& anchor);

}  // namespace qmd::structured_export
