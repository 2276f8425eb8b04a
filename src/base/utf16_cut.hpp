// Cutting a UTF-8 text at UTF-16 code-unit offsets, as the layout's line ends name them. Units
// are counted as utf16_length counts them: a character above U+FFFF is two units (a surrogate
// pair), a byte that does not begin a well-formed sequence one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qmd {

// A place between whole characters: its byte offset and the units before it.
struct Utf16Place {
  size_t byte = 0;
  uint64_t unit = 0;
};

// Walks whole characters on from `from` while they end at or before unit `target`. The result is
// `target` itself, or the unit before it when `target` falls between the halves of a pair (the
// pair starts at the result), or the end of the text.
Utf16Place seek_utf16_unit(std::string_view utf8, Utf16Place from, uint64_t target);

// Units [begin, end) of a text: `begin` is limited to the text's length and `end` to [begin,
// length]. The whole characters inside are the bytes [first_byte, last_byte); a pair that the cut
// splits leaves U+FFFD for its half inside, before them (`lead_replacement`) or after them
// (`trail_replacement`). Bytes between whole characters are kept as they are.
struct Utf16Cut {
  bool lead_replacement = false;
  size_t first_byte = 0;
  size_t last_byte = 0;
  bool trail_replacement = false;
};
// From places already found for the clamped ends (`begin_place` = seek of begin, `end_place` =
// seek of end), for callers that keep their own places.
Utf16Cut utf16_cut_at(std::string_view utf8, uint64_t begin, Utf16Place begin_place, uint64_t end,
                      Utf16Place end_place);
Utf16Cut cut_utf16_units(std::string_view utf8, uint64_t begin, uint64_t end);

inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// The cut as text: the replacements and the bytes between.
void append_utf16_cut(std::string& out, std::string_view utf8, const Utf16Cut& cut);

}  // namespace qmd
