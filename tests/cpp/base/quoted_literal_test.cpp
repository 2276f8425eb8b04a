#include "base/quoted_literal.hpp"

#include <gtest/gtest.h>

namespace qmd::quoted_literal_test {
namespace {

TEST(QuotedText, EscapesWhatWouldNotShowAsItself) {
  const std::pair<std::string, std::string> cases[] = {
      {"bogus", "\"bogus\""},
      {"", "\"\""},
      {" agent", "\" agent\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"it's", "\"it's\""},
      {"a\tb\nc\rd", "\"a\\tb\\nc\\rd\""},
      {std::string("a\0b", 3), "\"a\\0b\""},
      {"\x0c", "\"\\u{c}\""},
      {"\x7f", "\"\\u{7f}\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},                 // é prints as itself
      {"e\xcc\x81", "\"e\\u{301}\""},                      // combining acute: Grapheme_Extend
      {"\xc2\xa0", "\"\\u{a0}\""},                         // no-break space: Zs
      {"\xe2\x80\xa8", "\"\\u{2028}\""},                   // line separator
      {"\xe2\x80\x8b", "\"\\u{200b}\""},                   // zero width space: Cf
      {"\xee\x80\x80", "\"\\u{e000}\""},                   // private use
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},        // emoji prints as itself
      {"\xff", "\"\xef\xbf\xbd\""},                        // undecodable byte
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(quoted_literal(in), want) << in;
}

}  // namespace
}  // namespace qmd::quoted_literal_test
