// Texts count UTF-16 code units, the callers speak UTF-8. A removal or an
// insertion may fall between the two halves of a surrogate pair, so stored
// units can hold lone surrogates; reading them back as UTF-8 gives U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qmd {

inline bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// UTF-16 units of a UTF-8 text; a byte that does not begin a well-formed
// sequence counts as one U+FFFD, as `append_utf16` writes it.
uint64_t utf16_length(std::string_view utf8);
// The same count, and whether every byte belongs to a well-formed sequence: only then does the
// text decode alike alone and joined to other well-formed texts.
struct Utf16Measure {
  uint64_t units = 0;
  bool well_formed = true;
};
Utf16Measure measure_utf16(std::string_view utf8);
// Appends the UTF-16 form of `utf8`; returns the number of units appended.
uint64_t append_utf16(std::vector<char16_t>& out, std::string_view utf8);
void append_utf8(std::string& out, const char16_t* units, size_t count);

// The prefix of a UTF-8 text that holds `units` UTF-16 units: its length in bytes and the units
// it holds. A count that would end between the two halves of a pair takes the whole character,
// so a text cut there stays valid; a count past the end gives the whole text.
struct Utf8Prefix {
  size_t bytes = 0;
  uint64_t units = 0;
};
Utf8Prefix utf8_prefix_of_units(std::string_view utf8, uint64_t units);

}  // namespace qmd
