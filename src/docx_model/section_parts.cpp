/*
 * Builds and merges lists of header and footer references whose segments share immutable vectors.
 * The constructor turns a section's own references into one segment, and add_missing_from appends
 * segments of an earlier list for the types not yet shown. Size, copying out and equality all go
 * through for_each, which filters with Segment::shows. Everything depends on `shown_types` being
 * sorted and distinct. Merging reads what the earlier list shows at that moment, so inheritance
 * passes down a chain only when sections are merged from first to last.
 */
#include "docx_model/section_parts.hpp"

#include <algorithm>
#include <iterator>

namespace qmd::docx {


// `all` skips the search, which otherwise requires sorted types. std::less<> compares the
// string_view with the strings directly, without building a temporary string.
bool StoryReferenceList::Segment::shows(std::string_view type) const {
  return all || std::binary_search(shown_types->begin(), shown_types->end(), type, std::less<>());
}

StoryReferenceList::StoryReferenceList(std::vector<StoryReference> own) {
  // Adding no segment for empty input keeps the rule that each segment shows at least one type.
  if (own.empty()) return;
  std::vector<std::string> types;
  types.reserve(own.size());
  // The types are copied out first because `own` is moved away below.
  for (const StoryReference& r : own) types.push_back(r.type);
  // std::unique drops only adjacent repeats, so the sort must come first: default, first, default
  // becomes default, first. Both default references still stay in the list.
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  segments_.push_back(Segment{std::make_shared<const std::vector<StoryReference>>(std::move(own)),
                              std::make_shared<const std::vector<std::string>>(std::move(types)), true});
}

size_t StoryReferenceList::size() const {
  size_t n = 0;
  // Counts only the references that are shown, so the cost grows with the hidden ones too; empty()
  // pays the same.
  for_each([&](const StoryReference&) { ++n; });
  return n;
}

std::vector<StoryReference> StoryReferenceList::to_vector() const {
  std::vector<StoryReference> out;
  for_each([&](const StoryReference& r) { out.push_back(r); });
  return out;
}

bool StoryReferenceList::add_missing_from(const StoryReferenceList& previous) {
  // The types this list shows are the union of its segments' shown types:
  // segments show disjoint types, and each shows at least one.
  const size_t own_segments = segments_.size();
  // Gathers the shown types in sorted order, as set_difference needs. A separate `merged` is used
  // because std::merge must not write over its inputs.
  std::vector<std::string> present;
  for (const Segment& s : segments_) {
    std::vector<std::string> merged;
    std::merge(present.begin(), present.end(), s.shown_types->begin(), s.shown_types->end(),
               std::back_inserter(merged));
    present = std::move(merged);
  }
  // `present` need not grow in this loop, since the segments of `previous` show disjoint types.
  // Passing the list itself adds nothing, as no type is missing and no push_back happens during
  // the walk.
  for (const Segment& p : previous.segments_) {
    std::vector<std::string> missing;
    std::set_difference(p.shown_types->begin(), p.shown_types->end(), present.begin(), present.end(),
                        std::back_inserter(missing));
    if (missing.empty()) continue;
    // The comparison is with what `p` shows, not with all of its references, so the copied segment
    // may itself have `all` false.
    if (missing.size() == p.shown_types->size()) {
      segments_.push_back(p);  // nothing of it is hidden: share it whole
    } else {
      // Example: this list shows default, and `p` shows default and first. Only first is missing,
      // so the new segment shares both references but shows one.
      segments_.push_back(Segment{p.refs, std::make_shared<const std::vector<std::string>>(std::move(missing)), false});
    }
  }
  return segments_.size() != own_segments;
}

// Compares the shown references in order, so lists divided into segments differently can still be
// equal.
bool operator==(const StoryReferenceList& a, const StoryReferenceList& b) { return a.to_vector() == b.to_vector(); }

}  // namespace qmd::docx
