#include "text/font_family.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "base/utf8.hpp"

namespace qmd::text {

std::string_view trim_font_family(std::string_view family) {
  const auto* s = reinterpret_cast<const uint8_t*>(family.data());
  const auto length = static_cast<int32_t>(family.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c = 0;
    U8_NEXT(s, next, length, c);
    if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(s, start, previous, c);
    if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
    end = previous;
  }
  return family.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

std::string font_chain_key(std::string_view family, bool bold, bool italic) {
  // ICU's C functions only: the module keeps C++ symbols from reaching another library's runtime.
  std::u16string units(family.size(), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, family.data(),
                       static_cast<int32_t>(family.size()), 0xFFFD, nullptr, &status);
  units.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  // Full lower-casing may lengthen the text (İ becomes i and a combining dot): ask, then size.
  std::u16string lowered(units.size(), u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    length = u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()), units.data(),
                          static_cast<int32_t>(units.size()), "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    lowered.assign(static_cast<size_t>(length), u'\0');
  }
  lowered.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  std::string key;
  key.reserve(lowered.size() + 12);
  for (int32_t i = 0; i < static_cast<int32_t>(lowered.size());) {
    UChar32 c = 0;
    U16_NEXT(lowered.data(), i, static_cast<int32_t>(lowered.size()), c);
    append_utf8(key, static_cast<char32_t>(U_IS_SURROGATE(c) ? 0xFFFD : c));
  }
  key += bold ? "|true|" : "|false|";
  key += italic ? "true" : "false";
  return key;
}

}  // namespace qmd::text
