/*
 * Turns a complex field that holds simple fields or hyperlinks into story segments.
 * has_structured_result tells whether an item has such nested elements, and seed_structured_field
 * seeds each of them, code before result, then the field's own embed last. Both walk the same
 * nested_elements list. The nested segments and the embed's "resultProjection" carry the same id
 * and indexes, which tie them together.
 */
#include "seeding/structured_fields.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "base/unicode.hpp"
#include "seeding/field_seeding.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/paragraph_items.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

// The span points into `item`, which must outlive it; it is empty when "inline" is absent or not
// an array.
std::span<const Value> structured_items(const Value& item, std::string_view key) {
  const Value* inline_items = member(member(item, key), "inline");
  if (inline_items == nullptr || !inline_items->is_array()) return {};
  return inline_items->as_array();
}

struct NestedElement {
  int64_t index;
  const Value* item;
};

// Code items count down from -1, result items up from 0.
std::vector<NestedElement> nested_elements(const Value& item) {
  // An index is the element's place among all inline items, skipped ones included: a result of a
  // run then a hyperlink gives the hyperlink 1, and the second code item is -2.
  std::vector<NestedElement> out;
  auto add = [&out](const Value& e, int64_t index) {
    const std::string* type = string_of(member(e, "type"));
    if (type != nullptr && (*type == "simpleField" || *type == "hyperlink")) out.push_back({index, &e});
  };
  const std::span<const Value> code = structured_items(item, "structuredCode");
  for (size_t k = 0; k < code.size(); ++k) add(code[k], -static_cast<int64_t>(k) - 1);
  const std::span<const Value> result = structured_items(item, "structuredResult");
  for (size_t k = 0; k < result.size(); ++k) add(result[k], static_cast<int64_t>(k));
  return out;
}

bool is_bare_number(std::string_view text) {
  // A field read from text that is only its number (a page or sequence number) has nothing
  // structured to show.
  text = trim_unicode_white_space(text);
  // Empty text is no number, so a blank instruction does not rule a field out.
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool has_structured_result(const Value& item) {
  const std::string* instruction = string_of(member(item, "instruction"));
  if (instruction != nullptr && is_bare_number(*instruction)) return false;
  if (!is_string_equal(member(item, "type"), "complexField")) return false;
  // Nested elements in the code alone are enough; a result of plain runs is not.
  return !nested_elements(item).empty();
}

std::vector<SeededSegment> seed_structured_field(const Value& item, size_t position, const Value* base,
                                                 const StyleTable& styles, const FormattingKeyTable& table) {
  std::vector<SeededSegment> out;
  json::Array children;
  const Value id(static_cast<uint64_t>(position));
  for (const NestedElement& e : nested_elements(item)) {
    std::vector<SeededSegment> segments;
    if (is_string_equal(member(*e.item, "type"), "hyperlink")) {
      segments = seed_hyperlink(*e.item, base, styles, {}, table);
    } else {
      SeededField field = seed_field(*e.item, base, table);
      segments.push_back(make_embed_segment("field", std::move(field.payload), field.marks, std::nullopt, 1));
    }
    // Must come before the loop below, which marks the segments and moves them out: the projection
    // holds them without "fieldResult".
    children.emplace_back(json::make_object({{"index", e.index}, {"item", segments_to_json(segments)}}));
    const Value marker = json::make_object({{"id", id}, {"index", e.index}});
    for (SeededSegment& s : segments) {
      s.attributes.put("fieldResult", marker);
      out.push_back(std::move(s));
    }
  }

  // The copy's "fieldResult" becomes the result's direct runs alone, since the nested elements
  // were seeded above.
  Value seen = item;
  json::Array result_runs;
  for (const Value& r : structured_items(item, "structuredResult")) {
    if (is_string_equal(member(r, "type"), "run")) result_runs.push_back(r);
  }
  if (seen.is_object()) seen.as_object().put("fieldResult", std::move(result_runs));
  SeededField field = seed_field(seen, base, table);
  // Keyed from `item`, not `seen`, so the replaced "fieldResult" does not reach it.
  field.payload.put("fieldData", formatting_key(item, table));
  field.payload.put("resultProjection", json::make_object({{"children", std::move(children)}, {"id", id}}));
  out.push_back(make_embed_segment("field", std::move(field.payload), field.marks, std::nullopt, 1));
  return out;
}

}  // namespace qmd::seeding
