/*
 * Checks how list numbering goes from XML to a rendered marker, one stage at a time. Small XML
 * fragments are read into levels or whole definitions, and the results are compared as compact
 * JSON, so a dropped, added or reordered member shows up as a text difference. The lookup and
 * marker tests build an index over definitions that were read the same way, then query it by
 * instance id and level. The last test leaves XML aside and feeds JSON straight to the model
 * readers, pinning their error messages.
 */
#include "docx_read/numbering_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_read/settings_styles_numbering.hpp"
#include "support/json_forms.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/document_settings_json.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::numbering_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;
using testing::read_outcome;

// Turns a level into text so that a refused level ("none") and a level that was read can share one
// table of expected strings.
std::string level(std::string_view lvl_xml) {
  const XmlElement& lvl = read_fixture(lvl_xml);
  auto l = read_numbering_level(lvl);
  return l ? json::to_json_text(*l) : "none";
}

// Covers which levels are refused, which defaults fill a bare level, and which values are dropped
// instead of failing the level.
TEST(NumberingLevel, ReadsALevel) {
  struct Case {
    const char* name;
    std::string xml;
    std::string expected;
  };
  // Indexes 9 and -1 are refused, while "2abc" reads as 2 from its leading digits. Unknown words
  // such as the suffix "Tab" vanish without harming the level. A hanging indent beats a first-line
  // one and is stored negative: hanging 360 with firstLine 720 gives -360. An unreadable left
  // indent falls back to start, giving 5. Tabs lacking a position or an alignment are skipped, but
  // an empty tabs element stays as an empty list. For colour, auto beats a theme colour, which
  // beats the hex value.
  const std::vector<Case> cases = {
      {"no ilvl", "<w:lvl/>", "none"},
      {"ilvl 9", R"(<w:lvl w:ilvl="9"/>)", "none"},
      {"ilvl -1", R"(<w:lvl w:ilvl="-1"/>)", "none"},
      {"ilvl letters", R"(<w:lvl w:ilvl="x"/>)", "none"},
      {"bare level: decimal and empty text", R"(<w:lvl w:ilvl="2abc"/>)",
       R"({"ilvl":2.0,"numFmt":"decimal","lvlText":""})"},
      {"the members",
       R"(<w:lvl w:ilvl="0"><w:start w:val="3"/><w:numFmt w:val="lowerRoman"/><w:lvlText w:val="%1."/>)"
       R"(<w:lvlJc w:val="right"/><w:suff w:val="space"/><w:lvlRestart w:val="1"/><w:isLgl w:val="off"/>)"
       R"(<w:legacy/></w:lvl>)",
       R"({"ilvl":0.0,"start":3.0,"numFmt":"lowerRoman","lvlText":"%1.","lvlJc":"right","suffix":"space",)"
       R"("lvlRestart":1.0,"isLgl":false,"legacy":{"legacy":true}})"},
      {"unkept justification and suffix", R"(<w:lvl w:ilvl="0"><w:lvlJc w:val="start"/><w:suff w:val="Tab"/><w:isLgl/></w:lvl>)",
       R"({"ilvl":0.0,"numFmt":"decimal","lvlText":"","isLgl":true})"},
      {"legacy attributes", R"(<w:lvl w:ilvl="0"><w:legacy w:legacy="0" w:legacySpace="120" w:legacyIndent="360"/></w:lvl>)",
       R"({"ilvl":0.0,"numFmt":"decimal","lvlText":"","legacy":{"legacy":false,"legacySpace":120.0,"legacyIndent":360.0}})"},
      {"indents and tabs",
       R"(<w:lvl w:ilvl="1"><w:pPr><w:ind w:start="720" w:hanging="360" w:firstLine="720"/>)"
       R"(<w:tabs><w:tab w:val="end" w:pos="100" w:leader="dot"/><w:tab w:val="num" w:pos="5" w:leader="bogus"/>)"
       R"(<w:tab w:val="left"/><w:tab w:pos="7"/></w:tabs><w:jc w:val="center"/></w:pPr></w:lvl>)",
       R"({"ilvl":1.0,"numFmt":"decimal","lvlText":"","pPr":{"indentLeft":720.0,"indentFirstLine":-360.0,)"
       R"("hangingIndent":true,"tabs":[{"position":100.0,"alignment":"left","leader":"dot"},{"position":5.0,"alignment":"num"}]}})"},
      {"empty tabs, first line", R"(<w:lvl w:ilvl="1"><w:pPr><w:ind w:left="x" w:start="5" w:firstLine="0"/><w:tabs/></w:pPr></w:lvl>)",
       R"({"ilvl":1.0,"numFmt":"decimal","lvlText":"","pPr":{"indentLeft":5.0,"indentFirstLine":0.0,"tabs":[]}})"},
      {"marker run properties",
       R"(<w:lvl w:ilvl="0"><w:rPr><w:rFonts w:ascii="" w:hAnsi="Symbol" w:hint="eastAsia"/><w:sz w:val="24"/>)"
       R"(<w:b w:val="0"/><w:i/><w:vanish w:val="off"/><w:u w:val="single"/><w:color w:val="FF0000" w:themeColor="accent1"/></w:rPr></w:lvl>)",
       R"({"ilvl":0.0,"numFmt":"decimal","lvlText":"","rPr":{"bold":false,"italic":true,"hidden":false,)"
       R"("color":{"themeColor":"accent1"},"fontSize":24.0,"fontFamily":{"ascii":"","hAnsi":"Symbol"}}})"},
      {"auto colour wins over a theme colour", R"(<w:lvl w:ilvl="0"><w:rPr><w:color w:val="auto" w:themeColor="accent1"/></w:rPr></w:lvl>)",
       R"({"ilvl":0.0,"numFmt":"decimal","lvlText":"","rPr":{"color":{"auto":true}}})"},
      {"empty run properties", R"(<w:lvl w:ilvl="0"><w:rPr><w:color/></w:rPr></w:lvl>)",
       R"({"ilvl":0.0,"numFmt":"decimal","lvlText":"","rPr":{}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(level(c.xml), c.expected) << c.name;
}

// Supplies a valid index so that the level is always readable and only the format can vary. A
// result of "none" would mean that the level itself was refused.
std::string format(std::string_view lvl_children) {
  const XmlElement& lvl = read_fixture("<w:lvl w:ilvl=\"0\">" + std::string(lvl_children) + "</w:lvl>");
  auto l = read_numbering_level(lvl);
  return l ? l->num_fmt : "none";
}

// Names match by exact case, and unknown ones become decimal. A custom format is judged by its
// zero-padded sample: "001, 002, 003" is three digits wide and gives decimalZero3, and " 01 "
// gives decimalZero once the spaces are ignored. The name decimalZero3 is itself not accepted as a
// value, so it can only come from a custom format. In the last row the bullet inside the Choice
// does not replace the direct, unknown format.
TEST(NumberingLevel, NumberFormats) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"(<w:numFmt w:val="bullet"/>)", "bullet"},
      {R"(<w:numFmt w:val="thaiCounting"/>)", "thaiCounting"},
      {R"(<w:numFmt w:val="bahtText"/>)", "decimal"},
      {R"(<w:numFmt w:val="Bullet"/>)", "decimal"},
      {R"(<w:numFmt w:val=""/>)", "decimal"},
      {R"(<w:numFmt w:val="decimalZero3"/>)", "decimal"},
      {R"(<w:numFmt w:val="custom" w:format="001, 002, 003"/>)", "decimalZero3"},
      {R"(<w:numFmt w:val="custom" w:format=" 01 "/>)", "decimalZero"},
      {R"(<w:numFmt w:val="custom" w:format="0001"/>)", "decimalZero4"},
      {R"(<w:numFmt w:val="custom" w:format="000001"/>)", "decimalZero5"},
      {R"(<w:numFmt w:val="custom" w:format="1"/>)", "decimal"},
      {R"(<w:numFmt w:val="custom" w:format="a"/>)", "decimal"},
      {R"(<w:numFmt w:val="custom"/>)", "decimal"},
      {R"(<mc:AlternateContent><mc:Choice><w:numFmt w:val="custom" w:format="x"/></mc:Choice>)"
       R"(<mc:Fallback><w:numFmt w:val="upperLetter"/></mc:Fallback></mc:AlternateContent>)", "upperLetter"},
      {R"(<w:numFmt w:val="nonsense"/><mc:AlternateContent><mc:Choice><w:numFmt w:val="bullet"/></mc:Choice></mc:AlternateContent>)",
       "decimal"},
  };
  for (const auto& [xml, expected] : cases) EXPECT_EQ(format(xml), expected) << xml;
}

