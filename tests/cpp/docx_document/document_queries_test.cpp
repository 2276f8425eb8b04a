/*
 * Checks the read-only queries over a document's stories: paragraphs, tables, sections, headers,
 * plain text and lookups by identity or index. Most tests fill a DocumentStories by hand with
 * pointers to local blocks, so those locals have to outlive the queries; the later ones derive it
 * from an OpenedDocument through document_stories. The shared body() fixture puts paragraphs at
 * the top level, in nested tables and in a content control, so a query that misses one depth gives
 * a wrong count or text. The last test takes views first, then edits and destroys the document,
 * and reads the views afterwards.
 */
#include "docx_document/document_queries.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "docx_read/paragraph_rewrite.hpp"
#include "support/story_builders.hpp"

namespace qmd::document::document_queries_test {

using namespace qmd::xml;
using namespace qmd::opc;
using namespace qmd::docx;
namespace {

namespace dp = docx;
using testing::one_cell_table;
using testing::text_paragraph;

// a (A), empty (none), table [b (B), table [c (C)]], sdt [d (a)]: identity "0000000A" twice.
std::vector<dp::BlockContent> body() {
  dp::BlockSdt sdt;
  sdt.content = {text_paragraph("d", "0000000A")};
  return {text_paragraph("a", "0000000A"), text_paragraph(""),
          one_cell_table({text_paragraph("b", "0000000B"),
                          one_cell_table({text_paragraph("c", "0000000C")})}),
          sdt};
}

TEST(DocumentQueries, ReadTheBodyAtEveryDepth) {
  const auto blocks = body();
  DocumentStories d;
  d.body = &blocks;
  std::vector<std::string> texts;
  for (const auto& p : body_paragraph_views(d)) texts.push_back(p.text());
  // Document order, with a table's paragraphs standing where the table stands: the empty paragraph
  // keeps its place, and the walk enters the nested table and the content control.
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "", "b", "c", "d"}));
  EXPECT_EQ(body_paragraph_count(d), 5u);
  EXPECT_EQ(body_paragraph_ids(d),
            (std::vector<std::optional<std::string>>{"0000000A", std::nullopt, "0000000B",
                                                     "0000000C", "0000000A"}));
  // The empty paragraph is counted above but adds neither text nor a blank line here.
  EXPECT_EQ(document_text(d), "a\nb\nc\nd");
  const auto tables = body_table_views(d);
  ASSERT_EQ(tables.size(), 2u);
  // An outer table's text takes in the table nested in its cell, and the nested one is also listed
  // as a table of its own.
  EXPECT_EQ(tables[0]->text(), "b\nc");
  EXPECT_EQ(tables[1]->text(), "c");
  const StructureView s = document_structure(d);
  EXPECT_EQ(s.body_paragraphs, 5u);
  EXPECT_EQ(s.body_tables, 2u);
  EXPECT_EQ(s.sections, 0u);
  EXPECT_EQ(document_repr(d), "Document(paragraphs=5, tables=2, sections=0)");
  EXPECT_TRUE(section_views(d).empty());
}

TEST(DocumentQueries, IdentityLookupFindsExactlyOne) {
  const auto blocks = body();
  DocumentStories d;
  d.body = &blocks;
  struct Case {
    // Each case expects either a text or a miss; where text is set, miss is not looked at.
    std::string id;
    std::optional<std::string> text;  // absent: the miss expected
    ParagraphIdMiss miss;
  };
  const Case cases[] = {
      {"0000000C", "c", {}},  // in a table nested in a table
      {"0000000b", std::nullopt, ParagraphIdMiss::NotFound},  // letter case differs
      {"0000000A", std::nullopt, ParagraphIdMiss::MoreThanOne},  // body and content control
      {"", std::nullopt, ParagraphIdMiss::NotFound},  // a missing identity is not empty
  };
  for (const Case& c : cases) {
    // The result holds either the view or the reason for the miss, so the alternative is asserted
    // before it is read.
    auto found = paragraph_view_by_id(d, c.id);
    if (c.text) {
      ASSERT_TRUE(std::holds_alternative<ParagraphView>(found)) << c.id;
      EXPECT_EQ(std::get<ParagraphView>(found).text(), *c.text);
    } else {
      ASSERT_TRUE(std::holds_alternative<ParagraphIdMiss>(found)) << c.id;
      EXPECT_EQ(std::get<ParagraphIdMiss>(found), c.miss) << c.id;
    }
  }
  // An identity that is present but empty does match an empty search, unlike the absent one in the
  // cases above.
  const std::vector<dp::BlockContent> empty_id{text_paragraph("e", "")};
  EXPECT_TRUE(std::holds_alternative<const dp::Paragraph*>(find_paragraph_by_id(empty_id, "")));
  // A raw block is not searched: the paraId in its XML text does not make it a paragraph that can
  // be found.
  const std::vector<dp::BlockContent> raw{dp::RawInlineXml{{}, "<w:p w14:paraId=\"1\"/>", {}}};
  EXPECT_TRUE(std::holds_alternative<ParagraphIdMiss>(find_paragraph_by_id(raw, "1")));
  // A quote inside the identity is escaped in the message, so the quoted part stays unambiguous.
  EXPECT_EQ(paragraph_id_miss_message("a\"b"), R"(no paragraph with ID "a\"b")");
}

