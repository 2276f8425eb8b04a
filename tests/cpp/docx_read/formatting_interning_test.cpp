// Identical formatting read from a package is one shared record; unequal records are never
// shared, however their fingerprints fall.
#include "docx_read/formatting_interning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "docx_read/package_opener.hpp"
#include "docx_read/run_formatting_reader.hpp"
#include "opc/part_names.hpp"
#include "support/test_zip_builder.hpp"
#include "support/xml_fixture.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::formatting_interning_test {

using qmd::testing::made;

namespace {

using opc::package_error_display;
using opc::ParseLimits;
using testing::ZipBuilder;

// Calls to share on one interner depend on their order: an equal record in the slot is returned,
// and an unequal one is replaced by the newcomer.
TEST(FormattingInterner, SharesEqualRecordsAndNeverUnequalOnes) {
  FormattingInterner interner;
  const OptionalBox<TextFormatting> bold = interner.share(made<TextFormatting>([&](TextFormatting& r) {
    r.bold = true;
  }));
  EXPECT_TRUE(interner.share(made<TextFormatting>([&](TextFormatting& r) { r.bold = true; })).shares_with(bold));
  // Members the fingerprint leaves out still keep records apart: the slot changes hands.
  const OptionalBox<TextFormatting> embossed = interner.share(made<TextFormatting>([&](TextFormatting& r) {
    r.bold = true;
    r.emboss = true;
  }));
  EXPECT_FALSE(embossed.shares_with(bold));
  EXPECT_EQ(embossed, (made<TextFormatting>([&](TextFormatting& r) { r.bold = true; r.emboss = true; })));
  // This third record finds the embossed one, which shows that the slot was taken over and not
  // merely passed by.
  EXPECT_TRUE(interner.share(made<TextFormatting>([&](TextFormatting& r) {
    r.bold = true;
    r.emboss = true;
  })).shares_with(embossed));
  // Losing the slot does not touch the bold record: handles given out earlier keep their value.
  EXPECT_EQ(bold, made<TextFormatting>([&](TextFormatting& r) { r.bold = true; }));
  // 0 and -0 are equal formattings.
  const auto zero = interner.share(made<TextFormatting>([&](TextFormatting& r) { r.spacing = 0.0; }));
  // The two zeros compare equal but differ in their bits, so a fingerprint taken from raw bits
  // would send them to different slots and miss the sharing.
  EXPECT_TRUE(interner.share(made<TextFormatting>([&](TextFormatting& r) { r.spacing = -0.0; })).shares_with(zero));
  // No formatting stays no formatting; it does not turn into a shared default record.
  EXPECT_FALSE(interner.share(OptionalBox<TextFormatting>()).has_value());

  // Paragraph and cell records follow the same rule through the same call, chosen by type.
  const auto centred = interner.share(made<ParagraphFormatting>([&](ParagraphFormatting& r) {
    r.alignment = "center";
  }));
  EXPECT_TRUE(interner.share(made<ParagraphFormatting>([&](ParagraphFormatting& r) {
    r.alignment = "center";
  })).shares_with(centred));
  const auto spanning = interner.share(made<TableCellFormatting>([&](TableCellFormatting& r) { r.grid_span = 2; }));
  EXPECT_TRUE(interner.share(made<TableCellFormatting>([&](TableCellFormatting& r) {
    r.grid_span = 2;
  })).shares_with(spanning));
}

// A record just read shares with the boxed one its slot holds, and takes the slot otherwise.
TEST(FormattingInterner, RecordsNotYetBoxedShareWithBoxedOnes) {
  FormattingInterner interner;
  const OptionalBox<TextFormatting> bold = interner.share(made<TextFormatting>([&](TextFormatting& r) {
    r.bold = true;
  }));
  EXPECT_TRUE(interner.share_unboxed(made<TextFormatting>([&](TextFormatting& r) {
    r.bold = true;
  })).shares_with(bold));
  // Nothing equal has been shared yet, so this record gets boxed. The share call further down then
  // finds that box, which shows both entry points use the same slots.
  const OptionalBox<TextFormatting> italic = interner.share_unboxed(made<TextFormatting>([&](TextFormatting& r) {
    r.italic = true;
  }));
  EXPECT_EQ(italic, made<TextFormatting>([&](TextFormatting& r) { r.italic = true; }));
  EXPECT_TRUE(interner.share(made<TextFormatting>([&](TextFormatting& r) { r.italic = true; })).shares_with(italic));
  // An empty optional gives an empty box, as an empty box does with share.
  EXPECT_FALSE(interner.share_unboxed(std::optional<TextFormatting>()).has_value());

  const auto spanning = interner.share_unboxed(made<TableCellFormatting>([&](TableCellFormatting& r) {
    r.grid_span = 2;
  }));
  EXPECT_TRUE(interner.share_unboxed(made<TableCellFormatting>([&](TableCellFormatting& r) {
    r.grid_span = 2;
  })).shares_with(spanning));
  // A span of 3 against the 2 held must give a separate record.
  EXPECT_FALSE(interner.share_unboxed(made<TableCellFormatting>([&](TableCellFormatting& r) {
    r.grid_span = 3;
  })).shares_with(spanning));
}

// A w:rPr written exactly as one read before is not read again; any difference in its markup,
// however it would read, is.
TEST(FormattingInterner, RunMarkupWrittenAlikeIsReadOnce) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    bool read_again;
  };
  const std::string long_value(600, 'a');
  // The 600-character value makes the markup longer than the interner keeps, so even an identical
  // copy is read again. The cases below point into this string, which therefore has to outlive
  // them.
  const std::string long_markup = "<w:rPr><w:b/><w:x w:v=\"" + long_value + "\"/></w:rPr>";
  // The pairs are close on purpose. w:val="24" and w:val2="4" run together into the same
  // characters, so the comparison must know where a name ends. The deeper child has the same names
  // in the same order and differs only in nesting.
  const Case cases[] = {
      {"same markup", R"(<w:rPr><w:b/><w:sz w:val="24"/></w:rPr>)", R"(<w:rPr><w:b/><w:sz w:val="24"/></w:rPr>)",
       false},
      {"another value", R"(<w:rPr><w:sz w:val="24"/></w:rPr>)", R"(<w:rPr><w:sz w:val="28"/></w:rPr>)", true},
      {"names and values split elsewhere", R"(<w:rPr><w:sz w:val="24"/></w:rPr>)",
       R"(<w:rPr><w:sz w:val2="4"/></w:rPr>)", true},
      {"another order", R"(<w:rPr><w:b/><w:i/></w:rPr>)", R"(<w:rPr><w:i/><w:b/></w:rPr>)", true},
      {"a child deeper", R"(<w:rPr><w:b/><w:i/></w:rPr>)", R"(<w:rPr><w:b><w:i/></w:b></w:rPr>)", true},
      {"text", R"(<w:rPr><w:b/></w:rPr>)", R"(<w:rPr><w:b/>x</w:rPr>)", true},
      {"past the length kept", long_markup.c_str(), long_markup.c_str(), true},
  };
  const Theme theme;
  for (const Case& c : cases) {
    // A new interner for each case makes the first read a certain miss, so the count ends at 1 or
    // 2.
    FormattingInterner interner;
    int reads = 0;
    // The inner lambda runs only when the markup is not recognised, so reads counts real reads and
    // not calls.
    const auto read_as = [&](const xml::XmlElement& rpr) {
      return interner.share_run_markup(rpr, &theme, [&] {
        ++reads;
        return read_run_formatting(&rpr, &theme);
      });
    };
    const OptionalBox<TextFormatting> first = read_as(testing::read_fixture(c.first));
    const OptionalBox<TextFormatting> second = read_as(testing::read_fixture(c.second));
    EXPECT_EQ(reads, c.read_again ? 2 : 1) << c.name;
    // Whether or not the read was skipped, the result must equal a direct read of the second
    // markup.
    EXPECT_EQ(second, read_run_formatting(&testing::read_fixture(c.second), &theme)) << c.name;
    // Sharing is checked only where the read was skipped; the cases read twice say nothing about
    // it.
    if (!c.read_again) EXPECT_TRUE(second.shares_with(first)) << c.name;
  }
  // The same markup under another theme is read again.
  FormattingInterner interner;
  int reads = 0;
  // Both themes are default-built and hold the same content, so it is the pointer passed in that
  // tells them apart.
  const Theme other;
  const xml::XmlElement& rpr = testing::read_fixture(R"(<w:rPr><w:b/></w:rPr>)");
  // Going back to the first theme costs a third read: its result was not kept beside the one for
  // the other theme.
  for (const Theme* t : {&theme, &other, &theme}) {
    interner.share_run_markup(rpr, t, [&] {
      ++reads;
      return read_run_formatting(&rpr, t);
    });
  }
  EXPECT_EQ(reads, 3);
}

