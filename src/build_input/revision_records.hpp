// The tracked changes of the builder's input: who made a change and when, and the kind of
// change of a list marker or a table cell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qmd::build_input {

struct RevisionInfoIn {
  std::optional<int64_t> revision_id;
  std::optional<std::string> author;
  std::optional<std::string> date;
  friend bool operator==(const RevisionInfoIn&, const RevisionInfoIn&) = default;
};

enum class RevisionKindIn : uint8_t { ins, del };
enum class CellRevisionKindIn : uint8_t { ins, del, merge };

}  // namespace qmd::build_input
