// One relationship of a relationships part, with its JSON forms. The seeding of editing
// documents reads relationships back from the value form, so this record also has a reader.
#pragma once

#include <optional>
#include <string>

#include "base/result.hpp"
#include "json/record.hpp"

namespace qmd::opc {

namespace json = qmd::json;

enum class TargetMode { External, Internal };

inline auto describe_json(json::type_tag<TargetMode>) {
  return json::string_enum<TargetMode>(
      "TargetMode", {{TargetMode::External, "External"}, {TargetMode::Internal, "Internal"}});
}

struct Relationship {
  std::string id;
  std::string type;    // the relationship type URI
  std::string target;  // as written in the part, unresolved
  std::optional<TargetMode> target_mode;
  friend bool operator==(const Relationship&, const Relationship&) = default;
};

inline auto describe_json(json::type_tag<Relationship>) {
  return json::record<Relationship>("Relationship",
      json::field(&Relationship::id, "id"),
      json::field(&Relationship::type, "type"),
      json::field(&Relationship::target, "target"),
      json::field(&Relationship::target_mode, "targetMode"));
}

// The "targetMode" member as the relationship reader takes it: null is absent; a name is exact
// and case-sensitive.
inline Result<std::optional<TargetMode>, json::ReadError> relationship_target_mode_from_json_value(
    const json::Value& value) {
  return json::read_json_value<std::optional<TargetMode>>(value);
}

}  // namespace qmd::opc