// Reads a whole numbering root under default limits. It uses EXPECT because ASSERT needs a
// function returning void, so after a failed read the caller goes on with empty definitions and
// its own checks fail too.
NumberingDefinitions numbering(std::string_view children) {
  const XmlElement& root = read_fixture("<w:numbering>" + std::string(children) + "</w:numbering>");
  ParseLimits limits;
  ParseBudget budget(limits);
  auto r = read_numbering_element(root, kNumberingPart, budget);
  EXPECT_TRUE(r.ok());
  return r.ok() ? *r : NumberingDefinitions{};
}

// Writes the format name as the level text as well. Labels such as "own" or "a-second" are not
// real formats and would read back as decimal, but the text keeps them, so a lookup can show
// exactly which level it found.
std::string lvl(int ilvl, std::string_view fmt, std::string_view extra = "") {
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:numFmt w:val=\"" + std::string(fmt) +
         "\"/><w:lvlText w:val=\"" + std::string(fmt) + "\"/>" + std::string(extra) + "</w:lvl>";
}

// One line per (numId, ilvl): the format, text and start of the level found, or "none".
std::string lookups(const NumberingDefinitions& defs, std::vector<std::pair<double, double>> queries) {
  // The index is built from defs once per call and serves every query in the list.
  NumberingIndex index(defs);
  std::string out;
  for (auto [num_id, ilvl] : queries) {
    auto l = find_numbering_level(index, num_id, ilvl);
    if (!l) {
      out += "none;";
      continue;
    }
    out += l->lvl_text;
    // The cast keeps the output short: a start of 7 prints as "@7", where to_string on the double
    // would give "7.000000". A level without a start gets no "@" at all.
    if (l->start) out += "@" + std::to_string(static_cast<int>(*l->start));
    out += ";";
  }
  return out;
}

