/*
 * Builds package entries in memory, hands them to the font table readers and compares what comes
 * back as JSON text, error text or plain values. The two table-driven tests go through
 * read_as_json, which gives each case its own budget and turns success and failure alike into a
 * string. The budget test calls read_font_table_part itself, because it needs a limit of its own.
 * The last two tests call the embedded font and relationship readers directly, as neither takes a
 * budget.
 */
#include "docx_read/font_table_reader.hpp"
#include "docx_model/font_table_json.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qmd::docx::font_table_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

// The length travels with the std::string, so a part holding a NUL byte reaches the readers whole.
PackageEntry entry(std::string name, std::string bytes) {
  return PackageEntry{std::move(name), std::make_shared<const std::string>(std::move(bytes))};
}

// The fragment is spliced in unescaped, so it must be well-formed. Only the w and r prefixes are
// bound on the root; a fragment using another prefix has to declare it, as x:font does below.
std::string font_table_part(std::string_view fonts) {
  return "<?xml version=\"1.0\"?><w:fonts xmlns:w=\"urn:w\" xmlns:r=\"urn:r\">" +
         std::string(fonts) + "</w:fonts>";
}

std::string read_as_json(const std::vector<PackageEntry>& entries) {
  ParseLimits limits;
  ParseBudget budget(limits);
  auto r = read_font_table_part(entries, budget);
  return r.ok() ? json::to_json_text(*r) : package_error_display(r.error());
}

