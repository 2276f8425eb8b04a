// Comment stories with their metadata from the package and from the editing document, and the
// export's refusal of its options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_read/package_opener.hpp"
#include "story_selection_fixtures.hpp"

namespace qmd::structured_export::comment_stories_test {
namespace {

using namespace selection_testing;

// Opens an editing session from package bytes, assembles an export limited to chosen story
// categories, and compares the comment stories and diagnostics that come back. Comment metadata
// starts from the package; values written to the editing document afterwards are seen only by
// assembling again, so a test that edits must write first and then call assemble. The last test
// skips the session and passes the opened model and zip entries straight to the export, to check
// how a request is refused or put in order.
TEST(CommentStories, MetadataComesFromThePackageUntilTheEditingDocumentWritesIt) {
  edit::EditingDoc doc;
  ASSERT_TRUE(open_session(doc, package()));
  const auto before = assemble(doc, options({StoryCategory::comments}));
  ASSERT_EQ(story_ids(before), std::vector<std::string>{"comment:3"});
  const structured::CommentMetadata& meta = *before.stories[0].comment;
  EXPECT_EQ(meta.author, "Ann");
  EXPECT_EQ(meta.date, "2020-01-02T00:00:00Z");
  EXPECT_FALSE(meta.resolved);
  EXPECT_EQ(before.stories[0].part, "word/comments.xml");
  // Its body was seeded under the comment's source anchor: the notices are all of stories left out.
  for (const auto& d : before.diagnostics) EXPECT_EQ(d.code, DiagnosticCode::stories_omitted) << d.message;

  // The written empty author is expected as no author at all, not as a return to the package's
  // "Ann". Overriding works attribute by attribute: the date is never written here, so it must
  // still read as the package has it after the second assemble.
  write_comment_attribute(doc, "3", "author", crdt::Value(""));
  write_comment_attribute(doc, "3", "done", crdt::Value(true));
  const auto after = assemble(doc, options({StoryCategory::comments}));
  EXPECT_EQ(after.stories[0].comment->author, std::nullopt);
  EXPECT_TRUE(after.stories[0].comment->resolved);
  EXPECT_EQ(after.stories[0].comment->date, "2020-01-02T00:00:00Z");
}

TEST(CommentStories, ACommentCreatedInTheEditingDocumentComesLast) {
  edit::EditingDoc doc;
  ASSERT_TRUE(open_session(doc, package()));
  {
    // The inner scope destroys the transaction before assemble reads the document.
    auto txn = doc.doc().write(doc.local_origin());
    ASSERT_TRUE(txn.ok());
    auto comments = txn->root_map(edit::kCommentsRoot);
    // Insertion order is 20 then 100, yet the expected order is comment:100 before comment:20.
    // That fits comparing ids as text, where "1" sorts before "2", and neither numeric nor
    // insertion order.
    for (const char* id : {"20", "100"}) {
      auto record = comments->insert_map(*txn, id);
      ASSERT_TRUE(record.ok());
      // The author is stored as an integer on purpose; the export has to give it as the text "7".
      ASSERT_TRUE(record.value().insert(*txn, "author", crdt::Value(int64_t{7})).ok());
      ASSERT_TRUE(record.value().insert(*txn, "body", crdt::Value("plain")).ok());
    }
  }
  const auto c = assemble(doc, options({StoryCategory::comments}));
  EXPECT_EQ(story_ids(c), (std::vector<std::string>{"comment:3", "comment:100", "comment:20"}));
  EXPECT_EQ(c.stories[1].part, std::nullopt);
  EXPECT_EQ(c.stories[1].comment->author, "7");
  // A body with neither a source element nor a range to anchor it is not exported.
  const std::vector<std::string> all = messages(c);
  // Guards the subtraction below, since end() - 2 is undefined on a shorter list. Only the last
  // two messages are compared, so notices about other stories may come before them.
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), (std::vector<std::string>{
                             "Comment story comment:100 has no source element and annotates no remaining text, so "
                             "its body is not exported.",
                             "Comment story comment:20 has no source element and annotates no remaining text, so "
                             "its body is not exported."}));
}

TEST(CommentStories, ARangeInAStoryBeyondTheReadBudgetIsUnlocated) {
  std::string long_body;
  // Sixty paragraphs of 20000 characters give 1,200,000 characters of body text, far beyond the
  // 1024 passed to options below. The commented range follows them in the same story.
  for (int i = 0; i < 60; ++i) long_body += paragraph(std::string(20000, 'x'));
  long_body += R"(<w:p><w:commentRangeStart w:id="3"/><w:r><w:t>Noted</w:t></w:r><w:commentRangeEnd w:id="3"/></w:p>)";
  const std::string bytes = seeding::testing::package_bytes(
      long_body, {{"rId5", "comments", "comments.xml"}}, {{"word/comments.xml", comments_part()}});
  edit::EditingDoc doc;
  ASSERT_TRUE(open_session(doc, bytes));
  const auto c = assemble(doc, options({StoryCategory::comments}, 1024));
  ASSERT_EQ(story_ids(c), std::vector<std::string>{"comment:3"});
  // The comment is still exported with its one anchor. What is lost is the position, replaced by
  // the story's name and the reason.
  ASSERT_EQ(c.stories[0].comment->anchors.size(), 1u);
  EXPECT_EQ(c.stories[0].comment->anchors[0],
            (structured::Anchor{structured::UnlocatedAnchor{"body", structured::UnlocatedReason::story_too_large}}));
  ASSERT_FALSE(c.diagnostics.empty());
  EXPECT_EQ(c.diagnostics[0].message,
            "A range of comment 3 lies in story body, which is too large to read within maxBytes, so it has no "
            "location.");
}

TEST(StructuredExport, RefusesOptionsInOrderAndRunsTwiceAlike) {
  const std::string bytes = package();
  auto opened = seeding::testing::open_bytes(bytes);
  auto entries = opc::read_zip_container(bytes);
  ASSERT_TRUE(entries.ok());
  ExportRequest bad;
  bad.stories = std::vector<StoryCategory>{};
  // Set together with the empty story list. The message expected below is the one about stories,
  // which fixes that check as the first to answer.
  bad.max_blocks = 0;
  auto refused = export_structured_content(opened.model, entries.value(), bad);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(std::get<structured::ExportFailure>(refused.error()).message, "stories must name at least one category");

  ExportRequest all;
  // Comments is named first and again last. The result must hold it once, after body, headers and
  // footnotes, so neither the order nor the repeats of the request carry over.
  all.stories = std::vector<StoryCategory>{StoryCategory::comments, StoryCategory::body, StoryCategory::headers,
                                           StoryCategory::footnotes, StoryCategory::comments};
  auto first = export_structured_content(opened.model, entries.value(), all);
  auto second = export_structured_content(opened.model, entries.value(), all);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first.value().included_stories,
            (std::vector<StoryCategory>{StoryCategory::body, StoryCategory::headers, StoryCategory::footnotes,
                                        StoryCategory::comments}));
  // Both runs share the same model and entries, so equal JSON also shows that the first export
  // left nothing behind that changes the second.
  EXPECT_EQ(structured_content_json(first.value()), structured_content_json(second.value()));
}

}  // namespace
}  // namespace qmd::structured_export::comment_stories_test
