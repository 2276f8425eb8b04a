/*
 * Checks the reader that turns the children of a w:rPr into a formatting record, one property
 * group per test. The shared helpers wrap the children, read them with an optional theme, and
 * compare exact JSON, where "none" is an absent record and "{}" an empty one. A rule that recurs
 * is that the first child of a name decides, under any prefix. A theme matters to the font tests,
 * where references are resolved to font names.
 */
#include "docx_read/run_properties_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/xml_fixture.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::run_properties_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// The compact JSON of what the reader builds from the children of a w:rPr, or "none".
std::string read(std::string_view children, const Theme* theme = nullptr) {
  // The wrapper is always there, so a null element is tested separately by calling the reader
  // directly.
  const XmlElement& rpr = read_fixture("<w:rPr>" + std::string(children) + "</w:rPr>");
  auto f = read_run_properties(&rpr, theme);
  return f ? json::to_json_text(*f) : "none";
}

// The xml is an owned string because one row is built at run time; the expected texts are
// literals.
struct Case {
  std::string xml;
  const char* json;
};

// One theme serves the whole list, so rows that need another theme go in a call of their own. Null
// means no theme.
void expect_all(std::initializer_list<Case> cases, const Theme* theme = nullptr) {
  for (const Case& c : cases) EXPECT_EQ(read(c.xml, theme), c.json) << c.xml;
}

TEST(RunPropertiesReader, OnOffForms) {
  // Only the exact texts "0", "off" and "false" switch off. Anything else is on, including
  // "False", "no", an empty value and " 0", which is not trimmed. An explicit off is recorded as
  // false, whereas a missing element leaves no key at all.
  expect_all({
      {"<w:b/>", R"({"bold":true})"},
      {R"(<w:b w:val="0"/>)", R"({"bold":false})"},
      {R"(<w:b w:val="off"/>)", R"({"bold":false})"},
      {R"(<w:b w:val="false"/>)", R"({"bold":false})"},
      {R"(<w:b w:val="False"/>)", R"({"bold":true})"},
      {R"(<w:b w:val="no"/>)", R"({"bold":true})"},
      {R"(<w:b w:val=""/>)", R"({"bold":true})"},
      {R"(<w:b w:val=" 0"/>)", R"({"bold":true})"},
      {R"(<w:b val="0"/>)", R"({"bold":false})"},
      // Another prefix is never the WordprocessingML attribute.
      {R"(<w:b x:val="0"/>)", R"({"bold":true})"},
      // The first child decides, even against a later one.
      {R"(<w:b w:val="0"/><w:b/>)", R"({"bold":false})"},
      // Any prefix names the property.
      {R"(<w14:shadow/><w:shadow w:val="0"/>)", R"({"shadow":true})"},
      {R"(<w:i/><w:iCs w:val="1"/><w:bCs/><w:strike/><w:dstrike w:val="off"/>)",
       R"({"boldCs":true,"italic":true,"italicCs":true,"strike":true,"doubleStrike":false})"},
      {R"(<w:smallCaps/><w:caps/><w:vanish/><w:emboss/><w:imprint/><w:outline/><w:shadow/>)",
       R"({"smallCaps":true,"allCaps":true,"hidden":true,"emboss":true,"imprint":true,"outline":true,"shadow":true})"},
      {R"(<w:rtl/><w:cs w:val="0"/><w:snapToGrid w:val="false"/>)",
       R"({"rtl":true,"cs":false,"snapToGrid":false})"},
  });
}

TEST(RunPropertiesReader, Numbers) {
  // The leading whole number is taken and the rest ignored: "21.5" gives 21 and " +7pt" gives 7.
  // Text without leading digits, or a missing value, leaves the property out. Negative sizes are
  // kept, as no range is applied here.
  expect_all({
      {R"(<w:sz w:val="24"/>)", R"({"fontSize":24.0})"},
      {R"(<w:sz w:val="21.5"/>)", R"({"fontSize":21.0})"},
      {R"(<w:sz w:val="x1"/>)", "none"},
      {R"(<w:sz/>)", "none"},
      {R"(<w:sz w:val="-4"/><w:szCs w:val=" +7pt"/>)", R"({"fontSize":-4.0,"fontSizeCs":7.0})"},
      // Far past any double: absent, never an infinity.
      {"<w:sz w:val=\"" + std::string(400, '9') + "\"/>", "none"},
      {R"(<w:spacing w:val="-20"/><w:position w:val="6"/><w:w w:val="150"/><w:kern w:val="28"/>)",
       R"({"spacing":-20.0,"position":6.0,"scale":150.0,"kerning":28.0})"},
  });
}

