/*
 * The tests pass style markup to read_styles or read_styles_element and compare the result as
 * compact JSON text, so key order and number form are part of what is expected. They cover single
 * styles, inheritance through basedOn, the limits that stop a read, the merging of table style
 * regions, and the document-wide defaults. Small builders generate the repetitive markup, and read
 * turns styles and errors alike into one string, so a failing read is compared the same way as a
 * good one.
 */
#include "docx_read/styles_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "docx_read/settings_styles_numbering.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/document_settings_json.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::styles_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// The compact JSON of the resolved styles, one per line, or the error's display.
std::string read(std::string_view styles_xml, ParseLimits limits = {}) {
  const XmlElement& root = read_fixture("<w:styles>" + std::string(styles_xml) + "</w:styles>");
  // A new budget for each call makes every case start counting from zero, which the limit tests
  // rely on.
  ParseBudget budget(limits);
  auto r = read_styles(root.children, nullptr, "word/styles.xml", budget);
  if (!r.ok()) return package_error_display(r.error());
  std::string out;
  // Each style ends in a newline, so an empty string means that no style survived.
  for (const Style& s : *r) out += json::to_json_text(s) + "\n";
  return out;
}

struct Case {
  const char* name;
  std::string xml;
  std::string expected;
};

// The limits apply to each case on its own, since read builds its own budget.
void expect_all(const std::vector<Case>& cases, ParseLimits limits = {}) {
  for (const Case& c : cases) EXPECT_EQ(read(c.xml, limits), c.expected) << c.name;
}

// Much of this is about values that look usable but are not. For the default attribute "1" is
// true, "on" is false and an empty value counts as absent. The flag elements differ: bare or with
// an empty value they are true, "off" and "0" are false, and "False" is true because the match is
// case-sensitive.
TEST(StylesReader, ReadsEachStyleAsWritten) {
  // The first element of a name is taken even when it has no value, so "late" is never used.
  // Priority keeps its leading number, "99pt" giving 99, and is absent when there is none. A
  // repeated id keeps the first one's position but nothing of its content: style A loses its name
  // and becomes a character style.
  expect_all({
      {"type defaults to paragraph", R"(<w:style w:styleId="A"/>)",
       R"({"styleId":"A","type":"paragraph"})" "\n"},
      {"empty type is kept", R"(<w:style w:styleId="A" w:type=""/>)", R"({"styleId":"A","type":""})" "\n"},
      {"no id, empty id: dropped", R"(<w:style w:type="table"/><w:style w:styleId=""/>)", ""},
      {"default attribute", R"(<w:style w:styleId="A" w:default="on"/><w:style w:styleId="B" w:default="1"/>)"
                            R"(<w:style w:styleId="C" w:default=""/>)",
       R"({"styleId":"A","type":"paragraph","default":false})" "\n"
       R"({"styleId":"B","type":"paragraph","default":true})" "\n"
       R"({"styleId":"C","type":"paragraph"})" "\n"},
      {"texts and priority",
       R"(<w:style w:styleId="A"><w:name/><w:name w:val="late"/><w:next w:val=""/>)"
       R"(<w:link w:val="L"/><w:uiPriority w:val="99pt"/></w:style>)",
       R"({"styleId":"A","type":"paragraph","next":"","link":"L","uiPriority":99.0})" "\n"},
      {"negative and unusable priority",
       R"(<w:style w:styleId="A"><w:uiPriority w:val="-5"/></w:style><w:style w:styleId="B"><w:uiPriority w:val="x"/></w:style>)",
       R"({"styleId":"A","type":"paragraph","uiPriority":-5.0})" "\n" R"({"styleId":"B","type":"paragraph"})" "\n"},
      {"flags", R"(<w:style w:styleId="A"><w:qFormat/><w:hidden w:val="off"/><w:semiHidden w:val="False"/>)"
                R"(<w:unhideWhenUsed w:val="0"/><w:personal w:val=""/></w:style>)",
       R"({"styleId":"A","type":"paragraph","hidden":false,"semiHidden":true,"unhideWhenUsed":false,)"
       R"("qFormat":true,"personal":true})" "\n"},
      {"a later definition replaces content in place",
       R"(<w:style w:styleId="A"><w:name w:val="first"/></w:style><w:style w:styleId="B"/>)"
       R"(<w:style w:styleId="A" w:type="character"/>)",
       R"({"styleId":"A","type":"character"})" "\n" R"({"styleId":"B","type":"paragraph"})" "\n"},
      {"other children are not styles", R"(<w:docDefaults/><w:latentStyles/><x:style w:styleId="P"/>)",
       R"({"styleId":"P","type":"paragraph"})" "\n"},
  });
}

