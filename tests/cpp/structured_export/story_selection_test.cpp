// Exports of packages built here: the stories selected and their order, the notices story
// selection raises, header and footer uses by section, shared header parts, and comment stories
// with their metadata from the package and from the editing document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_content.hpp"
#include "export_session/export_session.hpp"
#include "json/content.hpp"
#include "seeding/seeding_packages.hpp"
#include "structured/structured_io.hpp"
#include "structured_export/story_selection.hpp"
#include "structured_export/structured_export.hpp"

namespace qmd::structured_export {
namespace {

using seeding::testing::paragraph;
using seeding::testing::story_part;
using structured::DiagnosticCode;
using structured::StoryCategory;
using structured::StoryUse;
using structured::StoryUseVariant;

const std::string kFootnotes = story_part(
    "w:footnotes", R"(<w:footnote w:type="separator" w:id="-1"><w:p/></w:footnote>)"
                   R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p/></w:footnote>)"
                   R"(<w:footnote w:id="10">)" + paragraph("Ten") + R"(</w:footnote><w:footnote w:id="2">)" +
                   paragraph("Two") + "</w:footnote>");

std::string comments_part(std::string_view author = "Ann") {
  return story_part("w:comments", R"(<w:comment w:id="3" w:author=")" + std::string(author) +
                                      R"(" w:date="2020-01-02T00:00:00Z">)" + paragraph("Why?") + "</w:comment>");
}

// One header, no footer, two footnotes (10, then 2) and one comment; with `second_header`, a
// second relationship to the same header part.
std::string package(std::string_view sect_pr = R"(<w:sectPr><w:headerReference w:type="default" r:id="rId1"/></w:sectPr>)",
                    bool second_header = false) {
  const std::string body = std::string(R"(<w:p w14:paraId="00000001"><w:commentRangeStart w:id="3"/><w:r><w:t>Noted</w:t></w:r>)"
                                       R"(<w:commentRangeEnd w:id="3"/><w:r><w:commentReference w:id="3"/></w:r>)"
                                       R"(<w:r><w:footnoteReference w:id="10"/></w:r><w:r><w:footnoteReference w:id="2"/></w:r></w:p>)") +
                           std::string(sect_pr);
  std::vector<seeding::testing::RelationshipSpec> relationships{
      {"rId1", "header", "header1.xml"}, {"rId4", "footnotes", "footnotes.xml"}, {"rId5", "comments", "comments.xml"}};
  if (second_header) relationships.push_back({"rId2", "header", "header1.xml"});
  return seeding::testing::package_bytes(
      body, relationships,
      {{"word/header1.xml", story_part("w:hdr", paragraph("Head"))},
       {"word/footnotes.xml", kFootnotes},
       {"word/comments.xml", comments_part()}});
}

bool open_session(edit::EditingDoc& doc, const std::string& bytes) {
  const source::PackagePartIndex index = seeding::testing::part_index_of(bytes);
  auto seeded = seeding::seed_document(seeding::testing::open_bytes(bytes).model, &index);
  if (!seeded.ok()) return false;
  return session::open_editing_session(doc, std::move(seeded.value())).ok();
}

ExportOptions options(std::vector<StoryCategory> categories, uint64_t max_bytes = 8388608) {
  ExportOptions o;
  o.categories = std::move(categories);
  o.max_bytes = max_bytes;
  return o;
}

structured::DocxStructuredContent assemble(edit::EditingDoc& doc, const ExportOptions& o) {
  ProjectionCache projections(doc);
  return assemble_export(doc, o, false, projections);
}

std::vector<std::string> story_ids(const structured::DocxStructuredContent& c) {
  std::vector<std::string> ids;
  for (const auto& s : c.stories) ids.push_back(s.story);
  return ids;
}

std::vector<std::string> messages(const structured::DocxStructuredContent& c) {
  std::vector<std::string> out;
  for (const auto& d : c.diagnostics) out.push_back(d.message);
  return out;
}

void write_comment_attribute(edit::EditingDoc& doc, const std::string& id, const std::string& key, crdt::Value value) {
  auto txn = doc.doc().write(doc.local_origin());
  ASSERT_TRUE(txn.ok());
  auto record = txn->root_map(edit::kCommentsRoot)->get(*txn, id);
  ASSERT_TRUE(record && record->map());
  ASSERT_TRUE(record->map()->insert(*txn, key, std::move(value)).ok());
}