TEST(RunPropertiesReader, Texts) {
  // vertAlign accepts known words in exact case, and a bad first child blocks the valid one after
  // it instead of being skipped. The highlight "none" is a real value and is kept, whereas an
  // empty highlight is dropped.
  expect_all({
      {R"(<w:vertAlign w:val="superscript"/>)", R"({"vertAlign":"superscript"})"},
      {R"(<w:vertAlign w:val="baseline"/>)", R"({"vertAlign":"baseline"})"},
      {R"(<w:vertAlign w:val="Superscript"/>)", "none"},
      {R"(<w:vertAlign w:val="bogus"/><w:vertAlign w:val="subscript"/>)", "none"},
      {R"(<w:highlight w:val="darkYellow"/>)", R"({"highlight":"darkYellow"})"},
      {R"(<w:highlight w:val="none"/>)", R"({"highlight":"none"})"},
      {R"(<w:highlight w:val=""/>)", "none"},
      {R"(<w:effect w:val="blinkBackground"/><w:em w:val="dot"/><w:rStyle w:val="Strong"/>)",
       R"({"effect":"blinkBackground","emphasisMark":"dot","styleId":"Strong"})"},
      {R"(<w:rStyle/>)", "none"},
  });
}

TEST(RunPropertiesReader, ColoursAndUnderline) {
  // Colour text is not checked: "red" and "AUTO" are stored as rgb, and only lower-case "auto"
  // sets the flag. A bare w:color gives an empty colour record. An underline needs a style, so a
  // colour without w:val gives nothing. Its colour record appears when w:color is present, even
  // empty, or with a theme colour, but not for a tint alone.
  expect_all({
      {R"(<w:color w:val="auto"/>)", R"({"color":{"auto":true}})"},
      {R"(<w:color w:val="AUTO"/>)", R"({"color":{"rgb":"AUTO"}})"},
      {R"(<w:color w:val="red"/>)", R"({"color":{"rgb":"red"}})"},
      {R"(<w:color/>)", R"({"color":{}})"},
      {R"(<w:color w:val="" w:themeColor="accent1" w:themeTint="99" w:themeShade=""/>)",
       R"({"color":{"themeColor":"accent1","themeTint":"99"}})"},
      {R"(<w:u/>)", "none"},
      {R"(<w:u w:val="" w:color="FF0000"/>)", "none"},
      {R"(<w:u w:color="FF0000"/>)", "none"},
      {R"(<w:u w:val="none"/>)", R"({"underline":{"style":"none"}})"},
      {R"(<w:u w:val="wave" w:color="auto"/>)", R"({"underline":{"style":"wave","color":{"auto":true}}})"},
      {R"(<w:u w:val="double" w:color=""/>)", R"({"underline":{"style":"double","color":{}}})"},
      {R"(<w:u w:val="single" w:themeColor="accent2" w:themeShade="BF"/>)",
       R"({"underline":{"style":"single","color":{"themeColor":"accent2","themeShade":"BF"}}})"},
      {R"(<w:u w:val="single" w:themeTint="80"/>)", R"({"underline":{"style":"single"}})"},
  });
}

TEST(RunPropertiesReader, Shading) {
  // The first row shows that pattern, colour and fill are read together, and that "auto" is a
  // flag, not an rgb text.
  expect_all({
      {R"(<w:shd w:val="clear" w:color="auto" w:fill="FFFF00"/>)",
       R"({"shading":{"color":{"auto":true},"fill":{"rgb":"FFFF00"},"pattern":"clear"}})"},
      // A w:shd makes the record present even when it gives nothing.
      {R"(<w:shd/>)", "{}"},
      {R"(<w:shd/><w:b/>)", R"({"bold":true})"},
  });
}

TEST(RunPropertiesReader, LanguagesKeepOnlyWellFormedTags) {
  // A tag is made of parts of one to eight characters joined by single hyphens, so "abcdefgh"
  // passes and "abcdefghi" fails. Each of the three languages is judged alone: the bad "en_US" is
  // dropped while "he-IL" beside it stays.
  expect_all({
      {R"(<w:lang w:val=" en-US " w:eastAsia="zh-Hant-TW" w:bidi="ar-SA"/>)",
       R"({"language":{"latin":"en-US","eastAsia":"zh-Hant-TW","bidi":"ar-SA"}})"},
      {R"(<w:lang w:val="en_US" w:bidi="he-IL"/>)", R"({"language":{"bidi":"he-IL"}})"},
      {R"(<w:lang w:val="en--US"/>)", "none"},
      {R"(<w:lang w:val="-en"/>)", "none"},
      {R"(<w:lang w:val="en-"/>)", "none"},
      {R"(<w:lang w:val="abcdefghi"/>)", "none"},
      {R"(<w:lang w:val="abcdefgh"/>)", R"({"language":{"latin":"abcdefgh"}})"},
      {R"(<w:lang w:val="   "/>)", "none"},
      {R"(<w:lang/>)", "none"},
  });
  // 63 characters are the most a tag may hold.
  std::string tag63 = "a";
  while (tag63.size() < 63) tag63 += "-a";
  // Starting from one character, 31 rounds of "-a" add 62, which lands exactly on the limit.
  EXPECT_EQ(tag63.size(), 63u);
  EXPECT_EQ(parse_language_tag(tag63), tag63);
  // The extra letter only makes the last part "aa", which is well formed, so the length of 64
  // alone causes the refusal.
  EXPECT_EQ(parse_language_tag(tag63 + "a"), std::nullopt);
  // The literal is split because "d" and "e" are hex digits and would be read as part of the
  // escape before them.
  EXPECT_EQ(parse_language_tag("\xe2\x80\x83" "de-CH\t"), "de-CH");  // Unicode white space trimmed
  // A letter outside ASCII makes the tag malformed.
  EXPECT_EQ(parse_language_tag("d\xc3\xa9"), std::nullopt);
}

