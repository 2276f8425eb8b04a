// Whole packages built here, opened, seeded and written into an editing document: every story
// reads back as it was seeded.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/utf16.hpp"
#include "base/worker_threads.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_edit/story_writes.hpp"
#include "docx_edit/value_conversion.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_read/package_opener.hpp"
#include "docx_source/part_index.hpp"
#include "json/value_writer.hpp"
#include "opc/zip_container.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/field_order_texts.hpp"
#include "seeding/story_block_seeding.hpp"
#include "seeding_packages.hpp"
#include "package_stories.hpp"
#include "story_readings.hpp"


namespace qmd::seeding::document_seeding_package_test {
namespace {

using namespace testing;


// Builds a package in memory, opens it, seeds it once with a part index and once without, and
// carries the seeded stories into an editing document. The two seedings must agree on the
// top-level stories and on the story texts; the result made with the index is the one that goes
// on. Its stories become lists of operations, which are applied in one batch and then read back by
// story id. The expected readings are taken before the conversion, because the conversion consumes
// each story.
TEST(DocumentSeedingPackages, SeededStoriesWriteIntoAnEditingDocumentAndReadBack) {
  const std::string bytes = package();
  const docx::OpenResult opened = testing::open_bytes(bytes);
  const source::PackagePartIndex index = part_index_of(bytes);
  auto with_index = seed_document(opened.model, &index);
  auto without_index = seed_document(opened.model, nullptr);
  ASSERT_TRUE(with_index.ok()) << with_index.error();
  ASSERT_TRUE(without_index.ok()) << without_index.error();
  SeededDocument& d = with_index.value();

  std::vector<std::string> top;
  for (const TopLevelStory& s : d.top_level_stories) top.push_back(s.story_id);
  EXPECT_EQ(top, (std::vector<std::string>{"body", "hf:rId1", "hf:rId2", "hf:rId3", "fn:1"}));
  EXPECT_EQ(d.top_level_stories, without_index->top_level_stories);
  EXPECT_EQ(story_texts(d.context), story_texts(without_index->context));
  EXPECT_TRUE(d.fonts.contains("Calibri") && d.fonts.contains("Carlito") && d.fonts.contains("Georgia") &&
              d.fonts.contains("Symbol"))
      << ::testing::PrintToString(d.fonts);
  EXPECT_TRUE(d.story_sources.range_group_keys.contains("0"));

  std::vector<std::string> ids;
  std::vector<edit::StoryWrite> writes;
  std::vector<std::vector<std::string>> expected;
  bool anchors_comment_0 = false;
  for (SeededStory& story : d.context.stories) {
    ids.push_back(story.story_id);
    // The reading has to be taken here: the next statement moves the story away, and nothing of it
    // can be relied on afterwards.
    expected.push_back(testing::expected_reading(story));
    auto insertions = build_story_insertions(std::move(story));
    ASSERT_TRUE(insertions.ok()) << insertions.error();
    // Looks through the operations before they are moved into the batch. One AddComment with id
    // "0" in any story is enough to set the flag.
    for (const edit::StoryOp& op : insertions->ops)
      if (const auto* c = std::get_if<edit::story_op::AddComment>(&op)) anchors_comment_0 |= c->id == "0";
    writes.push_back({std::move(insertions->story_id), std::move(insertions->ops)});
  }
  EXPECT_TRUE(anchors_comment_0);
  // Nested stories of cells and controls are there too, every id once, though the footnotes part
  // holds two notes of id 1.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  // Five top-level ids were checked above, so this asks for at least ten stories, five or more of
  // them nested.
  EXPECT_GT(ids.size(), top.size() + 4);

  edit::EditingDoc doc;
  // Stories are created under their ids first, since the writes that follow address them by those
  // same ids.
  ASSERT_TRUE(edit::create_stories(doc, ids).ok());
  auto applied = edit::apply_story_ops(doc, std::move(writes), edit::EditOrigin::System);
  ASSERT_TRUE(applied.ok());
  // Both lists were filled in the same loop pass, so position i is the same story in each.
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(testing::actual_reading(doc, ids[i]), expected[i]) << ids[i];
}

}  // namespace
}  // namespace qmd::seeding::document_seeding_package_test
