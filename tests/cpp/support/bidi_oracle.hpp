// Checking the bidirectional levels against outside references (Unicode's test files, ICU's
// ubidi): they apply the line rule for trailing white space and derive automatic paragraph levels
// from the text, which the resolver leaves out, so the harness applies both itself. Shared by the
// C++ tests and the fuzz target.
#pragma once

#include <unicode/ubidi.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"
#include "text/bidi.hpp"

namespace qmd::text::oracle {

using C = BidiClass;

// The characters that the explicit rules remove: the references give them no level.
inline bool removed_by_x9(BidiClass c) {
  return c == C::BN || c == C::LRE || c == C::LRO || c == C::RLE || c == C::RLO || c == C::PDF;
}

inline bool decides_direction(BidiClass c) {
  return c == C::L || c == C::R || c == C::AL || c == C::EN || c == C::AN;
}

inline bool is_isolate(BidiClass c) { return c == C::LRI || c == C::RLI || c == C::FSI || c == C::PDI; }

// L1 over one paragraph (one line): separators, and white space and isolate formatting before
// them or at the end, go back to the paragraph's level. Removed characters inside such a
// stretch go with it.
inline void apply_line_rule(std::span<const BidiClass> classes, uint8_t paragraph_level, std::span<uint8_t> levels) {
  bool trailing = true;
  for (size_t i = classes.size(); i-- > 0;) {
    const BidiClass c = classes[i];
    if (c == C::B || c == C::S) {
      levels[i] = paragraph_level;
      trailing = true;
    } else if (c == C::WS || c == C::LRI || c == C::RLI || c == C::FSI || c == C::PDI || removed_by_x9(c)) {
      if (trailing) levels[i] = paragraph_level;
    } else {
      trailing = false;
    }
  }
}

// P2 and P3: the direction of the first strong character outside isolates.
inline BaseDirection first_strong_direction(std::span<const BidiClass> classes) {
  size_t isolates = 0;
  for (const BidiClass c : classes) {
    if (c == C::LRI || c == C::RLI || c == C::FSI) {
      ++isolates;
    } else if (c == C::PDI) {
      if (isolates > 0) --isolates;
    } else if (isolates == 0 && (c == C::L || c == C::R || c == C::AL)) {
      return c == C::L ? BaseDirection::left_to_right : BaseDirection::right_to_left;
    } else if (c == C::B) {
      break;
    }
  }
  return BaseDirection::left_to_right;
}

inline std::string utf8_of(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) append_utf8(out, c);
  return out;
}

// The level of every character of valid UTF-8 `text`, from its paragraphs' runs.
inline std::vector<uint8_t> character_levels(std::string_view text, const std::vector<ParagraphLevels>& paragraphs) {
  std::vector<uint8_t> levels;
  size_t byte = 0;
  for (const ParagraphLevels& p : paragraphs) {
    for (const LevelRun& run : p.runs) {
      while (byte < run.end) {
        levels.push_back(run.level);
        const Utf8Char u = decode_utf8_char(text.substr(byte));
        byte += u.length == 0 ? 1 : u.length;
      }
    }
  }
  return levels;
}

// Our levels of `text` with L1 applied per paragraph, with the classes of its characters.
struct LineLevels {
  std::vector<BidiClass> classes;
  std::vector<uint8_t> levels;
};
inline LineLevels line_levels(std::u32string_view text, BaseDirection direction) {
  const std::string utf8 = utf8_of(text);
  const std::vector<ParagraphLevels> paragraphs = bidi_paragraph(utf8, direction);
  LineLevels out{{}, character_levels(utf8, paragraphs)};
  for (const char32_t c : text) out.classes.push_back(bidi_class(c));
  size_t first = 0;
  for (const ParagraphLevels& p : paragraphs) {
    size_t last = first;
    while (last < text.size() && (last == first || out.classes[last - 1] != C::B)) ++last;
    apply_line_rule(std::span(out.classes).subspan(first, last - first), p.level,
                    std::span(out.levels).subspan(first, last - first));
    first = last;
  }
  return out;
}

