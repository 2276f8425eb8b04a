#include "seeding/control_counts.hpp"

#include <string_view>
#include <utility>
#include <vector>

#include "docx_edit/value_conversion.hpp"
#include "docx_source/story_ids.hpp"
#include "seeding/story_insertions.hpp"
#include "seeding/json_lookup.hpp"

namespace qmd::seeding {
namespace {

std::optional<std::string_view> raw_properties_of(const json::Object& payload) {
  const std::string* raw = string_of(payload.find("rawPropertiesXml"));
  if (raw == nullptr) return std::nullopt;
  return *raw;
}

// The same read of a payload made ready (ReadyControl): its entries, or a nested control's map.
std::optional<std::string_view> raw_properties_of(const crdt::Value* raw) {
  if (raw == nullptr || !raw->is_string()) return std::nullopt;
  return raw->as_string();
}

const crdt::Value* entry_of(const std::vector<std::pair<std::string, crdt::Value>>& entries, std::string_view key) {
  for (const auto& [k, v] : entries)
    if (k == key) return &v;
  return nullptr;
}

// count_nested_controls of a payload made ready: the content its JSON form would hold, read
// where the converted entries hold it.
void count_ready_controls(const ReadyControl& control, const std::string& part, ControlOccurrenceCounts& counts) {
  count_control(raw_properties_of(entry_of(control.entries, "rawPropertiesXml")), part, counts);
  std::vector<const crdt::Array*> pending;
  if (const crdt::Value* content = entry_of(control.entries, "content"); content != nullptr && content->is_array())
    pending.push_back(&content->as_array());
  while (!pending.empty()) {
    const crdt::Array* items = pending.back();
    pending.pop_back();
    for (const crdt::Value& item : *items) {
      if (!item.is_map()) continue;
      const crdt::Value* kind = item.as_map().find("kind");
      if (kind == nullptr || !kind->is_string() || kind->as_string() != "sdt") continue;
      const crdt::Value* payload = item.as_map().find("payload");
      if (payload == nullptr || !payload->is_map()) {
        count_control(std::nullopt, part, counts);
        continue;
      }
      count_control(raw_properties_of(payload->as_map().find("rawPropertiesXml")), part, counts);
      if (const crdt::Value* nested = payload->as_map().find("content"); nested != nullptr && nested->is_array())
        pending.push_back(&nested->as_array());
    }
  }
}

}  // namespace

void count_control(std::optional<std::string_view> raw_properties, const std::string& part,
                   ControlOccurrenceCounts& counts) {
  ++counts[{part, edit::strip_sdt_placeholder_flag(raw_properties)}];
}

void count_nested_controls(const json::Value* content, const std::string& part, ControlOccurrenceCounts& counts) {
  // An explicit stack of content lists: controls nest as deep as the model lets them.
  std::vector<const json::Array*> pending;
  if (const json::Array* items = array_of(content)) pending.push_back(items);
  while (!pending.empty()) {
    const json::Array* items = pending.back();
    pending.pop_back();
    for (const json::Value& item : *items) {
      if (!is_string_equal(member(item, "kind"), "sdt")) continue;
      const json::Value* payload = member(item, "payload");
      if (payload == nullptr || !payload->is_object()) {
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
      if (embed.ready_control != nullptr) {
        count_ready_controls(*embed.ready_control, *part, counts);
        continue;
      }
      count_control(raw_properties_of(embed.payload), *part, counts);
      count_nested_controls(embed.payload.find("content"), *part, counts);
    }
  }
}

}  // namespace qmd::seeding
