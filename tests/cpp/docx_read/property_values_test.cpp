/*
 * Feeds short XML elements and plain strings to the shared value readers and compares each outcome
 * with an exact expected value. Records are turned into compact JSON text first, so key order,
 * number spelling and left-out keys are all part of the expectation. Most tests are tables walked
 * by one loop, which prints the input when a row fails. The last tests work on raw bytes and pin
 * how trimming and cutting treat UTF-8 text.
 */
#include "docx_read/property_values.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/xml_fixture.hpp"
#include "docx_model/run_property_change_json.hpp"
#include "docx_model/tracked_change_info_json.hpp"

namespace qmd::docx::property_values_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// An absent record becomes "none", which keeps it apart from a record that is present but empty,
// whose JSON is "{}".
std::string shading(std::string_view xml) {
  const XmlElement& e = read_fixture(xml);
  auto s = read_shading(&e);
  return s ? json::to_json_text(*s) : "none";
}

// Every yes-or-no value set over the same texts. A column per set, in the order of the header:
// 'T' true, 'F' false, '-' nothing.
TEST(PropertyValues, YesOrNoValueSets) {
  // An absent text is std::nullopt and differs from "": the sets may agree on the two, but both
  // rows are kept.
  struct Case {
    std::optional<std::string_view> text;
    const char* sets;
  };
  const Case cases[] = {
      // on_off, on_off_any_case, true_only, true_or_false, given_true_or_false, exactly_one,
      // on_word_any_case
      {"1", "TTTTTTT"},      {"0", "FF-FFFF"},     {"true", "TTTTTFT"},  {"false", "FF-FFFF"},
      {"on", "TT--FFT"},     {"off", "FF--FFF"},   {"TRUE", "TT--FFT"},  {"False", "TF--FFF"},
      {"", "TT---FF"},       {"yes", "TT--FFF"},   {std::nullopt, "TT---FF"},
      {"OFF", "TF--FFF"},    {"On", "TT--FFT"},    {" 0", "TT--FFF"},    {"1 ", "TT--FFF"},
  };
  // `!b` asks whether a value is there, not whether it is false. A present false therefore gives
  // 'F', and '-' is left for no answer.
  auto letter = [](std::optional<bool> b) { return !b ? '-' : *b ? 'T' : 'F'; };
  for (const Case& c : cases) {
    // The order of these calls fixes the columns, so a new set needs its letter in the same place
    // in every row. For "yes" the result is "TT--FFF": on_off takes an unknown word as true,
    // true_or_false has no answer, and given_true_or_false says false. For "" that last one has no
    // answer either.
    const std::string got{letter(on_off(c.text)),           letter(on_off_any_case(c.text)),
                          letter(true_only(c.text)),        letter(true_or_false(c.text)),
                          letter(given_true_or_false(c.text)), letter(exactly_one(c.text)),
                          letter(on_word_any_case(c.text))};
    // Quotes around a given text let a failure on "" be told from one on an absent text.
    EXPECT_EQ(got, c.sets) << (c.text ? "\"" + std::string(*c.text) + "\"" : std::string("absent"));
  }
}

// The switch of an element reads its w:val, else an unprefixed val, never another prefix's.
TEST(PropertyValues, OnOffAttribute) {
  struct Case {
    const char* xml;
    bool on;
  };
  // The match is exact in case, so "false" switches off while "False" counts as an unknown word
  // and stays on. An empty value and a missing attribute are on too.
  const Case cases[] = {
      {"<b/>", true},           {"<b w:val=\"false\"/>", false}, {"<b w:val=\"False\"/>", true},
      {"<b w:val=\"0\"/>", false}, {"<b val=\"off\"/>", false},  {"<b w:val=\"\"/>", true},
      {"<b w:val=\"on\"/>", true},  {"<b x:val=\"0\"/>", true},
  };
  for (const auto& c : cases) EXPECT_EQ(on_off_attribute(read_fixture(c.xml), "w"), c.on) << c.xml;
}

