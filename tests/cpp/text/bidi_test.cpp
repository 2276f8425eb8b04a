#include "text/bidi.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/bidi_oracle.hpp"

namespace qmd::text::bidi_test {
namespace {

using D = BaseDirection;
constexpr D ltr = D::left_to_right;
constexpr D rtl = D::right_to_left;

struct Run {
  size_t start, end;
  int level;
  bool operator==(const Run&) const = default;
};
struct Paragraph {
  size_t start, end;
  int level;
  std::vector<Run> runs;
  bool operator==(const Paragraph&) const = default;
};

std::vector<Paragraph> levels_of(std::string_view text, D direction) {
  std::vector<Paragraph> out;
  for (const ParagraphLevels& p : bidi_paragraph(text, direction)) {
    Paragraph& q = out.emplace_back(Paragraph{p.start, p.end, p.level, {}});
    for (const LevelRun& r : p.runs) q.runs.push_back({r.start, r.end, r.level});
  }
  return out;
}

std::string describe(const std::vector<Paragraph>& paragraphs) {
  std::string out;
  for (const Paragraph& p : paragraphs) {
    out += "[" + std::to_string(p.start) + "," + std::to_string(p.end) + ") level " + std::to_string(p.level) + ":";
    for (const Run& r : p.runs)
      out += " [" + std::to_string(r.start) + "," + std::to_string(r.end) + ")=" + std::to_string(r.level);
    out += "\n";
  }
  return out;
}

const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD";  // four letters, eight bytes
const std::string arabic = "\u0639\u062F\u062F";        // three letters, six bytes
const std::string arabic_digits = "\u0661\u0662\u0663"; // six bytes

struct Case {
  const char* name;
  std::string text;
  D direction;
  std::vector<Paragraph> expected;
};

TEST(BidiParagraph, ResolvesTheLevelsOfEachParagraph) {
  const std::vector<Case> cases = {
      {"Latin with a left-to-right base", "plain text", ltr, {{0, 10, 0, {{0, 10, 0}}}}},
      {"Latin with a right-to-left base", "abc", rtl, {{0, 3, 1, {{0, 3, 2}}}}},
      {"a trailing space keeps its level", "abc ", rtl, {{0, 4, 1, {{0, 3, 2}, {3, 4, 1}}}}},
      {"Hebrew, a space and Latin", hebrew + " abc", ltr, {{0, 12, 0, {{0, 8, 1}, {8, 12, 0}}}}},
      {"Arabic-script digits in Arabic", arabic + " " + arabic_digits + " " + arabic, rtl,
       {{0, 20, 1, {{0, 7, 1}, {7, 13, 2}, {13, 20, 1}}}}},
      {"U+2029 ends a paragraph and stays with it", "a\u2029b", ltr,
       {{0, 4, 0, {{0, 4, 0}}}, {4, 5, 0, {{4, 5, 0}}}}},
      // The line rule would give the space and the tab the paragraph's level 0.
      {"white space and tabs inside right-to-left text", hebrew + " \t" + hebrew, ltr,
       {{0, 18, 0, {{0, 18, 1}}}}},
      {"a separator at the end makes no empty paragraph", "a\n", ltr, {{0, 2, 0, {{0, 2, 0}}}}},
      {"CR LF is two paragraphs", "a\r\nb", ltr,
       {{0, 2, 0, {{0, 2, 0}}}, {2, 3, 0, {{2, 3, 0}}}, {3, 4, 0, {{3, 4, 0}}}}},
      {"each paragraph takes the forced base", hebrew + "\nabc", rtl,
       {{0, 9, 1, {{0, 9, 1}}}, {9, 12, 1, {{9, 12, 2}}}}},
      // An LRE first takes the paragraph's level; a ZWJ follows the Hebrew letter before it.
      {"removed characters follow the one before them", "\u202Aab\u202C" + hebrew + "\u200Dc", rtl,
       {{0, 20, 1, {{0, 3, 1}, {3, 8, 2}, {8, 19, 1}, {19, 20, 2}}}}},
      // The space sits between R and a number, which counts as R.
      {"European digits after Hebrew rise two levels", hebrew + " 12", ltr,
       {{0, 11, 0, {{0, 9, 1}, {9, 11, 2}}}}},
      // The pair encloses only R and follows R, so its closing bracket is R; unpaired, it
      // would sit between R and the paragraph's end and take L.
      {"a bracket pair follows what it encloses", hebrew + "(" + hebrew + ")", ltr, {{0, 18, 0, {{0, 18, 1}}}}},
      {"U+2329 pairs with U+3009", hebrew + "\u2329" + hebrew + "\u3009", ltr, {{0, 22, 0, {{0, 22, 1}}}}},
      {"U+3008 pairs with U+232A", hebrew + "\u3008" + hebrew + "\u232A", ltr, {{0, 22, 0, {{0, 22, 1}}}}},
      {"mismatched brackets do not pair", hebrew + "(" + hebrew + "]", ltr, {{0, 18, 0, {{0, 17, 1}, {17, 18, 0}}}}},
      {"an isolate's content does not reach outside it", "a\u2067" + hebrew + "\u2069b", rtl,
       {{0, 16, 1, {{0, 4, 2}, {4, 12, 3}, {12, 16, 2}}}}},
      {"a first-strong isolate takes its content's direction", "a\u2068" + hebrew + "\u2069", ltr,
       {{0, 15, 0, {{0, 4, 0}, {4, 12, 1}, {12, 15, 0}}}}},
      // Bytes that are not UTF-8 count as one neutral character each.
      {"bytes that are not UTF-8", std::string("\xFF\xC3", 2) + hebrew, rtl, {{0, 10, 1, {{0, 10, 1}}}}},
      {"an empty text", "", ltr, {}},
  };
  for (const Case& c : cases) {
    const std::vector<Paragraph> got = levels_of(c.text, c.direction);
    EXPECT_EQ(got, c.expected) << c.name << "\n got:\n" << describe(got) << " expected:\n" << describe(c.expected);
  }
}

// Past the deepest level, embeddings and isolates stop nesting: the levels end at 125 and
// 126, never beyond.
TEST(BidiParagraph, StopsNestingAtTheDeepestLevel) {
  struct Deep {
    const char* name;
    std::string opener;
    std::string content;
    int innermost;
  };
  const std::vector<Deep> cases = {
      {"overrides", "\u202E", "a", 125},          // RLO levels 1, 3, ... 125; 'a' forced R
      {"embeddings", "\u202A", hebrew, 125},      // LRE levels 2, 4, ... 124; R rises to 125
      {"right-to-left isolates", "\u2067", "1", 126},  // RLI up to 125; EN rises to 126
      {"left-to-right isolates", "\u2066", hebrew, 125},
  };
  for (const Deep& d : cases) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += d.opener;
    text += d.content;
    const std::vector<ParagraphLevels> p = bidi_paragraph(text, ltr);
    ASSERT_EQ(p.size(), 1u) << d.name;
    EXPECT_EQ(p[0].runs.back().level, d.innermost) << d.name;
    EXPECT_EQ(p[0].runs.back().end, text.size()) << d.name;
    EXPECT_EQ(oracle::check_runs(text, p, ltr), "") << d.name;
  }
}

// Only 63 opening brackets are tracked at once: an opener past them, and what it would pair
// with, is left to the neutral rules, while the pairs found before it still hold.
TEST(BidiParagraph, TracksAtMost63OpenBrackets) {
  for (const int open : {63, 64}) {
    std::string text = hebrew + "(" + hebrew + ")";
    for (int i = 0; i < open; ++i) text += "[";
    text += hebrew + "]";
    const std::vector<uint8_t> levels = oracle::character_levels(text, bidi_paragraph(text, ltr));
    EXPECT_EQ(levels[9], 1) << open << ": the first pair's closing bracket";
    // The last ']' pairs with the innermost '[' only while every '[' is on the stack.
    EXPECT_EQ(levels.back(), open == 63 ? 1 : 0) << open;
  }
}

// Our levels with the line rule applied agree with ICU's on texts of every kind of character
// the algorithm treats specially (the fuzz target does the same with its own inputs).
TEST(BidiParagraph, AgreesWithIcuAfterTheLineRule) {
  std::mt19937 rng(76);
  int compared = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> bytes(1 + rng() % 40);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    const std::u32string text = oracle::biased_text(bytes);
    const D direction = (round & 1) ? rtl : ltr;
    const std::string utf8 = oracle::utf8_of(text);
    ASSERT_EQ(oracle::check_runs(utf8, bidi_paragraph(utf8, direction), direction), "") << round;
    ASSERT_EQ(oracle::compare_with_icu(text, direction), "") << "round " << round << ": " << oracle::utf8_of(text);
    ++compared;
  }
  EXPECT_EQ(compared, 20000);
}

}  // namespace
}  // namespace qmd::text::bidi_test