// Inheritance must not depend on file order: C comes before both its ancestors, and the output
// keeps the order written. C takes bold and centring from A and italic from B, while its own size
// 30 beats B's 24 and A's 20.
TEST(StylesReader, ResolvesBasedOnChains) {
  // In the cycle each style adds the other's settings under its own: A stays bold and gains
  // italic, while B keeps its explicit false. A parent that is not found is no error, and basedOn
  // is still reported as written. What is inherited depends on the style's type: a paragraph style
  // takes no table parts from a table style, whereas a table style merges them setting by setting,
  // keeping the centring and adding the fixed layout.
  expect_all({
      {"nearest ancestor last; own settings win",
       R"(<w:style w:styleId="C"><w:basedOn w:val="B"/><w:rPr><w:sz w:val="30"/></w:rPr></w:style>)"
       R"(<w:style w:styleId="A"><w:rPr><w:b/><w:sz w:val="20"/></w:rPr><w:pPr><w:jc w:val="center"/></w:pPr></w:style>)"
       R"(<w:style w:styleId="B"><w:basedOn w:val="A"/><w:rPr><w:i/><w:sz w:val="24"/></w:rPr></w:style>)",
       R"({"styleId":"C","type":"paragraph","basedOn":"B","pPr":{"alignment":"center"},)"
       R"("rPr":{"bold":true,"italic":true,"fontSize":30.0}})" "\n"
       R"({"styleId":"A","type":"paragraph","pPr":{"alignment":"center"},"rPr":{"bold":true,"fontSize":20.0}})" "\n"
       R"({"styleId":"B","type":"paragraph","basedOn":"A","pPr":{"alignment":"center"},)"
       R"("rPr":{"bold":true,"italic":true,"fontSize":24.0}})" "\n"},
      {"a missing or differently cased parent leaves the style as read",
       R"(<w:style w:styleId="A"><w:rPr><w:b/></w:rPr></w:style>)"
       R"(<w:style w:styleId="B"><w:basedOn w:val="a"/></w:style><w:style w:styleId="C"><w:basedOn w:val=""/></w:style>)",
       R"({"styleId":"A","type":"paragraph","rPr":{"bold":true}})" "\n"
       R"({"styleId":"B","type":"paragraph","basedOn":"a"})" "\n" R"({"styleId":"C","type":"paragraph","basedOn":""})" "\n"},
      {"a cycle resolves, each style's own settings winning",
       R"(<w:style w:styleId="A"><w:basedOn w:val="B"/><w:rPr><w:b/></w:rPr></w:style>)"
       R"(<w:style w:styleId="B"><w:basedOn w:val="A"/><w:rPr><w:b w:val="0"/><w:i/></w:rPr></w:style>)",
       R"({"styleId":"A","type":"paragraph","basedOn":"B","rPr":{"bold":true,"italic":true}})" "\n"
       R"({"styleId":"B","type":"paragraph","basedOn":"A","rPr":{"bold":false,"italic":true}})" "\n"},
      {"a paragraph style based on a table style takes only pPr and rPr",
       R"(<w:style w:styleId="T" w:type="table"><w:tblPr><w:jc w:val="center"/></w:tblPr><w:rPr><w:b/></w:rPr>)"
       R"(<w:tblStylePr w:type="firstRow"/></w:style><w:style w:styleId="P"><w:basedOn w:val="T"/></w:style>)",
       R"({"styleId":"T","type":"table","rPr":{"bold":true},"tblPr":{"justification":"center"},)"
       R"("tblStylePr":[{"type":"firstRow"}]})" "\n"
       R"({"styleId":"P","type":"paragraph","basedOn":"T","rPr":{"bold":true}})" "\n"},
      {"a table style merges table parts over its base's",
       R"(<w:style w:styleId="T" w:type="table"><w:tblPr><w:jc w:val="center"/></w:tblPr>)"
       R"(<w:trPr><w:cantSplit/></w:trPr></w:style>)"
       R"(<w:style w:styleId="U" w:type="table"><w:basedOn w:val="T"/><w:tblPr><w:tblLayout w:type="fixed"/></w:tblPr></w:style>)",
       R"({"styleId":"T","type":"table","tblPr":{"justification":"center"},"trPr":{"cantSplit":true}})" "\n"
       R"({"styleId":"U","type":"table","basedOn":"T","tblPr":{"justification":"center","layout":"fixed"},)"
       R"("trPr":{"cantSplit":true}})" "\n"},
  });
}

