// Cutting UTF-8 texts at UTF-16 code units: whole characters kept, a split pair's half inside
// the cut replaced, the ends limited to the text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf16_cut.hpp"

namespace qmd::utf16_cut_test {
namespace {

std::string cut(std::string_view text, uint64_t begin, uint64_t end) {
  std::string out;
  append_utf16_cut(out, text, cut_utf16_units(text, begin, end));
  return out;
}

TEST(Utf16Cut, WholeCharactersAndSplitPairs) {
  // "a" U+00E9 U+1F600 "b": units a=0, é=1, pair=2..3, b=4.
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80"
                           "b";
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    uint64_t begin, end;
    std::string expected;
  };
  const Case cases[] = {
      {0, 5, text},
      {1, 2, "\xC3\xA9"},
      {2, 4, "\xF0\x9F\x98\x80"},
      {3, 5, fffd + "b"},         // begins on the low half
      {0, 3, "a\xC3\xA9" + fffd},  // ends after the high half
      {3, 3, ""},
      {3, 4, fffd},
      {2, 3, fffd},
      {4, 99, "b"},                // the end limited to the text
      {9, 99, ""},                 // the begin too
      {4, 1, ""},                  // an end below the begin
  };
  for (const Case& c : cases) EXPECT_EQ(cut(text, c.begin, c.end), c.expected) << c.begin << ".." << c.end;
  // A byte outside UTF-8 is one unit, kept as it is.
  EXPECT_EQ(cut("x\xFFy", 1, 2), "\xFF");
  EXPECT_EQ(cut("x\xFFy", 2, 3), "y");
}

TEST(Utf16Cut, SeekStopsBeforeAPairItWouldSplit) {
  const std::string text = "\xF0\x9F\x98\x80z";
  EXPECT_EQ(seek_utf16_unit(text, {}, 1).byte, 0u);
  EXPECT_EQ(seek_utf16_unit(text, {}, 2).byte, 4u);
  const Utf16Place end = seek_utf16_unit(text, {}, 50);
  EXPECT_EQ(end.byte, 5u);
  EXPECT_EQ(end.unit, 3u);
  EXPECT_EQ(seek_utf16_unit(text, {4, 2}, 3).byte, 5u);
}

}  // namespace
}  // namespace qmd::utf16_cut_test
