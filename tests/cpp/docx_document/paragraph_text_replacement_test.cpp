/*
 * Replaces paragraph text by ID in an opened document and checks what the edit leaves behind. A
 * small package is built in memory and opened, open_for_replace_text is called on it, and the
 * tests then read the body, the sections and the list of changed IDs. Accepted edits must show in
 * the body and the sections alike, while a refused edit must leave the body and the list as they
 * were.
 */
#include "docx_document/paragraph_text_replacement.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "docx_document/document_queries.hpp"
#include "docx_read/paragraph_rewrite.hpp"
#include "docx_read/paragraph_text.hpp"
#include "opc/zip_writer.hpp"

namespace qmd::document::paragraph_text_replacement_test {
namespace {

// "one" (00000001), a cell holding "two" (00000002), the first section's last paragraph
// (00000003) and the second section's "four" (00000004).
std::unique_ptr<OpenedDocument> opened() {
  const std::string body =
      R"(<w:p w14:paraId="00000001"><w:r><w:rPr><w:b/></w:rPr><w:t>one</w:t></w:r></w:p>)"
      R"(<w:tbl><w:tr><w:tc><w:p w14:paraId="00000002"><w:r><w:t>two</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
      R"(<w:p w14:paraId="00000003"><w:pPr><w:sectPr/></w:pPr></w:p>)"
      R"(<w:p w14:paraId="00000004"><w:r><w:t>four</w:t></w:r></w:p><w:sectPr/>)";
  const std::string document =
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
      R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"><w:body>)" + body + "</w:body></w:document>";
  // The package holds nothing but the main document part, so opening has to work without content
  // types or relationships.
  const std::vector<opc::ZipEntryInput> entries = {{"word/document.xml", document}};
  auto state = open_document(opc::write_zip_package(entries).value(), opc::ParseLimits{});
  EXPECT_TRUE(state.ok());
  return std::move(state).value();
}

// Returns a reference into the model, not a copy, which the address comparison with the sections
// depends on.
const std::vector<docx::BlockContent>& body_of(const OpenedDocument& d) { return d.model.package.document.content; }

// Success becomes "ok", so a comparison with an expected message fails readably instead of asking
// a good result for its error.
std::string failure(const Result<EditResult, EngineError>& r) {
  return r.ok() ? "ok" : engine_error_display(r.error());
}

TEST(ParagraphTextReplacement, RecordsEachChangedParagraphOnceAndKeepsSectionsInStep) {
  auto d = opened();
  ASSERT_EQ(document_stories(*d).sections->size(), 2u);
  // The cell's paragraph is edited twice, yet its ID may appear only once in the list checked
  // below.
  for (const char* id : {"00000002", "00000004", "00000002"}) {
    auto r = open_for_replace_text(*d, id, std::string("new ") + id, edit::EditOrigin::Remote);
    ASSERT_TRUE(r.ok()) << failure(r);
  }
  // The line break makes this a refusal, which is why 00000001 is absent from the changed IDs.
  EXPECT_EQ(failure(open_for_replace_text(*d, "00000001", "a\nb", edit::EditOrigin::Local)),
            "inserted text may not contain paragraph or line breaks");
  EXPECT_EQ(d->changed_paragraph_ids(), (std::vector<std::string>{"00000002", "00000004"}));

  // Both sections hold what the body holds, the rebuilt paragraphs included.
  const auto& body = body_of(*d);
  const DocumentStories stories = document_stories(*d);
  const std::span<const docx::BlockContent> first = (*stories.sections)[0].blocks;
  const std::span<const docx::BlockContent> second = (*stories.sections)[1].blocks;
  // The loop indexes the second section with i - first.size(), so the sizes must add up first.
  // Here three blocks and one make four, and i = 3 reads second[0].
  ASSERT_EQ(first.size() + second.size(), body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    const docx::BlockContent& in_section = i < first.size() ? first[i] : second[i - first.size()];
    // Addresses are compared, not values: an equal copy held by a section would fail here.
    EXPECT_EQ(&in_section, &body[i]) << i;
  }
  const auto views = section_views(stories);
  EXPECT_EQ(views.at(1)->paragraphs.at(0).text(), "new 00000004");
  const auto& four = std::get<json::Shared<docx::Paragraph>>(second.front());
  EXPECT_EQ(docx::paragraph_plain_text(four->content), "new 00000004");
  const auto& table = std::get<json::Shared<docx::Table>>(first[1]);
  const auto& two = std::get<json::Shared<docx::Paragraph>>(table->rows[0].cells[0].content[0]);
  EXPECT_EQ(docx::paragraph_plain_text(two->content), "new 00000002");
}

TEST(ParagraphTextReplacement, RefusalsChangeNothing) {
  auto d = opened();
  // Two paragraphs carrying one id can only be made by hand: the opening re-identifies repeats.
  auto duplicate = [](json::Shared<docx::Paragraph>& p) {
    if (p->para_id != "00000002") return false;
    // The paragraph is shared, so the new ID goes into a copy that then takes its place.
    docx::Paragraph copy = *p;
    copy.para_id = "00000001";
    p = json::Shared<docx::Paragraph>(std::move(copy));
    return true;
  };
  docx::rewrite_paragraphs(d->model.package.document.content, duplicate);
  // Taken after the duplicate is planted, so the baseline already contains the repeated ID.
  const std::vector<docx::BlockContent> before = body_of(*d);

  struct Case {
    const char* id;
    const char* text;
    std::string message;
    ExceptionClass raised;
  };
  // The first ID is now held by both "one" and the cell. The second contains a line break, which
  // the message shows escaped. Paragraph 00000003 has no text, so replacing it with nothing leaves
  // an empty range. U+0001 is a character that XML 1.0 does not allow.
  const Case cases[] = {
      {"00000001", "x", "more than one paragraph has the ID \"00000001\"", ExceptionClass::KeyError},
      {"0000000\n", "x", "paragraph \"0000000\\n\" was not found", ExceptionClass::KeyError},
      {"00000003", "", "the range is empty", ExceptionClass::EditError},
      {"00000004", "\x01", "inserted text may not contain the character U+0001, which a document cannot hold",
       ExceptionClass::EditError},
  };
  for (const Case& c : cases) {
    auto r = open_for_replace_text(*d, c.id, c.text, edit::EditOrigin::Local);
    ASSERT_FALSE(r.ok()) << c.id;
    EXPECT_EQ(engine_error_display(r.error()), c.message);
    EXPECT_EQ(engine_error_exception(r.error()), c.raised) << c.message;
    EXPECT_TRUE(body_of(*d) == before) << c.message;
    EXPECT_TRUE(d->changed_paragraph_ids().empty()) << c.message;
  }
}

}  // namespace
}  // namespace qmd::document::paragraph_text_replacement_test