// A chain S0 <- S1 <- ... <- Sn: resolving Sn takes n steps.
std::string chain(int n) {
  // Only S0 has a setting, so bold on the last style proves that the walk reached the far end of
  // the chain.
  std::string xml = R"(<w:style w:styleId="S0"><w:rPr><w:b/></w:rPr></w:style>)";
  // The bound is inclusive, so n links make n + 1 styles.
  for (int i = 1; i <= n; ++i) {
    xml += "<w:style w:styleId=\"S" + std::to_string(i) + "\"><w:basedOn w:val=\"S" +
           std::to_string(i - 1) + "\"/></w:style>";
  }
  return xml;
}

TEST(StylesReader, NestingDepthBoundsTheWalk) {
  ParseLimits limits;
  limits.nesting_depth = 5;
  // The depth counted is the number of basedOn steps, as the style elements themselves are
  // siblings. S5 needs five steps and just fits a limit of 5.
  const std::string ok = read(chain(5), limits);
  EXPECT_NE(ok.find(R"({"styleId":"S5","type":"paragraph","basedOn":"S4","rPr":{"bold":true}})"),
            std::string::npos) << ok;
  // One step more makes the whole read fail; the styles within the limit are not returned either.
  EXPECT_EQ(read(chain(6), limits), "resource limit nestingDepth exceeded in word/styles.xml");
  // The default limit behaves the same way, with its edge between 64 and 65 steps.
  EXPECT_EQ(read(chain(64)).find("resource limit"), std::string::npos) << "the default limit";
  EXPECT_EQ(read(chain(65)), "resource limit nestingDepth exceeded in word/styles.xml");

  limits.nesting_depth = 0;
  EXPECT_EQ(read(R"(<w:style w:styleId="A"><w:basedOn w:val="A"/></w:style>)", limits),
            "resource limit nestingDepth exceeded in word/styles.xml")
      << "the limit is tested before the cycle closes";
  // A parent that does not exist costs no step, so this passes even with a limit of 0.
  EXPECT_EQ(read(R"(<w:style w:styleId="A"><w:basedOn w:val="Z"/></w:style>)", limits),
            R"({"styleId":"A","type":"paragraph","basedOn":"Z"})" "\n");
  // One step is enough for a style based on itself: the walk then meets the cycle and ends,
  // leaving the style as read.
  limits.nesting_depth = 1;
  EXPECT_EQ(read(R"(<w:style w:styleId="A"><w:basedOn w:val="A"/></w:style>)", limits),
            R"({"styleId":"A","type":"paragraph","basedOn":"A"})" "\n");
}

// Four values are counted here: style T, its two regions and the style without an id. A limit of 4
// is therefore just enough, and 3 fails although T is the only style that would be returned.
TEST(StylesReader, LeafValuesCountStylesAndRegions) {
  const std::string xml = R"(<w:style w:styleId="T" w:type="table"><w:tblStylePr/><w:tblStylePr w:type=""/></w:style>)"
                          R"(<w:style/>)";
  ParseLimits limits;
  limits.leaf_values = 4;
  // Dropping both regions leaves an empty list in the output, which is not the same as no list.
  EXPECT_EQ(read(xml, limits), R"({"styleId":"T","type":"table","tblStylePr":[]})" "\n")
      << "regions without a type are dropped but counted, and so is a style without an id";
  limits.leaf_values = 3;
  EXPECT_EQ(read(xml, limits), "resource limit leafValues exceeded in word/styles.xml");
  limits.leaf_values = 2;
  EXPECT_EQ(read(xml, limits), "resource limit leafValues exceeded in word/styles.xml");
}

// Each region carries its run properties as a visible marker, so the merged output shows which
// regions went into it.
std::string region(std::string_view type, std::string_view rpr) {
  return "<w:tblStylePr w:type=\"" + std::string(type) + "\"><w:rPr>" + std::string(rpr) + "</w:rPr></w:tblStylePr>";
}

// The resolved region list of table style "D" based on "B".
std::string merged_regions(const std::string& base, const std::string& derived) {
  // B is written first, so D is the second style in the result and can be picked by index below.
  const XmlElement& root = read_fixture("<w:styles><w:style w:styleId=\"B\" w:type=\"table\">" + base +
                                       "</w:style><w:style w:styleId=\"D\" w:type=\"table\"><w:basedOn w:val=\"B\"/>" +
                                       derived + "</w:style></w:styles>");
  ParseLimits limits;
  ParseBudget budget(limits);
  auto r = read_styles(root.children, nullptr, "word/styles.xml", budget);
  // The size check protects the index that follows, and "failed" matches none of the expected
  // strings, so a read error cannot pass as a merge result.
  if (!r.ok() || r->size() != 2) return "failed";
  const auto& regions = (*r)[1].tbl_style_pr;
  // An absent list gets its own word, because an empty list would come out as an empty string.
  if (!regions) return "none";
  std::string out;
  // Regions are joined without a separator, hence the "}{" in the expected texts.
  for (const auto& g : *regions) out += json::to_json_text(g);
  return out;
}