// Sets up duplicates, overrides and style links in one set of definitions, so that each
// expectation below shows which of several candidates wins.
TEST(NumberingLookup, FindsTheLevelThatApplies) {
  // Instance 1 and abstract numbering 1 are each defined twice, and abstract 1 repeats level 0.
  // Instance 2 overrides level 1 twice with a start and level 0 with a complete level. Instance 3
  // reaches its levels only through the style ListStyle, which abstracts 6 and 7 both claim,
  // though only 7 has a level. Instance 4 follows a link to a style that nothing provides.
  const NumberingDefinitions defs = numbering(
      R"(<w:abstractNum w:abstractNumId="1">)" + lvl(0, "old") + "</w:abstractNum>"
      R"(<w:abstractNum w:abstractNumId="1">)" + lvl(1, "b", "<w:start w:val=\"1\"/>") + lvl(0, "a") +
      lvl(0, "a-second") + "</w:abstractNum>"
      R"(<w:abstractNum w:abstractNumId="5"><w:numStyleLink w:val="ListStyle"/></w:abstractNum>)"
      R"(<w:abstractNum w:abstractNumId="6"><w:styleLink w:val="ListStyle"/></w:abstractNum>)"
      R"(<w:abstractNum w:abstractNumId="7"><w:styleLink w:val="ListStyle"/>)" + lvl(0, "linked") + "</w:abstractNum>"
      R"(<w:abstractNum w:abstractNumId="8"><w:numStyleLink w:val="Nowhere"/></w:abstractNum>)"
      R"(<w:num w:numId="1"><w:abstractNumId w:val="9"/></w:num>)"
      R"(<w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num>)"
      R"(<w:num w:numId="2"><w:abstractNumId w:val="1"/>)"
      R"(<w:lvlOverride w:ilvl="1"><w:startOverride w:val="7"/></w:lvlOverride>)"
      R"(<w:lvlOverride w:ilvl="1"><w:startOverride w:val="9"/></w:lvlOverride>)"
      R"(<w:lvlOverride w:ilvl="0">)" + lvl(0, "own", "<w:start w:val=\"4\"/>") + "</w:lvlOverride></w:num>"
      R"(<w:num w:numId="3"><w:abstractNumId w:val="5"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="2"/></w:lvlOverride></w:num>)"
      R"(<w:num w:numId="4"><w:abstractNumId w:val="8"/></w:num>)"
      R"(<w:num w:numId="6"><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="3"><w:startOverride w:val="2"/></w:lvlOverride></w:num>)");
  // Had the first instance 1 won, the lookup would have led to abstract 9, which does not exist.
  // The fractional level 0.5 is not rounded to a neighbour, and the unknown instance 9 finds
  // nothing.
  EXPECT_EQ(lookups(defs, {{1, 0}, {1, 1}, {1, 2}, {1, 0.5}, {9, 0}}), "a;b@1;none;none;none;")
      << "the later instance and the later abstract numbering, the first level of an index";
  // The first of the two start overrides for level 1 applies, so the result is 7 and not 9, and it
  // replaces the start of 1 that the abstract level carries.
  EXPECT_EQ(lookups(defs, {{2, 0}, {2, 1}}), "own@4;b@7;") << "an override's level, or its start over the level";
  // The start override of 2 on instance 3 leaves no trace: the output has no "@2".
  EXPECT_EQ(lookups(defs, {{3, 0}}), "linked;") << "a style link keeps the linked level's own start";
  // Instance 6 overrides the start of level 3, which abstract 1 does not define. A start alone
  // does not create a level.
  EXPECT_EQ(lookups(defs, {{4, 0}, {6, 3}}), "none;none;");
  // No instance here has the id 0, and negative zero must not match one of the others.
  EXPECT_EQ(lookups(defs, {{-0.0, 0}}), "none;");
}

