// What seeding produces: segments of text or embeds, each with the marks of its run and the
// attribute map it will carry in a story, and the text forms that compare and key them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "json/value.hpp"

namespace qmd::seeding {

// A formatting mark of a run. Attributes keep their production order; a value the source lacks
// is present as null, and becomes absent only when the marks turn into attributes.
struct SeededMark {
  std::string name;
  std::vector<std::pair<std::string, json::Value>> attributes;
  friend bool operator==(const SeededMark&, const SeededMark&) = default;
};

using SeededMarks = std::vector<SeededMark>;

struct SeededEmbed {
  std::string kind;
  json::Object payload;
  friend bool operator==(const SeededEmbed&, const SeededEmbed&) = default;
};

struct SeededSegment {
  SeededMarks marks;
  std::variant<std::string, SeededEmbed> content;
  // The comment range the segment lies in; its comment is anchored to the segment.
  std::optional<std::string> comment_id;
  json::Object attributes;
  // Story positions: UTF-16 units of a text, 1 for an embed, 2 for an inline content control.
  uint32_t length = 0;

  bool is_text() const { return content.index() == 0; }
  const std::string& text() const { return std::get<std::string>(content); }
  const SeededEmbed& embed() const { return std::get<SeededEmbed>(content); }
  friend bool operator==(const SeededSegment&, const SeededSegment&) = default;
};

// From the compact text of a record the document holds to the script-style text of the same
// record with its members in document order. Ordered by key bytes, so nothing leaks hash order.
using FormattingKeyTable = std::map<std::string, std::string, std::less<>>;

// One object per segment: "kind", "text" or "embedKind" and "payload", and "attributes".
json::Array segments_to_json(const std::vector<SeededSegment>& segments);

// Per segment: its marks other than "comment" and "hyperlink" as "{name}:{attributes}",
// sorted by bytes and joined by "|"; the empty text for none.
std::vector<std::string> marks_keys(const std::vector<SeededSegment>& segments);

// The pairs as an object in list order, each value in the script-style form.
std::string write_pairs_object(const std::vector<std::pair<std::string, json::Value>>& pairs);

// The text a record is known by in an embed: its document member order when the table holds
// it, else its members sorted. "sourceOrdinal" members never count.
std::string formatting_key(const json::Value& record, const FormattingKeyTable& table);

// Removes every member named "sourceOrdinal", at every depth.
void strip_source_ordinal(json::Value& v);

}  // namespace qmd::seeding
