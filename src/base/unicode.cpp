/*
 * Checks and decodes UTF-8, and tests and trims White_Space by the decoded characters.
 * next_code_point, and is_blank through it, read continuation bytes without checking them or the
 * text's end, so their text must first have passed find_invalid_utf8. The trims go through
 * decode_utf8_char instead and return views into the caller's bytes, so those bytes must outlive
 * the result.
 */
#include "base/unicode.hpp"

#include <cstring>

namespace qmd {

size_t find_invalid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Runs of ASCII are the common case: step over eight of them at a time.
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, s + i, 8);
      // A set top bit marks a non-ASCII byte somewhere in the eight; i stays put, and the code
      // below walks up to it bytewise.
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      // A lower second byte would be overlong: E0 9F BF comes to U+07FF, which fits in two bytes.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      // F4 90 80 80 would come to U+110000, past the last code point.
      if (c == 0xF4) hi = 0x8F;
    } else {
      return i;
    }
    // The offset returned is the lead byte's, even when a later byte is wrong or cut off.
    if (i + 1 >= n || s[i + 1] < lo || s[i + 1] > hi) return i;
    for (size_t k = 2; k < len; ++k)
      if (i + k >= n || (s[i + k] & 0xC0) != 0x80) return i;
    i += len;
  }
  return std::string_view::npos;
}

char32_t next_code_point(std::string_view text, size_t& i) {
  auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[k])); };
  char32_t c = b(i);
  if (c < 0x80) {
    i += 1;
    return c;
  }
  if (c < 0xE0) {
    c = ((c & 0x1F) << 6) | (b(i + 1) & 0x3F);
    i += 2;
    return c;
  }
  if (c < 0xF0) {
    // E2 80 A8 gives 0x2000 | 0 | 0x28, U+2028.
    c = ((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    i += 3;
    return c;
  }
  c = ((c & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
  i += 4;
  return c;
}

bool is_unicode_white_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_blank(std::string_view text) {
  size_t i = 0;
  while (i < text.size())
    if (!is_unicode_white_space(next_code_point(text, i))) return false;
  return true;
}


std::string_view trim_unicode_white_space_end(std::string_view s) {
  while (!s.empty()) {
    // A white-space character is at most three bytes long.
    size_t lead = s.size() - 1;
    auto continuation = [&](size_t i) { return (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; };
    while (lead > 0 && s.size() - lead < 3 && continuation(lead)) --lead;
    Utf8Char c = decode_utf8_char(s.substr(lead));
    // The character must reach the very end: for a space followed by a stray 0x80, lead falls on
    // the space, whose length 1 is not 2, so nothing is cut.
    if (c.length != s.size() - lead || !is_unicode_white_space(c.code_point)) break;
    s.remove_suffix(c.length);
  }
  return s;
}

std::string_view trim_unicode_white_space(std::string_view s) {
  while (!s.empty()) {
    Utf8Char c = decode_utf8_char(s);
    if (c.length == 0 || !is_unicode_white_space(c.code_point)) break;
    s.remove_prefix(c.length);
  }
  return trim_unicode_white_space_end(s);
}

}  // namespace qmd
