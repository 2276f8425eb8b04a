// Byte- and character-level helpers shared by the XML reader, its tree and its writers.
#pragma once

#include "base/name_hash.hpp"
#include "base/utf8.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qmd::xml {

// The first '<' or '&' at or after `p` (or `end`); `non_ascii` is set when a byte of 0x80 or
// more may lie before it. Inline: the readers call it on every stretch of text.
inline const char* find_markup(const char* p, const char* end, bool& non_ascii) {
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i amp = _mm_set1_epi8('&');
  int high = 0;
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)));
    high |= _mm_movemask_epi8(v);
    if (m) {
      non_ascii |= high != 0;
      return p + __builtin_ctz(static_cast<unsigned>(m));
    }
    p += 16;
  }
  non_ascii |= high != 0;
#endif
  for (; p < end; ++p) {
    if (*p == '<' || *p == '&') return p;
    if (static_cast<unsigned char>(*p) >= 0x80) non_ascii = true;
  }
  return end;
}

// Offset of the first byte that does not belong to well-formed UTF-8 (overlongs, surrogates
// and code points past U+10FFFF included), or npos when the whole text is valid.
size_t find_invalid_utf8(std::string_view text);

// Decodes the code point starting at text[i] of text already known to be valid UTF-8, and
// advances i past it.
char32_t next_code_point(std::string_view text, size_t& i);

// Unicode White_Space.
bool is_unicode_white_space(char32_t c);

// True when valid UTF-8 text is empty or holds only White_Space characters.
bool is_blank(std::string_view text);



// The reading of one UTF-8 sequence lives in base, where the text services share it.
using qmd::Utf8Char;
using qmd::decode_utf8_char;

// The text without the White_Space characters at its end, or at both ends. Bytes that are not
// UTF-8 stop the trim.
std::string_view trim_unicode_white_space_end(std::string_view s);
std::string_view trim_unicode_white_space(std::string_view s);


}  // namespace qmd::xml
