/*
 * Checks the table that lays new parts over those of a source package. A put replaces the bytes of
 * a part under the name it already has, or adds a part after the source ones; lookups see the
 * latest bytes, while the source bytes stay available separately. Most tests do some puts and then
 * compare the whole assembled archive, so that names, order and content are checked together. Two
 * rules matter for callers: names are matched without regard to case, and the conventional
 * document names lead to the main part whatever it is really called.
 */
#include "docx_write/output_part_table.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "opc/zip_container.hpp"
#include "support/package_entries.hpp"

namespace qmd::docx::output_part_table_test {
namespace {

using qmd::testing::package_entry;

// The assembled package read back as (name, bytes) pairs.
std::vector<std::pair<std::string, std::string>> assembled(const OutputPartTable& table) {
  // Going through the zip reader and back makes the comparison cover what is really in the
  // archive, not the table's own records.
  auto archive = table.assemble_package();
  EXPECT_TRUE(archive.ok());
  // EXPECT_TRUE records a failure but does not stop, so the function must leave before it uses a
  // value that is not there.
  if (!archive.ok()) return {};
  auto read = opc::read_zip_container(archive.value());
  EXPECT_TRUE(read.ok());
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : read.value()) out.emplace_back(e.name, std::string(e.data()));
  return out;
}

using Parts = std::vector<std::pair<std::string, std::string>>;

// The names are deliberately out of alphabetical order, so a table that sorted its entries would
// fail.
TEST(OutputPartTable, NoPutsGivesTheSourcePartsInOrder) {
  const std::vector<opc::PackageEntry> source = {package_entry("z.xml", "1"), package_entry("word/document.xml", "2"),
                                                 package_entry("a.xml", "3")};
  const OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  EXPECT_EQ(assembled(table), (Parts{{"z.xml", "1"}, {"word/document.xml", "2"}, {"a.xml", "3"}}));
}

TEST(OutputPartTable, PutsReplaceInPlaceAndAddAfterTheSource) {
  const std::vector<opc::PackageEntry> source = {package_entry("a.xml", "a"), package_entry("Word/x.xml", "upper")};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  // Of the added parts, new2.xml is put first and again last. It must come before new1.xml, with
  // the bytes of the second put.
  table.put_part("new2.xml", "first");
  table.put_part("a.xml", "A");
  table.put_part("new1.xml", "n1");
  table.put_part("new2.xml", "second");  // keeps its first place
  EXPECT_EQ(*table.find_part("a.xml"), "A");
  // The source bytes remain readable after a put under the same name, and a part that was only put
  // has none.
  EXPECT_EQ(*table.source_part_bytes("a.xml"), "a");
  EXPECT_FALSE(table.source_part_bytes("new1.xml"));
  EXPECT_FALSE(table.find_part("missing"));
  EXPECT_EQ(assembled(table), (Parts{{"a.xml", "A"}, {"Word/x.xml", "upper"}, {"new2.xml", "second"}, {"new1.xml", "n1"}}));
}

// Names compare as the package format compares them: whatever the spelling, a put reaches the
// part the open read, and no second entry equal but for case is ever added.
TEST(OutputPartTable, NamesCompareWithoutRegardToCase) {
  const std::vector<opc::PackageEntry> source = {package_entry("Word/X.xml", "first"), package_entry("word/x.XML", "second"),
                                                 package_entry("word/_rels/Document.xml.rels", "rels")};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  EXPECT_EQ(*table.find_part("WORD/x.xml"), "first");  // the first of two, as the open reads it
  EXPECT_EQ(table.stored_name("word/X.XML"), "Word/X.xml");
  EXPECT_EQ(*table.find_part("word/_rels/document.xml.rels"), "rels");
  // Only the first of the two entries is replaced; the second passes through with its own name and
  // bytes.
  table.put_part("word/x.xml", "put");
  table.put_part("word/_rels/document.xml.rels", "RELS");
  table.put_part("New.xml", "n");
  table.put_part("NEW.XML", "N");
  // For an added part the spelling of the first put is kept, while the bytes come from the later
  // one.
  EXPECT_EQ(table.stored_name("new.xml"), "New.xml");
  EXPECT_EQ(assembled(table), (Parts{{"Word/X.xml", "put"},
                                     {"word/x.XML", "second"},
                                     {"word/_rels/Document.xml.rels", "RELS"},
                                     {"New.xml", "N"}}));
}

TEST(OutputPartTable, ConventionalNamesStandForTheMainPartAndItsRelationships) {
  // One entry really is called word/document.xml, but the main part is word/main.xml. The
  // conventional name must lead to the main part in lookups and puts, and the entry that happens
  // to bear it goes into the archive unchanged.
  const std::vector<opc::PackageEntry> source = {package_entry("word/main.xml", "main"), package_entry("word/document.xml", "other"),
                                                 package_entry("word/_rels/main.xml.rels", "rels")};
  OutputPartTable table(source, "word/main.xml", "word/_rels/main.xml.rels");
  EXPECT_EQ(*table.find_part("word/document.xml"), "main");
  EXPECT_EQ(*table.find_part("word/_rels/document.xml.rels"), "rels");
  table.put_part("word/document.xml", "MAIN");
  table.put_part("word/_rels/document.xml.rels", "RELS");
  EXPECT_EQ(assembled(table),
            (Parts{{"word/main.xml", "MAIN"}, {"word/document.xml", "other"}, {"word/_rels/main.xml.rels", "RELS"}}));
}

TEST(OutputPartTable, ZipRefusalIsAContainerError) {
  const std::vector<opc::PackageEntry> source = {package_entry("a.xml", "a")};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  // The table does not take "./a.xml" for "a.xml" and adds it as a second part. The clash appears
  // only during assembly, where paths are normalized, and has to come back as an error.
  table.put_part("./a.xml", "again");
  auto archive = table.assemble_package();
  ASSERT_FALSE(archive.ok());
  EXPECT_EQ(opc::package_error_display(archive.error()),
            "container error: duplicate normalized zip entry path: ./a.xml");
}

}  // namespace
}  // namespace qmd::docx::output_part_table_test
