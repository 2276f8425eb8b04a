/*
 * Tallies content controls by package part and properties key, adding to a map the caller may
 * already have filled. Each story is resolved to its part through its root story id, then its
 * control embeds are counted together with the controls nested in them. Stories without a known
 * part add nothing.
 */
#include "seeding/control_counts.hpp"

#include <vector>

#include "docx_edit/value_conversion.hpp"
#include "docx_source/story_ids.hpp"
#include "seeding/json_lookup.hpp"

namespace qmd::seeding {
namespace {

// The view borrows the payload's string, so the payload must stay unchanged while it is used.
std::optional<std::string_view> raw_properties_of(const json::Object& payload) {
  const std::string* raw = string_of(payload.find("rawPropertiesXml"));
  if (raw == nullptr) return std::nullopt;
  return *raw;
}

}  // namespace

void count_control(std::optional<std::string_view> raw_properties, const std::string& part,
                   ControlOccurrenceCounts& counts) {
  // Indexing creates a missing entry at zero before the increment, so a first control leaves 1.
  ++counts[{part, edit::strip_sdt_placeholder_flag(raw_properties)}];
}

void count_nested_controls(const json::Value* content, const std::string& part, ControlOccurrenceCounts& counts) {
  // An explicit stack of content lists: controls nest as deep as the model lets them.
  std::vector<const json::Array*> pending;
  if (const json::Array* items = array_of(content)) pending.push_back(items);
  while (!pending.empty()) {
    const json::Array* items = pending.back();
    // The last list added is read first. Order does not matter here, since only totals are kept.
    pending.pop_back();
    for (const json::Value& item : *items) {
      if (!is_string_equal(member(item, "kind"), "sdt")) continue;
      const json::Value* payload = member(item, "payload");
      if (payload == nullptr || !payload->is_object()) {
        // A control without an object payload still counts, under the key for no properties, but
        // has no content to enter.
        count_control(std::nullopt, part, counts);
        continue;
      }
      count_control(raw_properties_of(payload->as_object()), part, counts);
      if (const json::Array* nested = array_of(member(payload, "content"))) pending.push_back(nested);
    }
  }
}

ControlOccurrenceCounts count_story_controls(std::span<const SeededStory> stories,
                                             const source::StorySourceMap& sources) {
  ControlOccurrenceCounts counts;
  add_story_controls(stories, sources, counts);
  return counts;
}

void add_story_controls(std::span<const SeededStory> stories, const source::StorySourceMap& sources,
                        ControlOccurrenceCounts& counts) {
  std::map<std::string, std::string, std::less<>> part_claims;
  for (const SeededStory& story : stories) {
    const std::string_view root = source::root_story_id(story.story_id);
    std::optional<std::string> part = source::story_part_path(sources, root);
    if (!part) continue;
    // Only header and footer parts are claimed, and the claims last for this call. If roots A and
    // B both reach one header part, A's stories all count and B's are skipped; stories of other
    // parts count without a claim.
    if (sources.header_footer_index.contains(root)) {
      auto claim = part_claims.find(*part);
      if (claim == part_claims.end()) {
        part_claims.emplace(*part, std::string(root));
      } else if (claim->second != root) {
        continue;
      }
    }
    for (const SeededSegment& segment : story.segments) {
      if (segment.is_text()) continue;
      const SeededEmbed& embed = segment.embed();
      if (embed.kind != "blockSdt" && embed.kind != "sdt") continue;
      // A ready control's count already covers itself and its nested controls, so going on to the
      // JSON payload would count from a second source.
      if (embed.ready_table != nullptr) {
        count_ready_controls(*embed.ready_table, *part, counts);
        continue;
      }
      count_control(raw_properties_of(embed.payload), *part, counts);
      count_nested_controls(embed.payload.find("content"), *part, counts);
    }
  }
}

}  // namespace qmd::seeding
