// The story source map completed twice from one seeding's map: with the story parts' controls
// read ahead (source::PartScansAhead) and with every part read by the map itself. The two must
// agree on everything the map's readers see.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "docx_source/story_sources.hpp"

namespace qmd::testing {

// The first field in which the two completed maps differ, or "" when none does.
inline std::string story_sources_two_ways_difference(const source::StorySourceMap& seeded,
                                                     const std::vector<opc::PackageEntry>& entries,
                                                     const std::vector<source::RawBlock>& extra_raw_blocks,
                                                     const std::map<source::ControlKey, uint64_t>& expected) {
  source::StorySourceMap own = seeded;
  source::StorySourceMap ahead = seeded;
  source::build_story_sources(own, entries, extra_raw_blocks, expected);
  const auto scans = source::PartScansAhead::start(entries);
  source::build_story_sources(ahead, entries, extra_raw_blocks, expected, scans.get());
  if (own.control_facts != ahead.control_facts) return "control_facts";
  if (own.conflicting_occurrences != ahead.conflicting_occurrences) return "conflicting_occurrences";
  if (own.extra_source_controls != ahead.extra_source_controls) return "extra_source_controls";
  if (own.extra_source_control_count != ahead.extra_source_control_count) return "extra_source_control_count";
  if (own.unreadable_control_source_count != ahead.unreadable_control_source_count)
    return "unreadable_control_source_count";
  if (own.raw_block_anchors != ahead.raw_block_anchors) return "raw_block_anchors";
  if (own.comment_anchors != ahead.comment_anchors) return "comment_anchors";
  if (own.part_relationships != ahead.part_relationships) return "part_relationships";
  if (own.control_sources.size() != ahead.control_sources.size()) return "control_sources";
  for (size_t i = 0; i < own.control_sources.size(); ++i) {
    const source::ControlSourceRecord& a = own.control_sources[i];
    const source::ControlSourceRecord& b = ahead.control_sources[i];
    if (a.raw_ordinal != b.raw_ordinal || a.has_parent != b.has_parent || a.parent_index != b.parent_index ||
        a.properties != b.properties || a.story_id != b.story_id || a.anchor != b.anchor || a.block != b.block)
      return "control_sources";
  }
  return "";
}

}  // namespace qmd::testing
