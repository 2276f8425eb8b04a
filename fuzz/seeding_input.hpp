// How the seeding fuzz targets read their input: one JSON text through the order-keeping
// reader, its members as the formatting key table, and its "styles", "docDefaults", "overlay",
// "defaultStyle" and "defaultCharacterStyle" members as the style data.
#pragma once

#include <optional>
#include <string_view>

#include "json/content.hpp"
#include "json/script_text.hpp"
#include "json/value_writer.hpp"
#include "seeding/paragraph_formatting.hpp"

namespace qmd::fuzzing {

inline const json::Value* member(const json::Value& v, std::string_view key) {
  return v.is_object() ? v.as_object().find(key) : nullptr;
}

struct SeedingInput {
  json::Value value;
  seeding::FormattingKeyTable table;  // compact text of each record to its text as written
  seeding::StyleContext context;
};

// None when the bytes are not a JSON text.
inline std::optional<SeedingInput> read_seeding_input(std::string_view text) {
  auto ordered = json::parse_ordered_json(text);
  if (!ordered.ok()) return std::nullopt;
  SeedingInput in;
  if (ordered->kind == json::Content::Kind::object) {
    for (const auto& m : ordered->members) {
      in.table.emplace(json::value_to_text(json::content_to_value(m.value)), json::write_compact_json_value(m.value));
    }
  }
  in.value = json::content_to_value(*ordered);
  const json::Value& v = in.value;
  seeding::StyleContext& context = in.context;
  if (const json::Value* styles = member(v, "styles"); styles != nullptr && styles->is_object()) {
    context.has_styles = true;
    for (const auto& m : styles->as_object()) context.styles.emplace(m.key, m.value);
  }
  if (const json::Value* defaults = member(v, "docDefaults")) context.document_defaults = *defaults;
  if (const json::Value* overlay = member(v, "overlay")) context.paragraph_overlay = *overlay;
  if (const json::Value* id = member(v, "defaultStyle"); id != nullptr && id->is_string()) {
    context.default_paragraph_style = id->as_string();
  }
  if (const json::Value* id = member(v, "defaultCharacterStyle"); id != nullptr && id->is_string()) {
    context.default_character_style = id->as_string();
  }
  return in;
}

}  // namespace qmd::fuzzing
