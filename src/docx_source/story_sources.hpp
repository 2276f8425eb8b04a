// Completes the story source map at the end of seeding: reads the parts that hold the stories,
// records their relationships and digests, locates raw XML blocks and comments in the parts'
// XML, and finds every content control there with the facts about its content.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "docx_source/story_source_map.hpp"
#include "opc/package_entry.hpp"
#include "opc/relationship.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::source {

// The text that pairs a control's w:sdtPr with the control the seeding stored: its XML as the
// open captured it, without the placeholder flag. No element gives the empty text.
std::string control_properties_key(const xml::XmlElement* sdt_properties);

// Enters one relationship of the part `part_path`: an external target as written, an internal
// one resolved against the part, left out when it does not resolve. A later id replaces an
// earlier one.
void add_part_relationship(PartRelationships& relationships, std::string_view part_path, opc::Relationship relationship);

// Never fails: a part that is missing or does not parse leaves only counters behind. Parts are
// matched by name without regard to ASCII case and parsed under the default limits with a budget
// of their own. `extra_raw_blocks` follow the map's own raw blocks; `expected_controls` counts
// the controls of the editing document under each key.
void build_story_sources(StorySourceMap& sources, const std::vector<opc::PackageEntry>& entries,
                         std::vector<RawBlock> extra_raw_blocks,
                         std::map<ControlKey, uint64_t> expected_controls);

}  // namespace qmd::source
