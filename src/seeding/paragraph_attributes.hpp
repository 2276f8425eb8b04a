// What a paragraph has besides its content — style, numbering and list marker, formatting,
// default run formatting, the section it ends, paragraph-mark revisions, bookmarks and run
// boundaries — as the attributes of the pilcrow embed that ends it in a story.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "json/value.hpp"
#include "seeding/paragraph_formatting.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {

// The paragraph attribute map. `segments` are the paragraph's content as seeded and
// `segment_counts` how many of them each content item gave, for the bookmark offsets.
json::Object seed_paragraph_attributes(const json::Value& paragraph, const StyleContext& context,
                                       const std::vector<SeededSegment>& segments,
                                       const std::vector<uint32_t>& segment_counts,
                                       std::optional<json::Array> run_records);

// The entries of the map that a pilcrow keeps, renamed where the pilcrow names them otherwise,
// each stripped of null members.
json::Object pilcrow_attribute_entries(json::Object attributes);

}  // namespace qmd::seeding