TEST(StorySelection, TheBodyAloneNamesWhatItLeavesOut) {
  edit::EditingDoc doc;
  ASSERT_TRUE(open_session(doc, package()));
  const auto c = assemble(doc, options({StoryCategory::body}));
  EXPECT_EQ(story_ids(c), std::vector<std::string>{"body"});
  EXPECT_EQ(c.stories[0].part, "word/document.xml");
  EXPECT_EQ(messages(c), (std::vector<std::string>{
                             R"(1 headers stories are not included; select "headers" to include them.)",
                             R"(2 footnotes stories are not included; select "footnotes" to include them.)",
                             R"(1 comments stories are not included; select "comments" to include them.)"}));
  EXPECT_FALSE(c.truncated);
}

TEST(StorySelection, KeepsTheSessionsNoteOrderAndNamesSeparators) {
  edit::EditingDoc doc;
  ASSERT_TRUE(open_session(doc, package()));
  const auto c = assemble(doc, options({StoryCategory::body, StoryCategory::headers, StoryCategory::footnotes,
                                               StoryCategory::comments}));
  EXPECT_EQ(story_ids(c), (std::vector<std::string>{"body", "hf:rId1", "fn:10", "fn:2", "comment:3"}));
  EXPECT_EQ(c.stories[3].note_id, "2");
  EXPECT_EQ(c.stories[3].part, "word/footnotes.xml");
  EXPECT_EQ(messages(c), std::vector<std::string>{"2 footnote separator notes are not exported."});
}

TEST(StorySelection, WithoutASessionSortsNotesByNumberAndLeavesHeadersOut) {
  edit::EditingDoc doc;
  const std::vector<std::string> ids{"body", "en:1", "fn:10", "fn:2", "fn:x", "fn:-3", "hf:rId9", "fn:2:t0:r0c0"};
  ASSERT_TRUE(edit::create_stories(doc, ids).ok());
  const auto c = assemble(doc, options({StoryCategory::body, StoryCategory::headers, StoryCategory::footnotes, StoryCategory::endnotes}));
  EXPECT_EQ(story_ids(c), (std::vector<std::string>{"body", "fn:x", "fn:-3", "fn:2", "fn:10", "en:1"}));
  EXPECT_EQ(c.stories[0].part, std::nullopt);
  EXPECT_EQ(c.stories[3].part, std::nullopt);
  EXPECT_EQ(messages(c),
            (std::vector<std::string>{
                "The document was not opened from DOCX bytes, so styles, numbering definitions, header and footer "
                "roles, comment metadata, source grids and omitted source content are unavailable.",
                "1 header or footer stories cannot be classified without the source package and are not exported."}));
}

TEST(StorySelection, TiesHeadersToSectionsThroughChainedReferences) {
  // The first section names rId1 as default and first page; the second names only an even
  // header and inherits the rest.
  const std::string body_sections =
      R"(<w:p w14:paraId="00000002"><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rId1"/>)"
      R"(<w:headerReference w:type="first" r:id="rId1"/></w:sectPr></w:pPr></w:p>)"
      R"(<w:sectPr><w:headerReference w:type="even" r:id="rId2"/></w:sectPr>)";
  const std::string bytes = seeding::testing::package_bytes(
      body_sections, {{"rId1", "header", "header1.xml"}, {"rId2", "header", "header2.xml"}},
      {{"word/header1.xml", story_part("w:hdr", paragraph("One"))},
       {"word/header2.xml", story_part("w:hdr", paragraph("Two"))}});
  edit::EditingDoc doc;
  ASSERT_TRUE(open_session(doc, bytes));
  const auto c = assemble(doc, options({StoryCategory::headers}));
  ASSERT_EQ(story_ids(c), (std::vector<std::string>{"hf:rId1", "hf:rId2"}));
  EXPECT_EQ(c.stories[0].uses, (std::vector<StoryUse>{{0, StoryUseVariant::default_page},
                                                      {0, StoryUseVariant::first_page},
                                                      {1, StoryUseVariant::default_page},
                                                      {1, StoryUseVariant::first_page}}));
  EXPECT_EQ(c.stories[1].uses, (std::vector<StoryUse>{{1, StoryUseVariant::even_page}}));
}

