// Unicode over UTF-8 text: validation, decoding one code point, White_Space and trimming by it.
// In base so that every layer reading outside text shares one definition of each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace qmd {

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


// The text without the White_Space characters at its end, or at both ends. Bytes that are not
// UTF-8 stop the trim.
std::string_view trim_unicode_white_space_end(std::string_view s);
std::string_view trim_unicode_white_space(std::string_view s);

}  // namespace qmd
