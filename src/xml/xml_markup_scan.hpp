// The byte-level scan the XML readers run over every stretch of character data.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

}  // namespace qmd::xml