TEST(StorySelection, AHeaderPartTwoSectionsShareIsExportedOnceUntilOneChanges) {
  const std::string bytes = package(
      R"(<w:sectPr><w:headerReference w:type="default" r:id="rId1"/><w:headerReference w:type="even" r:id="rId2"/></w:sectPr>)",
      true);
  edit::EditingDoc doc;
  ASSERT_TRUE(open_session(doc, bytes));
  const auto once = assemble(doc, options({StoryCategory::headers}));
  ASSERT_EQ(story_ids(once), std::vector<std::string>{"hf:rId1"});
  EXPECT_EQ(once.stories[0].uses,
            (std::vector<StoryUse>{{0, StoryUseVariant::default_page}, {0, StoryUseVariant::even_page}}));
  ASSERT_FALSE(once.diagnostics.empty());
  EXPECT_EQ(once.diagnostics[0].code, DiagnosticCode::ambiguous_identity);
  EXPECT_EQ(once.diagnostics[0].severity, structured::DiagnosticSeverity::info);
  EXPECT_EQ(once.diagnostics[0].message,
            "Story hf:rId2 reads part word/header1.xml as story hf:rId1 does and holds the same content, so it is "
            "exported once as hf:rId1.");
  {
    auto txn = doc.doc().write(doc.local_origin());
    ASSERT_TRUE(txn.ok());
    auto story = edit::story_text(*txn, "hf:rId2");
    ASSERT_TRUE(story.ok());
    ASSERT_TRUE(story.value().insert(*txn, 0, "Changed ").ok());
  }
  const auto both = assemble(doc, options({StoryCategory::headers}));
  EXPECT_EQ(story_ids(both), (std::vector<std::string>{"hf:rId1", "hf:rId2"}));
  EXPECT_EQ(both.diagnostics[0].severity, structured::DiagnosticSeverity::warning);
  EXPECT_EQ(both.diagnostics[0].message,
            "Stories hf:rId1 and hf:rId2 both read part word/header1.xml but now hold different content, so both are "
            "exported.");
}

TEST(StorySelection, SnapshotsCompareContentNotIdentities) {
  auto parsed = json::parse_value(
      R"([{"paraId":"1","story":"hf:rId2:t0:r0c0","blockId":"elsewhere","fieldResultBlocks":["a","b"],)"
      R"("inner":[{"paraId":"2","story":"hf:rId2:sdt1"}]}])");
  ASSERT_TRUE(parsed.ok());
  json::Value value = std::move(parsed).value();
  normalize_snapshot(value, "hf:rId2:");
  auto expected = json::parse_value(
      R"([{"blockId":"elsewhere","fieldResultBlocks":[null,null],"inner":[{"story":":sdt1"}],"story":":t0:r0c0"}])");
  ASSERT_TRUE(expected.ok());
  EXPECT_EQ(value, expected.value());
}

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
    auto txn = doc.doc().write(doc.local_origin());
    ASSERT_TRUE(txn.ok());
    auto comments = txn->root_map(edit::kCommentsRoot);
    for (const char* id : {"20", "100"}) {
      auto record = comments->insert_map(*txn, id);
      ASSERT_TRUE(record.ok());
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
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), (std::vector<std::string>{
                             "Comment story comment:100 has no source element and annotates no remaining text, so "
                             "its body is not exported.",
                             "Comment story comment:20 has no source element and annotates no remaining text, so "
                             "its body is not exported."}));
}

TEST(CommentStories, ARangeInAStoryBeyondTheReadBudgetIsUnlocated) {
  std::string long_body;
  for (int i = 0; i < 60; ++i) long_body += paragraph(std::string(20000, 'x'));
  long_body += R"(<w:p><w:commentRangeStart w:id="3"/><w:r><w:t>Noted</w:t></w:r><w:commentRangeEnd w:id="3"/></w:p>)";
  const std::string bytes = seeding::testing::package_bytes(
      long_body, {{"rId5", "comments", "comments.xml"}}, {{"word/comments.xml", comments_part()}});
  edit::EditingDoc doc;
  ASSERT_TRUE(open_session(doc, bytes));
  const auto c = assemble(doc, options({StoryCategory::comments}, 1024));
  ASSERT_EQ(story_ids(c), std::vector<std::string>{"comment:3"});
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
  bad.max_blocks = 0;
  auto refused = export_structured_content(opened.model, entries.value(), bad);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(std::get<structured::ExportFailure>(refused.error()).message, "stories must name at least one category");

  ExportRequest all;
  all.stories = std::vector<StoryCategory>{StoryCategory::comments, StoryCategory::body, StoryCategory::headers,
                                           StoryCategory::footnotes, StoryCategory::comments};
  auto first = export_structured_content(opened.model, entries.value(), all);
  auto second = export_structured_content(opened.model, entries.value(), all);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first.value().included_stories,
            (std::vector<StoryCategory>{StoryCategory::body, StoryCategory::headers, StoryCategory::footnotes,
                                        StoryCategory::comments}));
  EXPECT_EQ(structured_content_json(first.value()), structured_content_json(second.value()));
}

}  // namespace
}  // namespace qmd::structured_export
