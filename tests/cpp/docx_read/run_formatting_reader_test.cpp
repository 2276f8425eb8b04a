/*
 * Checks the reader that builds a run's whole formatting: ordinary properties plus the modern text
 * effects, which are gathered under modernEffects. The effect tests pin unit conversion, colour
 * lookup through a theme, and limits on lists and names. The remaining tests cover tracked run
 * property changes, the glyph states of a checkbox, and the number parser that tells blank text
 * from bad text. Most cases go through one helper that wraps children in a w:rPr and compares
 * exact JSON.
 */
#include "docx_read/run_formatting_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/xml_fixture.hpp"
#include "docx_model/run_property_change_json.hpp"
#include "docx_model/theme_json.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::run_formatting_reader_test {

using qmd::testing::made;

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// Both members own their text because some rows are put together at run time, such as the one with
// 400 nines.
struct Case {
  std::string xml;
  std::string json;
};

// The compact JSON of read_run_formatting over a w:rPr holding `children`, or "none".
std::string read(const std::string& children, const Theme* theme = nullptr) {
  // The element is always present, so "none" here means its children gave nothing, not that there
  // was no w:rPr.
  const XmlElement& rpr = read_fixture("<w:rPr>" + children + "</w:rPr>");
  auto f = read_run_formatting(&rpr, theme);
  return f ? json::to_json_text(*f) : "none";
}

