/*
 * Pins down how run formatting is written to and read from JSON. The writer test compares two
 * routes, straight to text and through a JSON value, the reader test runs accepted and refused
 * inputs through read_outcome, and the key matcher test fixes the index behind some of the keys.
 * Generated records then make the round trip.
 */
#include "docx_model/text_formatting_json.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "json/value_writer.hpp"
#include "support/json_forms.hpp"
#include "support/record_generator.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::text_formatting_test {

using qmd::testing::made;

namespace {

using testing::read_outcome;
using testing::ReadFrom;

TEST(TextFormattingJson, WritersKeepDeclarationOrderInTextAndKeyOrderInValues) {
  const TextFormatting bold_24 = made<TextFormatting>([&](TextFormatting& r) { r.bold = true; r.font_size = 24.0; });
  // Both routes agree here only because bold comes before fontSize in the alphabet as well as in
  // the declaration; the caps record below tells them apart.
  EXPECT_EQ(json::to_json_text(bold_24), R"({"bold":true,"fontSize":24.0})");
  EXPECT_EQ(json::value_to_text(json::to_json_value(bold_24)), R"({"bold":true,"fontSize":24.0})");

  const TextFormatting caps = made<TextFormatting>([&](TextFormatting& r) {
    r.bold = false;
    r.all_caps = true;
    r.spacing = -20.0;
    r.scale = 150.0;
  });
  EXPECT_EQ(json::to_json_text(caps), R"({"bold":false,"allCaps":true,"spacing":-20.0,"scale":150.0})");
  // A value sorts its keys, so allCaps moves ahead of bold and scale ahead of spacing. The false
  // bold is set and therefore written in both forms.
  EXPECT_EQ(json::value_to_text(json::to_json_value(caps)),
            R"({"allCaps":true,"bold":false,"scale":150.0,"spacing":-20.0})");

  EXPECT_EQ(json::to_json_text(TextFormatting{}), "{}");
  EXPECT_EQ(json::value_to_text(json::to_json_value(TextFormatting{})), "{}");

  // The plain shadow switch and the modern shadow effect live apart.
  const TextFormatting shadows = made<TextFormatting>([&](TextFormatting& r) {
    r.shadow = true;
    r.modern_effects = TextModernEffects{.shadow = TextShadow{.color = "#000000"}};
  });
  EXPECT_EQ(json::to_json_text(shadows), R"({"shadow":true,"modernEffects":{"shadow":{"color":"#000000"}}})");

  const TextFormatting nested = made<TextFormatting>([&](TextFormatting& r) {
    r.underline = UnderlineValue{"single", ColorValue{.auto_ = true}};
    // Set but with nothing in it, so it is written as {} and not left out.
    r.shading = ShadingProperties{};
    r.font_family = FontFamily{.ascii = "Arial", .cs_theme = "minorBidi"};
    r.language = RunLanguage{.latin = "en-US"};
  });
  EXPECT_EQ(json::to_json_text(nested),
            R"({"underline":{"style":"single","color":{"auto":true}},"shading":{},)"
            R"("fontFamily":{"ascii":"Arial","csTheme":"minorBidi"},"language":{"latin":"en-US"}})");

  // Fixes how doubles are spelt: 1e16 and 1.5e-7 keep an exponent, 0.00001 is written out, and
  // negative zero keeps its sign. JSON has no infinity, so fontSizeCs becomes null.
  const TextFormatting numbers = made<TextFormatting>([&](TextFormatting& r) {
    r.font_size = 0.1;
    r.font_size_cs = std::numeric_limits<double>::infinity();
    r.spacing = 1e16;
    r.position = 1.5e-7;
    r.scale = 0.00001;
    r.kerning = -0.0;
  });
  EXPECT_EQ(json::to_json_text(numbers),
            R"({"fontSize":0.1,"fontSizeCs":null,"spacing":1e16,"position":1.5e-7,"scale":0.00001,"kerning":-0.0})");
  // Not finite survives neither form: it reads back absent.
  EXPECT_EQ(read_outcome<TextFormatting>(json::to_json_text(numbers), ReadFrom::text),
            R"(ok {"fontSize":0.1,"spacing":1e16,"position":1.5e-7,"scale":0.00001,"kerning":-0.0})");
}

TEST(TextFormattingJson, Readers) {
  struct Case {
    std::string text;
    const char* outcome;
  };
  std::string nulls_33 = "[null";
  // Starts at 1 because the string already holds one null; 32 more make 33, one for each member.
  for (int i = 1; i < 33; ++i) nulls_33 += ",null";
  // Cuts the last five characters, ",null", which leaves 32 entries. This line and the next need
  // the list still open, so the closing bracket is added to nulls_33 only after them.
  const std::string nulls_32 = nulls_33.substr(0, nulls_33.size() - 5) + "]";
  const std::string nulls_34 = nulls_33 + ",null]";
  nulls_33 += "]";
  // Keys match by exact case, so "Bold" is skipped like any unknown key. Values are checked for
  // type but not for meaning: "sideways" and a font size of -1 pass. In the array form 33 entries
  // are required, and too few and too many give different messages. The last row swaps the five
  // characters "[null" for "[true", which sets the first member, bold.
  const Case cases[] = {
      {"{}", "ok {}"},
      {"null", "invalid type: null, expected struct TextFormatting"},
      {R"({"bold":null})", "ok {}"},
      {R"({"bold":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"bold":"true"})", R"(invalid type: string "true", expected a boolean)"},
      {R"({"fontSize":24})", R"(ok {"fontSize":24.0})"},
      {R"({"fontSize":"24"})", R"(invalid type: string "24", expected f64)"},
      {R"({"fontSize":-3.5,"extra":{"deep":[1,2]},"Bold":true})", R"(ok {"fontSize":-3.5})"},
      {R"({"vertAlign":"sideways","fontSize":-1})", R"(ok {"vertAlign":"sideways","fontSize":-1.0})"},
      {R"({"styleId":7})", "invalid type: integer `7`, expected a string"},
      {R"({"underline":{"color":{"rgb":"FF0000"}}})", "missing field `style`"},
      {R"({"underline":"single"})", R"(invalid type: string "single", expected struct UnderlineValue)"},
      {R"({"color":"FF0000"})", R"(invalid type: string "FF0000", expected struct ColorValue)"},
      {R"({"shading":{"fill":{"auto":"yes"}}})", R"(invalid type: string "yes", expected a boolean)"},
      {R"({"modernEffects":{"glow":{"radius":"3"}}})", R"(invalid type: string "3", expected f64)"},
      {"[]", "invalid length 0, expected struct TextFormatting with 33 elements"},
      {nulls_33, "ok {}"},
      {nulls_32, "invalid length 32, expected struct TextFormatting with 33 elements"},
      {nulls_34, "invalid length 34, expected fewer elements in array"},
      {"[true" + nulls_33.substr(5), R"(ok {"bold":true})"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_outcome<TextFormatting>(c.text), c.outcome) << c.text;
  // Only a text can carry a key twice.
  EXPECT_EQ(read_outcome<TextFormatting>(R"({"bold":true,"bold":false})", ReadFrom::text),
            "duplicate field `bold`");
}

TEST(TextFormattingJson, KeyMatcher) {
  // The matcher returns the member's place in the declaration, 0 to 32, and 33, the member count,
  // for a key it does not know. A member added or moved shifts these numbers together with the
  // array form that Readers checks.
  EXPECT_EQ(match_text_formatting_key("bold"), 0u);
  EXPECT_EQ(match_text_formatting_key("fontSize"), 14u);
  EXPECT_EQ(match_text_formatting_key("modernEffects"), 28u);
  EXPECT_EQ(match_text_formatting_key("styleId"), 32u);
  // A difference in case or an empty key is a miss, not an error.
  EXPECT_EQ(match_text_formatting_key("StyleId"), 33u);
  EXPECT_EQ(match_text_formatting_key(""), 33u);
  EXPECT_EQ(match_modern_effects_key("textOutline"), 4u);
  // The effects have five members, so 4 is the last index and 5 means no match.
  EXPECT_EQ(match_modern_effects_key("outline"), 5u);
}

TEST(TextFormattingJson, RoundTripThroughEveryForm) {
  testing::RecordGenerator g(6);
  for (int i = 0; i < 300; ++i) testing::expect_round_trip(g.formatting());
}

}  // namespace
}  // namespace qmd::docx::text_formatting_test
