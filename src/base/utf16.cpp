#include "base/utf16.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/utf8.hpp"

namespace qmd {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i` and advances `i`; a byte that does not begin a
// well-formed sequence (overlong, surrogate, above U+10FFFF, cut short) gives
// U+FFFD and advances by that one byte.
char32_t next_code_point_or_replacement(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  size_t n = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, cp = b0 & 0x1Fu, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, cp = b0 & 0x0Fu, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, cp = b0 & 0x07u, min = 0x10000;
  }
  if (n == 0 || i + n > s.size()) {
    ++i;
    return kReplacement;
  }
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += n;
  return cp;
}

// The ASCII bytes from `i` on, counted sixteen (or eight) at a time where the text allows.
[[gnu::always_inline]] inline size_t ascii_run(std::string_view s, size_t i) {
  size_t n = 0;
#if defined(__SSE2__)
  while (i + n + 16 <= s.size()) {
    const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i + n)));
    if (high != 0) return n + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
    n += 16;
  }
  // The last bytes, fewer than sixteen, read with the sixteen that end the text, whatever those
  // before them hold: a byte at a time they were most of a short text's count.
  if (i + n < s.size() && s.size() >= 16) {
    const size_t start = s.size() - 16;
    const auto high = static_cast<unsigned>(
                          _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + start)))) >>
                      (i + n - start);
    if (high != 0) return n + static_cast<size_t>(__builtin_ctz(high));
    return s.size() - i;
  }
#endif
  while (i + n + 8 <= s.size()) {
    uint64_t word;
    std::memcpy(&word, s.data() + i + n, 8);
    if ((word & 0x8080808080808080ull) != 0) break;
    n += 8;
  }
  while (i + n < s.size() && static_cast<unsigned char>(s[i + n]) < 0x80) ++n;
  return n;
}

// Each of `count` ASCII bytes as one unit: sixteen at a time, interleaved with zero bytes.
void widen_ascii(char16_t* w, const char* bytes, size_t count) {
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; k + 16 <= count; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w + k), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w + k + 8), _mm_unpackhi_epi8(v, zero));
  }
#endif
  for (; k < count; ++k) w[k] = static_cast<unsigned char>(bytes[k]);
}

}  // namespace

uint64_t utf16_length(std::string_view utf8) { return measure_utf16(utf8).units; }

Utf16Measure measure_utf16(std::string_view utf8) {
  Utf16Measure m;
  for (size_t i = 0; i < utf8.size();) {
    const size_t ascii = ascii_run(utf8, i);
    if (ascii > 0) {
      i += ascii, m.units += ascii;
      continue;
    }
    // A two-byte sequence, the usual one of Latin texts, is one unit and always well formed.
    if (const auto b0 = static_cast<unsigned char>(utf8[i]);
        b0 >= 0xC2 && b0 <= 0xDF && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      i += 2, m.units += 1;
      continue;
    }
    const size_t at = i;
    const char32_t cp = next_code_point_or_replacement(utf8, i);
    // A replacement read from its own well-formed bytes is a character like any other.
    m.well_formed = m.well_formed && (cp != kReplacement || i - at == 3);
    m.units += cp >= 0x10000 ? 2 : 1;
  }
  return m;
}

Utf8Prefix utf8_prefix_of_units(std::string_view utf8, uint64_t units) {
  Utf8Prefix prefix;
  while (prefix.units < units && prefix.bytes < utf8.size()) {
    prefix.units += next_code_point_or_replacement(utf8, prefix.bytes) >= 0x10000 ? 2 : 1;
  }
  return prefix;
}

uint64_t append_utf16(std::vector<char16_t>& out, std::string_view utf8) {
  const size_t before = out.size();
  // No byte gives more than one unit (a four-byte sequence gives two), so the text's length
  // is room enough; what is left over is cut off at the end.
  out.resize(before + utf8.size());
  char16_t* w = out.data() + before;
  for (size_t i = 0; i < utf8.size();) {
    if (const size_t ascii = ascii_run(utf8, i); ascii > 0) {
      widen_ascii(w, utf8.data() + i, ascii);
      w += ascii;
      i += ascii;
      continue;
    }
    const char32_t cp = next_code_point_or_replacement(utf8, i);
    if (cp >= 0x10000) {
      *w++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *w++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      *w++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out.size() - before;
}

namespace {

// Whether the four units from `units` on are all ASCII, read as one word.
bool ascii_quad(const char16_t* units) {
  uint64_t word;
  std::memcpy(&word, units, sizeof word);
  return (word & 0xFF80FF80FF80FF80ull) == 0;
}

// The ASCII units from `i` on (up to `count`), eight at a time where there are eight.
size_t ascii_units(const char16_t* units, size_t i, size_t count) {
  const size_t from = i;
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  while (i + 8 <= count) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    // A unit's two mask bits are set when it is ASCII.
    const int ascii = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero));
    if (ascii != 0xFFFF) return i - from + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(~ascii))) / 2;
    i += 8;
  }
#endif
  while (i + 4 <= count && ascii_quad(units + i)) i += 4;
  while (i < count && units[i] < 0x80) ++i;
  return i - from;
}

// Each of `count` ASCII units as its byte, eight at a time.
void narrow_ascii(char* w, const char16_t* units, size_t count) {
  size_t k = 0;
#if defined(__SSE2__)
  for (; k + 8 <= count; k += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + k));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(w + k), _mm_packus_epi16(v, v));
  }
#endif
  for (; k < count; ++k) w[k] = static_cast<char>(units[k]);
}

}  // namespace

// Story texts are read back through here a chunk at a time: the bytes are counted first and
// written in place, not appended one push at a time. Most text is ASCII, taken eight units at
// a time.
void append_utf8(std::string& out, const char16_t* units, size_t count) {
  static_assert(sizeof(uint64_t) == 4 * sizeof(char16_t));
  // A pair's two units give four bytes, a lone surrogate U+FFFD's three.
  size_t bytes = 0;
  for (size_t i = 0; i < count; ++i) {
    if (const size_t ascii = ascii_units(units, i, count); ascii > 0) {
      bytes += ascii;
      i += ascii - 1;
      continue;
    }
    const char16_t u = units[i];
    bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    if (is_high_surrogate(u) && i + 1 < count && is_low_surrogate(units[i + 1])) {
      ++bytes;
      ++i;
    }
  }
  const size_t before = out.size();
  out.resize(before + bytes);
  char* w = out.data() + before;
  for (size_t i = 0; i < count; ++i) {
    if (const size_t ascii = ascii_units(units, i, count); ascii > 0) {
      narrow_ascii(w, units + i, ascii);
      w += ascii;
      i += ascii - 1;
      continue;
    }
    const char16_t u = units[i];
    if (u < 0x80) {
      *w++ = static_cast<char>(u);
      continue;
    }
    char32_t cp = u;
    if (is_high_surrogate(u) && i + 1 < count && is_low_surrogate(units[i + 1])) {
      cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
      ++i;
    } else if (is_high_surrogate(u) || is_low_surrogate(u)) {
      cp = kReplacement;
    }
    if (cp < 0x800) {
      *w++ = static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
      *w++ = static_cast<char>(0xE0 | (cp >> 12));
      *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
      *w++ = static_cast<char>(0xF0 | (cp >> 18));
      *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    *w++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace qmd
