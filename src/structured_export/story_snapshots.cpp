// Snapshots of a story for comparing sessions, and the text of an attribute value: what the story
// selection reads of an editing document besides the stories it selects.
#include "structured_export/story_selection.hpp"

#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_edit/value_conversion.hpp"
#include "json/content.hpp"
#include "json/number_format.hpp"

namespace qmd::structured_export {

// Reduces a story and the stories nested under it to one JSON value, so that equal content
// compares equal whatever ids it carries. snapshot_story gathers the ids, measures their texts
// against the budget, and only then reads the segments; each embed's entries pass through
// normalize_snapshot before they are stored. All of its reads use the caller's transaction.
// value_text stands apart from that path and turns a single value into text.
std::optional<std::string> value_text(const crdt::Value& v) {
  std::string text;
  if (v.is_string()) {
    text = v.as_string();
  } else if (v.is_integer()) {
    json::append_i64(text, v.as_integer());
  } else if (v.is_number()) {
    const double d = v.as_number();
    // The bound lies just under 2^63, about 9.22e18, so the cast to int64_t cannot overflow. 3.0
    // gives "3", while 2.5, 1e19, NaN and the infinities take the other branch.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
      json::append_i64(text, static_cast<int64_t>(d));
    } else {
      text = json::ecmascript_double(d);
    }
  } else {
    return std::nullopt;
  }
  return text;
}

namespace {

// Values nested deeper than the model allows are left as they are rather than followed.
void normalize_at(json::Value& value, std::string_view prefix, int depth) {
  if (depth > json::kMaxModelNestingDepth) return;
  if (value.is_array()) {
    for (json::Value& element : value.as_array()) normalize_at(element, prefix, depth + 1);
    return;
  }
  if (!value.is_object()) return;
  json::Object& object = value.as_object();
  object.erase("paraId");
  if (json::Value* blocks = object.find("fieldResultBlocks"); blocks != nullptr && blocks->is_array()) {
    // Nulls in place of the ids keep the array's length, so a different number of result blocks
    // still shows.
    for (json::Value& element : blocks->as_array()) element = json::Value(nullptr);
  }
  for (auto& [key, member] : object) {
    if (key == "fieldResultBlocks") continue;
    if ((key == "story" || key == "blockId") && member.is_string() && member.as_string().starts_with(prefix)) {
      // With prefix "t1:", the id "t1:c2" becomes ":c2", the same form the entries of
      // snapshot_story use for nested stories.
      member = json::Value(":" + member.as_string().substr(prefix.size()));
    } else {
      normalize_at(member, prefix, depth + 1);
    }
  }
}

}  // namespace

void normalize_snapshot(json::Value& value, std::string_view prefix) { normalize_at(value, prefix, 0); }

std::optional<json::Value> snapshot_story(edit::EditingDoc& doc, const crdt::Txn& txn,
                                          const std::set<std::string, std::less<>>& existing, uint64_t budget,
                                          std::string_view story_id) {
  const std::string prefix = std::string(story_id) + ":";
  std::vector<std::string> ids{std::string(story_id)};
  // The set is sorted, so the ids sharing the prefix stand together from lower_bound on. The colon
  // in the prefix keeps "t10" out of the stories of "t1".
  for (auto it = existing.lower_bound(prefix); it != existing.end() && it->starts_with(prefix); ++it) ids.push_back(*it);
  std::vector<crdt::Text> texts;
  uint64_t total = 0;
  for (const std::string& id : ids) {
    auto text = edit::story_text(txn, id);
    if (!text.ok()) return std::nullopt;
    total += text.value().len(txn);
    // A total equal to the budget still passes.
    if (total > budget) return std::nullopt;
    texts.push_back(text.value());
  }
  json::Array entries;
  for (size_t i = 0; i < ids.size(); ++i) {
    json::Array segments;
    for (const edit::StorySegment& s : edit::read_story_content(doc, ids[i], texts[i], txn)->segments) {
      json::Value insert;
      if (s.kind == edit::StorySegment::Kind::text) {
        insert = json::Value(std::string(s.text));
      } else if (s.map) {
        json::Object object;
        for (const auto& [key, entry] : s.map->entries(txn)) {
          object.put(key, entry.value() ? edit::crdt_value_to_json(*entry.value()) : json::Value(nullptr));
        }
        // An embed without entries keeps a null insert, as does one without a map.
        if (!object.empty()) {
          insert = json::Value(std::move(object));
          normalize_snapshot(insert, prefix);
        }
      }
      json::Object attributes;
      for (const auto& [key, v] : *s.attributes) attributes.put(key, edit::crdt_value_to_json(v));
      segments.push_back(json::Value(json::Array{std::move(insert), json::Value(std::move(attributes))}));
    }
    // The story itself gets the empty string as its relative id.
    entries.push_back(json::Value(json::Array{json::Value(ids[i].substr(story_id.size())), json::Value(std::move(segments))}));
  }
  return json::Value(std::move(entries));
}

}  // namespace qmd::structured_export
