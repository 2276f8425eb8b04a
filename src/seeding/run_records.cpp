/*
 * Builds the run records of a paragraph, an all-or-nothing list: a run whose segments hold an
 * embed other than a note reference, or differ in their marks key, drops the list, and later runs
 * then add nothing. Both entry points go through record_marks_keys first and push_record last; in
 * between, append_run_record also gathers note marks and break offsets from the run's items.
 */
#include "seeding/run_records.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "base/utf16.hpp"
#include "json/member_buffer.hpp"
#include "json/script_text.hpp"
#include "seeding/inline_items.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/paragraph_items.hpp"

namespace qmd::seeding {

using json::Value;

// A note reference counts as its id, other embeds as nothing: "ab", a reference to footnote 12 and
// "c" give "ab12c".
std::string segments_text(std::span<const SeededSegment> segments) {
  std::string text;
  for (const SeededSegment& s : segments) {
    if (s.is_text()) {
      text += s.text();
      continue;
    }
    const json::Object& payload = s.embed().payload;
    const Value* id = payload.find("footnoteRefId");
    if (id == nullptr) id = payload.find("endnoteRefId");
    if (id != nullptr) text += json::json_scalar_text(*id);
  }
  return text;
}

std::optional<std::string_view> note_mark_kind(const Value& item) {
  const std::string* type = string_of(member(item, "type"));
  if (type == nullptr) return std::nullopt;
  if (*type == "footnoteRefMark") return "footnote";
  if (*type == "endnoteRefMark") return "endnote";
  return std::nullopt;
}

namespace {

// The run's segments' marks key, when the run keeps its record: all its segments text or note
// references sharing one key. Drops the records otherwise.
std::optional<std::vector<std::string>> record_marks_keys(std::optional<json::Array>& records,
                                                          const std::vector<SeededSegment>& segments) {
  // Returning nothing means no record is to be made; an empty list means the run has no key to
  // store but still gets its record.
  if (!records) return std::nullopt;
  for (const SeededSegment& s : segments) {
    if (!s.is_text() && s.embed().kind != "noteRef") {
      records.reset();
      return std::nullopt;
    }
  }
  std::vector<std::string> keys = marks_keys(segments);
  for (const std::string& key : keys) {
    if (key != keys.front()) {
      records.reset();
      return std::nullopt;
    }
  }
  return keys;
}

void push_record(json::Array& records, std::optional<json::Array> breaks, const Value* formatting,
                 std::vector<std::string>& keys, json::Array note_marks, const Value* changes,
                 const std::vector<SeededSegment>& segments) {
  // Every run makes a record: its members are gathered in key order and the record made at its
  // size at once.
  json::MemberBuffer members;
  if (breaks) members.add("breaks", Value(std::move(*breaks)));
  if (formatting != nullptr) members.add("formatting", *formatting);
  // The keys are known to be equal here, so the first stands for the run. It is moved out, so the
  // caller must not read it again.
  if (!keys.empty()) members.add("marksKey", Value(std::move(keys.front())));
  if (!note_marks.empty()) members.add("noteMarks", Value(std::move(note_marks)));
  if (changes != nullptr) members.add("propertyChanges", *changes);
  members.add("text", Value(segments_text(segments)));
  records.emplace_back(members.take());
}

}  // namespace

void append_run_record(std::optional<json::Array>& records, const Value& run, const std::vector<SeededSegment>& segments,
                       const FormattingKeyTable& table) {
  std::optional<std::vector<std::string>> keys = record_marks_keys(records, segments);
  if (!keys) return;

  const std::span<const Value> content = elements_of(member(run, "content"));
  json::Array note_marks;
  bool has_break = false;
  for (const Value& item : content) {
    if (const auto kind = note_mark_kind(item)) note_marks.emplace_back(*kind);
    has_break = has_break || break_kind(item).has_value();
  }
  std::optional<json::Array> breaks;
  // Offsets need the items seeded a second time, so that is done only when the run has a break.
  if (has_break) {
    breaks.emplace();
    uint64_t offset = 0;
    for (const Value& item : content) {
      if (const auto kind = break_kind(item)) {
        breaks->emplace_back(json::make_object({{"offset", offset}, {"type", break_kind_text(*kind)}}));
        continue;
      }
      // Offsets count UTF-16 units of the text that segments_text gives: "ab", a page break, "cde"
      // and a column break yield 2 and 5, since a break itself advances nothing.
      offset += qmd::utf16_length(segments_text(seed_inline_item(item, {}, std::nullopt, table)));
    }
  }
  push_record(*records, std::move(breaks), member(run, "formatting"), *keys, std::move(note_marks),
              member(run, "propertyChanges"), segments);
}

// For a run given by its formatting and segments alone: the same tests apply, and the record has
// no breaks, note marks or property changes.
void append_text_run_record(std::optional<json::Array>& records, const Value* formatting,
                            const std::vector<SeededSegment>& segments) {
  std::optional<std::vector<std::string>> keys = record_marks_keys(records, segments);
  if (!keys) return;
  push_record(*records, std::nullopt, formatting, *keys, json::Array(), nullptr, segments);
}

}  // namespace qmd::seeding