// Both arguments stay optional so that a paragraph with no instance id or no level can be tested
// as such.
std::string rendering(const NumberingDefinitions& defs, std::optional<double> num_id, std::optional<double> ilvl) {
  NumberingIndex index(defs);
  auto r = list_rendering(num_id, ilvl, index);
  return r ? json::to_json_text(*r) : "none";
}

// Abstract 4 defines levels 0 and 2 but not 1, which lets one fixture cover a normal marker, a gap
// between levels and a missing level.
TEST(ListRendering, BuildsTheMarker) {
  const NumberingDefinitions defs = numbering(
      R"(<w:abstractNum w:abstractNumId="4">)" +
      lvl(0, "bullet", R"(<w:suff w:val="nothing"/><w:rPr><w:rFonts w:ascii="" w:hAnsi="Symbol"/><w:sz w:val="22"/><w:b w:val="0"/><w:vanish w:val="0"/></w:rPr>)") +
      lvl(2, "lowerLetter", R"(<w:rPr><w:sz w:val="0"/><w:vanish/><w:color w:val="00FF00"/></w:rPr>)") +
      "</w:abstractNum>"
      R"(<w:num w:numId="3"><w:abstractNumId w:val="4"/><w:lvlOverride w:ilvl="2"><w:startOverride w:val="5"/></w:lvlOverride></w:num>)");
  // A missing level means level 0. The empty ascii font is passed over for hAnsi, giving Symbol,
  // and the size of 22 half-points becomes 11 points. Bold set to 0 is kept as an explicit false,
  // while a vanish of 0 leaves markerHidden out altogether.
  EXPECT_EQ(rendering(defs, 3, std::nullopt),
            R"({"marker":"bullet","level":0.0,"numId":3.0,"isBullet":true,"numFmt":"bullet","markerFontFamily":"Symbol",)"
            R"("markerFontSize":11.0,"markerBold":false,"markerSuffix":"nothing","levelNumFmts":["bullet"],"abstractNumId":4.0})");
  // The formats list runs from level 0 up to the level asked for, and the undefined level 1 is
  // filled with decimal so that positions still match level numbers. A size of 0 yields no font
  // size. The instance's override is reported as startOverride 5.
  EXPECT_EQ(rendering(defs, 3, 2),
            R"({"marker":"lowerLetter","level":2.0,"numId":3.0,"isBullet":false,"numFmt":"lowerLetter","markerHidden":true,)"
            R"("markerColor":{"rgb":"00FF00"},"levelNumFmts":["bullet","decimal","lowerLetter"],"abstractNumId":4.0,"startOverride":5.0})");
  // In turn: no instance, instance 0, a fractional level, levels below and above the range, the
  // undefined level 1, and an unknown instance. Each gives no marker at all rather than a default
  // one.
  for (auto [num_id, ilvl] : std::vector<std::pair<std::optional<double>, std::optional<double>>>{
           {std::nullopt, 0}, {0, 0}, {3, 2.5}, {3, -1}, {3, 9}, {3, 1}, {7, 0}}) {
    EXPECT_EQ(rendering(defs, num_id, ilvl), "none");
  }
}

