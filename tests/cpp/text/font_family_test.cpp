#include "text/font_family.hpp"

#include <gtest/gtest.h>

namespace qmd::text::font_family_test {
namespace {

TEST(FontFamily, TrimmedOfUnicodeWhiteSpace) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  Serif Test ", "Serif Test"},
      {"\u3000\u00A0Body\tText\u2029\n", "Body\tText"},
      {"   ", ""},
      {"", ""},
      {"\u200BSans", "\u200BSans"},  // a zero-width space is not White_Space
  };
  for (const auto& [family, trimmed] : cases) EXPECT_EQ(trim_font_family(family), trimmed) << family;
}

TEST(FontFamily, ChainKeyLowersByTheFullMapping) {
  EXPECT_EQ(font_chain_key("Serif Test", false, false), "serif test|false|false");
  EXPECT_EQ(font_chain_key("Body Text", true, false), "body text|true|false");
  EXPECT_EQ(font_chain_key("X", false, true), "x|false|true");
  EXPECT_EQ(font_chain_key("ΟΔΟΣ", true, true), "οδος|true|true");  // final sigma
  EXPECT_EQ(font_chain_key("İ", false, false), "i\u0307|false|false");
  // ASCII families are lowered without ICU: the same bytes as the mapping gives them, which a
  // family with one character past ASCII still takes.
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
  EXPECT_EQ(font_chain_key(ascii, false, false),
            font_chain_key(ascii + "\u00E9", false, false).replace(ascii.size(), 2, ""));
}

TEST(FontFamily, FullUpperCaseMayLengthenTheText) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"straße", "STRASSE"},
      {"ﬁx", "FIX"},            // the ligature's mapping is two letters
      {"ŉ", "\u02BCN"},
      {"οδός", "ΟΔΌΣ"},         // root locale: accents kept
      {"i", "I"},               // no Turkish dotted capital
      {"a\xFF" "b", "A\uFFFDB"},  // a byte that is not UTF-8
      {"", ""},
  };
  for (const auto& [text, upper] : cases) EXPECT_EQ(full_upper_case(text), upper) << text;
}

TEST(FontFamily, FullUpperCaseLengthCountsCharacters) {
  const std::pair<std::string_view, size_t> cases[] = {
      {"straße", 7}, {"ß", 2}, {"ΐ", 3}, {"abc", 3}, {"אב", 2}, {"😀", 1}, {"", 0},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(full_upper_case_length(text), length) << text;
}

}  // namespace
}  // namespace qmd::text::font_family_test
