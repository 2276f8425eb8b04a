// What the XML readers take a byte, a reference and a character to be: one definition, so that
// the scans that read markup without building a tree accept and decode exactly what the reader
// does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qmd::xml {

// The reader's byte classes: names, white space, and the bytes a value scan stops at.
enum : uint8_t { kNameStart = 1, kNameByte = 2, kSpace = 4, kValueSpecial = 8 };

namespace byte_classes {
constexpr std::array<uint8_t, 256> make() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (letter || c == '_' || c == ':' || c >= 0x80) t[c] |= kNameStart | kNameByte;
    if (digit || c == '-' || c == '.') t[c] |= kNameByte;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') t[c] |= kSpace | kValueSpecial;
    if (c == '"' || c == '\'' || c == '<' || c == '&' || c >= 0x80) t[c] |= kValueSpecial;
  }
  return t;
}
inline constexpr std::array<uint8_t, 256> kTable = make();
}  // namespace byte_classes

inline uint8_t cls(char c) { return byte_classes::kTable[static_cast<unsigned char>(c)]; }

inline bool is_xml_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
}

// The character of a predefined entity, or 0.
inline char predefined_entity(std::string_view name) {
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "amp") return '&';
  if (name == "apos") return '\'';
  if (name == "quot") return '"';
  return 0;
}

// "#65" or "#x41" (lower-case x only) as a character; nullopt when no character can be made
// of it (no digits, a stray byte, zero, a surrogate, or past U+10FFFF).
inline std::optional<char32_t> character_reference(std::string_view name) {
  size_t i = 1;
  uint32_t base = 10;
  if (i < name.size() && name[i] == 'x') {
    base = 16;
    ++i;
  }
  if (i == name.size()) return std::nullopt;
  uint32_t v = 0;
  for (; i < name.size(); ++i) {
    const char c = name[i];
    uint32_t d;
    if (c >= '0' && c <= '9')
      d = static_cast<uint32_t>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = static_cast<uint32_t>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = static_cast<uint32_t>(c - 'A' + 10);
    else
      return std::nullopt;
    v = v * base + d;
    if (v > 0x10FFFF) return std::nullopt;
  }
  if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(v);
}

}  // namespace qmd::xml