// Text for differential checks: each byte picks a character, mostly from those the algorithm
// treats specially (controls, brackets and their canonical equivalents, digits of both kinds,
// Hebrew, Arabic, marks, separators, spaces and tabs); a byte of 0xF0 or more takes the next
// three as any code point.
inline std::u32string biased_text(std::span<const uint8_t> bytes) {
  static constexpr char32_t palette[] = {
      0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0x2069, 0x202C,
      '(', ')', '[', ']', '{', '}', 0x2329, 0x232A, 0x3008, 0x3009, 0x27E8, 0x27E9, 0xFF08, 0xFF09,
      '0', '5', '9', 0x0660, 0x0665, 0x06F0, 0x06F5, 0x0600, 0x066B,
      0x05D0, 0x05D1, 0x05E9, 0x0627, 0x0628, 0x0644, 0x061C, 0x200F, 0x200E,
      0x0300, 0x05B0, 0x064B, 0x200D, 0x200B,
      ' ', ' ', '\t', 0x00A0, 0x2029, '\n', '\r', 0x001F, 0x000B,
      ',', '.', ':', '/', '+', '-', '$', '%', '#', 0x00B0,
      'a', 'z', 'Q', '!', '"', '&', 0x00C9,
  };
  std::u32string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] < 0xF0 || i + 3 >= bytes.size()) {
      out.push_back(palette[bytes[i] % std::size(palette)]);
      continue;
    }
    char32_t c = ((char32_t{bytes[i + 1]} << 16) | (char32_t{bytes[i + 2]} << 8) | bytes[i + 3]) % 0x110000;
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    out.push_back(c);
    i += 3;
  }
  return out;
}

