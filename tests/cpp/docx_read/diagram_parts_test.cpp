/*
 * Checks the table that holds a package's diagram parts. The first test builds it from package
 * entries and looks at which are taken, under which path and in which order; the second fills it
 * by hand to see what a repeated path does.
 */
#include "docx_read/diagram_parts.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qmd::docx::diagram_parts_test {

using namespace qmd::opc;
namespace {

// Wraps the bytes in a shared pointer, which lets the test compare the table's pointer with the
// entry's own.
PackageEntry entry(std::string name, std::string bytes) {
  return PackageEntry{std::move(name), std::make_shared<const std::string>(std::move(bytes))};
}

TEST(DiagramTable, HoldsDiagramPartsByNormalisedPathInPackageOrder) {
  // The folder is matched without regard to case and the stored path keeps its spelling:
  // "Word/Diagrams/./layout1.xml" only loses its "./". "word/diagramsx" shares the first letters
  // but is another folder, and "word/diagrams/" loses its final slash.
  const std::vector<PackageEntry> entries = {
      entry("word/diagrams/data1.xml", "d1"),   entry("word/document.xml", "doc"),
      entry("Word/Diagrams/./layout1.xml", "l1"), entry("word/diagramsx/a.xml", "no"),
      entry("word/diagrams/", "folder-like"),   entry("word/media/a.png", "no"),
  };
  const DiagramTable table = build_diagram_table(entries);
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : table.items()) paths.push_back(path);
  EXPECT_EQ(paths, (std::vector<std::string>{"word/diagrams/data1.xml",
                                             "Word/Diagrams/layout1.xml", "word/diagrams"}));
  ASSERT_NE(table.find("Word/Diagrams/layout1.xml"), nullptr);
  EXPECT_EQ(*table.find("Word/Diagrams/layout1.xml"), "l1");
  EXPECT_EQ(table.find("word/diagrams/layout1.xml"), nullptr);  // keys compare exactly
  EXPECT_EQ(table.items()[0].second, entries[0].bytes);        // shared, not copied
  EXPECT_TRUE(table.warnings.empty());
}

TEST(DiagramTable, APresentPathIsReplacedInPlace) {
  DiagramTable table;
  table.put("a", std::make_shared<const std::string>("1"));
  table.put("b", std::make_shared<const std::string>("2"));
  table.put("a", std::make_shared<const std::string>("3"));
  ASSERT_EQ(table.items().size(), 2u);
  // The third put changes the value of "a" but not its place, so "a" still stands before "b".
  EXPECT_EQ(table.items()[0].first, "a");
  EXPECT_EQ(*table.find("a"), "3");
}

}  // namespace
}  // namespace qmd::docx::diagram_parts_test