TEST(PropertyValues, ShadingColourAndFillRules) {
  struct Case {
    const char* xml;
    const char* json;
  };
  // Empty texts are not treated alike. An empty val, color or fill counts as missing, and so does
  // an empty themeFillShade, but an empty themeTint beside a theme colour is kept as "". When
  // nothing is left, the whole record is absent rather than empty.
  const Case cases[] = {
      {R"(<w:shd/>)", "none"},
      {R"(<w:shd w:val="clear"/>)", R"({"pattern":"clear"})"},
      {R"(<w:shd w:val="" w:color="" w:fill=""/>)", "none"},
      {R"(<w:shd w:fill="auto"/>)", R"({"fill":{"auto":true}})"},
      // Tint and shade of the pattern colour are read only with a theme colour.
      {R"(<w:shd w:color="FF0000" w:themeTint="80"/>)", R"({"color":{"rgb":"FF0000"}})"},
      {R"(<w:shd w:themeColor="accent1" w:themeTint="" w:themeShade="BF"/>)",
       R"({"color":{"themeColor":"accent1","themeTint":"","themeShade":"BF"}})"},
      {R"(<w:shd w:color="auto" w:themeColor="text1"/>)",
       R"({"color":{"themeColor":"text1","auto":true}})"},
      // The fill's tint and shade need no theme fill, only a fill.
      {R"(<w:shd w:fill="D9E2F3" w:themeFillTint="33"/>)",
       R"({"fill":{"rgb":"D9E2F3","themeTint":"33"}})"},
      {R"(<w:shd w:themeFillTint="33"/>)", "none"},
      {R"(<w:shd w:fill="D9E2F3" w:themeFill="accent1" w:themeFillShade="" w:val="pct10"/>)",
       R"({"fill":{"rgb":"D9E2F3","themeColor":"accent1"},"pattern":"pct10"})"},
      {R"(<w:shd color="00FF00" a:fill="FFFFFF"/>)", R"({"color":{"rgb":"00FF00"}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(shading(c.xml), c.json) << c.xml;
  // A null element is valid input and means no shading.
  EXPECT_EQ(read_shading(nullptr), std::nullopt);
}

// Only the exact text "auto" sets the flag: "auto " with its trailing space is kept untrimmed as
// an rgb value. An empty third argument is dropped, and with no input at all the result is an
// empty record, not an absent one.
TEST(PropertyValues, ColourFromAttributes) {
  EXPECT_EQ(json::to_json_text(color_value_from_attributes("auto", {}, {}, {})), R"({"auto":true})");
  EXPECT_EQ(json::to_json_text(color_value_from_attributes("auto ", {}, {}, {})), R"({"rgb":"auto "})");
  EXPECT_EQ(json::to_json_text(color_value_from_attributes("", "accent1", "", {})),
            R"({"themeColor":"accent1"})");
  EXPECT_EQ(json::to_json_text(color_value_from_attributes({}, {}, {}, {})), "{}");
}

TEST(PropertyValues, TrackedChangeInfo) {
  struct Case {
    const char* xml;
    const char* json;
  };
  // An id is read from its leading whole number, so "7.9x" gives 7. Text without one gives 0, as
  // does a negative id, and "-0" must not print as -0.0. A blank author turns into "Unknown" and a
  // blank date is dropped, but a date is not checked for form, so "yesterday" stays.
  const Case cases[] = {
      {R"(<w:ins w:id="12" w:author=" Ann Lee " w:date="2024-01-02T03:04:05Z"/>)",
       R"({"id":12.0,"author":"Ann Lee","date":"2024-01-02T03:04:05Z"})"},
      {R"(<w:ins/>)", R"({"id":0.0,"author":"Unknown"})"},
      {R"(<w:ins w:id="-3" w:author="   " w:date="  "/>)", R"({"id":0.0,"author":"Unknown"})"},
      {R"(<w:ins w:id="-0" w:author="B"/>)", R"({"id":0.0,"author":"B"})"},
      {R"(<w:ins w:id="7.9x" w:author="B" w:date="yesterday"/>)",
       R"({"id":7.0,"author":"B","date":"yesterday"})"},
      {R"(<w:ins w:id="abc" author="C"/>)", R"({"id":0.0,"author":"C"})"},
  };
  for (const Case& c : cases) {
    const XmlElement& e = read_fixture(c.xml);
    EXPECT_EQ(json::to_json_text(read_tracked_change_info(e)), c.json) << c.xml;
  }
  // The property change reader gives the same id and author fields plus rsid, which is trimmed
  // like the author.
  const XmlElement& change = read_fixture(R"(<w:rPrChange w:id="3" w:author="Z" w:rsid=" 00A1 "/>)");
  EXPECT_EQ(json::to_json_text(read_property_change_info(change)),
            R"({"id":3.0,"author":"Z","rsid":"00A1"})");
}

TEST(PropertyValues, FirstChildValues) {
  // Repeated children are deliberate: the first keepNext and the first jc must decide although a
  // later one says something else. The x:ind child shows that lookup goes by local name under any
  // prefix.
  const XmlElement& p = read_fixture(
      R"(<w:pPr><w:keepNext w:val="0"/><w:keepNext/><x:ind w:left="720"/><w:jc w:val="Center"/><w:jc w:val="center"/><w:outlineLvl w:val="2"/><w:pStyle w:val=""/></w:pPr>)");
  EXPECT_EQ(on_off_child(p, "keepNext"), false);
  // A missing child has no answer, which is not the same as false.
  EXPECT_EQ(on_off_child(p, "widowControl"), std::nullopt);
  EXPECT_EQ(number_child(p, "outlineLvl"), 2.0);
  EXPECT_EQ(text_child(p, "pStyle"), std::nullopt);
  // The assertion ends the test here on null, because the next line dereferences the pointer.
  ASSERT_NE(property_child(p, "ind"), nullptr);
  EXPECT_EQ(w_attribute(*property_child(p, "ind"), "left"), "720");
  // The first jc holds "Center", which is not in the list by exact case. The search does not go on
  // to the second jc, whose "center" would match.
  EXPECT_EQ(enumerated_child_value(p, "jc", {"left", "center"}), std::nullopt);
}

TEST(PropertyValues, TrimWhiteSpace) {
  EXPECT_EQ(trim_white_space(""), "");
  EXPECT_EQ(trim_white_space(" \t\n"), "");
  // The bytes are a no-break space in front and an ideographic space behind, so trimming covers
  // Unicode white space, while the inner space stays. The literal is split because a hex escape
  // would otherwise swallow the following "a" as another digit.
  EXPECT_EQ(trim_white_space("\xc2\xa0" "a b\xe3\x80\x80"), "a b");
  EXPECT_EQ(trim_white_space("\xc3\xa9"), "\xc3\xa9");
  // Text that is not UTF-8 is never read past its end.
  EXPECT_EQ(trim_white_space(" a\xe2\x80"), "a\xe2\x80");
  // A lone lead byte is kept as text, and the space after it is still trimmed.
  EXPECT_EQ(trim_white_space("\xf0 "), "\xf0");
  // Each byte of a broken sequence counts as one character, so two characters are "a" and the
  // first stray byte.
  EXPECT_EQ(first_characters("a\xf0\x9f", 2), "a\xf0");
}

TEST(PropertyValues, FirstCharactersNeverSplitACharacter) {
  EXPECT_EQ(first_characters("sysDash", 32), "sysDash");
  EXPECT_EQ(first_characters("abc", 0), "");
  // The limit counts characters, not bytes: three characters take four bytes here, since the
  // accented letter needs two. A limit of four adds the whole four-byte character.
  EXPECT_EQ(first_characters("ab\xc3\xa9\xf0\x9f\x98\x80z", 3), "ab\xc3\xa9");
  EXPECT_EQ(first_characters("ab\xc3\xa9\xf0\x9f\x98\x80z", 4), "ab\xc3\xa9\xf0\x9f\x98\x80");
  // Forty one-byte characters and one of three bytes make 41 characters in 43 bytes, so nothing is
  // cut.
  EXPECT_EQ(first_characters(std::string(40, 'x') + "\xe2\x82\xac", 41).size(), 43u);
}

}  // namespace
}  // namespace qmd::docx::property_values_test
