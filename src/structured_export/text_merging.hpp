// Joining text inlines that a reader could not tell apart, so that the export holds one text
// inline per stretch of equally formatted, equally tracked text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// For a list whose records are written over again and again: each call keeps the room of the
// strings and lists it writes over.
// A text range of one paragraph, written over what `out` holds.
void write_range(structured::Anchor& out, const std::string& story, const std::string& para_id, uint32_t start,
                 uint32_t end, structured::RangeView view);
// A text inline's fields past its anchor (a tab's without `text`), written over `slot`'s; with
// `take`, the link and revisions are taken from the caller's.
void write_text_inline(structured::Inline& slot, const std::vector<structured::FormattingMark>* marks,
                       json::Boxed<structured::Link>& link, std::vector<structured::Revision>& revisions, bool take,
                       std::optional<std::string_view> text);

}  // namespace qmd::structured_export
