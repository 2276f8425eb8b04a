/*
 * Checks how names inside a package are brought to one form, resolved against each other and
 * matched to entries. Entry names and relationship targets both have separators unified and dot
 * segments handled, but an entry name may not contain ".." at all, while a target may use it as
 * long as it stays inside the package. Refusals of targets are errors whose text quotes the
 * target, so the quoting is tested here too. The closing tests find parts by name: one search
 * ignores ASCII case, while the main document must match exactly.
 */
#include "opc/part_names.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/quoted_literal.hpp"

namespace qmd::opc::part_names_test {

using namespace qmd::xml;
namespace {

TEST(NormaliseEntryPath, KeepsSafeNamesInOneForm) {
  struct Case {
    std::string name;
    std::optional<std::string> normalised;
  };
  // Backslashes count as slashes, so "\\word\\x.xml" is refused as absolute just like
  // "/word/x.xml". A single letter before a colon is taken for a drive, which refuses "C:x" but
  // keeps "ab:c". Names with nothing left after dropping empty and "." segments, such as "././/",
  // are refused as well.
  const Case cases[] = {
      {"word\\document.xml", "word/document.xml"},
      {"a//b/./c", "a/b/c"},
      {"./word/document.xml", "word/document.xml"},
      {"Word/Document.XML", "Word/Document.XML"},
      {"ab:c", "ab:c"},
      {"a/b/", "a/b"},
      {"/word/x.xml", std::nullopt},
      {"\\word\\x.xml", std::nullopt},
      {"C:x", std::nullopt},
      {"c:/x", std::nullopt},
      {"\\\\server\\x", std::nullopt},
      {"a/../b", std::nullopt},
      {"a\\..\\b", std::nullopt},
      {"..", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"././/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(normalise_entry_path(c.name), c.normalised) << c.name;
}

TEST(ResolvePartTarget, ResolvesFromTheSourcePartsFolder) {
  struct Case {
    std::string source;
    std::string target;
    std::string part;
  };
  // The source may be a relationships part or the part itself: "word/_rels/document.xml.rels" and
  // "word/document.xml" both resolve from "word". A leading slash starts at the root instead.
  // Percent-encoded dots count as dots, so "%2E%2e/x.xml" steps up from "word" and gives "x.xml".
  // An empty target gives the folder itself.
  const Case cases[] = {
      {"word/_rels/document.xml.rels", "media/image1.png", "word/media/image1.png"},
      {"word/_rels/document.xml.rels", "../customXml/item1.xml", "customXml/item1.xml"},
      {"word/_rels/document.xml.rels", "/word/styles.xml", "word/styles.xml"},
      {"word/_rels/document.xml.rels", "ab:c", "word/ab:c"},
      {"word/_rels/document.xml.rels", "media\\a.png", "word/media/a.png"},
      {"word/_rels/document.xml.rels", "./media//./a.png", "word/media/a.png"},
      {"word/_rels/document.xml.rels", "%2E%2e/x.xml", "x.xml"},
      {"word/_rels/document.xml.rels", ".%2E/x.xml", "x.xml"},
      {"word/_rels/document.xml.rels", "%2e./x.xml", "x.xml"},
      {"word/_rels/document.xml.rels", "", "word"},
      {"word/document.xml", "media/a.png", "word/media/a.png"},
      {"word\\_rels\\document.xml.rels", "a.xml", "word/a.xml"},
      {"_rels/.rels", "word/document.xml", "word/document.xml"},
      {"_rels/.rels", "/word/document.xml", "word/document.xml"},
      {"document.xml", "a.xml", "a.xml"},
      {"word/sub/_rels/x.xml.rels", "../y.xml", "word/y.xml"},
  };
  for (const Case& c : cases) {
    auto r = resolve_part_target(c.source, c.target);
    ASSERT_TRUE(r.ok()) << c.source << " " << c.target << ": "
                        << package_error_display(r.error());
    EXPECT_EQ(*r, c.part) << c.source << " " << c.target;
  }
}

TEST(ResolvePartTarget, RefusesTargetsThatLeaveThePackage) {
  struct Case {
    std::string source;
    std::string target;
    std::string message;
  };
  const std::string doc_rels = "word/_rels/document.xml.rels";
  // Going above the root is refused at once, encoded dots included. The message names the source
  // as it was passed, backslashes and all. The target is quoted with slashes in "..\\..\\x" but
  // keeps its own backslash in the drive case, and encoded dots stay encoded. The zero byte needs
  // the explicit length of 3 to be part of the target.
  const Case cases[] = {
      {doc_rels, "../../x", "invalid relationship in word/_rels/document.xml.rels: "
                            "unsafe internal target path \"../../x\""},
      {doc_rels, "..\\..\\x", "invalid relationship in word/_rels/document.xml.rels: "
                              "unsafe internal target path \"../../x\""},
      {doc_rels, "C:\\a", "invalid relationship in word/_rels/document.xml.rels: "
                          "unsafe internal target path \"C:\\\\a\""},
      {doc_rels, std::string("a\0b", 3),
       "invalid relationship in word/_rels/document.xml.rels: "
       "unsafe internal target path \"a\\0b\""},
      {"_rels/.rels", "../word/document.xml",
       "invalid relationship in _rels/.rels: unsafe internal target path \"../word/document.xml\""},
      {"_rels/.rels", "/%2e%2E/x",
       "invalid relationship in _rels/.rels: unsafe internal target path \"/%2e%2E/x\""},
      {"word\\_rels\\document.xml.rels", "../../x",
       "invalid relationship in word\\_rels\\document.xml.rels: "
       "unsafe internal target path \"../../x\""},
  };
  for (const Case& c : cases) {
    auto r = resolve_part_target(c.source, c.target);
    // The value is read only when the check fails, that is when the result does hold one.
    ASSERT_FALSE(r.ok()) << c.target << " gave " << *r;
    EXPECT_EQ(package_error_display(r.error()), c.message);
  }
}

TEST(QuotedLiteral, EscapesWhatCouldHideTheTextsEnds) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"\t\r\n", "\"\\t\\r\\n\""},
      {std::string("\0", 1), "\"\\0\""},
      {"\x01\x1f\x7f", "\"\\u{1}\\u{1f}\\u{7f}\""},
      {"\xC2\x85", "\"\\u{85}\""},                   // a C1 control
      {"caf\xC3\xA9 'x'", "\"caf\xC3\xA9 'x'\""},    // printable non-ASCII and ' as themselves
      {"\xff", "\"\xEF\xBF\xBD\""},                  // not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(quoted_literal(c.text), c.quoted);
}

TEST(RelationshipsPartName, SitsInTheRelsFolderBesideThePart) {
  // The folder goes between the part's own folder and its file name, and ".rels" is added after
  // the full name, extension included. A part at the root gets "_rels/" with no leading slash.
  EXPECT_EQ(relationships_part_name("word/document.xml"), "word/_rels/document.xml.rels");
  EXPECT_EQ(relationships_part_name("a/b/c.xml"), "a/b/_rels/c.xml.rels");
  EXPECT_EQ(relationships_part_name("document.xml"), "_rels/document.xml.rels");
}

std::vector<PackageEntry> entries_named(std::initializer_list<std::string> names) {
  std::vector<PackageEntry> out;
  // The tests below look only at names; the bytes are just filler that differs per entry.
  for (const auto& n : names) out.push_back({n, std::make_shared<const std::string>(n + "!")});
  return out;
}

TEST(FindEntryByFixedName, TakesTheFirstAsciiCaseInsensitiveMatch) {
  // Both of the first two names match the one searched for. The earlier entry wins although the
  // second is spelled exactly the same, so entry order decides.
  const auto entries = entries_named({"Word/Settings.XML", "word/settings.xml", "word/s\xC3\xA9"});
  const PackageEntry* found = find_entry_by_fixed_name(entries, "word/settings.xml");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "Word/Settings.XML");
  EXPECT_EQ(find_entry_by_fixed_name(entries, "word/settings.xm"), nullptr);
  EXPECT_EQ(find_entry_by_fixed_name(entries, "word/S\xC3\x89"), nullptr);  // ASCII folding only
  EXPECT_EQ(find_entry_by_fixed_name(entries, "word/settings.xml_"), nullptr);
}

TEST(MainDocumentFromTarget, NeedsAnInternalTargetNamingAnEntryExactly) {
  const auto entries = entries_named({"word/document2.xml", "Word/Main.xml"});
  struct Case {
    std::string target;
    bool external;
    std::string result;  // the part, or the error's display text
  };
  // An external target is refused even when an entry has that name. Targets resolve from the
  // package root, and the match is exact: "word/main.xml" does not find "Word/Main.xml", unlike
  // the case-insensitive search above.
  const Case cases[] = {
      {"word/document2.xml", false, "word/document2.xml"},
      {"/word/document2.xml", false, "word/document2.xml"},
      {"word/document2.xml", true,
       "invalid relationship in _rels/.rels: officeDocument target must be internal"},
      {"word/main.xml", false,
       "invalid relationship in _rels/.rels: officeDocument target is missing: word/main.xml"},
      {"../x.xml", false,
       "invalid relationship in _rels/.rels: unsafe internal target path \"../x.xml\""},
  };
  for (const Case& c : cases) {
    auto r = main_document_from_target(c.target, c.external, entries);
    // Success and failure are folded into one string, so a case needs just one expected value.
    EXPECT_EQ(r.ok() ? *r : package_error_display(r.error()), c.result) << c.target;
  }
  EXPECT_TRUE(is_office_document_type(kOfficeDocumentType));
  EXPECT_TRUE(is_office_document_type(kOfficeDocumentTypeStrict));
  // The lengths catch a character lost or added in either constant, which comparing a constant
  // with itself could not.
  EXPECT_EQ(kOfficeDocumentType.size(), 82u);
  EXPECT_EQ(kOfficeDocumentTypeStrict.size(), 70u);
  // The whole type must match; its last word alone is not enough.
  EXPECT_FALSE(is_office_document_type("officeDocument"));
}

}  // namespace
}  // namespace qmd::opc::part_names_test
