// The text routines of the Markdown renderer: the link check, the escapes, comment-safe text
// and note labels, on the inputs where they are easiest to get wrong.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "markdown/emphasis.hpp"
#include "markdown/markdown_text.hpp"

namespace qmd::markdown::markdown_text_test {
namespace {

struct LinkCase {
  std::string href;
  std::optional<std::string> destination;  // none: refused
};

TEST(SafeLinkTarget, AcceptsWebMailAndInternalTargetsOnly) {
  const LinkCase cases[] = {
      {"https://e.com/a b(c)<d>\\|", "https://e.com/a%20b%28c%29%3Cd%3E%5C%7C"},
      {"HTTP://E.COM", "HTTP://E.COM"},
      {"mailto:a@b.c", "mailto:a@b.c"},
      {"#name", "#name"},
      {"%23x", "%23x"},                      // the check decodes; the destination keeps the href
      {"&#35;x", "&#35;x"},
      {"ht\ttp://x\xc2\xa0y\xe2\x80\xa8", "ht%09tp://x%C2%A0y%E2%80%A8"},
      {"https://x/\xff", "https://x/\xef\xbf\xbd"},  // ill-formed bytes become U+FFFD
      {"javascript:alert(1)", std::nullopt},
      {"JaVaScRiPt:x", std::nullopt},
      {" java\nscript:x", std::nullopt},
      {"javascript&#58;x", std::nullopt},
      {"javascript&#x3A;x", std::nullopt},
      {"javascript&colon;x", std::nullopt},
      {"javascript&COLON;x", std::nullopt},
      {"javascript%3ax", std::nullopt},
      {"jav%2561script:x", std::nullopt},    // decoded twice
      {"&#104;ttps:x", "&#104;ttps:x"},
      {"&#104ttps:x", "&#104ttps:x"},        // the semicolon is optional
      {"&newlinehttps:x", "&newlinehttps:x"},  // the name is dropped with its line feed
      {"&#99999999999999999999999999;https:", std::nullopt},  // saturates to U+FFFD
      {"&#xD800;https:", std::nullopt},
      {"&#x110000;", std::nullopt},
      {"&#0;#x", "&#0;#x"},                  // U+0000 is removed by the next pass
      {"&#x;#y", std::nullopt},              // no digits: the ampersand stays
      {"", std::nullopt},
      {"data:text/html,x", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safe_link_target(c.href), c.destination) << c.href;
  }
}

TEST(SafeLinkTarget, RefusesAnHrefThatKeepsDecodingPastEightPasses) {
  // "%" + "25" * (k - 1) + "23" loses one "25" per pass: k passes change it, one more finds it
  // settled as "#".
  const auto layered = [](int k) {
    std::string s = "%";
    for (int i = 1; i < k; ++i) s += "25";
    return s + "23";
  };
  EXPECT_EQ(safe_link_target(layered(7)), layered(7));
  EXPECT_EQ(safe_link_target(layered(8)), std::nullopt);
}

TEST(SafeLinkTarget, LongHostileReferencesStayLinear) {
  const std::string digits(1 << 20, '9');
  EXPECT_FALSE(safe_link_target("&#" + digits + ";"));
  std::string amps;
  for (int i = 0; i < 100000; ++i) amps += "&newlin";
  EXPECT_FALSE(safe_link_target(amps));
}

TEST(MarkdownEscapes, EscapeEachSpecialCharacterOnce) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"*<>[\\]_`|~", "\\*\\<\\>\\[\\\\\\]\\_\\`\\|\\~"},
      {"&a &1 &# & &", "\\&a \\&1 \\&# & &"},
      // What follows an ampersand decides, wherever it stands: another ampersand, a character
      // beyond ASCII, a lone lead byte before it, the text's end.
      {"&&a&", "&\\&a&"},
      {"\xc3&a \xc3\xa9&#1 &\xc3\xa9", "\xef\xbf\xbd\\&a \xc3\xa9\\&#1 &\xc3\xa9"},
      {"a\nb\rc\xe2\x80\xa8" "d\xe2\x80\xa9", "a b c d "},
      {"wow!", "wow\\!"},
      {"!!", "!\\!"},
      {"bad\xc3(", "bad\xef\xbf\xbd("},
      // Two-byte characters copy as they are, beside the escapes and ill-formed bytes, which
      // still become U+FFFD: an overlong lead, a lead before ASCII or at the end.
      {"\xc3\xa9*\xdf\xbf_\xc2\x85", "\xc3\xa9\\*\xdf\xbf\\_\xc2\x85"},
      {"\xc0\xaf\xc1\xbf", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xc3" "a\xc3\xa9\xc3", "\xef\xbf\xbd" "a\xc3\xa9\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_markdown_escaped(out, c.text);
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

// Each character that is escaped or rewritten, wherever it stands in a longer text (the plain
// bytes are looked at many at a time), is written as it is alone.
TEST(MarkdownEscapes, EachSpecialCharacterIsFoundWhereverItStands) {
  const std::string specials[] = {"*", "<", ">", "[", "\\", "]", "_", "`", "|", "~", "&", "\n", "\r", "^", "{",
                                  "\x7f", "\x01", "\xc3\xa9", "\xc2\xa0", "\xe2\x80\xa8", "\xe4\xb8\xad", "\xc3"};
  for (const std::string& special : specials) {
    std::string alone;
    append_markdown_escaped(alone, special + "a", false);
    for (size_t before = 0; before <= 40; ++before) {
      const std::string text = std::string(before, 'a') + special + std::string(41 - before, 'a');
      std::string out;
      append_markdown_escaped(out, text);
      ASSERT_EQ(out, std::string(before, 'a') + alone + std::string(40 - before, 'a')) << special << " at " << before;
    }
  }
}

// Texts of letters, two-byte letters, wide white space, escaped characters and ill-formed bytes
// mixed at every distance from each other and from the ends of the blocks the plain bytes are
// looked at in: escaped whole, each reads as its characters escaped one by one, and the escape
// counts the same wide white space as wide_white_space_surplus.
TEST(MarkdownEscapes, MixedTextsEscapeAsTheirCharactersDo) {
  const std::string pieces[] = {"a", " ", "\xc3\xa9", "\xdf\xbf", "\xc2\xa0", "\xc2\x85", "\xc2\xa9", "*", "_", "\x01",
                                "\xc3", "\xe4\xb8\xad", "\xe2\x80\x83", "\n", "|", "~"};
  constexpr size_t kPieces = std::size(pieces);
  uint32_t seed = 12345;
  for (int round = 0; round < 4000; ++round) {
    std::string text, expected;
    const size_t length = 1 + round % 70;
    for (size_t k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      // Mostly letters, as text is, so that long plain runs meet the others.
      const size_t pick = (seed >> 16) % (kPieces * 2);
      const std::string& piece = pick < kPieces ? pieces[pick] : (pick % 3 == 0 ? pieces[2] : pieces[0]);
      text += piece;
      append_markdown_escaped(expected, piece, false);
    }
    std::string out;
    size_t surplus = 0;
    append_markdown_escaped_counting(out, text, true, surplus);
    ASSERT_EQ(out, expected) << text;
    ASSERT_EQ(surplus, wide_white_space_surplus(text)) << text;
  }
}

// Every white space character past ASCII, wherever it stands, takes its bytes less one beyond
// the one it counts as; the characters that share its first bytes take nothing.
TEST(WhiteSpace, WideWhiteSpaceSurplusCountsEachWhiteSpaceCharacterPastAscii) {
  std::vector<std::string> spaces;
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    if (!is_white_space(c)) continue;
    std::string bytes;
    for (size_t n = c < 0x800 ? 2 : 3, k = 0; k < n; ++k) {
      const unsigned shift = static_cast<unsigned>(6 * (n - 1 - k));
      const auto lead = static_cast<unsigned char>(n == 2 ? 0xC0 : 0xE0);
      bytes.push_back(static_cast<char>(k == 0 ? lead | (c >> shift) : 0x80 | ((c >> shift) & 0x3F)));
    }
    spaces.push_back(bytes);
  }
  ASSERT_EQ(spaces.size(), 19u);
  for (const std::string& space : spaces) {
    for (const size_t before : {0, 1, 14, 15, 16, 17, 30}) {
      for (const size_t after : {0, 1, 20}) {
        const std::string text = std::string(before, 'x') + space + std::string(after, 'x');
        EXPECT_EQ(wide_white_space_surplus(text), space.size() - 1) << before << " " << after;
        EXPECT_EQ(wide_white_space_surplus(text + text), 2 * (space.size() - 1)) << before << " " << after;
      }
    }
  }
  for (const char* other : {"\xc2\x84", "\xc2\xa1", "\xe2\x80\x8b", "\xe2\x80\xa7", "\xe2\x81\xa0",
                            "\xe3\x80\x81", "\xe1\x9a\x81", "\xc2", "\xe2\x80", "\xe3\x80", "\xc3\xa9"}) {
    EXPECT_EQ(wide_white_space_surplus(std::string(15, 'x') + other), 0u) << other;
    EXPECT_EQ(wide_white_space_surplus(other), 0u) << other;
  }
}

TEST(HtmlEscapes, TextAndAttributeDifferInTheQuotesOnly) {
  std::string text, attribute;
  append_html_escaped(text, "<a href=\"x\">'&'\n");
  append_html_attribute_escaped(attribute, "<a href=\"x\">'&'\n");
  EXPECT_EQ(text, "&lt;a href=\"x\"&gt;'&amp;' ");
  EXPECT_EQ(attribute, "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39; ");
}

TEST(CommentSafeText, NoTwoHyphensStayAdjacent) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"--", "- -"}, {"---", "- - -"}, {"a-->", "a- -&gt;"}, {"<&", "&lt;&amp;"}, {"-a-", "-a-"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_comment_safe(out, c.text);
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(NoteLabel, KeepsLettersAndDigitsOfAnyScript) {
  struct Case {
    std::string id, expected;
  };
  const Case cases[] = {
      {"12", "12"},
      {"a b_c", "a-b-c"},
      {"\xc3\xa9\xe4\xb8\xad", "\xc3\xa9\xe4\xb8\xad"},  // e acute, a CJK letter
      {"\xd9\xa3\xe2\x85\xa2\xc2\xbd", "\xd9\xa3\xe2\x85\xa2\xc2\xbd"},  // Nd, Nl, No
      {"\xe2\x80\x94\xff", "--"},  // a dash and an ill-formed byte
  };
  for (const auto& c : cases) {
    std::string out;
    append_note_label(out, c.id);
    EXPECT_EQ(out, c.expected) << c.id;
  }
}

TEST(ProtectedLineStarts, BlockSyntaxGetsABackslashAndCodeIndentACharacterReference) {
  struct Case {
    std::string text, expected;
    bool strip = false;
  };
  const Case cases[] = {
      {"# a\\\n- b\\\n1. c\\\n1234567890. d\\\n2020.\\\n    e\\\n   f",
       "\\# a\\\n\\- b\\\n1\\. c\\\n1234567890. d\\\n2020.\\\n&#32;   e\\\n   f"},
      {"\\\n=", "\\\n\\="},
      {"\tx\\\n \ty\\\n  \t", "&#9;x\\\n&#32;\ty\\\n&#32; \t"},  // a tab reaches the next fourth column
      {"   x", "   x"},
      {"  # x\\\n - y", "  \\# x\\\n \\- y"},  // three columns of blanks still start a block
      {"  x", "x", true},
      {"    x", "x", true},
      {"  # x", "\\# x", true},  // stripped first: after a list marker it would be a heading
      {"12. x", "12\\. x"},
      {"+", "\\+"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_protected_line_starts(out, c.text, c.strip);
    EXPECT_EQ(out, c.expected) << c.text;
    // The same done in place, after text that stays as it is.
    std::string in_place = "<!-- kept -->" + c.text;
    protect_line_starts_in_place(in_place, 13, c.strip);
    EXPECT_EQ(in_place, "<!-- kept -->" + c.expected) << c.text;
  }
}

TEST(WhiteSpace, TrailingWhiteSpaceIsFoundByCharacter) {
  EXPECT_EQ(trailing_white_space_start("ab \t\n\xe3\x80\x80"), 2u);  // ideographic space
  EXPECT_EQ(trailing_white_space_start("a\xc2\xa0"), 1u);
  EXPECT_EQ(trailing_white_space_start("a\xa0"), 2u);  // a stray continuation byte is no space
  EXPECT_EQ(trailing_white_space_start("   "), 0u);
  EXPECT_EQ(leading_white_space("\xe2\x80\x83 x "), 4u);
  // ASCII and wider white space mixed, from either end.
  EXPECT_EQ(leading_white_space("\t\xc2\xa0\r\xe3\x80\x80" "a \xc2\xa0"), 7u);
  EXPECT_EQ(trailing_white_space_start("a \xc2\xa0\t\xe3\x80\x80\n"), 1u);
  EXPECT_EQ(leading_white_space(""), 0u);
  EXPECT_EQ(trailing_white_space_start("\x1f"), 1u);
}

TEST(WhiteSpace, EveryCharacterIsJudgedAsUnicodeJudgesIt) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    ASSERT_EQ(is_white_space(c), static_cast<bool>(u_isUWhiteSpace(static_cast<UChar32>(c)))) << std::hex << static_cast<uint32_t>(c);
  }
}

