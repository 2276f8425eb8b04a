/*
 * Checks how a package's relationships part is loaded, searched, extended and written back. A test
 * puts an OutputPartTable over source entries, loads the part as normalised text or as a
 * RelsPartIndex, appends rows and passes the index to flush_rels_part, which stores the result in
 * the table. Tests of the raw scanning build the index straight from a string, so nothing has
 * tidied that text first. The last tests cover the path rules for targets and for naming a
 * relationships part.
 */
#include "docx_write/relationships_part_editing.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/package_entries.hpp"

namespace qmd::docx::relationships_part_editing_test {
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
  const std::string text = load_rels_text(table, "word/_rels/document.xml.rels").value();
  EXPECT_EQ(text.size(), 156u);
  EXPECT_EQ(text, kEmptyRelationshipsPart);

  // Flushing an index with nothing appended must not create the part, or a save that adds no
  // relationship would still add an empty one.
  RelsPartIndex untouched(text);
  ASSERT_TRUE(flush_rels_part(table, "word/_rels/document.xml.rels", untouched).ok());
  EXPECT_FALSE(table.contains("word/_rels/document.xml.rels"));

  RelsPartIndex index(text);
  EXPECT_EQ(*index.next_id_number(), 1u);
  index.append_relationship("rId1", "t", "a.xml", true);
  ASSERT_TRUE(flush_rels_part(table, "word/_rels/document.xml.rels", index).ok());
  // The closing tag is 16 characters long, so the new row goes in at offset 140 of 156, just
  // before it. The last argument, true, comes out as an External target mode.
  EXPECT_EQ(*table.find_part("word/_rels/document.xml.rels"),
            std::string(text).insert(text.size() - 16,
                                     "<Relationship Id=\"rId1\" Type=\"t\" Target=\"a.xml\" TargetMode=\"External\"/>"));
}

// The part is read as XML and written out again as its records: a comment, an element that
// merely resembles a relationship, single quotation marks and entities no longer fool the index.
TEST(RelationshipsPart, LoadedAsRecords) {
  // Loading keeps Id, Type, Target and TargetMode and drops the rest: both comments and the Extra
  // attribute are gone from the result. Single quotes come back as double ones, and the ampersand
  // in rId4's target is still escaped.
  const std::string part = std::string("<?xml version=\"1.0\"?>\r\n<Relationships xmlns=\"").append(kNs).append(
      "\"><!-- <Relationship Id=\"rId90\" Type=\"t\" Target=\"comments.xml\"/> </Relationships> -->"
      "<Relationship Id='rId4' Type='t' Target='a&amp;b.xml' TargetMode='External'/>"
      "<Relationship Id=\"rId5\" Type=\"t\" Target=\"Numbering.xml\" Extra=\"1\"/></Relationships><!-- tail -->");
  std::vector<opc::PackageEntry> source = {package_entry("word/_rels/document.xml.rels", part),
                                           package_entry("_rels/.rels", std::string("<Relationships xmlns=\"")
                                                                            .append(kNs)
                                                                            .append("\"/>"))};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  const std::string loaded = load_rels_text(table, "word/_rels/document.xml.rels").value();
  EXPECT_EQ(loaded, std::string(kEmptyRelationshipsPart.substr(0, kEmptyRelationshipsPart.size() - kRelationshipsEndTag.size())) +
                        "<Relationship Id=\"rId4\" Type=\"t\" Target=\"a&amp;b.xml\" TargetMode=\"External\"/>"
                        "<Relationship Id=\"rId5\" Type=\"t\" Target=\"Numbering.xml\"/></Relationships>");
  RelsPartIndex index = load_rels_index(table, "word/_rels/document.xml.rels").value();
  // rId5 is the largest real identity, hence 6; counting the commented rId90 would give 91.
  EXPECT_EQ(*index.next_id_number(), 6u);
  EXPECT_EQ(index.find_id("rId4"), 0u);
  EXPECT_FALSE(index.find_id("rId90"));
  // Numbering.xml resolves against the main part's folder and matches word/numbering.xml despite
  // its capital, so letter case does not separate part names here.
  EXPECT_TRUE(relationship_names_part(index, "word/document.xml", "word/numbering.xml"));
  EXPECT_FALSE(relationship_names_part(index, "word/document.xml", "word/comments.xml"));
  EXPECT_FALSE(relationship_names_part(index, "word/document.xml", "word/a&b.xml"));  // external
  // An empty root reads as no relationships.
  EXPECT_EQ(load_rels_text(table, "_rels/.rels").value(), kEmptyRelationshipsPart);
}