// Uses one part with both usable and unusable elements, to fix what is kept, in which order, and
// what is charged to the budget.
TEST(NumberingPart, ReadsStructureAndCountsLeafValues) {
  const std::string xml =
      R"(<w:numbering><w:abstractNum w:abstractNumId="x"/><w:abstractNum w:abstractNumId="1">)"
      R"(<w:multiLevelType w:val="Multilevel"/><w:name w:val=""/>)"
      R"(<w:lvl w:ilvl="2"/><w:lvl w:ilvl="0"><w:lvlText w:val="first"/></w:lvl><w:lvl w:ilvl="1"/><w:lvl w:ilvl="0"/><w:lvl w:ilvl="12"/>)"
      R"(</w:abstractNum><w:num w:numId="1"/><w:num w:numId="2"><w:abstractNumId w:val="1"/>)"
      R"(<w:lvlOverride/><w:lvlOverride w:ilvl="12"><w:lvl w:ilvl="12"/></w:lvlOverride></w:num>)"
      R"(<w:num w:numId="3"><w:abstractNumId w:val="1"/><w:lvlOverride/></w:num></w:numbering>)";
  const XmlElement& root = read_fixture(xml);
  ParseLimits limits;
  ParseBudget budget(limits);
  auto r = read_numbering_element(root, kNumberingPart, budget);
  ASSERT_TRUE(r.ok());
  // Levels come out sorted by index, and the two with index 0 keep their document order, so
  // "first" stays ahead. Dropped are the abstract numbering with id "x", level 12, the instance
  // without an abstract id and the overrides without an index. Override 12 survives, but the level
  // inside it does not. Instance 3 loses its only override and still keeps an empty list, and the
  // empty name is kept too.
  EXPECT_EQ(json::to_json_text(*r),
            R"({"abstractNums":[{"abstractNumId":1.0,"levels":[{"ilvl":0.0,"numFmt":"decimal","lvlText":"first"},)"
            R"({"ilvl":0.0,"numFmt":"decimal","lvlText":""},{"ilvl":1.0,"numFmt":"decimal","lvlText":""},)"
            R"({"ilvl":2.0,"numFmt":"decimal","lvlText":""}],"name":""}],)"
            R"("nums":[{"numId":2.0,"abstractNumId":1.0,"levelOverrides":[{"ilvl":12.0}]},)"
            R"({"numId":3.0,"abstractNumId":1.0,"levelOverrides":[]}]})");
  // Elements that are read and then dropped are charged as well, while the level nested in an
  // override is not. Moving a charge after a validity check would lower this count.
  EXPECT_EQ(budget.leaf_values, 13u) << "2 abstractNum, 5 lvl, 3 num, 3 lvlOverride";

  // All three limits lie below the 13 values needed. 0 leaves no allowance, and 12 is one short,
  // so it catches an element that stops being counted.
  for (uint64_t limit : {0u, 6u, 12u}) {
    limits.leaf_values = limit;
    // A fresh budget is needed for each limit, because a budget accumulates its count over a read.
    // The limit has to be set before the budget is built from it.
    ParseBudget tight(limits);
    auto failed = read_numbering_element(root, kNumberingPart, tight);
    ASSERT_FALSE(failed.ok()) << limit;
    EXPECT_EQ(package_error_display(failed.error()), "resource limit leafValues exceeded in word/numbering.xml");
  }
}

