// Reading stored UTF-16 units back as UTF-8: every length of sequence at its bounds, pairs kept
// whole, lone halves (at either end, or before a unit that is not their partner) as U+FFFD, and
// the bytes appended after what the text held.
#include <gtest/gtest.h>

#include <cstdint>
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
      // ASCII goes several units at a time: what is not ASCII, at every place in a group or
      // across two, still decodes alone.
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

// ASCII is taken in groups both ways; a character that is not ASCII at every place of a text
// longer than two groups, and a run of ASCII of every length up to it, read as one at a time.
TEST(Utf16ToUtf8, NonAsciiAtEveryPlaceOfLongText) {
  struct Character {
    std::vector<char16_t> units;
    std::string bytes;
  };
  const Character characters[] = {
      {{0xE9}, "\xC3\xA9"},
      {{0x20AC}, "\xE2\x82\xAC"},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {{0x80}, "\xC2\x80"},
  };
  for (size_t length = 0; length <= 40; ++length) {
    for (const Character& c : characters) {
      for (size_t at = 0; at <= length; ++at) {
        std::vector<char16_t> units;
        std::string bytes;
        for (size_t k = 0; k < length; ++k) {
          if (k == at) {
            units.insert(units.end(), c.units.begin(), c.units.end());
            bytes += c.bytes;
          }
          const char ascii = static_cast<char>('!' + (k * 7) % 90);
          units.push_back(static_cast<char16_t>(ascii));
          bytes += ascii;
        }
        if (at == length) {
          units.insert(units.end(), c.units.begin(), c.units.end());
          bytes += c.bytes;
        }
        std::string out = "kept";
        append_utf8(out, units.data(), units.size());
        ASSERT_EQ(out, "kept" + bytes) << length << " units, the character at " << at;
        std::vector<char16_t> back = {u'k'};
        EXPECT_EQ(append_utf16(back, bytes), units.size());
        back.erase(back.begin());
        ASSERT_EQ(back, units) << length << " bytes, the character at " << at;
        const Utf16Measure measure = measure_utf16(bytes);
        EXPECT_EQ(measure.units, units.size());
        EXPECT_TRUE(measure.well_formed);
      }
    }
  }
  // A byte that begins no sequence, past a long ASCII run, is one U+FFFD and makes the text
  // ill-formed.
  std::string ill(37, 'a');
  ill[33] = '\xFF';
  const Utf16Measure measure = measure_utf16(ill);
  EXPECT_EQ(measure.units, 37u);
  EXPECT_FALSE(measure.well_formed);
  std::vector<char16_t> units;
  append_utf16(units, ill);
  ASSERT_EQ(units.size(), 37u);
  EXPECT_EQ(units[33], 0xFFFD);
  EXPECT_EQ(units[34], u'a');
  // A two-byte lead counts one unit with its continuation byte alone: cut short by the end or by
  // another byte, or not a lead at all, each byte is a U+FFFD of its own.
  struct Case {
    std::string text;
    uint64_t units;
    bool well_formed;
  };
  const std::string run(20, 'a');
  for (const Case& c : {Case{"\xC3\xA9", 1, true}, Case{"\xC3", 1, false}, Case{"a\xC3" "a", 3, false},
                        Case{"\xC3\xC3\xA9", 2, false}, Case{"\xC1\xA9", 2, false}, Case{run + "\xC3", 21, false},
                        Case{run + "\xDF\xBF" + run, 41, true}, Case{"\xA9" + run, 21, false}}) {
    const Utf16Measure m = measure_utf16(c.text);
    EXPECT_EQ(m.units, c.units) << c.text.size() << " bytes";
    EXPECT_EQ(m.well_formed, c.well_formed) << c.text.size() << " bytes";
  }
}

}  // namespace
}  // namespace qmd::utf16_to_utf8_test