// A part that does not read is refused with its name, as an edit the save cannot make.
TEST(RelationshipsPart, MalformedPartIsRefused) {
  for (const std::string part : {std::string("<Relationships><Relationship Id=\"rId1\""),
                                 std::string("<Relationships></Relationships></Relationships>"),
                                 std::string("<!DOCTYPE r [<!ENTITY e \"x\">]><Relationships/>")}) {
    std::vector<opc::PackageEntry> source = {package_entry("word/_rels/Header1.xml.rels", part)};
    OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
    // Asked for in lower case but stored as Header1.xml.rels: the lookup still finds the entry,
    // and the error gives the stored spelling.
    const auto loaded = load_rels_index(table, "word/_rels/header1.xml.rels");
    ASSERT_FALSE(loaded.ok()) << part;
    const auto* refused = std::get_if<opc::UnsupportedPartError>(&loaded.error().form);
    ASSERT_NE(refused, nullptr) << part;
    EXPECT_EQ(refused->part, "word/_rels/Header1.xml.rels");
    EXPECT_NE(refused->message.find("word/_rels/Header1.xml.rels"), std::string::npos);
  }
}

TEST(RelationshipsPart, NextIdFollowsTheLargestNumber) {
  struct Case {
    std::string body;
    std::optional<uint64_t> next;
  };
  // The answer is the largest number after rId, plus one: 2, 17 and 5 give 18 in any order.
  // Leading zeros do not matter, so 007 gives 8. A number past 64 bits is skipped, which leaves
  // rId3 to give 4, while the largest 64-bit number does count and has no successor.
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
  // Built without load_rels_text, which would rewrite the single quotes around rId40 as double
  // ones and so make it count.
  for (const Case& c : cases) EXPECT_EQ(RelsPartIndex(rels(c.body)).next_id_number(), c.next) << c.body;
}

// The counter behaves as a running maximum: image1 leaves it at 18, rId40 moves it to 41, and the
// smaller rId3 cannot pull it back to an identity already in use.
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

// The missing number becomes an error naming the part; wrapping round to 0 would lead back to
// identities already taken.
TEST(RelationshipsPart, ExhaustedIdsFailTheSave) {
  const RelsPartIndex index(rels(R"(<Relationship Id="rId18446744073709551615" Type="t" Target="x"/>)"));
  auto id = next_relationship_id(index, "word/_rels/document.xml.rels");
  ASSERT_FALSE(id.ok());
  EXPECT_EQ(opc::package_error_display(id.error()),
            "canonical encoding failed: S13 package save: no free relationship id in word/_rels/document.xml.rels");
  EXPECT_EQ(next_relationship_id(RelsPartIndex(rels("")), "p").value(), "rId1");
}

// A tab may follow the element name, but Relationships and RelationshipX are different names. In
// the second row the single-quoted target is passed over, its greater-than sign included, so the
// target read is media/b.png. The last tag's greater-than sign sits inside a quote that stays
// open, so rId3 is not a row.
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
  // The appended row takes the next index, 2, and is found at once by identity and by key. The key
  // loses the leading dot and slash; the stored target keeps them.
  index.append_relationship("rId10", "t", "./media/c.png", false);
  EXPECT_EQ(index.find_id("rId10"), 2u);
  EXPECT_EQ(index.find_target_key("media/c.png"), "rId10");
  EXPECT_EQ(index.value(*index.rows()[2].target), "./media/c.png");
}

TEST(RelationshipsPart, RefusedWhenNotUtf8) {
  std::vector<opc::PackageEntry> source = {package_entry("b/_rels/x.rels", rels("\xFF"))};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  const auto loaded = load_rels_index(table, "b/_rels/x.rels");
  ASSERT_FALSE(loaded.ok());
  EXPECT_TRUE(std::holds_alternative<opc::UnsupportedPartError>(loaded.error().form));
  // The refused load leaves the source bytes in the table as they were.
  EXPECT_EQ(*table.find_part("b/_rels/x.rels"), source[0].data());
}

TEST(RelationshipsPart, TargetKeys) {
  // One leading slash or dot-slash goes first, then the word folder: /word/media/image1.png
  // becomes word/media/image1.png, then media/image1.png. A second slash stays, and so does Word
  // with a capital.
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
  // The target resolves against the main part's folder, then _rels/ goes before the file name and
  // .rels after it. One step up from word/ reaches the package root.
  EXPECT_EQ(rels_part_path(table, "header1.xml").value(), "word/_rels/header1.xml.rels");
  EXPECT_EQ(rels_part_path(table, "../header1.xml").value(), "_rels/header1.xml.rels");
  // Named after the part's own spelling.
  std::vector<opc::PackageEntry> capitals = {package_entry("word/Header2.xml", "")};
  const OutputPartTable spelled(capitals, "word/document.xml", "word/_rels/document.xml.rels");
  EXPECT_EQ(rels_part_path(spelled, "HEADER2.XML").value(), "word/_rels/Header2.xml.rels");
  // Two steps up from word/ would leave the package, so there is no path to give.
  EXPECT_FALSE(rels_part_path(table, "../../x.xml").ok());
  EXPECT_EQ(resolve_target_or_none("word/document.xml", "media/a.png"), "word/media/a.png");
  EXPECT_FALSE(resolve_target_or_none("word/document.xml", "../../a.png"));
}

}  // namespace
}  // namespace qmd::docx::relationships_part_editing_test
