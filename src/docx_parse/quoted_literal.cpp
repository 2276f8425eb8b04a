/*
 * Turns text into a double-quoted literal with quotes, backslashes and control characters escaped.
 * The text is decoded one code point at a time, and each is either escaped or encoded back to
 * UTF-8. Malformed input does not fail: it shows up as U+FFFD, so the result is valid UTF-8
 * whatever the bytes were.
 */
#include "docx_parse/quoted_literal.hpp"

#include <fmt/format.h>

#include <cstdint>

namespace qmd::docx_parse {

namespace {

// Decodes one UTF-8 sequence at `i`, advancing past it; a malformed sequence gives U+FFFD and
// advances one byte.
uint32_t next_code_point(std::string_view s, size_t& i) {
  const auto b = static_cast<uint8_t>(s[i]);
  size_t extra;
  uint32_t cp;
  if (b < 0x80) {
    ++i;
    return b;
  } else if (b >= 0xC2 && b <= 0xDF) {
    // Leads C0 and C1 are left out because they could only begin overlong forms, so two-byte
    // results need no range check later.
    extra = 1, cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2, cp = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3, cp = b & 0x07u;
  } else {
    ++i;
    return 0xFFFD;
  }
  // `i` is below the size here, so the subtraction cannot wrap. This catches a sequence cut off by
  // the end of the text.
  if (extra > s.size() - i - 1) {
    ++i;
    return 0xFFFD;
  }
  for (size_t k = 1; k <= extra; ++k) {
    const auto cb = static_cast<uint8_t>(s[i + k]);
    if ((cb & 0xC0) != 0x80) {
      // Skips only the lead byte, so the byte that broke the sequence is decoded afresh: E2 41
      // gives U+FFFD and then "A".
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cb & 0x3Fu);
  }
  // Rejects overlong forms, surrogates and values past U+10FFFF. ED A0 80, for instance, decodes
  // to D800 and is refused.
  if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
      (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
    ++i;
    return 0xFFFD;
  }
  i += extra + 1;
  return cp;
}

// Expects a valid code point, which next_code_point ensures. U+00E9 becomes C3 A9.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool is_control(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::string quoted_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = next_code_point(text, i);
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default:
        if (is_control(cp)) {
          out += fmt::format("\\u{{{:x}}}", cp);
        } else {
          append_utf8(out, cp);
        }
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace qmd::docx_parse