// Runs of text with their marks, through the emphasis track: the Markdown form where both
// delimiters of a mark flank its text, the HTML element where either would not.
TEST(EmphasisTrack, MarksOpenOnceAndTakeHtmlWhereDelimitersCannotFlank) {
  using structured::BoldMark;
  using structured::FormattingMark;
  using structured::ItalicMark;
  using structured::StrikeMark;
  using Marks = std::vector<FormattingMark>;
  struct Run {
    std::string text;
    Marks marks;
  };
  struct Case {
    std::vector<Run> runs;
    std::string expected;
  };
  const Case cases[] = {
      {{{"b", {BoldMark{}, ItalicMark{}}}, {".", {ItalicMark{}}}}, "***b**.*"},
      {{{"b", {ItalicMark{}, BoldMark{}}}, {".", {ItalicMark{}}}}, "***b***<em>.</em>"},
      {{{"ab", {BoldMark{}}}, {"cd", {BoldMark{}, ItalicMark{}}}, {"ef", {BoldMark{}}}, {"g", {}}}, "**ab*cd*ef**g"},
      {{{"a", {}}, {"(b)", {BoldMark{}}}, {"c", {}}}, "a<strong>(b)</strong>c"},
      // Italic opened again inside a word, while the bold opened with it in "***" is still open.
      {{{"b", {ItalicMark{}, BoldMark{}}}, {"c", {BoldMark{}}}, {"d", {BoldMark{}, ItalicMark{}}}}, "***b*c<em>d</em>**"},
      {{{"x", {StrikeMark{}}}, {"\xe2\x82\xac", {StrikeMark{}, BoldMark{}}}, {"y", {}}},
       "<s>x<strong>\xe2\x82\xac</strong></s>y"},  // a symbol may be read as punctuation or not
      {{{"x", {BoldMark{}, BoldMark{}, structured::HiddenMark{}}}}, "**x**"},
  };
  // Written after text already in the buffer, which the marks neither read nor move (its last
  // character would flank a delimiter otherwise), and alone.
  for (const std::string prefix : {"", "x*"}) {
    for (const Case& c : cases) {
      EmphasisTrack track;
      std::string text = prefix;
      track.clear(text.size());
      for (const Run& run : c.runs) {
        track.change_to(text.size(), run.marks);
        text += run.text;
      }
      track.close_all(text.size());
      track.assemble_in_place(text);
      EXPECT_EQ(text, prefix + c.expected) << c.expected;
    }
  }
}

