// Bidirectional levels in MB/s of UTF-8 text, ours beside ICU's ubidi_setPara and
// ubidi_getLevels on the same text in the same run (ICU reads UTF-16, converted before the
// clock starts, and applies the line rule too: the figure compares throughput only). Two texts
// at 1, 2 and 4 MB: paragraphs of mixed-direction prose (Latin, Hebrew and Arabic words, both
// kinds of digits, brackets, punctuation), and one paragraph of nested isolates, brackets and
// overrides (also at 8 and 16 MB). Linear cost keeps each row's MB/s flat as the size doubles.
#include <unicode/ubidi.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "best_time.hpp"
#include "text/bidi.hpp"

namespace {

std::string mixed_paragraphs(size_t bytes) {
  static const char* const words[] = {
      "the", "quick", "layout", "engine", "\u05E9\u05DC\u05D5\u05DD", "\u05E2\u05D5\u05DC\u05DD",
      "\u0645\u0631\u062D\u0628\u0627", "\u0627\u0644\u0639\u0627\u0644\u0645", "2026", "3.14",
      "\u0661\u0662\u0663", "(\u05D0\u05D1\u05D2)", "[note]", "\u00AB\u0643\u062A\u0627\u0628\u00BB",
      "$100", "-5%", "a/b", "e.g.,", "\u05E1\u05E4\u05E8.", "word"};
  std::mt19937 rng(76);
  std::string text;
  while (text.size() < bytes) {
    const size_t words_in_paragraph = 20 + rng() % 200;
    for (size_t i = 0; i < words_in_paragraph; ++i) {
      text += words[rng() % std::size(words)];
      text += (rng() % 9 == 0) ? "\t" : " ";
    }
    text += "\u2029";
  }
  return text;
}

// Climbs 100 levels of isolates, overrides and embeddings, each with an open bracket and
// mixed letters, and comes back down closing them, again and again in one paragraph.
std::string nested_paragraph(size_t bytes) {
  static const char* const openers[] = {"\u2067", "\u2066", "\u2068", "\u202E", "\u202D", "\u202B", "\u202A"};
  static const char* const closers[] = {"\u2069", "\u2069", "\u2069", "\u202C", "\u202C", "\u202C", "\u202C"};
  std::string text;
  std::vector<size_t> open;
  std::mt19937 rng(2026);
  while (text.size() < bytes) {
    for (int depth = 0; depth < 100; ++depth) {
      const size_t kind = rng() % std::size(openers);
      open.push_back(kind);
      text += openers[kind];
      text += (depth & 1) ? "a(\u05D0 1 " : "\u0628[b 2 ";
    }
    for (int depth = 0; depth < 100; ++depth) {
      text += (depth & 1) ? " \u05D1)" : " c]";
      text += closers[open.back()];
      open.pop_back();
    }
  }
  return text;
}

std::u16string utf16_of(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const qmd::Utf8Char c = qmd::decode_utf8_char(std::string_view(text).substr(i));
    const char32_t cp = c.code_point;
    i += c.length;
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Each timed round covers the same volume (calls repeat over smaller texts), so that every row
// meets the machine's noise alike.
constexpr size_t round_bytes = size_t{8} << 20;

void row(const char* name, const std::string& text) {
  const size_t calls = (round_bytes + text.size() - 1) / text.size();
  size_t runs = 0;
  const double ours = best_seconds(5, [&] {
    for (size_t call = 0; call < calls; ++call) {
      runs = 0;
      for (const qmd::text::ParagraphLevels& p :
           qmd::text::bidi_paragraph(text, qmd::text::BaseDirection::right_to_left))
        runs += p.runs.size();
    }
  });
  const std::u16string utf16 = utf16_of(text);
  UBiDi* bidi = ubidi_open();
  int sum = 0;
  const double icu = best_seconds(5, [&] {
    for (size_t call = 0; call < calls; ++call) {
      UErrorCode status = U_ZERO_ERROR;
      ubidi_setPara(bidi, reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()), 1,
                    nullptr, &status);
      const UBiDiLevel* levels = ubidi_getLevels(bidi, &status);
      sum += U_SUCCESS(status) ? levels[utf16.size() / 2] : -1;
    }
  });
  ubidi_close(bidi);
  const double mb = static_cast<double>(text.size()) / 1e6;
  const double volume = mb * static_cast<double>(calls);
  std::printf("  %-8s %6.1f MB %10.1f %10.1f %8.2f   (%zu runs)\n", name, mb, volume / ours, volume / icu, icu / ours,
              runs);
  if (sum < 0) std::printf("  ICU failed\n");
}

}  // namespace

int main() {
  std::printf("bidi_levels: MB/s of UTF-8 text, ours beside ICU's ubidi (setPara + getLevels)\n");
  std::printf("  %-8s %9s %10s %10s %8s\n", "text", "size", "ours", "ICU", "ratio");
  for (const size_t mb : {1, 2, 4}) row("mixed", mixed_paragraphs(mb << 20));
  // 8 and 16 MB show where the cost settles once the working memory has left the caches.
  for (const size_t mb : {1, 2, 4, 8, 16}) row("nested", nested_paragraph(mb << 20));
  return 0;
}
