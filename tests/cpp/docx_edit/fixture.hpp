// Editing documents for the tests: stories made and written in one call, and a short spelling
// of a story's segments: "ab" for text, [pilcrow] or [kind] for an embed, each followed by its
// attributes as {key=value,...} when it has any.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_edit/story_writes.hpp"

namespace qmd::edit::testing {

inline std::string spelled(const crdt::Value& v) {
  switch (v.kind()) {
    case crdt::Value::Kind::null: return "null";
    case crdt::Value::Kind::boolean: return v.as_bool() ? "true" : "false";
    case crdt::Value::Kind::string: return std::string(v.as_string());
    case crdt::Value::Kind::integer: return std::to_string(v.as_integer()) + "i";
    case crdt::Value::Kind::number: return std::to_string(v.as_number());
    default: return "?";
  }
}

inline std::string spelled(const crdt::ValueMap& m) {
  if (m.empty()) return "";
  std::string s = "{";
  for (const auto& [k, v] : m) s += (s.size() > 1 ? "," : "") + k + "=" + spelled(v);
  return s + "}";
}

// Every chunk of the story with its attributes, and each embed with its own entries.
inline std::string spelled_story(EditingDoc& doc, std::string_view story_id) {
  const crdt::ReadTxn txn = doc.doc().read();
  auto story = story_text(txn, story_id);
  if (!story.ok()) return "<" + story_edit_error_display(story.error()) + ">";
  std::string s;
  for (const crdt::Chunk& chunk : story->chunks(txn)) {
    if (chunk.embed) {
      crdt::ValueMap entries;
      for (const auto& [k, e] : chunk.embed->entries(txn)) entries.put(k, e.value() ? *e.value() : crdt::Value("<nested>"));
      s += "[" + spelled(entries) + "]";
    } else {
      s += "\"" + chunk.text + "\"";
    }
    s += spelled(*chunk.attributes);
  }
  return s;
}

inline void must(const Status<DocumentEditError>& r) {
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : edit_error_display(r.error()));
}
inline void must(const Status<StoryEditError>& r) {
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : story_edit_error_display(r.error()));
}

inline std::string failure(const Status<DocumentEditError>& r) {
  return r.ok() ? "ok" : edit_error_display(r.error());
}

// Writes `ops` to a story in one local transaction.
inline Status<DocumentEditError> write(EditingDoc& doc, std::string_view story_id, std::vector<StoryOp> ops,
                                       StoryWriteCounts* counts = nullptr) {
  auto txn = doc.doc().write(doc.local_origin());
  EXPECT_TRUE(txn.ok());
  return write_story_ops(txn.value(), story_id, std::move(ops), counts);
}

// A document with the given stories, each holding its one empty paragraph.
inline std::unique_ptr<EditingDoc> doc_with(std::vector<std::string> story_ids) {
  auto doc = std::make_unique<EditingDoc>();
  must(create_stories(*doc, story_ids));
  return doc;
}

}  // namespace qmd::edit::testing
