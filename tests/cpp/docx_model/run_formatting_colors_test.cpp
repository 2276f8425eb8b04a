/*
 * Pins how the colour, shading, underline, font and language records turn into JSON and back.
 * Hand-written records are checked against exact text, and hand-written JSON is read into a record
 * whose outcome is either "ok" with the record written out again or the exact refusal. A seeded
 * generator then builds random records and sends them through the text form, the value form or
 * both, expecting an equal record back.
 */
#include "docx_model/run_formatting_colors_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "support/property_record_helpers.hpp"

namespace qmd::docx::run_formatting_colors_test {

namespace {

using testing::read_from_value;

TEST(RunFormattingColors, CompactTextKeepsDeclarationOrderAndLeavesAbsentOut) {
  EXPECT_EQ(json::to_json_text(ColorValue{.auto_ = true}), "{\"auto\":true}");
  EXPECT_EQ(json::to_json_text(ColorValue{.theme_color = "accent1", .theme_tint = "99", .luminance_modulation = 0.75}),
            "{\"themeColor\":\"accent1\",\"themeTint\":\"99\",\"luminanceModulation\":0.75}");
  EXPECT_EQ(json::to_json_text(ShadingProperties{}), "{}");
  EXPECT_EQ(json::to_json_text(ShadingProperties{.fill = ColorValue{.rgb = "FFFF00"}, .pattern = "clear"}),
            "{\"fill\":{\"rgb\":\"FFFF00\"},\"pattern\":\"clear\"}");
  EXPECT_EQ(json::to_json_text(UnderlineValue{.style = "single"}), "{\"style\":\"single\"}");
  // A whole double keeps a ".0" so it still reads as a floating number, while 1e16 is written with
  // an exponent and no ".0".
  EXPECT_EQ(json::to_json_text(ColorValue{.luminance_offset = 1e16, .alpha = 12.0}),
            "{\"luminanceOffset\":1e16,\"alpha\":12.0}");
  // JSON has no NaN, so a member that is set to it is written as null, not left out. Reading that
  // null gives an absent member, so NaN does not survive a round trip.
  EXPECT_EQ(json::to_json_text(ColorValue{.alpha = std::numeric_limits<double>::quiet_NaN()}), "{\"alpha\":null}");
}

TEST(RunFormattingColors, ValueFormIteratesKeysInByteOrder) {
  // The members are declared as rgb, auto, alpha, but the value form sorts its keys, so alpha
  // comes first here.
  const json::Value v = json::to_json_value(ColorValue{.rgb = "00FF00", .auto_ = false, .alpha = 0.5});
  EXPECT_EQ(json::value_to_text(v), "{\"alpha\":0.5,\"auto\":false,\"rgb\":\"00FF00\"}");
}

// A record reads from an object or from an array with one slot per member. Null means absent for
// an optional member and is refused for a required one.
TEST(RunFormattingColors, ReadersFollowTheRecordConventions) {
  struct Case {
    const char* text;
    const char* outcome;
  };
  // Only style is required. A missing style, a null style and an array of the wrong length each
  // have their own refusal, and an array that is too long is worded differently from one that is
  // too short.
  const Case underline[] = {
      {"{\"color\":{\"rgb\":\"FF0000\"}}", "missing field `style`"},
      {"{\"style\":\"double\",\"color\":null}", "ok {\"style\":\"double\"}"},
      {"{\"style\":null}", "invalid type: null, expected a string"},
      {"[]", "invalid length 0, expected struct UnderlineValue with 2 elements"},
      {"[\"wave\",{\"auto\":true}]", "ok {\"style\":\"wave\",\"color\":{\"auto\":true}}"},
      {"[\"wave\",null,1]", "invalid length 3, expected fewer elements in array"},
      {"\"single\"", "invalid type: string \"single\", expected struct UnderlineValue"},
      {"{\"style\":\"s\",\"color\":{\"auto\":\"yes\"}}", "invalid type: string \"yes\", expected a boolean"},
  };
  for (const auto& c : underline) EXPECT_EQ(read_from_value<UnderlineValue>(c.text), c.outcome) << c.text;
  // Keys match by exact case, so "Ascii" is an unknown key and not a second "ascii". Unknown keys
  // are skipped without a type check, which is why the number under "hAnsy" does no harm.
  EXPECT_EQ(read_from_value<FontFamily>("{\"ascii\":\"Arial\",\"Ascii\":\"x\",\"hAnsy\":1}"),
            "ok {\"ascii\":\"Arial\"}");
  EXPECT_EQ(read_from_value<ColorValue>("{\"alpha\":null,\"luminanceModulation\":1}"),
            "ok {\"luminanceModulation\":1.0}");
  EXPECT_EQ(read_from_value<ColorValue>("[null,\"accent1\",null,null,null,null,null,null,null]"),
            "ok {\"themeColor\":\"accent1\"}");
  // Eight slots are refused although the missing ninth could only have been optional: the array
  // form does not fill in trailing members.
  EXPECT_EQ(read_from_value<ColorValue>("[null,\"accent1\",null,null,null,null,null,null]"),
            "invalid length 8, expected struct ColorValue with 9 elements");
  EXPECT_EQ(read_from_value<ColorValue>("\"FF0000\""), "invalid type: string \"FF0000\", expected struct ColorValue");
  EXPECT_EQ(read_from_value<ColorValue>("{\"rgb\":\"FF0000\",\"hsl\":[1]}"), "ok {\"rgb\":\"FF0000\"}");
  EXPECT_EQ(read_from_value<ColorValue>("{\"auto\":false}"), "ok {\"auto\":false}");
  EXPECT_EQ(read_from_value<UnderlineValue>("[null,null]"), "invalid type: null, expected a string");
  EXPECT_EQ(read_from_value<UnderlineValue>("[\"single\"]"),
            "invalid length 1, expected struct UnderlineValue with 2 elements");
  EXPECT_EQ(read_from_value<FontFamily>("{\"hint\":\"latin\"}"), "ok {\"hint\":\"latin\"}");
  EXPECT_EQ(read_from_value<RunLanguage>("{\"latin\":\"en_US\"}"), "ok {\"latin\":\"en_US\"}");
  EXPECT_EQ(read_from_value<ShadingProperties>("{}"), "ok {}");
  EXPECT_EQ(read_from_value<RunLanguage>("[\"en-US\",null]"),
            "invalid length 2, expected struct RunLanguage with 3 elements");
  // The refusal from a nested record comes out unchanged, without naming the path to it.
  EXPECT_EQ(read_from_value<ShadingProperties>("{\"fill\":{\"themeTint\":5}}"),
            "invalid type: integer `5`, expected a string");
}

// value -> compact text -> read -> value, over generated records.
class Generator {
 public:
  // A fixed seed makes a build draw the same records on each run, so a failing case can be
  // repeated.
  explicit Generator(uint32_t seed) : rng_(seed) {}
  bool coin() { return (rng_() & 1) != 0; }
  std::optional<std::string> text() {
    if (coin()) return std::nullopt;
    // The texts cover the empty string, characters that need escaping, a control byte, multi-byte
    // UTF-8 and a slash. The modulus below must match the number of entries.
    static const char* kTexts[] = {"", "accent1", "FF00AA", "q\"\\\n\t\x01", "\xc3\xa9\xe2\x82\xac", "/"};
    return std::string(kTexts[rng_() % 6]);
  }
  std::optional<double> number() {
    if (coin()) return std::nullopt;
    switch (rng_() % 4) {
      case 0: return static_cast<double>(rng_() % 100000);
      // Scales a 32-bit draw by a power of two from -100 to 99, so draws of 3 and 150 give 3 *
      // 2^50. This reaches values that need many digits or an exponent.
      case 1: return std::ldexp(static_cast<double>(rng_()), static_cast<int>(rng_() % 200) - 100);
      case 2: return -0.0;
      default: return 1e-7 * static_cast<double>(rng_() % 7);
    }
  }
  ColorValue color() {
    // Braces evaluate their items from left to right, which fixes the order of the draws. The flag
    // ends up absent half the time, and true or false a quarter each.
    return ColorValue{text(), text(), text(), text(), coin() ? std::optional<bool>(coin()) : std::nullopt,
                      number(), number(), number(), number()};
  }
  std::optional<ColorValue> maybe_color() { return coin() ? std::optional<ColorValue>(color()) : std::nullopt; }

