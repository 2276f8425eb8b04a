// Fields and tracked changes. A field is one "field" embed: its cached result is summed up in
// the payload as display text, never written into the story as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/value.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {

struct SeededField {
  json::Object payload;
  SeededMarks marks;
};

// The payload and marks of a simple or complex field record; `base` is the paragraph's base
// run formatting, under the formatting of the field's first formatted result run.
SeededField seed_field(const json::Value& record, const json::Value* base, const FormattingKeyTable& table);

struct RevisionMark {
  enum class Kind : uint8_t { insertion, deletion, move_from, move_to };
  Kind kind = Kind::deletion;
  std::optional<std::string> id;
  std::optional<std::string> author;
  std::optional<std::string> date;
  friend bool operator==(const RevisionMark&, const RevisionMark&) = default;
};

// The change an "insertion", "deletion", "moveFrom" or "moveTo" node records; any other node
// reads as a deletion.
RevisionMark seed_revision_mark(const json::Value& node);

}  // namespace qmd::seeding
