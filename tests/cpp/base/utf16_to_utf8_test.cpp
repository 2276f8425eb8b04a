// Reading stored UTF-16 units back as UTF-8: every length of sequence at its bounds, pairs kept
// whole, lone halves (at either end, or before a unit that is not their partner) as U+FFFD, and
// the bytes appended after what the text held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf16.hpp"

namespace qmd::utf16_to_utf8_test {
namespace {

TEST(Utf16ToUtf8, EverySequenceLengthAndLoneHalves) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::vector<char16_t> units;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{u'a', 0x7F}, "a\x7F"},
      {{0x80, 0x7FF}, "\xC2\x80\xDF\xBF"},
      {{0x800, 0xFFFF}, "\xE0\xA0\x80\xEF\xBF\xBF"},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {{0xDBFF, 0xDFFF, u'z'}, "\xF4\x8F\xBF\xBFz"},
      {{0xD83D}, fffd},
      {{0xDE00, 0xD83D}, fffd + fffd},
      {{0xD83D, u'a', 0xDE00}, fffd + "a" + fffd},
      {{0xD83D, 0xD83D, 0xDE00}, fffd + "\xF0\x9F\x98\x80"},
      // ASCII goes four units at a time: what is not ASCII, at every place in a quad or across
      // two, still decodes alone.
      {{u'a', u'b', u'c', u'd', u'e'}, "abcde"},
      {{u'a', u'b', u'c', 0x100, u'd', u'e', u'f', u'g', u'h'}, "abc\xC4\x80" "defgh"},
      {{0xE9, u'a', u'b', u'c', u'd', u'e', u'f', u'g', 0x80}, "\xC3\xA9" "abcdefg\xC2\x80"},
      {{u'a', u'b', u'c', 0xD83D, 0xDE00, u'x', u'y', u'z', u'w'}, "abc\xF0\x9F\x98\x80xyzw"},
      {{u'a', u'b', u'c', u'd', 0xDE00, u'e', u'f', u'g', 0xD83D}, "abcd" + fffd + "efg" + fffd},
  };
  for (const Case& c : cases) {
    std::string out = "kept";
    append_utf8(out, c.units.data(), c.units.size());
    EXPECT_EQ(out, "kept" + c.expected) << "case of " << c.units.size() << " units, expected " << c.expected;
    // The UTF-16 count of what was written is the units read, a lone half counting one.
    EXPECT_EQ(utf16_length(out) - 4, c.units.size());
  }
}

}  // namespace
}  // namespace qmd::utf16_to_utf8_test
