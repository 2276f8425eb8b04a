/*
 * Checks how numbering definitions become word/numbering.xml and how that part is made known to
 * the package. Most tests fill definition records, run write_numbering_part on an OutputPartTable
 * built over chosen source entries, and compare the stored parts with exact text. The indent rules
 * are tested one level down, by calling write_list_level on a bare XmlWriter. A part is written
 * only if the definitions hold something and the package has no numbering part yet; writing it
 * also brings in a content type override and a relationship where these are lacking.
 */
#include "docx_write/numbering_part_writer.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "docx_write/story_part_writers.hpp"
#include "support/package_entries.hpp"

namespace qmd::docx::numbering_part_writer_test {
namespace {

// Spelled out in full rather than built from the library's constants, so a change to the
// declaration, the line break or the namespace shows up here.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
constexpr std::string_view kNumberingType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";

using qmd::testing::package_entry;

std::string written(const NumberingDefinitions& definitions) {
  std::vector<opc::PackageEntry> none;
  OutputPartTable table(none, "word/document.xml", "word/_rels/document.xml.rels");
  EXPECT_TRUE(write_numbering_part(&definitions, table).ok());
  const auto part = table.find_part(kNumberingPart);
  return part ? std::string(*part) : std::string("<none>");
}

std::string part(std::string_view body) { return std::string(kHead).append(body).append("</w:numbering>"); }

// Fields not set here stay at their defaults. For such a level the writer still gives w:numFmt and
// an empty w:lvlText, but leaves out w:start, w:suff, w:lvlJc and w:pPr.
ListLevel level(double ilvl, std::string num_fmt = "decimal") {
  ListLevel l;
  l.ilvl = ilvl;
  l.num_fmt = std::move(num_fmt);
  return l;
}

// An absent value and a zero are different inputs: a left indent of 0 is written, a missing one is
// not.
ParagraphFormatting indents(std::optional<double> left, std::optional<double> first, std::optional<bool> hanging) {
  ParagraphFormatting p;
  p.indent_left = left;
  p.indent_first_line = first;
  p.hanging_indent = hanging;
  return p;
}

TEST(NumberingPart, AbstractNumberings) {
  NumberingDefinitions d;
  AbstractNumbering empty;
  empty.abstract_num_id = 3;
  // An empty multi-level type is treated as absent, so no w:multiLevelType appears. With no levels
  // either, the element is still written, as a start and an end tag.
  empty.multi_level_type = "";
  d.abstract_nums.push_back(empty);
  AbstractNumbering a;
  // Fractions are rounded to the nearest whole number with halves going up: 2.5 gives 3 here, and
  // -0.5 below gives 0, not -1. The result equals the id of the entry before it, and both are
  // kept.
  a.abstract_num_id = 2.5;
  a.multi_level_type = "hybridMultilevel";
  // The name has no counterpart in the expected text: the writer does not put it out.
  a.name = "dropped";
  ListLevel second = level(1, "lowerLetter");
  second.start = 1;
  second.suffix = "space";
  second.lvl_text = "%2)";
  second.lvl_jc = "left";
  // With the hanging flag set, the first-line indent is written as w:hanging without its sign, so
  // -360 becomes 360. The children of the level come out in a fixed order: start, numFmt, suff,
  // lvlText, lvlJc, pPr.
  second.p_pr = indents(720, -360, true);
  ListLevel first = level(0, "");
  first.p_pr = indents(std::nullopt, 0, std::nullopt);  // nothing to write
  ListLevel also_zero = level(0, "bullet");
  // An empty justification is left out, unlike an empty number format, which the level above still
  // writes as w:val="".
  also_zero.lvl_jc = "";
  // The same zero first-line indent that writes nothing for the level above does give
  // w:hanging="0" once the hanging flag is set.
  also_zero.p_pr = indents(std::nullopt, 0, true);
  // The levels are given as 2, 0, 0, 1 in mixed order and must come out sorted by ilvl. The two
  // zeros keep their given order, the empty format before the bullet, so the sort has to be
  // stable.
  a.levels = {level(2), first, second, also_zero};
  d.abstract_nums.push_back(a);
  AbstractNumbering odd;
  odd.abstract_num_id = -0.5;
  // A value that is not a number is written as 0, so the part never holds text that is not an
  // integer there.
  odd.levels = {level(std::numeric_limits<double>::quiet_NaN())};
  d.abstract_nums.push_back(odd);
  EXPECT_EQ(written(d),
            part("<w:abstractNum w:abstractNumId=\"3\"></w:abstractNum>"
                 "<w:abstractNum w:abstractNumId=\"3\"><w:multiLevelType w:val=\"hybridMultilevel\"/>"
                 "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"\"/><w:lvlText w:val=\"\"/></w:lvl>"
                 "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\"/>"
                 "<w:pPr><w:ind w:hanging=\"0\"/></w:pPr></w:lvl>"
                 "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/><w:suff w:val=\"space\"/>"
                 "<w:lvlText w:val=\"%2)\"/><w:lvlJc w:val=\"left\"/>"
                 "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"
                 "<w:lvl w:ilvl=\"2\"><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"\"/></w:lvl></w:abstractNum>"
                 "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/>"
                 "<w:lvlText w:val=\"\"/></w:lvl></w:abstractNum>"));
}

// Without the hanging flag a first-line indent keeps its sign (-360 stays -360) and a zero is
// dropped. The flag alone, with no first-line value, writes nothing. When no indent attribute is
// left, the whole w:pPr is omitted. Values are rounded here too: 100.4 gives 100.
TEST(NumberingPart, IndentRules) {
  struct Case {
    ParagraphFormatting p;
    std::string expected;
  };
  ParagraphFormatting right;
  right.indent_right = 100.4;
  right.indent_first_line = 240;
  const Case cases[] = {
      {indents(std::nullopt, std::nullopt, true), ""},
      {indents(std::nullopt, 0, false), ""},
      {indents(0, 0, std::nullopt), "<w:pPr><w:ind w:left=\"0\"/></w:pPr>"},
      {indents(std::nullopt, -360, std::nullopt), "<w:pPr><w:ind w:firstLine=\"-360\"/></w:pPr>"},
      {right, "<w:pPr><w:ind w:right=\"100\" w:firstLine=\"240\"/></w:pPr>"},
  };
  for (const Case& c : cases) {
    // A new writer for each case, because finish is called on the moved writer and uses it up.
    XmlWriter w;
    ListLevel l = level(0);
    l.p_pr = c.p;
    write_list_level(w, l);
    EXPECT_EQ(std::move(w).finish().value(),
              "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"\"/>" + c.expected + "</w:lvl>");
  }
}

TEST(NumberingPart, InstancesAndOverrides) {
  NumberingDefinitions d;
  NumberingInstance n;
  n.num_id = 1;
  n.abstract_num_id = 0;
  // An override that only names its level is still written, as an element with no children.
  LevelOverride only_ilvl;
  only_ilvl.ilvl = 0;
  LevelOverride full;
  full.ilvl = 1;
  // The start override precedes the level definition in the output, and both sit inside the same
  // w:lvlOverride.
  full.start_override = 5;
  full.lvl = level(1);
  n.level_overrides = std::vector<LevelOverride>{only_ilvl, full};
  d.nums.push_back(n);
  NumberingInstance plain;
  plain.num_id = 2;
  // Infinity, like NaN above, is written as 0.
  plain.abstract_num_id = std::numeric_limits<double>::infinity();
  d.nums.push_back(plain);
  EXPECT_EQ(written(d), part("<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/>"
                             "<w:lvlOverride w:ilvl=\"0\"></w:lvlOverride>"
                             "<w:lvlOverride w:ilvl=\"1\"><w:startOverride w:val=\"5\"/>"
                             "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"\"/></w:lvl>"
                             "</w:lvlOverride></w:num>"
                             "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/></w:num>"));
}

// A single default instance is enough to make the writer store a part; definitions with no entries
// at all store none.
NumberingDefinitions one_instance() {
  NumberingDefinitions d;
  d.nums.push_back(NumberingInstance{});
  return d;
}

constexpr std::string_view kCtNs = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// Used for both the source and the expected text. A part the writer has edited begins with the
// declaration and a line break, an untouched one with whatever it had. Passing an empty head on
// both sides therefore demands that the part was not rewritten.
std::string types_part(std::string_view head, std::string_view entries) {
  return fmt::format("{}<Types xmlns=\"{}\">{}</Types>", head, kCtNs, entries);
}
std::string rels_part(std::string_view head, std::string_view entries) {
  return fmt::format("{}<Relationships xmlns=\"{}\">{}</Relationships>", head, kRelsNs, entries);
}

TEST(NumberingPart, OnlyWhenThePackageLacksOne) {
  const NumberingDefinitions d = one_instance();
  // Any spelling of the name is the package's numbering part.
  std::vector<opc::PackageEntry> source = {package_entry("word/Numbering.xml", "mine"),
                                           package_entry("[Content_Types].xml", types_part("", ""))};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  ASSERT_TRUE(write_numbering_part(&d, table).ok());
  // A null pointer is accepted and means there are no definitions to write.
  ASSERT_TRUE(write_numbering_part(nullptr, table).ok());
  EXPECT_EQ(*table.find_part("word/numbering.xml"), "mine");
  // Since the existing part is kept, no registration takes place either: the content types stay as
  // they were, and no relationships part comes into being.
  EXPECT_EQ(*table.find_part("[Content_Types].xml"), source[1].data());
  EXPECT_FALSE(table.contains("word/_rels/document.xml.rels"));
  EXPECT_EQ(written(NumberingDefinitions{}), "<none>");
}

TEST(NumberingPart, Registration) {
  // The new id is one above the highest number in use. The source holds only rId7, so the result
  // is rId8, although rId1 would be free. The target is relative to the folder of the main
  // document.
  const std::string rel = std::string("<Relationship Id=\"rId8\" Type=\"").append(kNumberingType).append(
      "\" Target=\"numbering.xml\"/>");
  const std::string override_element =
      "<Override PartName=\"/word/numbering.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>";
  const std::string written_head = std::string(kXmlDeclaration).append("\n");
  const std::string seven = "<Relationship Id=\"rId7\" Type=\"t\" Target=\"x.xml\"/>";
  struct Case {
    const char* name;
    std::string types;
    std::string rels;
    std::string expected_types;
    std::string expected_rels;
  };
  // The first case also shows that an edited part is written anew from its entries: the comments
  // are gone from the expected text. In the other two, the relationship has the type "t", so it is
  // recognized by its target, whether relative, absolute or in other letter case, and not by its
  // type.
  const Case cases[] = {
      // The comment names the part and holds a root end tag: neither fools the registration.
      {"both added", types_part("", "<!-- </Types> PartName=\"/word/numbering.xml\" -->"),
       rels_part("", seven + "<!-- Target=\"numbering.xml\" -->"),
       types_part(written_head, override_element), rels_part(written_head, seven + rel)},
      {"already there under another spelling", types_part("", "<Override PartName=\"/Word/Numbering.xml\" ContentType=\"n\"/>"),
       rels_part("", "<Relationship Id=\"rId7\" Type=\"t\" Target=\"NUMBERING.XML\"/>"),
       types_part("", "<Override PartName=\"/Word/Numbering.xml\" ContentType=\"n\"/>"),
       rels_part("", "<Relationship Id=\"rId7\" Type=\"t\" Target=\"NUMBERING.XML\"/>")},
      {"an absolute target counts", types_part("", override_element),
       rels_part("", "<Relationship Id=\"rId7\" Type=\"t\" Target=\"/word/numbering.xml\"/>"),
       types_part("", override_element),
       rels_part("", "<Relationship Id=\"rId7\" Type=\"t\" Target=\"/word/numbering.xml\"/>")},
  };
  for (const Case& c : cases) {
    std::vector<opc::PackageEntry> source = {package_entry("[Content_Types].xml", c.types),
                                             package_entry("word/_rels/document.xml.rels", c.rels)};
    OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
    // The package has no numbering part in these cases, so the part itself is written each time,
    // even where both entries for it already exist.
    const NumberingDefinitions d = one_instance();
    ASSERT_TRUE(write_numbering_part(&d, table).ok()) << c.name;
    EXPECT_EQ(*table.find_part("[Content_Types].xml"), c.expected_types) << c.name;
    EXPECT_EQ(*table.find_part("word/_rels/document.xml.rels"), c.expected_rels) << c.name;
  }
}

TEST(NumberingPart, RefusesWhatItCannotEdit) {
  const NumberingDefinitions d = one_instance();
  // The number is the largest an unsigned 64-bit integer can hold, so there is no id one above it.
  // The writer must report this and not wrap round to a low number that may be in use.
  std::vector<opc::PackageEntry> source = {package_entry(
      "word/_rels/document.xml.rels",
      rels_part("", "<Relationship Id=\"rId18446744073709551615\" Type=\"t\" Target=\"x.xml\"/>"))};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  auto status = write_numbering_part(&d, table);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(opc::package_error_display(status.error()),
            "canonical encoding failed: S13 package save: no free relationship id in word/_rels/document.xml.rels");
  // The first text has a lone byte E9, which is not valid UTF-8; the second has a root that is
  // never closed. In both the failure must name the part that could not be read.
  for (const std::string bad : {std::string("<Types>\xE9</Types>"), std::string("<Types>")}) {
    std::vector<opc::PackageEntry> broken = {package_entry("[Content_Types].xml", bad)};
    OutputPartTable other(broken, "word/document.xml", "word/_rels/document.xml.rels");
    status = write_numbering_part(&d, other);
    ASSERT_FALSE(status.ok());
    const auto* refused = std::get_if<opc::UnsupportedPartError>(&status.error().form);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->part, "[Content_Types].xml");
  }
}

}  // namespace
}  // namespace qmd::docx::numbering_part_writer_test
