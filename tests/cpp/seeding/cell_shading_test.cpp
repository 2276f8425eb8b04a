// A cell's fill resolved to one colour text: theme slots, tints and shades, and the plain path.
#include <gtest/gtest.h>

#include <string>

#include "seeding/cell_shading.hpp"
#include "table_test_json.hpp"

namespace qmd::seeding::cell_shading_test {
namespace {

// The slots left out matter as much: accent2 is absent, so the cases naming it fall back to their
// rgb. The link colour is stored as hlink but asked for as hyperlink.
constexpr const char* kTheme = R"({"colorScheme":{"accent1":"4472C4","hlink":"0563C1","dk1":"000000","lt1":"FFFFFF"}})";

// A nullptr theme passes no theme at all, while the text "null" passes a JSON null. The two
// differ: with the JSON null a shade still applies to the rgb, without a theme the modifiers are
// ignored. "nothing" stands for no result, which keeps it apart from an empty colour text.
std::string resolved(const std::string& fill, const char* theme) {
  const json::Value formatting = parsed("{\"shading\":{\"fill\":" + fill + "}}");
  std::optional<json::Value> t;
  if (theme != nullptr) t = parsed(theme);
  const std::optional<std::string> out = resolve_cell_fill(formatting, t ? &*t : nullptr);
  return out ? *out : "nothing";
}

TEST(CellShading, FillsResolveAsTheRulesSay) {
  struct Case {
    const char* fill;
    const char* theme;
    const char* expected;
  };
  // Tint 99 is 153/255 = 0.6, and each channel moves towards 255: 44 is 68, and 68 × 0.6 + 255 ×
  // 0.4 = 142.8 rounds to 143, or 8F. Shade BF scales towards 0: 68 × 191/255 = 50.9 gives 51, or
  // 33. With both given the tint wins. On the theme path a short rgb is filled with zeros on the
  // left and a long one cut to six digits; the plain path keeps the length, as "#abc" shows.
  const Case cases[] = {
      {R"({"themeColor":"accent1","themeTint":"99"})", kTheme, "8FAADC"},
      {R"({"themeColor":"accent1","themeShade":"BF"})", kTheme, "335593"},
      {R"({"themeColor":"accent1","themeTint":"99","themeShade":"BF"})", kTheme, "8FAADC"},
      {R"({"themeColor":"accent1","themeTint":"FF"})", kTheme, "4472C4"},
      {R"({"themeColor":"accent1","themeTint":""})", kTheme, "4472C4"},
      {R"({"themeColor":"dk1","themeTint":"80"})", kTheme, "7F7F7F"},
      {R"({"themeColor":"lt1","themeShade":"80"})", kTheme, "808080"},
      {R"({"themeColor":"hyperlink"})", kTheme, "0563C1"},
      {R"({"themeColor":"Accent1","rgb":"123456","themeShade":"80"})", kTheme, "091A2B"},
      {R"({"themeColor":"Accent1"})", kTheme, "000000"},
      {R"({"themeColor":"accent2","rgb":"#ff00"})", kTheme, "00FF00"},
      {R"({"themeColor":"accent1","rgb":"5b9bd5","themeTint":"99"})", nullptr, "5B9BD5"},
      {R"({"themeColor":"accent1"})", nullptr, "nothing"},
      {R"({"themeColor":"accent1","rgb":"FFFFFF","themeShade":"80"})", "null", "808080"},
      {R"({"rgb":"auto"})", kTheme, "nothing"},
      {R"({"rgb":"AUTO"})", nullptr, "AUTO"},
      {R"({"rgb":"#abc"})", nullptr, "ABC"},
      {R"({"rgb":""})", nullptr, ""},
      {R"({"rgb":"##"})", nullptr, ""},
      {R"({"rgb":"ff0000","auto":true})", nullptr, "nothing"},
      {R"({"rgb":"ff0000","auto":"x"})", nullptr, "nothing"},
      {R"({"rgb":"ff0000","auto":false})", nullptr, "FF0000"},
      {R"({"rgb":"ff0000","auto":0})", nullptr, "FF0000"},
      {R"({"themeColor":"accent2","rgb":"1234567"})", kTheme, "123456"},
      {R"({"themeColor":"accent2","rgb":"12GG56"})", kTheme, "120056"},
      {R"({"themeColor":"accent2","rgb":"+f+F+1"})", kTheme, "0F0F01"},
      {R"({"themeColor":"accent2","rgb":"auto"})", kTheme, "000000"},
      // A non-ASCII character is one unit that reads as no digit; it never splits a pair.
      {"{\"themeColor\":\"accent2\",\"rgb\":\"1\xC3\xA9\x33\x34\x35\x36\"}", kTheme, "003456"},
      {"{\"themeColor\":\"accent2\",\"rgb\":\"\xF0\x9F\x98\x80\"}", kTheme, "000000"},
      {"{\"themeColor\":\"accent2\",\"rgb\":\"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\"}",
       kTheme, "000000"},
      {"{\"rgb\":\"#\xC3\xA9z\"}", nullptr, "\xC3\xA9Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolved(c.fill, c.theme), c.expected) << c.fill;
}

// Each level must be an object to be read, so a fill given directly as a colour text counts as no
// fill.
TEST(CellShading, NoFillGivesNothing) {
  for (const char* formatting : {"null", "{}", R"({"shading":1})", R"({"shading":{}})", R"({"shading":{"fill":"FF0000"}})"}) {
    EXPECT_FALSE(resolve_cell_fill(parsed(formatting), nullptr)) << formatting;
  }
}

TEST(CellShading, ModifierFractions) {
  struct Case {
    const char* text;
    double expected;
  };
  // The text is read as hex, divided by 255 and capped at 1, so "100" (256) gives 1.0. Reading
  // stops at the first character that is no digit: "7fzz" is 127, while "zz" and "" have no digits
  // and give 1.0, which leaves a colour unchanged. The long texts check that length alone neither
  // spoils a small value nor overflows a large one.
  const Case cases[] = {{"99", 0.6},          {"BF", 191 / 255.0}, {"80", 128 / 255.0}, {"0FF", 1.0},
                        {"FF", 1.0},          {"zz", 1.0},         {"100", 1.0},        {"", 1.0},
                        {"7fzz", 127 / 255.0}, {"00000000000000000000000000000080", 128 / 255.0},
                        {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 1.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(parse_modifier_fraction(c.text), c.expected) << c.text;
  EXPECT_EQ(tint_rgb(0x000000, 0.5), 0x808080u);  // 127.5 rounds away from zero
  // Here too each channel is 127.5 and must round up to 128, or 80; cutting off the fraction would
  // give 7F.
  EXPECT_EQ(shade_rgb(0xFFFFFF, 0.5), 0x808080u);
}

}  // namespace
}  // namespace qmd::seeding::cell_shading_test
