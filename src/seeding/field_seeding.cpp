/*
 * Turns a field record into one embed payload with marks, and a tracked-change node into a
 * RevisionMark. seed_field gathers the text of the cached result, picks the formatting that
 * applies, merges it over the paragraph's base and then fills the payload. Both entry points read
 * through lookups that accept an absent value, so missing members become defaults, nulls or empty
 * optionals instead of errors.
 */
#include "seeding/field_seeding.hpp"

#include <utility>

#include "json/attribute_entries.hpp"
#include "json/script_text.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/run_formatting.hpp"

namespace qmd::seeding {

namespace {

using json::Value;


// A cached result's text is what its runs' text items say; nested fields, tabs, breaks and
// symbols inside it do not count.
std::string result_text(const json::Array& result) {
  std::string text;
  for (const Value& item : result) {
    if (!is_run(item)) continue;
    const json::Array* content = array_of(member(item, "content"));
    if (content == nullptr) continue;
    for (const Value& element : *content) {
      if (!is_string_equal(member(element, "type"), "text")) continue;
      if (const std::string* s = string_of(member(element, "text"))) text += *s;
    }
  }
  return text;
}

// An id, author or date may be a string or a number: 7 and "7" both give "7". An empty string
// counts as absent, like a value of another kind.
std::optional<std::string> change_text(const Value* v) {
  if (v == nullptr) return std::nullopt;
  if (v->is_string() && !v->as_string().empty()) return v->as_string();
  if (v->is_number()) return json::json_number_text(*v);
  return std::nullopt;
}

// A flag that is absent or not a boolean reads as false; a number 1 or a string "true" does not
// set it.
Value flag_or_false(const Value* v) { return v != nullptr && v->is_bool() ? *v : Value(false); }

}  // namespace

SeededField seed_field(const Value& record, const Value* base, const FormattingKeyTable& table) {
  // Any type other than "simpleField" is handled as a complex field, whose result is in
  // "fieldResult" instead of "content".
  const bool simple = is_string_equal(member(record, "type"), "simpleField");
  // Static so that the reference below has an array to bind to when the record lists no result,
  // without copying the list in the usual case.
  static const json::Array kNoResult;
  const json::Array* listed = array_of(member(record, simple ? "content" : "fieldResult"));
  const json::Array& result = listed != nullptr ? *listed : kNoResult;
  const std::string text = result_text(result);

  const Value* formatting = nullptr;
  for (const Value& item : result) {
    if (!is_run(item)) continue;
    // The first run that has a "formatting" member decides; runs without one are passed over, and
    // later runs with other formatting have no effect on the field's marks.
    if ((formatting = member(item, "formatting")) != nullptr) break;
  }
  // Only a complex field falls back to formatting on the record itself. A simple field without a
  // formatted run takes the base alone.
  if (formatting == nullptr && !simple) formatting = member(record, "formatting");

  SeededField out;
  if (formatting != nullptr) {
    const std::optional<Value> merged = merge_run_formatting(base, formatting);
    out.marks = formatting_marks(merged ? &*merged : nullptr);
  } else {
    out.marks = formatting_marks(base);
  }

  const Value* tree = member(record, "fieldTree");
  const std::string* display_mode = string_of(member(tree, "displayMode"));
  Value payload = json::make_object({
      {"dirty", flag_or_false(member(record, "dirty"))},
      {"displayMode", display_mode != nullptr ? *display_mode : std::string("result")},
      {"displayText", text},
      {"fieldData", formatting_key(record, table)},
      {"fieldKind", simple ? "simple" : "complex"},
      {"fieldType", copy_or_null(member(record, "fieldType"))},
      {"fldLock", flag_or_false(member(record, "fldLock"))},
      {"hasCachedResult", !text.empty()},
      {"instruction", copy_or_null(member(record, "instruction"))},
      {"modelKind", "field"},
  });
  out.payload = json::to_attribute_entries(std::move(payload));
  return out;
}

// The kind starts as deletion by the struct's default, so only the other three types are tested.
// When "info" is absent, id, author and date stay empty.
RevisionMark seed_revision_mark(const Value& node) {
  RevisionMark mark;
  const Value* type = member(node, "type");
  if (is_string_equal(type, "insertion")) {
    mark.kind = RevisionMark::Kind::insertion;
  } else if (is_string_equal(type, "moveFrom")) {
    mark.kind = RevisionMark::Kind::move_from;
  } else if (is_string_equal(type, "moveTo")) {
    mark.kind = RevisionMark::Kind::move_to;
  }
  const Value* info = member(node, "info");
  mark.id = change_text(member(info, "id"));
  mark.author = change_text(member(info, "author"));
  mark.date = change_text(member(info, "date"));
  return mark;
}

}  // namespace qmd::seeding