// The first broken promise of `paragraphs` as the levels of `text`, or empty: paragraphs and
// runs cover every byte once in order, on character boundaries, each paragraph ending after a
// separator or at the end, neighbouring runs differing, no level above 126.
inline std::string check_runs(std::string_view text, const std::vector<ParagraphLevels>& paragraphs,
                              BaseDirection direction) {
  const uint8_t base = direction == BaseDirection::right_to_left ? 1 : 0;
  if (text.empty() != paragraphs.empty()) return "an empty text and no paragraphs go together";
  size_t byte = 0;
  for (const ParagraphLevels& p : paragraphs) {
    if (p.start != byte || p.end <= p.start || p.level != base || p.runs.empty()) return "paragraph bounds or level";
    for (size_t r = 0; r < p.runs.size(); ++r) {
      const LevelRun& run = p.runs[r];
      if (run.start != byte || run.end <= run.start || run.end > p.end) return "runs leave a gap or overlap";
      if (run.level > 126) return "level above 126";
      if (r > 0 && p.runs[r - 1].level == run.level) return "neighbouring runs share a level";
      byte = run.end;
    }
    if (byte != p.end) return "runs end before their paragraph";
    if (p.end < text.size()) {
      // The paragraph's last character must be a separator.
      size_t last = p.end - 1;
      while (last > p.start && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
      const Utf8Char u = decode_utf8_char(text.substr(last, p.end - last));
      if (u.length != p.end - last || bidi_class(u.code_point) != C::B) return "a paragraph ends without a separator";
    }
  }
  if (byte != text.size()) return "paragraphs end before the text";
  // Character boundaries: checked on paragraph and run starts, in one pass over the text.
  size_t i = 0;
  for (const ParagraphLevels& p : paragraphs) {
    for (const LevelRun& run : p.runs) {
      while (i < run.start) {
        const Utf8Char u = decode_utf8_char(text.substr(i));
        i += u.length == 0 ? 1 : u.length;
      }
      if (i != run.start) return "a run starts inside a character";
    }
  }
  return {};
}

// ICU's levels, one per code point of `text`, with the paragraph level forced. When every
// character resolves to one direction ICU gives them all the paragraph's level instead of the
// algorithm's: `mixed` says whether the levels are the algorithm's.
struct IcuLevels {
  std::vector<uint8_t> levels;
  bool mixed = false;
};
inline IcuLevels icu_levels(std::u32string_view text, BaseDirection direction) {
  std::u16string utf16;
  std::vector<size_t> unit_of;
  for (const char32_t c : text) {
    unit_of.push_back(utf16.size());
    if (c >= 0x10000) {
      utf16.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      utf16.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      utf16.push_back(static_cast<char16_t>(c));
    }
  }
  IcuLevels out;
  if (text.empty()) return out;
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_open();
  ubidi_setPara(bidi, reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                direction == BaseDirection::right_to_left ? 1 : 0, nullptr, &status);
  const UBiDiLevel* levels = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
  if (U_SUCCESS(status) && levels) {
    for (const size_t unit : unit_of) out.levels.push_back(levels[unit]);
    out.mixed = ubidi_getDirection(bidi) == UBIDI_MIXED;
  }
  ubidi_close(bidi);
  return out;
}

// Whether a paragraph shows a pattern on which ICU 72 departs from Unicode's own test data
// (BidiCharacterTest.txt fails there too): more opening brackets than the 63 the algorithm
// tracks (ICU tracks them all); a mark after a bracket (ICU leaves it out of the bracket's
// direction); an isolate control after an override (ICU applies no override to isolate
// controls); an angle bracket U+2329 or U+3008 and two closing ones (ICU tracks such an opener
// twice, once per equivalent closer, and forgets only one).
inline bool icu_deviates(std::u32string_view paragraph, std::span<const BidiClass> classes) {
  size_t openers = 0, angle_openers = 0, angle_closers = 0;
  bool bracket_before = false, override_seen = false;
  for (size_t i = 0; i < paragraph.size(); ++i) {
    const BidiClass c = classes[i];
    if (c == C::NSM && bracket_before) return true;
    if (c == C::LRO || c == C::RLO) override_seen = true;
    if (is_isolate(c) && override_seen) return true;
    if (c == C::BN) continue;  // invisible to what it sits between
    BidiBracket bracket;
    const bool is_bracket = c == C::ON && bidi_bracket(paragraph[i], bracket);
    if (is_bracket && bracket.opening && ++openers > 63) return true;
    if (is_bracket && bracket.closing == 0x3009) ++(bracket.opening ? angle_openers : angle_closers);
    if (!removed_by_x9(c) || is_bracket) bracket_before = is_bracket;
  }
  return angle_openers > 0 && angle_closers > 1;
}

// Where our levels, with L1, differ from ICU's on a character the explicit rules keep; empty
// when they agree. Where ICU finds one direction only, the letters and numbers must all have
// its parity: that finding comes from the classes present, so marks, neutrals and isolate
// controls that resolve otherwise escape it.
// Paragraphs on which ICU departs from the algorithm are not compared.
inline std::string compare_with_icu(std::u32string_view text, BaseDirection direction) {
  const LineLevels ours = line_levels(text, direction);
  const IcuLevels theirs = icu_levels(text, direction);
  if (theirs.levels.size() != text.size()) return "ICU gave no levels";
  for (size_t i = 0, first = 0; i < text.size(); ++i) {
    if (ours.classes[i] != C::B && i + 1 < text.size()) continue;
    const size_t count = i + 1 - first;
    if (!icu_deviates(text.substr(first, count), std::span(ours.classes).subspan(first, count))) {
      for (size_t k = first; k <= i; ++k) {
        if (removed_by_x9(ours.classes[k]) || (!theirs.mixed && !decides_direction(ours.classes[k]))) continue;
        const int a = ours.levels[k], b = theirs.levels[k];
        if (theirs.mixed ? a == b : (a & 1) == (b & 1)) continue;
        return "character " + std::to_string(k) + ": ours " + std::to_string(a) + ", ICU's " + std::to_string(b) +
               (theirs.mixed ? "" : " (one direction)");
      }
    }
    first = i + 1;
  }
  return {};
}

}  // namespace qmd::text::oracle
