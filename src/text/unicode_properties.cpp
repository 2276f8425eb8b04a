/*
 * Asks ICU, with the range checked first so the cast stays non-negative.
 */
#include "text/unicode_properties.hpp"

#include <unicode/uchar.h>

namespace qmd::text {

bool is_alphabetic(char32_t c) {
  return c <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

}  // namespace qmd::text