TEST(RunFormattingReader, EffectsInWholePixelsDegreesAndFractions) {
  // Lengths are divided by 9525 and rounded to whole pixels: 63500 / 9525 is about 6.67, giving 7.
  // Angles are divided by 60000, so 5400000 is 90 degrees and 30000 is 0.5, unrounded. Opacities
  // are divided by 100000 and held between 0 and 1, so 150000 gives 1 and -5 gives 0. An
  // unreadable number, like the blurRad "x", is left out without losing the rest.
  const Case cases[] = {
      {R"(<w14:glow w14:rad="63500"><w14:srgbClr w14:val="FF0000"/></w14:glow>)",
       R"({"modernEffects":{"glow":{"color":"#ff0000","radius":7.0}}})"},
      {R"(<w14:shadow w14:dir="5400000" w14:dist="38100" w14:blurRad="x"/>)",
       // The plain property reader takes any prefix, so the w14 element also sets "shadow".
       R"({"shadow":true,"modernEffects":{"shadow":{"distance":4.0,"direction":90.0}}})"},
      {R"(<w14:reflection w14:stA="150000" w14:endA="-5" w14:dir="30000"/>)",
       R"({"modernEffects":{"reflection":{"startOpacity":1.0,"endOpacity":0.0,"direction":0.5}}})"},
      // An effect present without a readable attribute is still a record.
      {"<w14:glow/>", R"({"modernEffects":{"glow":{}}})"},
      // The first of a kind wins; any prefix names it.
      {R"(<x:glow w14:rad="9525"/><w14:glow w14:rad="19050"/>)",
       R"({"modernEffects":{"glow":{"radius":1.0}}})"},
      // Unprefixed attributes are read too; w:-prefixed ones are not.
      {R"(<w14:glow rad="9525"/>)", R"({"modernEffects":{"glow":{"radius":1.0}}})"},
      {R"(<w14:glow w:rad="9525"/>)", R"({"modernEffects":{"glow":{}}})"},
      // Far past a double's range: absent, never an infinity.
      {"<w14:glow w14:rad=\"" + std::string(400, '9') + "\"/>", R"({"modernEffects":{"glow":{}}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.json) << c.xml;
}

TEST(RunFormattingReader, Colours) {
  // The theme is a changed copy of the default one. The mixed case of accent1 is there to show
  // that theme colours keep their spelling.
  Theme theme = default_theme();
  theme.color_scheme.accent1 = "AbCdEf";
  theme.color_scheme.dk1 = "111111";
  // Theme colours are returned as the theme spells them, while rgb values are put in lower case,
  // so "0A0B0C" gives "#0a0b0c". Child adjustments such as lumMod do not change the colour. The
  // name tx1 answers with dk1. Names are exact in case, so "Accent1" finds nothing, and a prstClr
  // is not read, which leaves the glow without a colour.
  const Case cases[] = {
      {R"(<w14:glow><w14:schemeClr w14:val="accent1"><w14:lumMod w14:val="75000"/></w14:schemeClr></w14:glow>)",
       R"({"modernEffects":{"glow":{"color":"#AbCdEf"}}})"},
      {R"(<w14:glow><w14:schemeClr w14:val="tx1"/></w14:glow>)",
       R"({"modernEffects":{"glow":{"color":"#111111"}}})"},
      // An unknown scheme name and a bad rgb value are skipped for the next child.
      {R"(<w14:glow><w14:schemeClr w14:val="phClr"/><w14:srgbClr w14:val="ABCDE"/><w14:srgbClr w14:val="ABCDEG"/><w14:srgbClr w14:val="0A0B0C"/></w14:glow>)",
       R"({"modernEffects":{"glow":{"color":"#0a0b0c"}}})"},
      {R"(<w14:glow><w14:schemeClr w14:val="Accent1"/><w14:prstClr w14:val="red"/></w14:glow>)",
       R"({"modernEffects":{"glow":{}}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.xml, &theme), c.json) << c.xml;
  // Without a theme the default scheme answers.
  EXPECT_EQ(read(R"(<w14:glow><w14:schemeClr w14:val="dk1"/></w14:glow>)"),
            R"({"modernEffects":{"glow":{"color":"#)" + default_color_scheme().dk1 + R"("}}})");
}

TEST(RunFormattingReader, FillsAndOutlines) {
  // Twenty stops go in and sixteen are expected out, so the list is capped and the rest dropped
  // while the gradient itself is kept.
  std::string twenty_stops;
  for (int i = 0; i < 20; ++i) twenty_stops += R"(<w14:gs w14:pos="100000"/>)";
  std::string sixteen;
  // The comma goes in front of every entry but the first. A pos of 100000 becomes 1.0, and a stop
  // without a colour has only its position.
  for (int i = 0; i < 16; ++i) sixteen += std::string(i ? "," : "") + R"({"position":1.0})";
  // A noFill wins over a solidFill even when it comes later. A solid or gradient fill keeps its
  // kind without a colour or stops. The angle 2700000 / 60000 gives 45. An outline width of 12700
  // / 9525 is about 1.33 and rounds to 1. An outline takes no colour from a gradient, and its dash
  // name is cut to 32 characters.
  const Case cases[] = {
      {R"(<w14:textFill><w14:solidFill><w14:srgbClr w14:val="00ff00"/></w14:solidFill><w14:noFill/></w14:textFill>)",
       R"({"modernEffects":{"textFill":{"kind":"none"}}})"},
      {R"(<w14:textFill><w14:solidFill/></w14:textFill>)",
       R"({"modernEffects":{"textFill":{"kind":"solid"}}})"},
      {R"(<w14:textFill><w14:gradFill><w14:gsLst><w14:gs w14:pos="0"><w14:srgbClr w14:val="FF0000"/></w14:gs><w14:gs w14:pos="50000"/></w14:gsLst><w14:lin w14:ang="2700000"/></w14:gradFill></w14:textFill>)",
       R"({"modernEffects":{"textFill":{"kind":"gradient","angle":45.0,"stops":[{"position":0.0,"color":"#ff0000"},{"position":0.5}]}}})"},
      {R"(<w14:textFill><w14:gradFill><w14:gsLst/><w14:path/></w14:gradFill></w14:textFill>)",
       R"({"modernEffects":{"textFill":{"kind":"gradient"}}})"},
      {"<w14:textFill><w14:gradFill><w14:gsLst>" + twenty_stops + "</w14:gsLst></w14:gradFill></w14:textFill>",
       R"({"modernEffects":{"textFill":{"kind":"gradient","stops":[)" + sixteen + "]}}}"},
      // A fill without a known kind gives no textFill at all.
      {R"(<w14:textFill><w14:pattFill/></w14:textFill>)", "none"},
      {R"(<w14:textOutline w14:w="12700"><w14:solidFill><w14:srgbClr w14:val="112233"/></w14:solidFill><w14:prstDash w14:val="sysDash"/></w14:textOutline>)",
       R"({"modernEffects":{"textOutline":{"color":"#112233","width":1.0,"dash":"sysDash"}}})"},
      {R"(<w14:textOutline w14:w="9525"><w14:gradFill><w14:gsLst><w14:gs w14:pos="0"/></w14:gsLst></w14:gradFill></w14:textOutline>)",
       R"({"modernEffects":{"textOutline":{"width":1.0}}})"},
      {R"(<w14:textOutline><w14:noFill/></w14:textOutline>)",
       R"({"modernEffects":{"textOutline":{"noFill":true}}})"},
      {"<w14:textOutline><w14:prstDash w14:val=\"" + std::string(40, 'd') + "\"/></w14:textOutline>",
       R"({"modernEffects":{"textOutline":{"dash":")" + std::string(32, 'd') + R"("}}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.json) << c.xml;
}

TEST(RunFormattingReader, EmptyAndOrdinaryProperties) {
  // A shd child under any prefix makes the record present even when it gives nothing, hence "{}"
  // rather than "none". An unknown element has no such effect.
  const Case cases[] = {
      {"", "none"},
      {"<w:shd/>", "{}"},
      {"<x:shd/>", "{}"},
      {"<w14:foo/>", "none"},
      {R"(<w:b/><w14:shadow w14:dist="9525"/>)", R"({"bold":true,"shadow":true,"modernEffects":{"shadow":{"distance":1.0}}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.json) << c.xml;
  EXPECT_FALSE(read_run_formatting(nullptr, nullptr));
}

TEST(RunFormattingReader, PropertyChange) {
  // with_current says whether the caller supplies the run's present formatting, which decides if a
  // change without previous formatting is still reported.
  struct ChangeCase {
    std::string xml;
    bool with_current;
    std::string json;
  };
  // The second and fourth rows both hold an empty w:rPr: with current formatting the record
  // exists, without it there is none. The id 2.5 is cut to 2, and the negative id becomes 0.
  const ChangeCase cases[] = {
      {R"(<w:rPrChange w:id="3" w:author=" Ann " w:date="2024-01-01T00:00:00Z"><w:rPr><w:i/></w:rPr></w:rPrChange>)",
       true,
       R"({"type":"runPropertyChange","info":{"id":3.0,"author":"Ann","date":"2024-01-01T00:00:00Z"},"previousFormatting":{"italic":true},"currentFormatting":{"bold":true}})"},
      {R"(<w:rPrChange w:id="-3" w:author="   " w:date="" w:rsid=" 00AB "><w:rPr/></w:rPrChange>)", true,
       R"({"type":"runPropertyChange","info":{"id":0.0,"author":"Unknown","rsid":"00AB"},"currentFormatting":{"bold":true}})"},
      {R"(<w:rPrChange w:id="2.5"><w:rPr><w:i/></w:rPr></w:rPrChange>)", false,
       R"({"type":"runPropertyChange","info":{"id":2.0,"author":"Unknown"},"previousFormatting":{"italic":true}})"},
      {R"(<w:rPrChange w:id="x1"><w:rPr/></w:rPrChange>)", false, "none"},
  };
  const std::optional<TextFormatting> bold = made<TextFormatting>([&](TextFormatting& r) { r.bold = true; });
  for (const ChangeCase& c : cases) {
    const XmlElement& change = read_fixture(c.xml);
    // The current formatting is handed in as an optional, so a row without it tests true absence
    // rather than an empty record.
    auto r = read_run_property_change(change, nullptr, c.with_current ? bold : std::nullopt);
    EXPECT_EQ(r ? json::to_json_text(*r) : "none", c.json) << c.xml;
  }
}

TEST(RunFormattingReader, GlyphState) {
  // The two checkedState children differ so that taking the first one shows. The font sits under
  // w: while val sits under w14:, and both must be read from the same element.
  const XmlElement& box = read_fixture(
      R"(<w14:checkbox><w14:checkedState w14:val="2612" w:font="MS Gothic"/><w14:checkedState w14:val="0"/><w14:uncheckedState/></w14:checkbox>)");
  // The reader searches a list of children, not an element, and "2612" stays text.
  auto checked = read_glyph_state(box.children, "checkedState");
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->val, "2612");
  EXPECT_EQ(checked->font, "MS Gothic");
  // A state element without attributes still gives a record, with val unset; only a missing
  // element gives nothing.
  auto unchecked = read_glyph_state(box.children, "uncheckedState");
  ASSERT_TRUE(unchecked);
  EXPECT_FALSE(unchecked->val);
  EXPECT_FALSE(read_glyph_state(box.children, "missing"));

}

TEST(RunFormattingReader, NumberOrZero) {
  struct NumberCase {
    std::optional<std::string_view> text;
    std::optional<double> value;
  };
  // Blank or missing text counts as 0, while text that is not a number has no value. Hex allows a
  // plus sign but no minus, so "0X+10" is 16. It must fit in 64 bits: sixteen F digits pass and
  // one more digit fails. Decimal text too large for a double is refused, but one too small,
  // "1e-999", becomes 0. Trailing letters spoil the whole text, unlike the lenient size and id
  // readers.
  const NumberCase cases[] = {
      {"0x1F", 31},       {"0X+10", 16},    {"0x-1", std::nullopt}, {"0x", std::nullopt},
      {"0x+", std::nullopt}, {"0x1G", std::nullopt},
      {"0xFFFFFFFFFFFFFFFF", 18446744073709551615.0}, {"0x10000000000000000", std::nullopt},
      {" 12.5 ", 12.5},   {"+3", 3},        {"-2", -2},            {".5", 0.5},
      {"5.", 5},          {"1e3", 1000},    {"1E+2", 100},         {"inf", std::nullopt},
      {"nan", std::nullopt}, {"1e999", std::nullopt}, {"1e-999", 0}, {"12pt", std::nullopt},
      {"", 0},            {"   ", 0},       {std::nullopt, 0},     {"-", std::nullopt},
      {"1e", std::nullopt},
  };
  for (const NumberCase& c : cases)
    EXPECT_EQ(parse_number_or_zero(c.text), c.value) << c.text.value_or("(missing)");
}

}  // namespace
}  // namespace qmd::docx::run_formatting_reader_test
