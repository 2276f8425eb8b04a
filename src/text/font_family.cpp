#include "text/font_family.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>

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

namespace {

// The UTF-8 text through one of ICU's full case mappings (root locale), which may lengthen it:
// ask, then size. ICU's C functions only: the module keeps C++ symbols from reaching another
// library's runtime.
template <class MapCase>
std::string case_mapped(std::string_view text, MapCase map_case, size_t reserve_extra) {
  std::u16string units(text.size(), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  units.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  std::u16string mapped(units.size(), u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    length = map_case(mapped.data(), static_cast<int32_t>(mapped.size()), units.data(),
                      static_cast<int32_t>(units.size()), "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    mapped.assign(static_cast<size_t>(length), u'\0');
  }
  mapped.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  std::string out;
  out.reserve(mapped.size() + reserve_extra);
  for (int32_t i = 0; i < static_cast<int32_t>(mapped.size());) {
    UChar32 c = 0;
    U16_NEXT(mapped.data(), i, static_cast<int32_t>(mapped.size()), c);
    append_utf8(out, static_cast<char32_t>(U_IS_SURROGATE(c) ? 0xFFFD : c));
  }
  return out;
}

}  // namespace

std::string font_chain_key(std::string_view family, bool bold, bool italic) {
  // ASCII lowers to ASCII letter by letter in the full mapping too: most families need no ICU.
  const bool ascii = std::all_of(family.begin(), family.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string key;
  if (ascii) {
    key.reserve(family.size() + 12);
    for (const char c : family) key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  } else {
    key = case_mapped(family, u_strToLower, 12);
  }
  key += bold ? "|true|" : "|false|";
  key += italic ? "true" : "false";
  return key;
}

std::string full_upper_case(std::string_view text) {
  // Texts past ICU's 32-bit lengths are not painted: the glyph budget refuses them first.
  if (text.size() > static_cast<size_t>(INT32_MAX / 4)) return {};
  return case_mapped(text, u_strToUpper, 0);
}

size_t full_upper_case_length(std::string_view text) {
  // ASCII capitals map one to one: most texts need no mapping at all.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return text.size();
  }
  const std::string upper = full_upper_case(text);
  size_t count = 0;
  for (char c : upper) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace qmd::text