TEST(DocumentQueries, IndexCountsEveryBodyParagraph) {
  const auto blocks = body();
  DocumentStories d;
  d.body = &blocks;
  // Indexes start at zero and follow the same walk as the views: a is 0, the empty paragraph 1, b
  // 2, c 3 and d 4.
  EXPECT_EQ(std::get<ParagraphView>(paragraph_view_by_index(d, 3)).text(), "c");
  EXPECT_EQ(std::get<ParagraphView>(paragraph_view_by_index(d, 1)).id(), std::nullopt);
  // Past the end the answer is the paragraph count, not the index asked for, so 5 and UINT64_MAX
  // both give 5.
  EXPECT_EQ(std::get<uint64_t>(paragraph_view_by_index(d, 5)), 5u);
  EXPECT_EQ(std::get<uint64_t>(paragraph_view_by_index(d, UINT64_MAX)), 5u);
}

TEST(DocumentQueries, SectionsHeadersFootersAndNotes) {
  const auto blocks = body();
  // The split leaves 2 paragraphs (a and the empty one) in the first section and 3 (b, c, d) in
  // the second, which add up to the body's 5.
  const std::vector<dp::BlockContent> first(blocks.begin(), blocks.begin() + 2);
  const std::vector<dp::BlockContent> rest(blocks.begin() + 2, blocks.end());
  const std::vector<dp::BlockContent> header_blocks{text_paragraph("Header")};
  dp::SectionProperties props;
  props.section_id = "s";
  // The first section has an identity of its own, which wins over the one in its properties; the
  // second has none and falls back to "s".
  const std::optional<std::string> own_id = "own", no_id;
  DocumentStories d;
  d.body = &blocks;
  d.sections = std::vector<DocumentStories::Section>{{&own_id, &props, first}, {&no_id, &props, rest}};
  d.headers = {{"rId1", "default", &header_blocks}};
  d.footnotes = 3;
  const auto sections = section_views(d);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0]->id, "own");
  EXPECT_EQ(sections[1]->id, "s");
  EXPECT_EQ(sections[0]->paragraphs.size() + sections[1]->paragraphs.size(),
            body_paragraph_count(d));
  const auto headers = header_views(d);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0]->text(), "Header");
  EXPECT_TRUE(footer_views(d).empty());
  const StructureView s = document_structure(d);
  EXPECT_EQ(s.sections, 2u);
  EXPECT_EQ(s.headers, 1u);
  EXPECT_EQ(s.footers, 0u);
  EXPECT_EQ(s.footnotes, 3u);
}

// The one-pass text, written after the grown buffer has moved several times, matches the
// exact-size join, empty paragraphs at either end included; the records are the views'.
TEST(DocumentQueries, TheOnePassTextMatchesTheJoin) {
  std::vector<dp::BlockContent> blocks = body();
  blocks.insert(blocks.begin(), text_paragraph(""));
  // Long enough to force the output buffer to grow after the short lines are already in it.
  blocks.push_back(text_paragraph(std::string(5000, 'x')));
  blocks.push_back(text_paragraph(""));
  DocumentStories d;
  d.body = &blocks;
  TextBuffer out;
  append_document_text(out, d);
  EXPECT_EQ(out.view(), document_text(d));
  EXPECT_EQ(out.view(), "a\nb\nc\nd\n" + std::string(5000, 'x'));
  const auto records = body_paragraph_records(d);
  const auto views = body_paragraph_views(d);
  ASSERT_EQ(records.size(), views.size());
  // Addresses are compared, not contents: both roads must lead to the same record, and an equal
  // copy would fail.
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(&**records[i], &views[i].record());
}

TEST(DocumentQueries, AnEmptyModelReadsAsEmpty) {
  const OpenedDocument document;  // the stories point into it, so it must outlive them
  const DocumentStories d = document_stories(document);
  EXPECT_TRUE(body_paragraph_views(d).empty());
  EXPECT_EQ(document_text(d), "");
  TextBuffer out;
  append_document_text(out, d);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(document_repr(d), "Document(paragraphs=0, tables=0, sections=0)");
}

}  // namespace
}  // namespace qmd::document::document_queries_test

