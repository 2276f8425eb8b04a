// The body's blocks seeded a window at a time against the whole document's form.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "docx_model/parsed_document_json.hpp"
#include "docx_read/package_opener.hpp"
#include "docx_source/part_index.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/field_order_texts.hpp"
#include "package_stories.hpp"

namespace qmd::seeding::body_window_seeding_test {
namespace {

using namespace testing;

// The body's blocks put in their JSON form a window at a time seed what the whole document's
// form seeds, at every window size: windows end inside a field's result (read ahead past the
// window), before the first item whose members keep the model's order (the order table is made
// only there), and before the last block. Fonts and sources come out alike too.
TEST(DocumentSeedingPackages, BodyWindowsSeedWhatTheWholeFormSeeds) {
  const auto fld = [](const char* type) { return std::string(R"(<w:r><w:fldChar w:fldCharType=")") + type + R"("/></w:r>)"; };
  const std::string spanning = "<w:p>" + fld("begin") + "<w:r><w:instrText> 7 </w:instrText></w:r>" + fld("separate") +
                               "<w:r><w:t>first</w:t></w:r></w:p>" + paragraph("second") +
                               R"(<w:tbl><w:tr><w:tc>)" + paragraph("cell") + "</w:tc></w:tr></w:tbl>" +
                               "<w:p>" + fld("end") + "</w:p>";
  const std::string blocks = kBody.substr(0, kBody.find("<w:sectPr"));
  const std::string bytes = testing::package_bytes(
      paragraph("Plain \xC3\xA9t\xC3\xA9") + spanning + blocks + spanning + blocks + "<w:sectPr/>",
      {{"rId4", "footnotes", "footnotes.xml"}, {"rId5", "comments", "comments.xml"}, {"rId6", "styles", "styles.xml"},
       {"rId8", "fontTable", "fontTable.xml"}, {"rId20", "hyperlink", "http://example.com/", true}},
      {{"word/footnotes.xml", kFootnotes}, {"word/comments.xml", kComments}, {"word/styles.xml", kStyles},
       {"word/fontTable.xml", kFonts}});
  const docx::ParsedDocument model = testing::open_bytes(bytes).model;
  const source::PackagePartIndex index = part_index_of(bytes);

  json::Object root;
  root.put("package", docx::whole_document_to_value(model.package));
  auto order_texts = build_field_order_texts(model);
  ASSERT_TRUE(order_texts.ok());
  auto whole_form = seed_document_json(json::Value(std::move(root)),
                                       std::make_shared<const FieldOrderTexts>(std::move(order_texts.value())), &index);
  ASSERT_TRUE(whole_form.ok());
  const std::vector<std::string> expected = seeding_readout(whole_form.value());
  ASSERT_NE(std::find_if(expected.begin(), expected.end(),
                         [](const std::string& line) { return line.find("fieldResultBlocks") != std::string::npos; }),
            expected.end());

  auto sorted_whole = seed_document(model, &index, ItemOrder::sorted);
  ASSERT_TRUE(sorted_whole.ok());
  const size_t count = model.package.document.content.size();
  for (size_t window : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, count - 1, kBodyWindowBlocks}) {
    auto windowed = seed_document(model, &index, ItemOrder::model, window);
    ASSERT_TRUE(windowed.ok()) << window;
    EXPECT_EQ(seeding_readout(windowed.value()), expected) << window;
    EXPECT_EQ(windowed->fonts, (FontNames{"Calibri", "Carlito", "Georgia"})) << window;
    EXPECT_EQ(windowed->relationship_entries.size(), model.package.relationship_entries.size());
    EXPECT_EQ(windowed->story_sources.raw_blocks.size(), whole_form->story_sources.raw_blocks.size());
    EXPECT_EQ(windowed->story_sources.story_block_sequences, whole_form->story_sources.story_block_sequences);
    auto sorted = seed_document(model, &index, ItemOrder::sorted, window);
    ASSERT_TRUE(sorted.ok());
    EXPECT_EQ(seeding_readout(sorted.value()), seeding_readout(sorted_whole.value())) << window;
  }
}

}  // namespace
}  // namespace qmd::seeding::body_window_seeding_test
