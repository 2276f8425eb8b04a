// Family names as the caller writes them, the font-chain key that registration files a face
// under and the painters look a run's font up by, and the upper-casing of painted capitals.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qmd::text {

// The family without the Unicode White_Space at its two ends.
std::string_view trim_font_family(std::string_view family);

// "{}|{}|{}": the family lower-cased by the full Unicode mapping (root locale, final sigma
// included), then "true" or "false" for bold and for italic. Registration trims the family
// first; the painters pass a run's family as the display list gives it.
std::string font_chain_key(std::string_view family, bool bold, bool italic);

// The text upper-cased by the full Unicode mapping of the root locale, so one character may
// become several (sharp s becomes SS). Bytes that are not UTF-8 become U+FFFD. A text of more
// than a quarter of INT32_MAX bytes, past what the mapping can hold, gives an empty text.
std::string full_upper_case(std::string_view text);

// The number of characters of `full_upper_case(text)`, for sharing a width among capitals: one
// character may count two or three.
size_t full_upper_case_length(std::string_view text);

}  // namespace qmd::text
