// Byte- and character-level helpers shared by the XML reader, its tree and its writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qmd::docx_parse {

// Offset of the first byte that does not belong to well-formed UTF-8 (overlongs, surrogates
// and code points past U+10FFFF included), or npos when the whole text is valid.
size_t find_invalid_utf8(std::string_view text);

// Decodes the code point starting at text[i] of text already known to be valid UTF-8, and
// advances i past it.
char32_t next_code_point(std::string_view text, size_t& i);

// Appends c as UTF-8 (c must be a scalar value).
void append_utf8(std::string& out, char32_t c);

// Unicode White_Space.
bool is_unicode_white_space(char32_t c);

// True when valid UTF-8 text is empty or holds only White_Space characters.
bool is_blank(std::string_view text);


// Seeded hash of a name, for the indexes that hostile input fills: the key comes from the
// process's random source so that no file can be built to make every name collide.
uint64_t name_hash(std::string_view name);

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return static_cast<size_t>(name_hash(s)); }
};

}  // namespace qmd::docx_parse