TEST(FontTablePart, ReadsEntriesByTheirRules) {
  struct Case {
    std::string name;
    std::string fonts;
    std::string expected;
  };
  // A first child settles its member even when its value is unusable: the empty w:panose1 hides
  // the "0" after it, and the w:embedItalic without r:id hides rId3. A subsetted of "0" is left
  // out of the output, while "true" and "1" both give true. Elements match by local name, so
  // x:font counts as a font.
  const Case cases[] = {
      {"name only", R"(<w:font w:name="Calibri"/>)", R"({"fonts":[{"name":"Calibri"}]})"},
      {"nameless fonts are skipped, order kept",
       R"(<w:font w:name="A"/><w:font w:name=""/><w:font/><w:font w:name="B"/>)",
       R"({"fonts":[{"name":"A"},{"name":"B"}]})"},
      {"first child only; an empty val is absent",
       R"(<w:font w:name="A"><w:altName w:val="X"/><w:altName w:val="Y"/>)"
       R"(<w:panose1 w:val=""/><w:panose1 w:val="0"/><w:charset val="00"/></w:font>)",
       R"({"fonts":[{"name":"A","altName":"X","charset":"00"}]})"},
      {"family and pitch from their sets, case-sensitively",
       R"(<w:font w:name="A"><w:family w:val="swiss"/><w:pitch w:val="variable"/></w:font>)"
       R"(<w:font w:name="B"><w:family w:val="Swiss"/><w:pitch w:val="proportional"/></w:font>)",
       R"({"fonts":[{"name":"A","family":"swiss","pitch":"variable"},{"name":"B"}]})"},
      {"embeds",
       R"(<w:font w:name="A"><w:embedRegular r:id="rId1" w:fontKey="{K}" w:subsetted="true"/>)"
       R"(<w:embedBold r:id="rId2" w:subsetted="0"/>)"
       R"(<w:embedItalic w:fontKey="{K}"/><w:embedItalic r:id="rId3"/>)"
       R"(<w:embedBoldItalic r:id="rId4" w:subsetted="1"/></w:font>)",
       R"({"fonts":[{"name":"A","embedRegular":{"relId":"rId1","fontKey":"{K}","subsetted":true},)"
       R"("embedBold":{"relId":"rId2"},"embedBoldItalic":{"relId":"rId4","subsetted":true}}]})"},
      {"other children of the root are passed over",
       R"(<w:other w:name="X"/><x:font w:name="Prefixed" xmlns:x="urn:x"/>)",
       R"({"fonts":[{"name":"Prefixed"}]})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_as_json({entry("word/fontTable.xml", font_table_part(c.fonts))}), c.expected)
        << c.name;
  }
}

TEST(FontTablePart, UnusablePartsGiveAnEmptyTable) {
  struct Case {
    std::string name;
    std::vector<PackageEntry> entries;
    std::string expected;
  };
  // The bad-byte cases append to this valid part, so their empty table can come only from the
  // added byte.
  const std::string one = font_table_part(R"(<w:font w:name="A"/>)");
  // An unusable part gives an empty table, but markup that breaks off gives an error. An empty
  // first entry hides the valid one after it, since lookup stops at the first name that matches
  // ignoring case.
  const Case cases[] = {
      {"no part", {}, R"({"fonts":[]})"},
      {"blank", {entry("word/fontTable.xml", " \t\n\f\r")}, R"({"fonts":[]})"},
      {"NUL", {entry("word/fontTable.xml", one + std::string(1, '\0'))}, R"({"fonts":[]})"},
      {"not UTF-8", {entry("word/fontTable.xml", one + "\xff")}, R"({"fonts":[]})"},
      {"only the first entry of the name counts",
       {entry("WORD/FONTTABLE.xml", ""), entry("word/fontTable.xml", one)}, R"({"fonts":[]})"},
      {"name matched ignoring case", {entry("Word/FontTable.XML", one)},
       R"({"fonts":[{"name":"A"}]})"},
      {"declaration only", {entry("word/fontTable.xml", "<?xml version=\"1.0\"?>")},
       R"({"fonts":[]})"},
      {"malformed fails the open", {entry("word/fontTable.xml", "<w:fonts><w:font>")},
       "malformed XML in word/fontTable.xml"},
  };
  for (const Case& c : cases) {
    const std::string got = read_as_json(c.entries);
    // Only as many characters as expected holds are compared, so an error message may carry
    // further detail after the part name.
    EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << c.name << ": " << got;
  }
}

TEST(FontTablePart, ChargesTheOpensBudget) {
  ParseLimits limits;
  // A w:font nested in the root is already deeper than 1, so the read fails only if it charges the
  // budget passed in.
  limits.xml_depth = 1;
  ParseBudget budget(limits);
  auto r = read_font_table_part(
      {entry("word/fontTable.xml", font_table_part(R"(<w:font w:name="A"/>)"))}, budget);
  // Stops the test here on success, since r would then hold no error to read.
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(package_error_display(r.error()),
            "resource limit xmlDepth exceeded in word/fontTable.xml");
}

TEST(EmbeddedFonts, CollectsPartsUnderWordFontsAsBase64) {
  // The prefix includes its closing slash and ignores case: word/fontsx/ and a bare word/fonts
  // fall outside it, while the entry named exactly word/fonts/ is in.
  const std::vector<PackageEntry> entries = {
      entry("word/fonts/font1.odttf", "ABC"), entry("word/font1.odttf", "x"),
      entry("WORD/FONTS/a.ttf", ""),          entry("word/fontsx/a.ttf", "x"),
      entry("word/fonts/", "AB"),             entry("word/fonts", "x"),
  };
  // Names keep their spelling and entries their order. Three bytes "ABC" fill one base64 group as
  // QUJD, two bytes "AB" need a pad as QUI=, and an empty part is kept with empty text.
  const std::vector<EmbeddedFontPart> expected = {
      {"word/fonts/font1.odttf", "QUJD"}, {"WORD/FONTS/a.ttf", ""}, {"word/fonts/", "QUI="}};
  EXPECT_EQ(collect_embedded_fonts(entries), expected);
}

TEST(FontTableRelationships, KeptAsTextWhenUsable) {
  using Entries = std::vector<PackageEntry>;
  // A missing part gives nullopt, whereas an empty one gives an empty string, so callers can tell
  // the two apart.
  EXPECT_EQ(read_font_table_relationships_text(Entries{}), std::nullopt);
  EXPECT_EQ(read_font_table_relationships_text({entry("word/_rels/fontTable.xml.rels", "")}),
            std::string());
  EXPECT_EQ(read_font_table_relationships_text({entry("Word/_Rels/FontTable.xml.rels", "<R/>")}),
            std::string("<R/>"));
  // The explicit length of 5 keeps the NUL after the four characters of the markup; without it the
  // string would end before the NUL.
  EXPECT_EQ(read_font_table_relationships_text(
                {entry("word/_rels/fontTable.xml.rels", std::string("<R/>\0", 5))}),
            std::nullopt);
  // The byte 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte.
  EXPECT_EQ(read_font_table_relationships_text({entry("word/_rels/fontTable.xml.rels", "\xc3")}),
            std::nullopt);
}

}  // namespace
}  // namespace qmd::docx::font_table_test
