#include "docx_document/document_save.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_document/document_queries.hpp"
#include "opc/zip_container.hpp"
#include "opc/zip_writer.hpp"
#include "support/story_builders.hpp"

namespace qmd::document {
namespace {

using namespace qmd::document::testing;

constexpr std::string_view kNamespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")";

std::string nested_tables(int depth) {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<w:tbl><w:tr><w:tc>";
  xml += "<w:p><w:r><w:t>deep</w:t></w:r></w:p>";
  for (int i = 0; i < depth; ++i) xml += "</w:tc></w:tr></w:tbl>";
  return xml;
}

std::string in_text_box(const std::string& blocks) {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"T\"/>"
         "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:spPr/><wps:txbx><w:txbxContent>" +
         blocks + "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

std::string package_of(const std::string& body) {
  const std::string document = "<w:document" + std::string(kNamespaces) + "><w:body>" + body + "</w:body></w:document>";
  const std::vector<opc::ZipEntryInput> entries = {{"word/document.xml", document}};
  return opc::write_zip_package(entries).value();
}

size_t body_tables(const OpenedDocument& d) { return body_table_views(document_stories(d)).size(); }

TEST(DocumentSave, DeepBodiesOpenSaveAndOpenAgain) {
  struct Case {
    const char* name;
    int depth;
    bool text_box;
    bool raised;
  };
  const std::vector<Case> cases = {
      {"60 tables, default limits", 60, false, false},
      {"128 tables, raised limits", 128, false, true},
      {"60 tables in a text box, default limits", 60, true, false},
      {"128 tables in a text box, raised limits", 128, true, true},
  };
  for (const Case& c : cases) {
    opc::ParseLimits limits;
    if (c.raised) {
      limits.xml_depth = 1024;
      limits.nesting_depth = 160;
    }
    const std::string body = c.text_box ? in_text_box(nested_tables(c.depth)) : nested_tables(c.depth);
    auto opened = open_document(package_of(body), limits);
    ASSERT_TRUE(opened.ok()) << c.name;
    auto saved = save_document(**opened, SaveOptions{});
    ASSERT_TRUE(saved.ok()) << c.name;
    const auto parts = opc::read_zip_container(saved.value());
    ASSERT_TRUE(parts.ok()) << c.name;
    size_t tables = 0;
    for (const auto& part : parts.value()) {
      if (part.name != "word/document.xml") continue;
      for (size_t at = part.data().find("<w:tbl>"); at != std::string_view::npos; at = part.data().find("<w:tbl>", at + 1)) {
        ++tables;
      }
    }
    // Text boxes are not read into the model yet, so only a body's tables can be counted back.
    EXPECT_EQ(tables, c.text_box ? 0u : static_cast<size_t>(c.depth)) << c.name;
    auto reopened = open_document(std::move(saved).value(), limits);
    ASSERT_TRUE(reopened.ok()) << c.name;
    EXPECT_EQ(document_text(document_stories(**reopened)), document_text(document_stories(**opened))) << c.name;
    EXPECT_EQ(body_tables(**reopened), body_tables(**opened)) << c.name;
  }
}

TEST(DocumentSave, OnlyIdentitiesStillAsAssignedAreRestored) {
  std::vector<docx::BlockContent> blocks = {text_paragraph("a", "0000000A"),
                                            one_cell_table({text_paragraph("b", "0000000B")}),
                                            text_paragraph("c", "0000000C")};
  const SyntheticIdentities identities = {
      {1, {"0000000B", "11111111"}},
      // An edit gave this paragraph another identity since the opening; it keeps that one.
      {2, {"0000000D", "22222222"}},
  };
  const auto untouched = blocks[0];
  restore_source_identities(blocks, identities);
  const auto& cell = std::get<json::Shared<docx::Table>>(blocks[1])->rows[0].cells[0].content;
  const auto& restored = *std::get<json::Shared<docx::Paragraph>>(cell[0]);
  EXPECT_EQ(restored.para_id, "11111111");
  EXPECT_EQ(restored.repeated_para_id, true);
  EXPECT_EQ(std::get<json::Shared<docx::Paragraph>>(blocks[2])->para_id, "0000000C");
  EXPECT_TRUE(std::get<json::Shared<docx::Paragraph>>(blocks[0])
                  .shares_with(std::get<json::Shared<docx::Paragraph>>(untouched)));
}

TEST(DocumentSave, AnInvalidClockIsTheSaveFailure) {
  auto opened = open_document(package_of(""), opc::ParseLimits{});
  ASSERT_TRUE(opened.ok());
  const auto saved = save_document(**opened, SaveOptions{"2024-05-01T12:00:00Z"});
  ASSERT_FALSE(saved.ok());
  const auto* package = std::get_if<engine_error::Package>(&saved.error().kind);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(opc::package_error_display(package->error),
            "canonical encoding failed: serializer clock must be a UTC ISO-8601 millisecond timestamp");
}

}  // namespace
}  // namespace qmd::document
