// A long body seeded on several threads, on one, and from the whole document's JSON form: every
// road leaves the same stories, paragraphs, ranges and working records.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/worker_threads.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_read/package_opener.hpp"
#include "docx_source/part_index.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/field_order_texts.hpp"
#include "seeding/story_block_seeding.hpp"
#include "package_stories.hpp"

namespace qmd::seeding::document_seeding_threads_test {
namespace {

using namespace testing;

// A body long enough that its blocks are put in their JSON form and its paragraphs seeded on
// several threads: the seeding is the one a single thread gives, and the one the whole
// document's JSON form gives.
TEST(DocumentSeedingPackages, ALongBodySeedsAlikeOnAnyNumberOfThreads) {
  const std::string blocks = kBody.substr(0, kBody.find("<w:sectPr>"));
  std::string body;
  for (int i = 0; i < 560; ++i) body += blocks;
  const std::string bytes = testing::package_bytes(
      body + "<w:sectPr/>", {{"rId4", "footnotes", "footnotes.xml"}, {"rId5", "comments", "comments.xml"},
                             {"rId6", "styles", "styles.xml"}, {"rId20", "hyperlink", "http://example.com/", true}},
      {{"word/footnotes.xml", kFootnotes}, {"word/comments.xml", kComments}, {"word/styles.xml", kStyles}});
  const docx::ParsedDocument model = testing::open_bytes(bytes).model;
  ASSERT_GT(model.package.document.content.size(), 4096u);
  const source::PackagePartIndex index = part_index_of(bytes);

  auto threads = seed_document(model, &index);
  WorkerPool no_workers(0);
  std::optional<WorkerPool::Use> alone(no_workers);
  auto one_thread = seed_document(model, &index);
  alone.reset();
  json::Object root;
  root.put("package", docx::whole_document_to_value(model.package));
  auto order_texts = build_field_order_texts(model);
  ASSERT_TRUE(threads.ok() && one_thread.ok() && order_texts.ok());
  auto whole_form = seed_document_json(json::Value(std::move(root)),
                                       std::make_shared<const FieldOrderTexts>(std::move(order_texts.value())), &index);
  ASSERT_TRUE(whole_form.ok());

  const std::vector<std::string> expected = seeding_readout(one_thread.value());
  EXPECT_GT(expected.size(), 10000u);
  EXPECT_EQ(seeding_readout(threads.value()), expected);
  EXPECT_EQ(seeding_readout(whole_form.value()), expected);
  EXPECT_EQ(threads->story_sources.raw_blocks.size(), one_thread->story_sources.raw_blocks.size());

  // The paragraphs seeded ahead, in pieces, are the ones seeded as they are met.
  const json::Value form = docx::whole_document_to_value(model.package);
  const json::Value* content = form.as_object().find("document")->as_object().find("content");
  const auto story_readout = [&](bool ahead) {
    SeedContext context = new_seed_context(threads->context.styles);
    context.paragraphs_ahead = ahead;
    seed_story_blocks(context, "body", content->as_array(), StoryBlockOptions{.break_embeds = true});
    SeededDocument d;
    d.context = std::move(context);
    d.working_block = std::move(d.context.working);
    return seeding_readout(d);
  };
  EXPECT_EQ(story_readout(true), story_readout(false));
}

}  // namespace
}  // namespace qmd::seeding::document_seeding_threads_test

