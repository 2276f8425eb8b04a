#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ascii.hpp"
#include "docx_source/part_index.hpp"

namespace qmd::source::part_index_test {
namespace {

opc::PackageEntry entry(std::string name, std::string bytes = "x") {
  return opc::PackageEntry{std::move(name), std::make_shared<const std::string>(std::move(bytes))};
}

std::string relationships(std::string_view items) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         std::string(items) + "</Relationships>";
}

std::string relationship(std::string_view id, std::string_view kind, std::string_view target,
                         std::string_view mode = "") {
  std::string r = "<Relationship Id=\"" + std::string(id) +
                  "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
                  std::string(kind) + "\" Target=\"" + std::string(target) + "\"";
  if (!mode.empty()) r += " TargetMode=\"" + std::string(mode) + "\"";
  return r + "/>";
}

std::vector<std::string> names(const PackagePartIndex& index) {
  std::vector<std::string> out;
  for (const auto& e : index.parts) out.push_back(e.name);
  return out;
}

TEST(PackagePartIndex, KeepsStoryPartsAndTheirRelationshipsInPackageOrder) {
  std::vector<opc::PackageEntry> entries{
      entry("[Content_Types].xml"),
      entry("_rels/.rels", relationships(relationship("rId1", "officeDocument", "word/document.xml"))),
      entry("word/document.xml"),
      entry("word/_rels/document.xml.rels",
            relationships(relationship("rId1", "styles", "styles.xml") + relationship("rId2", "header", "header1.xml") +
                          relationship("rId3", "footer", "footer1.xml") +
                          relationship("rId4", "header", "header2.xml", "Internal") +
                          relationship("rId5", "header", "header3.xml", "External") +
                          relationship("rId6", "image", "media/image1.png"))),
      entry("word/styles.xml"),
      entry("Word/Footnotes.xml"),
      entry("word/header3.xml"),
      entry("word/comments.xml"),
      entry("word/header2.xml"),
      entry("word/_rels/header2.xml.rels"),
      entry("word/media/image1.png"),
      entry("word/settings.xml"),
      entry("word/footer1.xml"),
      entry("word/header1.xml"),
      entry("word/numbering.xml"),
  };
  PackagePartIndex index = package_part_index(list_package_parts(entries));
  EXPECT_EQ(index.main_part, "word/document.xml");
  EXPECT_EQ(names(index), (std::vector<std::string>{"word/document.xml", "word/_rels/document.xml.rels",
                                                    "Word/Footnotes.xml", "word/comments.xml", "word/header2.xml",
                                                    "word/_rels/header2.xml.rels", "word/footer1.xml",
                                                    "word/header1.xml"}));
  EXPECT_EQ(index.parts[2].data(), "x");
  EXPECT_EQ(entries[5].name, "Word/Footnotes.xml") << "the caller's entries are a copy";

  // The names alone, from the relationship parts alone: what an export inflates.
  std::vector<opc::PackageEntry> unread;
  for (const auto& e : entries) unread.push_back(e.name.ends_with(".rels") ? e : opc::PackageEntry{e.name, nullptr});
  const StoryPartNames kept = story_part_names(unread);
  EXPECT_EQ(kept.main_part, "word/document.xml");
  size_t named = 0;
  for (const auto& e : entries) named += kept.lowered.contains(ascii_lowered(e.name));
  EXPECT_EQ(named, index.parts.size());
  for (const auto& e : index.parts) EXPECT_TRUE(kept.lowered.contains(ascii_lowered(e.name))) << e.name;
}

TEST(PackagePartIndex, FollowsTheMainPartTheRelationshipsName) {
  std::vector<opc::PackageEntry> entries{
      entry("_rels/.rels", relationships(relationship("rId1", "officeDocument", "word/main.xml"))),
      entry("word/document.xml"),
      entry("word/_rels/document.xml.rels", relationships(relationship("rId1", "header", "h0.xml"))),
      entry("word/main.xml"),
      entry("word/_rels/main.xml.rels", relationships(relationship("rId1", "header", "h1.xml"))),
      entry("word/h0.xml"),
      entry("word/h1.xml"),
  };
  PackagePartIndex index = package_part_index(entries);
  EXPECT_EQ(index.main_part, "word/main.xml");
  EXPECT_EQ(names(index), (std::vector<std::string>{"word/main.xml", "word/_rels/main.xml.rels", "word/h1.xml"}));

  // At the package root the relationship part sits in the root's own _rels folder.
  entries = {entry("_rels/.rels", relationships(relationship("rId1", "officeDocument", "main.xml"))),
             entry("main.xml"), entry("_rels/main.xml.rels", relationships(relationship("rId1", "footer", "f.xml"))),
             entry("f.xml"), entry("word/document.xml")};
  index = package_part_index(entries);
  EXPECT_EQ(index.main_part, "main.xml");
  EXPECT_EQ(names(index), (std::vector<std::string>{"main.xml", "_rels/main.xml.rels", "f.xml"}));
}

TEST(PackagePartIndex, UnreadablePartsFallBackWithoutFailing) {
  std::vector<opc::PackageEntry> entries{
      entry("_rels/.rels", "<Relationships"),
      entry("word/document.xml"),
      entry("word/_rels/document.xml.rels", "<not-closed>"),
      entry("word/header1.xml"),
      entry("word/endnotes.xml"),
  };
  PackagePartIndex index = package_part_index(entries);
  EXPECT_EQ(index.main_part, "word/document.xml");
  EXPECT_EQ(names(index), (std::vector<std::string>{"word/document.xml", "word/_rels/document.xml.rels",
                                                    "word/endnotes.xml"}));
  EXPECT_TRUE(package_part_index({}).parts.empty());
}

}  // namespace
}  // namespace qmd::source::part_index_test
