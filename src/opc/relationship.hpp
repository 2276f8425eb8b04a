// One relationship of a relationships part. The seeding of editing documents reads relationships
// back from the value form, so its description (relationship_json.hpp) also has a reader.
#pragma once

#include <optional>
#include <string>

#include "base/result.hpp"

namespace qmd::opc {

enum class TargetMode { External, Internal };

struct Relationship {
  std::string id;
  std::string type;    // the relationship type URI
  std::string target;  // as written in the part, unresolved
  std::optional<TargetMode> target_mode;
  friend bool operator==(const Relationship&, const Relationship&) = default;
};

}  // namespace qmd::opc
