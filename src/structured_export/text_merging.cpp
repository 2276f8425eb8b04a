/*
 * Joins neighbouring text inlines into one and fills existing inline slots in place. A merge needs
 * both a matching look and anchors that join, and it extends the earlier inline rather than
 * building a new one. The slot writers overwrite whatever a slot held before, reusing its storage
 * where the kind of value already matches; the anchor and the rest of the inline are written by
 * separate calls.
 */
#include "structured_export/text_merging.hpp"

#include <cstddef>
#include <utility>

namespace qmd::structured_export {
namespace {

using structured::Inline;
using structured::TextInline;
using structured::TextRange;

// Ranges must follow on from each other in one story and view; other anchors must be equal.
bool anchors_join(const structured::Anchor& last, const structured::Anchor& next) {
  if (const auto* a = std::get_if<TextRange>(&last)) {
    const auto* b = std::get_if<TextRange>(&next);
    return b != nullptr && a->story == b->story && a->view == b->view && a->end == b->start;
  }
  return last == next;
}

// Both texts, of the same marks, link and revisions.
bool same_looks(const Inline& last, const Inline& next) {
  return std::holds_alternative<TextInline>(last.content) && std::holds_alternative<TextInline>(next.content) &&
         last.marks == next.marks && last.link == next.link && last.revisions == next.revisions;
}

}  // namespace

// `last` must already hold text, or std::get throws once the anchors join. On false, nothing has
// changed. Ranges 0 to 5 and 5 to 9 of one paragraph become 0 to 9.
bool join_text(Inline& last, std::string_view text, const structured::Anchor& anchor) {
  if (!anchors_join(last.anchor, anchor)) return false;
  std::get<TextInline>(last.content).text += text;
  if (auto* range = std::get_if<TextRange>(&last.anchor)) range->end = std::get<TextRange>(anchor).end;
  return true;
}

void write_range(structured::Anchor& out, const std::string& story, const std::string& para_id, uint32_t start,
                 uint32_t end, structured::RangeView view) {
  auto* held = std::get_if<TextRange>(&out);
  TextRange& range = held != nullptr ? *held : out.emplace<TextRange>();
  range.story = story;
  range.start.para_id = para_id;
  range.start.offset = start;
  range.end.para_id = para_id;
  range.end.offset = end;
  range.view = view;
}

// With `take`, `link` and `revisions` are moved from, so the caller must not rely on their values
// afterwards. No `text` means a tab, while an empty one still makes a text inline.
void write_text_inline(Inline& slot, const std::vector<structured::FormattingMark>* marks,
                       json::Boxed<structured::Link>& link, std::vector<structured::Revision>& revisions, bool take,
                       std::optional<std::string_view> text) {
  slot.id.clear();
  if (marks == nullptr) {
    slot.marks.reset();
  } else if (slot.marks) {
    *slot.marks = *marks;
  } else {
    slot.marks.emplace(*marks);
  }
  if (take) {
    slot.link = std::move(link);
    slot.revisions = std::move(revisions);
  } else {
    slot.link = link;
    slot.revisions = revisions;
  }
  if (!text) {
    slot.content.emplace<structured::TabInline>();
  } else if (auto* kept = std::get_if<TextInline>(&slot.content)) {
    kept->text.assign(*text);
  } else {
    slot.content.emplace<TextInline>(TextInline{std::string(*text)});
  }
}

std::vector<Inline> merge_adjacent_text(std::vector<Inline> inlines) {
  // Merged in place: each inline that starts a new text is moved down to follow the last kept.
  size_t kept = 0;
  for (size_t i = 0; i < inlines.size(); ++i) {
    Inline& item = inlines[i];
    // The looks are compared first because both std::get calls need text on each side.
    if (kept > 0 && same_looks(inlines[kept - 1], item) &&
        join_text(inlines[kept - 1], std::get<TextInline>(item.content).text, item.anchor)) {
      continue;
    }
    // Skips moving an inline onto itself when nothing has been merged yet.
    if (kept != i) inlines[kept] = std::move(item);
    ++kept;
  }
  // What remains past `kept` is merged or moved-from.
  inlines.erase(inlines.begin() + static_cast<std::ptrdiff_t>(kept), inlines.end());
  return inlines;
}

}  // namespace qmd::structured_export
