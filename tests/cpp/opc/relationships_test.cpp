/*
 * Runs read_relationships over small XML parts and locate_main_document over entry lists built in
 * memory, and compares what comes back as text. The rels helper wraps a body in the root element,
 * listed flattens a map or an error into one string, and entry and office_document assemble
 * package contents for the second function. Calls take a ParseBudget that collects counts as the
 * part is read and is held against the ParseLimits it was made from, so a test that needs its
 * counts to start at zero makes a new one.
 */
#include "opc/relationships.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "opc/part_names.hpp"

namespace qmd::opc::relationships_test {

using namespace qmd::xml;
namespace {

// Goes to the reader as the part's name and comes back in its error texts; the XML itself is
// passed separately.
constexpr std::string_view kRelsPart = "word/_rels/document.xml.rels";

std::string rels(std::string_view body) {
  return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
         "package/2006/relationships\">" +
         std::string(body) + "</Relationships>";
}

// A relationship becomes id=type>target, with (E) or (I) added when a target mode was recognised
// and nothing when it is unset. An error becomes its display text, so one string comparison covers
// both outcomes.
std::string listed(const Result<RelationshipMap, PackageError>& r) {
  if (!r.ok()) return package_error_display(r.error());
  std::string out;
  for (const Relationship& rel : r->items()) {
    out += rel.id + "=" + rel.type + ">" + rel.target;
    if (rel.target_mode) out += *rel.target_mode == TargetMode::External ? "(E)" : "(I)";
    out += ";";
  }
  return out;
}

TEST(ReadRelationships, ReadsElementsInOrder) {
  struct Case {
    std::string name;
    std::string body;
    std::string expected;
  };
  // Elements match on the end of their name, so pr:Relationship and MyRelationship are read and
  // Other is not, while attributes need the bare name, so r:Id does not serve as Id. For the
  // repeated Id the map first holds a=t>1 and b=t>2; the third element then overwrites the slot of
  // a, which gives a=u>3 ahead of b.
  const Case cases[] = {
      {"plain",
       R"(<Relationship Id="rId1" Type="t1" Target="a.xml"/>)"
       R"(<Relationship Id="rId2" Type="t2" Target="http://x" TargetMode="External"/>)"
       R"(<Relationship Id="rId3" Type="t3" Target="b.xml" TargetMode="Internal"/>)",
       "rId1=t1>a.xml;rId2=t2>http://x(E);rId3=t3>b.xml(I);"},
      {"any prefix, and names that only end so",
       R"(<pr:Relationship Id="a" Type="t" Target="x"/><MyRelationship Id="b" Type="t" Target="y"/>)"
       R"(<Other Id="c" Type="t" Target="z"/>)",
       "a=t>x;b=t>y;"},
      {"target mode other than the two exact words",
       R"(<Relationship Id="a" Type="t" Target="x" TargetMode="external"/>)", "a=t>x;"},
      {"a repeated Id replaces in the first one's place",
       R"(<Relationship Id="a" Type="t" Target="1"/><Relationship Id="b" Type="t" Target="2"/>)"
       R"(<Relationship Id="a" Type="u" Target="3"/>)",
       "a=u>3;b=t>2;"},
      {"missing or empty fields, prefixed attributes",
       R"(<Relationship Id="" Type="t" Target="x"/><Relationship Id="a" Type="t"/>)"
       R"(<Relationship r:Id="b" Type="t" Target="x" xmlns:r="urn:r"/>)"
       R"(<Relationship Id="c" Type="t" Target=""/><Relationship Id="d" Type="t" Target="ok"/>)",
       "d=t>ok;"},
  };
  for (const Case& c : cases) {
    ParseLimits limits;
    // Counts add up inside a budget, so a new one keeps one case from using up the allowance of
    // the next.
    ParseBudget budget(limits);
    EXPECT_EQ(listed(read_relationships(rels(c.body), kRelsPart, budget)), c.expected) << c.name;
  }
}

TEST(ReadRelationships, BlankPartIsEmptyAndUncharged) {
  ParseLimits limits;
  ParseBudget budget(limits);
  for (std::string_view blank : {"", " \t\r\n "}) {
    auto r = read_relationships(blank, kRelsPart, budget);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->empty());
  }
  // Both blank inputs went through this same budget, so zeros here mean that neither was charged.
  // The declaration-only part is read after these checks, because its cost is not asserted.
  EXPECT_EQ(budget.xml_bytes, 0u);
  EXPECT_EQ(budget.xml_events, 0u);
  auto declaration_only = read_relationships("<?xml version=\"1.0\"?>", kRelsPart, budget);
  ASSERT_TRUE(declaration_only.ok());
  EXPECT_TRUE(declaration_only->empty());
}

TEST(ReadRelationships, EveryRelationshipElementCountsAgainstTheLimit) {
  ParseLimits limits;
  limits.relationships = 2;
  // Two elements lacking a usable Id or Target and one complete element make three against a limit
  // of two. Skipped elements must count, or a part could make the reader walk through an unbounded
  // number of them.
  const std::string two_skipped_one_kept =
      rels(R"(<Relationship Id="" Type="t" Target="x"/><Relationship Id="a" Type="t"/>)"
           R"(<Relationship Id="b" Type="t" Target="x"/>)");
  ParseBudget budget(limits);
  EXPECT_EQ(listed(read_relationships(two_skipped_one_kept, kRelsPart, budget)),
            "resource limit relationships exceeded in word/_rels/document.xml.rels");
  // The first budget is already spent. Here one skipped and one kept element make exactly two,
  // which is still allowed, and the counter checked below shows that the skipped one was charged.
  ParseBudget fresh(limits);
  EXPECT_EQ(listed(read_relationships(rels(R"(<Relationship Id="" Type="t" Target="x"/>)"
                                           R"(<Relationship Id="b" Type="t" Target="x"/>)"),
                                      kRelsPart, fresh)),
            "b=t>x;");
  EXPECT_EQ(fresh.relationships, 2u);
}

TEST(ReadRelationships, MalformedPartFailsNamingIt) {
  ParseLimits limits;
  ParseBudget budget(limits);
  const std::string text = listed(read_relationships("<Relationships>", kRelsPart, budget));
  // rfind with position 0 tests for a prefix, so the parser's own detail after the part name may
  // change without breaking this test.
  EXPECT_EQ(text.rfind("malformed XML in word/_rels/document.xml.rels", 0), 0u) << text;
}

// The bytes move into a shared const string that the entry owns, so entries can be copied into the
// case table without copying contents.
PackageEntry entry(std::string name, std::string bytes) {
  return PackageEntry{std::move(name), std::make_shared<const std::string>(std::move(bytes))};
}

// extra goes in front of the officeDocument relationship, which matters because the first one of
// that type decides.
std::string office_document(std::string_view target, std::string_view extra = "") {
  return rels(std::string(extra) + "<Relationship Id=\"rId1\" Type=\"" +
              std::string(kOfficeDocumentType) + "\" Target=\"" + std::string(target) + "\"/>");
}

TEST(LocateMainDocument, FollowsTheFirstOfficeDocumentRelationship) {
  struct Case {
    std::string name;
    std::vector<PackageEntry> entries;
    std::string expected;
  };
  // The leading slash makes the target absolute within the package, and the name that comes back
  // is doc/main.xml, without the slash.
  const std::string strict = rels("<Relationship Id=\"s\" Type=\"" +
                                  std::string(kOfficeDocumentTypeStrict) +
                                  "\" Target=\"/doc/main.xml\"/>");
  // Without _rels/.rels, or with one that has no officeDocument relationship, the answer is the
  // default word/document.xml, even if no such entry exists. Once an officeDocument relationship
  // is found there is no falling back: the external and gone.xml cases hold a word/document.xml
  // and still fail. Names are compared with their letter case, both for _rels/.rels itself and for
  // the target.
  const Case cases[] = {
      {"no _rels/.rels", {entry("word/document.xml", "")}, "word/document.xml"},
      {"no _rels/.rels and no main part either", {}, "word/document.xml"},
      {"_rels/.rels found only byte for byte",
       {entry("_RELS/.rels", office_document("x.xml")), entry("x.xml", "")},
       "word/document.xml"},
      {"no officeDocument relationship",
       {entry("_rels/.rels", rels(R"(<Relationship Id="a" Type="other" Target="x.xml"/>)")),
        entry("x.xml", "")},
       "word/document.xml"},
      {"transitional type", {entry("_rels/.rels", office_document("main/doc.xml")),
                             entry("main/doc.xml", "")},
       "main/doc.xml"},
      {"strict type", {entry("_rels/.rels", strict), entry("doc/main.xml", "")}, "doc/main.xml"},
      {"external target",
       {entry("_rels/.rels",
              rels("<Relationship Id=\"a\" Type=\"" + std::string(kOfficeDocumentType) +
                   "\" Target=\"word/document.xml\" TargetMode=\"External\"/>")),
        entry("word/document.xml", "")},
       "invalid relationship in _rels/.rels: officeDocument target must be internal"},
      {"target naming no entry",
       {entry("_rels/.rels", office_document("word/missing.xml"))},
       "invalid relationship in _rels/.rels: officeDocument target is missing: "
       "word/missing.xml"},
      {"target present only in another letter case",
       {entry("_rels/.rels", office_document("word/document.xml")),
        entry("Word/Document.xml", "")},
       "invalid relationship in _rels/.rels: officeDocument target is missing: "
       "word/document.xml"},
      {"unsafe target",
       {entry("_rels/.rels", office_document("../../evil.xml"))},
       "invalid relationship in _rels/.rels: unsafe internal target path \"../../evil.xml\""},
      {"later officeDocument relationships are never tried",
       {entry("_rels/.rels", office_document("gone.xml", "")),
        entry("word/document.xml", "")},
       "invalid relationship in _rels/.rels: officeDocument target is missing: gone.xml"},
      {"malformed _rels/.rels", {entry("_rels/.rels", "<Relationships><")},
       "malformed XML in _rels/.rels"},
  };
  for (const Case& c : cases) {
    ParseLimits limits;
    ParseBudget budget(limits);
    auto r = locate_main_document(c.entries, budget);
    const std::string got = r.ok() ? *r : package_error_display(r.error());
    // The result is cut to the length of the expected text, since the malformed case gives only
    // the start of its message. The full text is printed on failure.
    EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << c.name << ": " << got;
  }
}

}  // namespace
}  // namespace qmd::opc::relationships_test
