// Exports of packages built here: the stories selected and their order, the notices story
// selection raises, header and footer uses by section and shared header parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "story_selection_fixtures.hpp"

namespace qmd::structured_export::story_selection_test {
namespace {

using namespace selection_testing;

// Each category left out gets one notice with its story count, in the order headers, footnotes,
// comments, and leaving stories out this way does not mark the export as truncated. The count of 2
// footnotes covers fn:10 and fn:2, which the next test exports from the same package; the two
// separator notes are neither counted nor mentioned here.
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
  // fn:10 stands before fn:2 because the session's order is kept; sorting by number, as happens
  // without a session, would swap them.
  EXPECT_EQ(story_ids(c), (std::vector<std::string>{"body", "hf:rId1", "fn:10", "fn:2", "comment:3"}));
  EXPECT_EQ(c.stories[3].note_id, "2");
  EXPECT_EQ(c.stories[3].part, "word/footnotes.xml");
  EXPECT_EQ(messages(c), std::vector<std::string>{"2 footnote separator notes are not exported."});
}

TEST(StorySelection, WithoutASessionSortsNotesByNumberAndLeavesHeadersOut) {
  edit::EditingDoc doc;
  // The ids mix the cases the fallback must sort out: an endnote listed ahead of the footnotes, a
  // note id that is not a number, a negative one, a header, and a table cell's story inside fn:2.
  // The cell story is neither exported as a story of its own nor counted in a notice.
  const std::vector<std::string> ids{"body", "en:1", "fn:10", "fn:2", "fn:x", "fn:-3", "hf:rId9", "fn:2:t0:r0c0"};
  ASSERT_TRUE(edit::create_stories(doc, ids).ok());
  const auto c = assemble(doc, options({StoryCategory::body, StoryCategory::headers, StoryCategory::footnotes, StoryCategory::endnotes}));
  // Footnotes come before endnotes whatever the input order. Within them fn:x, which has no
  // number, leads, then -3, 2 and 10 by value; comparing the ids as text would put fn:10 before
  // fn:2.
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
  // The sectPr inside the paragraph closes section 0 and the one at the end of the body is section
  // 1. Section 1 takes default and first from section 0, which gives rId1 four uses. The even
  // header is used by section 1 alone, since inheritance runs forward and section 0 has no earlier
  // section to take it from.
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
  // The second reference is folded into the first story: its even-page use joins the default-page
  // use of hf:rId1, so no use is lost with the dropped story.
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
    // The inner block ends the write transaction before the next export reads the document. Only
    // hf:rId2 is edited, so the two stories of one part now differ.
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
  // Both paraId members are dropped, the prefix "hf:rId2:" shrinks to ":" at either depth, and the
  // field result ids become nulls, so their number still counts. The blockId "elsewhere" stays, so
  // a difference there would still make two snapshots unequal.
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

}  // namespace
}  // namespace qmd::structured_export::story_selection_test
