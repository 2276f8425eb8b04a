// A seeded story as the editing document should read it back, and as it does: text of equal
// attributes merged, null attributes not stored, empty texts gone; "text|{attributes}" or
// "embed kind|{attributes}", each at its offset.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf16.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_edit/value_conversion.hpp"
#include "json/value_writer.hpp"
#include "seeding/seed_context.hpp"
#include "seeding/story_insertions.hpp"

namespace qmd::seeding::testing {

// Renders one story as a list of strings from two sides, so that a test can compare the lists. The
// first side works from the seeded segments and has to imitate what storing does: it joins texts
// and counts offsets itself. The second takes segments and offsets as the editing document's
// reader gives them, within one read transaction. Both turn attributes into text by the same
// conversion from CRDT values.
inline std::vector<std::string> expected_reading(const SeededStory& story) {
  std::vector<std::string> out;
  std::string text;
  std::string attributes;
  uint32_t offset = 0;
  uint32_t start = 0;
  auto attributes_text = [](const json::Object& attributes) {
    crdt::ValueMap stored;
    for (const json::ObjectMember& m : attributes) {
      if (m.value.is_null()) continue;
      stored.put(m.key, edit::json_to_crdt_value(m.value).value());
    }
    return json::value_to_text(edit::crdt_value_to_json(crdt::Value(stored)));
  };
  // Does nothing while no text is pending, so it can run before each embed and at the end. The
  // attributes stay as they were; the next text sets them again along with its start.
  auto flush = [&] {
    if (!text.empty()) out.push_back(std::to_string(start) + " " + text + "|" + attributes);
    text.clear();
  };
  for (const SeededSegment& s : story.segments) {
    const std::string a =
        attributes_text(s.shared_attributes != nullptr ? s.shared_attributes->attributes : s.attributes);
    if (s.is_text()) {
      if (s.text().empty()) continue;
      // With equal attributes, "ab" and "c" from offset 0 give one entry at 0 with "abc"; with
      // different ones, "c" gets its own entry at 2.
      if (!text.empty() && a != attributes) flush();
      if (text.empty()) start = offset;
      attributes = a;
      text += s.text();
      // Offsets count UTF-16 units, so a character outside the basic plane takes two; an embed
      // takes one.
      offset += static_cast<uint32_t>(qmd::utf16_length(s.text()));
    } else {
      flush();
      out.push_back(std::to_string(offset) + " embed " + s.embed().kind + "|" + a);
      ++offset;
    }
  }
  flush();
  return out;
}

inline std::vector<std::string> actual_reading(edit::EditingDoc& doc, const std::string& story_id) {
  const crdt::ReadTxn txn = doc.doc().read();
  auto story = edit::story_text(txn, story_id);
  EXPECT_TRUE(story.ok()) << story_id;
  // The expectation above does not stop the test, so an absent story has to leave here before its
  // value is read.
  if (!story.ok()) return {};
  std::vector<std::string> out;
  for (const edit::StorySegment& s : edit::read_story_content(doc, story_id, story.value(), txn)->segments) {
    const std::string a = json::value_to_text(edit::crdt_value_to_json(crdt::Value(*s.attributes)));
    if (s.kind == edit::StorySegment::Kind::text) {
      out.push_back(std::to_string(s.offset) + " " + std::string(s.text) + "|" + a);
    } else {
      auto kind = s.map->get(txn, "_kind");
      out.push_back(std::to_string(s.offset) + " embed " + (kind ? std::string(kind->value()->as_string()) : "?") + "|" + a);
    }
  }
  return out;
}

}  // namespace qmd::seeding::testing