// Pins the exact error texts of the JSON readers, along with the lenient cases: optional members
// given as null read as absent, and unknown keys are ignored.
TEST(NumberingJson, ReadersRefuseWithTheirMessages) {
  EXPECT_EQ(read_outcome<ListLevel>(R"({"ilvl":0,"lvlText":""})"), "missing field `numFmt`");
  EXPECT_EQ(read_outcome<ListLevel>(R"({"ilvl":0,"numFmt":"x","lvlText":"","legacy":null,"pPr":null,"zzz":1})"),
            R"(ok {"ilvl":0.0,"numFmt":"x","lvlText":""})");
  // A struct may also be given as an array of its members in order, with null for an absent one.
  // All three places are required, so the two-element form on the next line is refused.
  EXPECT_EQ(read_outcome<LegacyLevel>("[null,240,360]"), R"(ok {"legacySpace":240.0,"legacyIndent":360.0})");
  EXPECT_EQ(read_outcome<LegacyLevel>("[true,240]"), "invalid length 2, expected struct LegacyLevel with 3 elements");
  // Numbers are not converted from strings: "2" is refused where 2 would be accepted.
  EXPECT_EQ(read_outcome<AbstractNumbering>(R"({"abstractNumId":"2","levels":[]})"),
            R"(invalid type: string "2", expected f64)");
  // The levels list is required, so null is a type error here and not an empty list.
  EXPECT_EQ(read_outcome<AbstractNumbering>(R"({"abstractNumId":2.5,"levels":null})"),
            "invalid type: null, expected a sequence");
  // An empty list of overrides is written back, so it stays distinct from a list that is absent.
  EXPECT_EQ(read_outcome<NumberingInstance>(R"({"numId":1,"abstractNumId":2,"levelOverrides":[]})"),
            R"(ok {"numId":1.0,"abstractNumId":2.0,"levelOverrides":[]})");
  EXPECT_EQ(read_outcome<ListRendering>(R"({"marker":"","level":0,"numId":1,"isBullet":false,"numFmt":"x"})"),
            "missing field `levelNumFmts`");
  // Null differs from a missing key for a required member: it reports the wrong type instead of a
  // missing field. The optional markerColor in the next check accepts null and is then left out of
  // the output.
  EXPECT_EQ(read_outcome<ListRendering>(R"({"marker":"","level":null,"numId":1,"isBullet":false,"numFmt":"x","levelNumFmts":[]})"),
            "invalid type: null, expected f64");
  EXPECT_EQ(read_outcome<ListRendering>(
                R"({"marker":"","level":0,"numId":1,"isBullet":false,"numFmt":"x","levelNumFmts":[],"markerColor":null})"),
            R"(ok {"marker":"","level":0.0,"numId":1.0,"isBullet":false,"numFmt":"x","levelNumFmts":[]})");
}

}  // namespace
}  // namespace qmd::docx::numbering_reader_test