// A marked text that a space follows has its delimiters settled as it is written when nothing
// is open: the forms must be those the track gives the same text noted and assembled, whatever
// stands before it, whatever its ends are (escaped as the renderer escapes them), and whatever
// marks it has. Where the track must note the marks instead, it says so.
TEST(EmphasisTrack, MarksSettledAloneTakeTheFormsTheTrackGivesThem) {
  using structured::FormattingMark;
  using Marks = std::vector<FormattingMark>;
  const std::string befores[] = {"", "x", "x ", "(", "*", "\xc3\xa9", "\xe2\x82\xac", "1."};
  const std::string cores[] = {"a", "ab", "(b)", "b.", ".b", "*", "a*b", "_x_", "&c", "c&", "1", "\x01", "!",
                               "\xc3\xa9", "a\xe2\x82\xac", "\xff"};
  const Marks mark_lists[] = {{structured::BoldMark{}},
                              {structured::ItalicMark{}},
                              {structured::BoldMark{}, structured::ItalicMark{}},
                              {structured::ItalicMark{}, structured::BoldMark{}},
                              {structured::UnderlineMark{"single"}},
                              {structured::StrikeMark{}, structured::BoldMark{}, structured::SuperscriptMark{}},
                              {structured::HiddenMark{}, structured::BoldMark{}, structured::BoldMark{}},
                              {structured::HiddenMark{}}};
  // What stands before the text in the paragraph: plain text, a word whose mark closed before a
  // space, one whose mark closed right where the text starts unless something stands between,
  // and one whose mark is still open (the last two the track must keep noting).
  enum class Lead { plain, closed_before_space, closed_here, open_mark };
  for (const Lead lead : {Lead::plain, Lead::closed_before_space, Lead::closed_here, Lead::open_mark}) {
    for (const std::string& before : befores) {
      for (const std::string& core : cores) {
        for (const Marks& marks : mark_lists) {
          const auto start = [&](EmphasisTrack& track, std::string& text) {
            text = "#";  // written before the paragraph's text, which the marks never read
            track.clear(text.size());
            if (lead != Lead::plain) {
              track.change_to(text.size(), {structured::ItalicMark{}});
              text += "w";
              if (lead != Lead::open_mark) track.close_all(text.size());
              if (lead == Lead::closed_before_space) text += ' ';
            }
            text += before;
          };
          EmphasisTrack noted;
          std::string expected;
          start(noted, expected);
          noted.change_to(expected.size(), marks);
          append_markdown_escaped(expected, core, false);
          noted.close_all(expected.size());
          expected += ' ';
          noted.close_all(expected.size());
          if (!noted.empty()) noted.assemble_in_place(expected);

          EmphasisTrack alone;
          std::string text;
          start(alone, text);
          EmphasisTrack::Delimiters delimiters;
          const bool settled = alone.settle_alone(text, marks, core.front(), core.back(), delimiters);
          const bool ascii_ends = static_cast<unsigned char>(core.front()) < 0x80 &&
                                  static_cast<unsigned char>(core.back()) < 0x80;
          const bool nothing_open = lead != Lead::open_mark;
          const bool event_here = lead == Lead::closed_here && before.empty();
          EXPECT_EQ(settled, ascii_ends && nothing_open && !event_here) << before << "|" << core;
          if (!settled) continue;
          for (size_t k = 0; k < delimiters.count; ++k) text += delimiters.open[k];
          append_markdown_escaped(text, core, false);
          for (size_t k = 0; k < delimiters.count; ++k) text += delimiters.close[k];
          text += ' ';
          alone.close_all(text.size());
          if (!alone.empty()) alone.assemble_in_place(text);
          EXPECT_EQ(text, expected) << before << "|" << core << "|" << marks.size();
        }
      }
    }
  }
}

}  // namespace
}  // namespace qmd::markdown::markdown_text_test
