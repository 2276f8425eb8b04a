// The entries of a fresh story's embeds of one kind, as two seeding roads made them, and their
// comparison: the same keys in the same order, each value identical bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crdt/value.hpp"
#include "docx_edit/story_ops.hpp"

namespace qmd::seeding::testing {

using EmbedEntries = std::vector<std::pair<std::string, crdt::Value>>;

// The entries of every embed of `story` whose first entry ("_kind") is `kind`, in order.
inline void embed_entries(const edit::FreshStory& story, std::string_view kind, std::vector<EmbedEntries>& out) {
  for (const crdt::BulkInsert& piece : story.pieces) {
    if (!piece.embed) continue;
    EmbedEntries entries;
    piece.for_each_entry([&](std::string_view key, const crdt::Value& value) { entries.emplace_back(key, value); });
    if (!entries.empty() && entries.front().second == crdt::Value(std::string(kind))) out.push_back(std::move(entries));
  }
}

inline void expect_embed_entries_identical(const std::vector<EmbedEntries>& made,
                                           const std::vector<EmbedEntries>& expected) {
  ASSERT_EQ(made.size(), expected.size());
  for (size_t i = 0; i < made.size(); ++i) {
    ASSERT_EQ(made[i].size(), expected[i].size()) << i;
    for (size_t e = 0; e < made[i].size(); ++e) {
      EXPECT_EQ(made[i][e].first, expected[i][e].first) << i;
      EXPECT_TRUE(crdt::identical(made[i][e].second, expected[i][e].second)) << i << " " << made[i][e].first;
    }
  }
}

}  // namespace qmd::seeding::testing