 private:
  std::mt19937 rng_;
};

TEST(RunFormattingColors, RoundTripThroughEveryForm) {
  Generator g(20261214);
  for (int i = 0; i < 500; ++i) {
    const ShadingProperties s{g.maybe_color(), g.maybe_color(), g.text()};
    const std::string text = json::to_json_text(s);
    // The size computed without the text must equal the length actually written, escapes and
    // number forms included.
    EXPECT_EQ(json::json_size(s), text.size());
    auto back = json::read_json_text<ShadingProperties>(text);
    // This must stop the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(back.ok()) << back.error().to_string() << " " << text;
    EXPECT_EQ(*back, s) << text;
    auto from_value = json::read_json_value<ShadingProperties>(json::to_json_value(s));
    ASSERT_TRUE(from_value.ok());
    EXPECT_EQ(*from_value, s);

    // The style is required, so an absent draw is replaced by "single"; an empty style can still
    // occur.
    const UnderlineValue u{g.text().value_or("single"), g.maybe_color()};
    auto u_back = json::read_json_text<UnderlineValue>(json::to_json_text(u));
    ASSERT_TRUE(u_back.ok());
    EXPECT_EQ(*u_back, u);

    const FontFamily f{g.text(), g.text(), g.text(), g.text(), g.text(), g.text(), g.text(), g.text(), g.text()};
    auto f_back = json::read_json_value<FontFamily>(json::to_json_value(f));
    ASSERT_TRUE(f_back.ok());
    EXPECT_EQ(*f_back, f);
  }
}

}  // namespace
}  // namespace qmd::docx::run_formatting_colors_test