namespace qmd::document::document_queries_test {
namespace {

TEST(DocumentQueries, StoriesOfAnOpenedDocument) {
  OpenedDocument document;
  dp::DocumentPackage& package = document.model.package;
  package.document.content = {text_paragraph("a"), text_paragraph("b")};
  dp::HeaderFooter header;
  header.content = {text_paragraph("Head")};
  package.header_entries = dp::HeaderFooterEntries{{"rId7", header}, {"rId8", header}};
  package.footer_entries = dp::HeaderFooterEntries{};
  package.footnotes = std::vector<dp::Note>(2);
  package.footnote_separators = std::vector<dp::Note>(3);  // separators are no footnotes
  package.document.sections = std::vector<dp::SectionContentRange>{{std::nullopt, {}, 1, 2}};

  const DocumentStories d = document_stories(document);
  const auto headers = header_views(d);
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[1]->rel_id, "rId8");
  EXPECT_EQ(headers[1]->kind, "default");
  EXPECT_EQ(headers[1]->text(), "Head");
  EXPECT_TRUE(footer_views(d).empty());
  const auto sections = section_views(d);
  ASSERT_EQ(sections.size(), 1u);
  // The section's range runs from block 1 up to but not including block 2, so it holds "b" alone.
  EXPECT_EQ(sections[0]->text(), "b");
  const StructureView s = document_structure(d);
  // The three separators stay out of the footnote count, and endnotes, never set here, count as 0.
  EXPECT_EQ(std::vector<uint64_t>({s.body_paragraphs, s.sections, s.headers, s.footers,
                                   s.footnotes, s.endnotes}),
            std::vector<uint64_t>({2, 1, 2, 0, 2, 0}));
}

// Views share the model's records, so they must show what they showed when taken whatever
// happens to the document afterwards: an edit replaces records, and the document may go.
TEST(DocumentQueries, ViewsKeepWhatTheyShowedAfterAnEditAndAfterTheDocument) {
  auto document = std::make_unique<OpenedDocument>();
  dp::DocumentPackage& package = document->model.package;
  dp::Paragraph first = text_paragraph("a", "0000000A");
  // A second run makes the first paragraph read "ab", so the runs can be checked apart from the
  // paragraph's text.
  first.content.push_back(dp::InlineNode(testing::text_run("b")));
  package.document.content = {first, one_cell_table({text_paragraph("c", "0000000C")})};
  dp::HeaderFooter header;
  header.content = {text_paragraph("Head")};
  package.header_entries = dp::HeaderFooterEntries{{"rId7", header}};
  package.document.sections = std::vector<dp::SectionContentRange>{{std::nullopt, {}, 0, 2}};

  // The stories point into the document and are not used once it is gone; only the views taken
  // from them below are.
  const DocumentStories d = document_stories(*document);
  const auto paragraphs = body_paragraph_views(d);
  const auto runs = paragraphs.at(0).runs();
  const auto tables = body_table_views(d);
  const auto sections = section_views(d);
  const auto headers = header_views(d);
  const auto by_id = std::get<ParagraphView>(paragraph_view_by_id(d, "0000000C"));

  // Every paragraph is replaced by one with other text and identity, as an edit would.
  auto rewrite = [](json::Shared<dp::Paragraph>& p) {
    // The edit works on a copy and then swaps in a new shared record. Changing the paragraph in
    // place would alter the record that the views hold.
    dp::Paragraph changed = *p;
    changed.para_id = "0000000F";
    changed.content = {dp::InlineNode(testing::text_run("edited"))};
    p = json::Shared<dp::Paragraph>(std::move(changed));
    return true;
  };
  dp::rewrite_paragraphs(package.document.content, rewrite);
  // Headers are a story apart from the body, so they need a rewrite of their own.
  dp::rewrite_paragraphs(package.header_entries->front().second.content, rewrite);
  // Stories taken afresh show the edit, in the table cell too. Without this check the test could
  // pass with an edit that did nothing.
  ASSERT_EQ(document_text(document_stories(*document)), "edited\nedited");
  // From here on package and the stories dangle, and what the views show can come only from
  // records they keep alive themselves.
  document.reset();

  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_EQ(paragraphs[0].id(), "0000000A");
  EXPECT_EQ(paragraphs[0].text(), "ab");
  EXPECT_EQ(paragraphs[1].text(), "c");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].text(), "b");
  EXPECT_EQ(tables.at(0)->text(), "c");
  EXPECT_EQ(tables[0]->rows.at(0).cells.at(0).paragraphs.at(0).id(), "0000000C");
  EXPECT_EQ(sections.at(0)->text(), "ab\nc");
  EXPECT_EQ(headers.at(0)->text(), "Head");
  EXPECT_EQ(by_id.text(), "c");
}

}  // namespace
}  // namespace qmd::document::document_queries_test
