/*
 * Validates, decodes and encodes UTF-8, tests for white space and hashes names. The decoder does
 * no checking of its own, so text must pass the validator before it is decoded or tested for
 * blankness. The hash draws its key once per process, so its values differ between runs and must
 * not be stored or used for ordering.
 */
#include "docx_parse/xml_chars.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <random>

namespace qmd::docx_parse {

size_t find_invalid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Runs of ASCII are the common case: step over eight of them at a time.
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, s + i, 8);
      // A set top bit in any of the eight bytes means non-ASCII, whatever the machine's byte
      // order.
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    unsigned char c = s[i];
    // The block loop also stops with ASCII at s[i], when the non-ASCII byte lies further on or
    // fewer than eight bytes remain.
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
      // E0 followed by 80 to 9F would encode a value below 0x800, which has a shorter form.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return i;
    }
    // Reports the lead byte, not the offending one, so a sequence cut off by the end of the text
    // is located at its start.
    if (i + 1 >= n || s[i + 1] < lo || s[i + 1] > hi) return i;
    for (size_t k = 2; k < len; ++k)
      if (i + k >= n || (s[i + k] & 0xC0) != 0x80) return i;
    i += len;
  }
  return std::string_view::npos;
}

// Requires i to be below text.size(). For E2 82 AC the parts 0x2000, 0x80 and 0x2C combine to
// U+20AC, and i moves by 3.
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
    c = ((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    i += 3;
    return c;
  }
  c = ((c & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
  i += 4;
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  auto put = [&](char32_t v) { out.push_back(static_cast<char>(v)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    // U+00E9 gives C3 here and A9 from the next line.
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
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

namespace {

// SipHash-1-3: keyed, so attribute and prefix indexes stay linear whatever names a file holds.
struct SipKey {
  uint64_t k0, k1;
};

const SipKey& sip_key() {
  // Initialised once, even when several threads arrive together, so equal names hash alike
  // throughout the process.
  static const SipKey key = [] {
    std::random_device rd;
    auto word = [&] { return (static_cast<uint64_t>(rd()) << 32) ^ rd(); };
    return SipKey{word(), word()};
  }();
  return key;
}

// b must lie between 1 and 63, because a shift by 64 is undefined.
inline uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  void absorb(uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

}  // namespace

uint64_t name_hash(std::string_view name) {
  const SipKey& key = sip_key();
  SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
             key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  const char* p = name.data();
  size_t n = name.size();
  while (n >= 8) {
    uint64_t m;
    std::memcpy(&m, p, 8);
    s.absorb(m);
    p += 8;
    n -= 8;
  }
  // The length goes in the top byte and the 0 to 7 leftover bytes fill the lower ones. An 11-byte
  // name absorbs one full word, then a word with three bytes and 11 on top.
  uint64_t last = static_cast<uint64_t>(name.size()) << 56;
  for (size_t k = 0; k < n; ++k) last |= static_cast<uint64_t>(static_cast<unsigned char>(p[k])) << (8 * k);
  s.absorb(last);
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace qmd::docx_parse