// The cases fit one rule: each region of the derived style goes into the first region of the same
// type in the list built so far, or is appended if there is none. Since appended regions join that
// list, a second lastRow merges into the first one instead of standing beside it.
TEST(StylesReader, MergesTableStyleRegionsByType) {
  struct RegionCase {
    const char* name;
    std::string base, derived, expected;
  };
  // In the first case firstRow keeps its place and gains italic, band1Horz is untouched, and
  // lastRow goes to the end although the derived style lists it first. The rule applies only where
  // the base has regions; otherwise the derived list is taken whole, and two regions of type "x"
  // stay separate.
  const std::vector<RegionCase> cases = {
      {"base order, then new types", region("firstRow", "<w:b/>") + region("band1Horz", "<w:i/>"),
       region("lastRow", "<w:caps/>") + region("firstRow", "<w:i/>"),
       R"({"type":"firstRow","rPr":{"bold":true,"italic":true}}{"type":"band1Horz","rPr":{"italic":true}})"
       R"({"type":"lastRow","rPr":{"allCaps":true}})"},
      {"two overlay regions of a base type merge one after the other", region("firstRow", "<w:b/>"),
       region("firstRow", "<w:i/>") + region("firstRow", "<w:caps/>"),
       R"({"type":"firstRow","rPr":{"bold":true,"italic":true,"allCaps":true}})"},
      {"a region appended earlier in the merge takes the next of its type", region("firstRow", "<w:b/>"),
       region("lastRow", "<w:i/>") + region("lastRow", "<w:caps/>"),
       R"({"type":"firstRow","rPr":{"bold":true}}{"type":"lastRow","rPr":{"italic":true,"allCaps":true}})"},
      {"only the first of two base regions of a type takes the overlay",
       region("firstRow", "<w:b/>") + region("firstRow", "<w:strike/>"), region("firstRow", "<w:i/>"),
       R"({"type":"firstRow","rPr":{"bold":true,"italic":true}}{"type":"firstRow","rPr":{"strike":true}})"},
      {"types differing in case stay apart", region("firstRow", "<w:b/>"), region("FirstRow", "<w:i/>"),
       R"({"type":"firstRow","rPr":{"bold":true}}{"type":"FirstRow","rPr":{"italic":true}})"},
      {"without a base list the own list stays, duplicates included", "",
       region("x", "<w:b/>") + region("x", "<w:i/>"), R"({"type":"x","rPr":{"bold":true}}{"type":"x","rPr":{"italic":true}})"},
      {"without any region the list stays absent", "", "", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(merged_regions(c.base, c.derived), c.expected) << c.name;
}

// Here the whole styles element is read, not just its children. In the latent settings "1" is true
// but "true" is not, flags that are not written come out as false, and the unusable count is left
// out.
TEST(StylesPart, DefaultsAndLatentStyles) {
  const XmlElement& root = read_fixture(
      R"(<w:styles><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/></w:rPr></w:rPrDefault>)"
      R"(<w:pPrDefault/></w:docDefaults>)"
      R"(<w:latentStyles w:defLockedState="1" w:defQFormat="true" w:defUIPriority="99" w:count="x"/>)"
      R"(<w:style w:styleId="A"><w:rPr><w:b/></w:rPr></w:style></w:styles>)");
  ParseLimits limits;
  // Both reads in this test draw on the same budget.
  ParseBudget budget(limits);
  auto r = read_styles_element(root, nullptr, kStylesPart, budget);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(json::to_json_text(*r),
            R"({"docDefaults":{"rPr":{"fontSize":22.0}},"latentStyles":{"defLockedState":true,)"
            R"("defUIPriority":99.0,"defSemiHidden":false,"defUnhideWhenUsed":false,"defQFormat":false},)"
            R"("styles":[{"styleId":"A","type":"paragraph","rPr":{"bold":true}}]})")
      << "document defaults never enter a style";

  // Document defaults that hold no settings are dropped altogether, and absent latent styles are
  // omitted, but the list of styles is written even when it is empty.
  const XmlElement& bare = read_fixture(R"(<w:styles><w:docDefaults><w:pPrDefault/></w:docDefaults></w:styles>)");
  auto empty = read_styles_element(bare, nullptr, kStylesPart, budget);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(json::to_json_text(*empty), R"({"styles":[]})");
}

}  // namespace
}  // namespace qmd::docx::styles_reader_test
