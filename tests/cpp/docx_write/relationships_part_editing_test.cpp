#include "docx_write/relationships_part_editing.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/package_entries.hpp"

namespace qmd::docx {
namespace {

constexpr std::string_view kNs = "http://schemas.openxmlformats.org/package/2006/relationships";

using qmd::testing::package_entry;

std::string rels(std::string_view body) {
  return std::string("<?xml version=\"1.0\"?><Relationships xmlns=\"").append(kNs).append("\">").append(body).append(
      "</Relationships>");
}

std::string error_text(const Status<opc::PackageError>& s) {
  return s.ok() ? std::string("<ok>") : opc::package_error_display(s.error());
}

TEST(RelationshipsPart, MissingPartIsTheEmptyPartAndAppendsCreateIt) {
  std::vector<opc::PackageEntry> source;
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  const std::string text = load_rels_text(table, "word/_rels/document.xml.rels");
  EXPECT_EQ(text.size(), 156u);
  EXPECT_EQ(text, kEmptyRelationshipsPart);

  RelsPartIndex untouched(text);
  ASSERT_TRUE(flush_rels_part(table, "word/_rels/document.xml.rels", untouched).ok());
  EXPECT_FALSE(table.contains("word/_rels/document.xml.rels"));

  RelsPartIndex index(text);
  EXPECT_EQ(*index.next_id_number(), 1u);
  index.append_relationship("rId1", "t", "a.xml", true);
  ASSERT_TRUE(flush_rels_part(table, "word/_rels/document.xml.rels", index).ok());
  EXPECT_EQ(*table.find_part("word/_rels/document.xml.rels"),
            std::string(text).insert(text.size() - 16,
                                     "<Relationship Id=\"rId1\" Type=\"t\" Target=\"a.xml\" TargetMode=\"External\"/>"));
}

TEST(RelationshipsPart, EmptyRootIsOpenedUp) {
  const std::string part = "<?xml version=\"1.0\"?>\r\n<Relationships xmlns=\"a/>b\" x='>'/><!-- tail -->";
  std::vector<opc::PackageEntry> source = {package_entry("_rels/.rels", part)};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  EXPECT_EQ(load_rels_text(table, "_rels/.rels"),
            "<?xml version=\"1.0\"?>\r\n<Relationships xmlns=\"a/>b\" x='>'></Relationships><!-- tail -->");
}

TEST(RelationshipsPart, NextIdFollowsTheLargestNumber) {
  struct Case {
    std::string body;
    std::optional<uint64_t> next;
  };
  const Case cases[] = {
      {R"(<Relationship Id="rId2"/><Relationship Id="rId17"/><Relationship Id="rId5"/>)", 18},
      {R"(<Relationship Id="image1"/>)", 1},
      {R"(<Relationship Id="rId007"/>)", 8},
      {R"(<Relationship Id="rId"/><Relationship Id="rIdx9"/>)", 1},
      {R"(<Relationship Id='rId40'/>)", 1},  // single quotes are not seen
      {R"(<Relationship Id="rId18446744073709551616"/><Relationship Id="rId3"/>)", 4},  // past 64 bits
      {R"(<Relationship Id="rId18446744073709551614"/>)", 18446744073709551615u},
      {R"(<Relationship Id="rId18446744073709551615"/>)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(RelsPartIndex(rels(c.body)).next_id_number(), c.next) << c.body;
}

TEST(RelationshipsPart, AppendedIdsMoveTheCounter) {
  RelsPartIndex index(rels(R"(<Relationship Id="rId17"/>)"));
  index.append_relationship("image1", "t", "x", false);
  EXPECT_EQ(*index.next_id_number(), 18u);
  index.append_relationship("rId40", "t", "x", false);
  EXPECT_EQ(*index.next_id_number(), 41u);
  index.append_relationship("rId3", "t", "x", false);
  EXPECT_EQ(*index.next_id_number(), 41u);
  index.append_relationship("rId18446744073709551615", "t", "x", false);
  EXPECT_FALSE(index.next_id_number());
}

TEST(RelationshipsPart, ExhaustedIdsFailTheSave) {
  const RelsPartIndex index(rels(R"(<Relationship Id="rId18446744073709551615" Type="t" Target="x"/>)"));
  auto id = next_relationship_id(index, "word/_rels/document.xml.rels");
  ASSERT_FALSE(id.ok());
  EXPECT_EQ(opc::package_error_display(id.error()),
            "canonical encoding failed: S13 package save: no free relationship id in word/_rels/document.xml.rels");
  EXPECT_EQ(next_relationship_id(RelsPartIndex(rels("")), "p").value(), "rId1");
}

TEST(RelationshipsPart, IndexFindsElementsAndRawValues) {
  // The last start tag never closes and ends the search.
  RelsPartIndex index(std::string(
      "<Relationships/><Relationship\tId=\"rId1\" Type=\"t&amp;\" Target=\"/word/media/a.png\"/>"
      "<Relationship Target='q>' Id=\"rId2\" Target=\"media/b.png\" TargetMode=\"External\">"
      "</Relationship><RelationshipX Id=\"rId9\"/><Relationship Id=\"rId3\" Target=\"media/a.png\" x='>"));
  ASSERT_EQ(index.read_count(), 2u);
  const auto& first = index.rows()[0];
  EXPECT_EQ(index.value(*first.type), "t&amp;");
  EXPECT_FALSE(first.target_mode);
  const auto& second = index.rows()[1];
  EXPECT_EQ(index.value(*second.target), "media/b.png");
  EXPECT_EQ(index.value(*second.target_mode), "External");
  EXPECT_FALSE(second.type);
  EXPECT_EQ(index.find_id("rId2"), 1u);
  EXPECT_FALSE(index.find_id("rId9"));
  EXPECT_EQ(index.find_target_key("media/a.png"), "rId1");  // the first row wins
  index.append_relationship("rId10", "t", "./media/c.png", false);
  EXPECT_EQ(index.find_id("rId10"), 2u);
  EXPECT_EQ(index.find_target_key("media/c.png"), "rId10");
  EXPECT_EQ(index.value(*index.rows()[2].target), "./media/c.png");
}

TEST(RelationshipsPart, UnchangedWithoutEndTagAndRefusedWhenNotUtf8) {
  std::vector<opc::PackageEntry> source = {package_entry("a/_rels/x.rels", "<Relationships>"),
                                           package_entry("b/_rels/x.rels", rels("\xFF")),
                                           package_entry("c/_rels/x.rels", "\xFF\xFE<\0R\0")};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  for (const char* name : {"a/_rels/x.rels", "b/_rels/x.rels", "c/_rels/x.rels"}) {
    RelsPartIndex index(load_rels_text(table, name));
    index.append_relationship("rId1", "t", "x", false);
    const auto flushed = flush_rels_part(table, name, index);
    if (std::string_view(name) == "b/_rels/x.rels") {
      EXPECT_EQ(error_text(flushed), "canonical encoding failed: S13 package save: b/_rels/x.rels is not UTF-8 and "
                                     "cannot be edited");
    } else {
      EXPECT_EQ(error_text(flushed), "<ok>") << name;
    }
  }
  for (const auto& e : source) EXPECT_EQ(*table.find_part(e.name), e.data());
}

TEST(RelationshipsPart, TargetKeys) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/word/media/image1.png", "media/image1.png"}, {"word/media/image1.png", "media/image1.png"},
      {"media/image1.png", "media/image1.png"},      {"./media/a.png", "media/a.png"},
      {"//media/a.png", "/media/a.png"},             {"Word/media/a.png", "Word/media/a.png"},
      {"./word/x", "x"},
  };
  for (const auto& [target, key] : cases) EXPECT_EQ(target_key(target), key) << target;
}

TEST(RelationshipsPart, RelsPartPath) {
  std::vector<opc::PackageEntry> source;
  const OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  EXPECT_EQ(rels_part_path(table, "header1.xml").value(), "word/_rels/header1.xml.rels");
  EXPECT_EQ(rels_part_path(table, "../header1.xml").value(), "_rels/header1.xml.rels");
  EXPECT_FALSE(rels_part_path(table, "../../x.xml").ok());
  EXPECT_EQ(resolve_target_or_none("word/document.xml", "media/a.png"), "word/media/a.png");
  EXPECT_FALSE(resolve_target_or_none("word/document.xml", "../../a.png"));
}

}  // namespace
}  // namespace qmd::docx
