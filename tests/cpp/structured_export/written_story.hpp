// Stories written item by item straight into an editing document, and the walk context and
// story opening around them, for the tests of the story state and the block walk.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_edit/story_content.hpp"
#include "structured_export/story_state.hpp"

namespace qmd::structured_export::testing {

inline ExportOptions walk_options(structured::RevisionView view = structured::RevisionView::accepted) {
  ExportOptions o;
  o.max_blocks = 1000;
  o.max_bytes = 1 << 20;
  o.revision_view = view;
  return o;
}

// Appends to a new story, in order: text, embeds and paragraph marks. The story's own last mark
// stays last and ends the final paragraph; `end` names it.
class StoryWriter {
 public:
  StoryWriter(edit::EditingDoc& doc, std::string story) : doc_(doc), story_(std::move(story)) {
    EXPECT_TRUE(edit::create_stories(doc_, std::vector<std::string>{story_}).ok());
  }

  StoryWriter& text(std::string_view utf8, const crdt::ValueMap& attributes = {}) {
    write([&](crdt::WriteTxn& txn, crdt::Text& story, uint32_t at) {
      EXPECT_TRUE(story.insert(txn, at, utf8, attributes).ok());
    });
    return *this;
  }

  StoryWriter& embed(const crdt::ValueMap& entries, const crdt::ValueMap& attributes = {}) {
    write([&](crdt::WriteTxn& txn, crdt::Text& story, uint32_t at) {
      auto map = story.insert_embed(txn, at, attributes);
      ASSERT_TRUE(map.ok());
      for (const auto& [key, value] : entries) EXPECT_TRUE(map->insert(txn, key, value).ok());
    });
    return *this;
  }

  StoryWriter& mark(std::string para_id, crdt::ValueMap entries = {}, const crdt::ValueMap& attributes = {}) {
    entries.put("_kind", crdt::Value("pilcrow"));
    entries.put("paraId", crdt::Value(std::move(para_id)));
    return embed(entries, attributes);
  }

  StoryWriter& end(std::string para_id, const crdt::ValueMap& entries = {}) {
    auto txn = doc_.doc().write(doc_.local_origin());
    EXPECT_TRUE(txn.ok());
    auto story = edit::story_text(*txn, story_);
    crdt::Map last = *story->chunks(*txn).back().embed;
    EXPECT_TRUE(last.insert(*txn, "paraId", crdt::Value(std::move(para_id))).ok());
    for (const auto& [key, value] : entries) EXPECT_TRUE(last.insert(*txn, key, value).ok());
    return *this;
  }

 private:
  template <typename Write>
  void write(Write&& w) {
    auto txn = doc_.doc().write(doc_.local_origin());
    ASSERT_TRUE(txn.ok());
    auto story = edit::story_text(*txn, story_);
    ASSERT_TRUE(story.ok());
    w(*txn, *story, story->len(*txn) - 1);
  }

  edit::EditingDoc& doc_;
  std::string story_;
};

inline crdt::ValueMap entries(std::initializer_list<std::pair<std::string, crdt::Value>> list) {
  crdt::ValueMap map;
  for (const auto& [key, value] : list) map.put(key, value);
  return map;
}

// A walk context over `doc` with the read transaction and projections a walk needs; the result
// already holds the story being walked.
struct Walking {
  explicit Walking(edit::EditingDoc& d, const session::SessionData* session = nullptr,
                   ExportOptions o = walk_options())
      : options(o), ctx(options, session), doc(d), projections(d), txn(d.doc().read()) {
    ctx.result.stories.push_back(structured::ExportStory{.story = "body"});
  }

  std::unique_ptr<StoryState> open(const std::string& story, uint32_t limit = kNoPositionLimit) {
    return open_story(ctx, StoryOpening{{doc, txn, projections}, story, nullptr, std::nullopt, nullptr, nullptr,
                                        limit, std::nullopt});
  }

  ExportOptions options;
  WalkContext ctx;
  edit::EditingDoc& doc;
  ProjectionCache projections;
  crdt::ReadTxn txn;
};

}  // namespace qmd::structured_export::testing