TEST(RunPropertiesReader, FontsAndThemeFonts) {
  // An empty font name is kept as "", but an empty theme reference is dropped, and so is a hint in
  // the wrong case. When both cstheme and csTheme are given, cstheme is the one recorded.
  expect_all({
      {R"(<w:rFonts/>)", R"({"fontFamily":{}})"},
      {R"(<w:rFonts w:ascii="Arial" w:hAnsi="" w:hint="eastAsia"/>)",
       R"({"fontFamily":{"ascii":"Arial","hAnsi":"","hint":"eastAsia"}})"},
      {R"(<w:rFonts w:hint="EastAsia" w:asciiTheme=""/>)", R"({"fontFamily":{}})"},
      // Without a theme, references are recorded but nothing is resolved.
      {R"(<w:rFonts w:asciiTheme="minorHAnsi" w:cstheme="minorBidi" w:csTheme="x"/>)",
       R"({"fontFamily":{"asciiTheme":"minorHAnsi","csTheme":"minorBidi"}})"},
  });
  const Theme theme = default_theme();
  // A theme reference fills in a missing or empty name but never replaces a given one: "Arial"
  // stays beside asciiTheme, while the empty ascii becomes "Calibri Light". The reference is
  // recorded in either case. The short form "+mj-cs" is kept as written and resolves too.
  expect_all(
      {
          {R"(<w:rFonts w:asciiTheme="minorHAnsi"/>)",
           R"({"fontFamily":{"ascii":"Calibri","asciiTheme":"minorHAnsi"}})"},
          {R"(<w:rFonts w:ascii="" w:hAnsiTheme="majorHAnsi" w:asciiTheme="majorAscii"/>)",
           R"({"fontFamily":{"ascii":"Calibri Light","hAnsi":"Calibri Light","asciiTheme":"majorAscii","hAnsiTheme":"majorHAnsi"}})"},
          {R"(<w:rFonts w:ascii="Arial" w:asciiTheme="minorHAnsi"/>)",
           R"({"fontFamily":{"ascii":"Arial","asciiTheme":"minorHAnsi"}})"},
          // The default theme has no East Asian font: the long form gives the empty name.
          {R"(<w:rFonts w:eastAsiaTheme="minorEastAsia" w:cstheme="+mj-cs"/>)",
           R"({"fontFamily":{"eastAsia":"","cs":"Calibri Light","eastAsiaTheme":"minorEastAsia","csTheme":"+mj-cs"}})"},
      },
      &theme);
  Theme custom = default_theme();
  // The first three names differ so that each slot proves its source: hAnsi takes the first,
  // eastAsia the second and cs the third.
  custom.font_scheme.minor_font = ThemeFonts{"Cambria", "MS Mincho", "Arial", {}};
  expect_all({{R"(<w:rFonts w:eastAsiaTheme="minorEastAsia" w:cstheme="minorBidi" w:hAnsiTheme="minorHAnsi"/>)",
               R"({"fontFamily":{"hAnsi":"Cambria","eastAsia":"MS Mincho","cs":"Arial","hAnsiTheme":"minorHAnsi","eastAsiaTheme":"minorEastAsia","csTheme":"minorBidi"}})"}},
             &custom);
}

TEST(RunPropertiesReader, WholeElement) {
  EXPECT_EQ(read_run_properties(nullptr, nullptr), std::nullopt);
  // Unknown children, a nested rPrChange and loose text do not make a record. In the long row the
  // keys follow the record's own order, not the document's: rStyle comes first in the XML and
  // styleId last in the JSON.
  expect_all({
      {"", "none"},
      {R"(<w:foo/><w:rPrChange w:id="1"/>text)", "none"},
      {R"(<w:rStyle w:val="Emphasis"/><w:rFonts w:ascii="Consolas"/><w:b/><w:i w:val="0"/><w:color w:val="1F3864"/><w:sz w:val="28"/><w:szCs w:val="28"/><w:u w:val="single"/><w:lang w:val="en-GB"/><w:highlight w:val="yellow"/>)",
       R"({"bold":true,"italic":false,"underline":{"style":"single"},"color":{"rgb":"1F3864"},"highlight":"yellow","fontSize":28.0,"fontSizeCs":28.0,"fontFamily":{"ascii":"Consolas"},"language":{"latin":"en-GB"},"styleId":"Emphasis"})"},
  });
}

}  // namespace
}  // namespace qmd::docx::run_properties_reader_test
