/*
 * Holds story references as segments, each pairing a shared, read-only vector of references with
 * the types that segment shows. A list starts with at most one segment built from its own
 * references and then takes missing types from a previous list by sharing that list's vectors.
 * Counting, copying out and comparing all go through for_each, so they agree on what the list
 * contains.
 */
#include "docx_parse/model/section_parts.hpp"

#include <algorithm>

namespace qmd::docx_parse {

namespace {

bool contains(const std::vector<std::string>& types, std::string_view type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

bool StoryReferenceList::Segment::shows(std::string_view type) const { return contains(shown_types, type); }

StoryReferenceList::StoryReferenceList(std::vector<StoryReference> own) {
  // An empty input leaves no segment at all, which keeps the rule that each segment shows at least
  // one type.
  if (own.empty()) return;
  Segment s;
  for (const StoryReference& r : own) {
    // Types are recorded once, but the references keep repeats: "a", "b", "a" gives two shown
    // types and three references. This has to run before `own` is moved away below.
    if (!contains(s.shown_types, r.type)) s.shown_types.push_back(r.type);
  }
  s.refs = std::make_shared<const std::vector<StoryReference>>(std::move(own));
  segments_.push_back(std::move(s));
}

size_t StoryReferenceList::size() const {
  size_t n = 0;
  for_each([&](const StoryReference&) { ++n; });
  return n;
}

std::vector<StoryReference> StoryReferenceList::to_vector() const {
  std::vector<StoryReference> out;
  for_each([&](const StoryReference& r) { out.push_back(r); });
  return out;
}

bool StoryReferenceList::add_missing_from(const StoryReferenceList& previous) {
  // The types this list shows are exactly the union of its segments' shown
  // types: segments show disjoint types, and each shows at least one.
  const size_t own_segments = segments_.size();
  std::vector<std::string> present;
  for (const Segment& s : segments_) present.insert(present.end(), s.shown_types.begin(), s.shown_types.end());
  for (const Segment& p : previous.segments_) {
    // The vector is shared whole and only the type list is narrowed. If this list shows "a" and
    // the previous segment shows "a" and "b", the new segment points at both references but shows
    // "b" alone.
    Segment taken{p.refs, {}};
    for (const std::string& t : p.shown_types) {
      if (!contains(present, t)) taken.shown_types.push_back(t);
    }
    if (!taken.shown_types.empty()) segments_.push_back(std::move(taken));
  }
  return segments_.size() != own_segments;
}

// Compares the references in order, not the segments, so lists divided differently can still be
// equal.
bool operator==(const StoryReferenceList& a, const StoryReferenceList& b) { return a.to_vector() == b.to_vector(); }

}  // namespace qmd::docx_parse
