// Identical formatting read from a package is one shared record; unequal records are never
// shared, however their fingerprints fall.
#include "docx_read/formatting_interning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "docx_read/package_opener.hpp"
#include "opc/part_names.hpp"
#include "support/test_zip_builder.hpp"

namespace qmd::docx {

namespace {

using opc::package_error_display;
using opc::ParseLimits;
using testing::ZipBuilder;

TEST(FormattingInterner, SharesEqualRecordsAndNeverUnequalOnes) {
  FormattingInterner interner;
  const OptionalBox<TextFormatting> bold = interner.share(TextFormatting{.bold = true});
  EXPECT_TRUE(interner.share(TextFormatting{.bold = true}).shares_with(bold));
  // Members the fingerprint leaves out still keep records apart: the slot changes hands.
  const OptionalBox<TextFormatting> embossed = interner.share(TextFormatting{.bold = true, .emboss = true});
  EXPECT_FALSE(embossed.shares_with(bold));
  EXPECT_EQ(embossed, (TextFormatting{.bold = true, .emboss = true}));
  EXPECT_TRUE(interner.share(TextFormatting{.bold = true, .emboss = true}).shares_with(embossed));
  EXPECT_EQ(bold, TextFormatting{.bold = true});
  // 0 and -0 are equal formattings.
  const auto zero = interner.share(TextFormatting{.spacing = 0.0});
  EXPECT_TRUE(interner.share(TextFormatting{.spacing = -0.0}).shares_with(zero));
  EXPECT_FALSE(interner.share(OptionalBox<TextFormatting>()).has_value());

  const auto centred = interner.share(ParagraphFormatting{.alignment = "center"});
  EXPECT_TRUE(interner.share(ParagraphFormatting{.alignment = "center"}).shares_with(centred));
  const auto spanning = interner.share(TableCellFormatting{.grid_span = 2});
  EXPECT_TRUE(interner.share(TableCellFormatting{.grid_span = 2}).shares_with(spanning));
}

// A record just read shares with the boxed one its slot holds, and takes the slot otherwise.
TEST(FormattingInterner, RecordsNotYetBoxedShareWithBoxedOnes) {
  FormattingInterner interner;
  const OptionalBox<TextFormatting> bold = interner.share(TextFormatting{.bold = true});
  EXPECT_TRUE(interner.share_unboxed(TextFormatting{.bold = true}).shares_with(bold));
  const OptionalBox<TextFormatting> italic = interner.share_unboxed(TextFormatting{.italic = true});
  EXPECT_EQ(italic, TextFormatting{.italic = true});
  EXPECT_TRUE(interner.share(TextFormatting{.italic = true}).shares_with(italic));
  EXPECT_FALSE(interner.share_unboxed(std::optional<TextFormatting>()).has_value());

  const auto spanning = interner.share_unboxed(TableCellFormatting{.grid_span = 2});
  EXPECT_TRUE(interner.share_unboxed(TableCellFormatting{.grid_span = 2}).shares_with(spanning));
  EXPECT_FALSE(interner.share_unboxed(TableCellFormatting{.grid_span = 3}).shares_with(spanning));
}

std::string package_rels() {
  return "<Relationships><Relationship Id=\"rId1\" Type=\"" + std::string(opc::kOfficeDocumentType) +
         "\" Target=\"word/document.xml\"/></Relationships>";
}

const Paragraph& paragraph_at(const std::vector<BlockContent>& blocks, size_t i) {
  return *std::get<json::Shared<Paragraph>>(blocks.at(i));
}

const OptionalBox<TextFormatting>& run_formatting(const Paragraph& p, size_t i) {
  return std::get<docx::Run>(std::get<InlineNode>(p.content.at(i))).formatting;
}

TEST(FormattingInterner, TheStoriesOfAnOpenShareTheirFormatting) {
  const std::string document =
      "<w:document xmlns:w=\"urn:w\"><w:body>"
      "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r>"
      "<w:r><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>c</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>d</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w=\"100\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>"
      "<w:tc><w:tcPr><w:tcW w:w=\"100\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>"
      "</w:body></w:document>";
  ZipBuilder b;
  b.add_stored("[Content_Types].xml", "<Types/>")
      .add_stored("_rels/.rels", package_rels())
      .add_stored("word/document.xml", document);
  auto r = open_package(b.build(), OpenRequest{}, ParseLimits{});
  ASSERT_TRUE(r.ok()) << package_error_display(r.error());
  const std::vector<BlockContent>& blocks = r->model.package.document.content;
  const Paragraph& first = paragraph_at(blocks, 0);
  const Paragraph& second = paragraph_at(blocks, 1);
  EXPECT_TRUE(second.formatting.shares_with(first.formatting));
  EXPECT_TRUE(run_formatting(first, 1).shares_with(run_formatting(first, 0)));
  EXPECT_TRUE(run_formatting(second, 0).shares_with(run_formatting(first, 0)));
  EXPECT_FALSE(run_formatting(first, 2).shares_with(run_formatting(first, 0)));
  EXPECT_EQ(run_formatting(first, 2), TextFormatting{.italic = true});
  const Table& table = *std::get<json::Shared<Table>>(blocks.at(2));
  const std::vector<TableCell>& cells = table.rows.at(0).cells;
  EXPECT_TRUE(cells.at(1).formatting.shares_with(cells.at(0).formatting));
}

}  // namespace

}  // namespace qmd::docx