// Leads the opener from the package root to word/document.xml, using the library's own constant
// for the relationship type.
std::string package_rels() {
  return "<Relationships><Relationship Id=\"rId1\" Type=\"" + std::string(opc::kOfficeDocumentType) +
         "\" Target=\"word/document.xml\"/></Relationships>";
}

// A wrong index or block kind throws here, which fails the test instead of reading something else.
// The reference is good only while blocks lives.
const Paragraph& paragraph_at(const std::vector<BlockContent>& blocks, size_t i) {
  return *std::get<json::Shared<Paragraph>>(blocks.at(i));
}

const OptionalBox<TextFormatting>& run_formatting(const Paragraph& p, size_t i) {
  return std::get<docx::Run>(std::get<InlineNode>(p.content.at(i))).formatting;
}

TEST(FormattingInterner, TheStoriesOfAnOpenShareTheirFormatting) {
  // Gives three blocks: a centred paragraph with bold, bold and italic runs, a second centred
  // paragraph with one bold run, and a table whose two cells have the same width. Sharing can thus
  // be checked within a paragraph, across paragraphs and between cells.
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
  // The model is reached through r below, so a failed open must end the test here.
  ASSERT_TRUE(r.ok()) << package_error_display(r.error());
  const std::vector<BlockContent>& blocks = r->model.package.document.content;
  const Paragraph& first = paragraph_at(blocks, 0);
  const Paragraph& second = paragraph_at(blocks, 1);
  EXPECT_TRUE(second.formatting.shares_with(first.formatting));
  EXPECT_TRUE(run_formatting(first, 1).shares_with(run_formatting(first, 0)));
  EXPECT_TRUE(run_formatting(second, 0).shares_with(run_formatting(first, 0)));
  // The italic run between bold ones must keep its own record, and the next check confirms that it
  // still reads as italic.
  EXPECT_FALSE(run_formatting(first, 2).shares_with(run_formatting(first, 0)));
  EXPECT_EQ(run_formatting(first, 2), made<TextFormatting>([&](TextFormatting& r) { r.italic = true; }));
  const Table& table = *std::get<json::Shared<Table>>(blocks.at(2));
  const std::vector<TableCell>& cells = table.rows.at(0).cells;
  // Equal cell properties end up in one record, as those of paragraphs and runs do.
  EXPECT_TRUE(cells.at(1).formatting.shares_with(cells.at(0).formatting));
}

}  // namespace

}  // namespace qmd::docx::formatting_interning_test
