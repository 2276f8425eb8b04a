// Family names as the caller writes them, and the font-chain key that registration files a face
// under and the painters look a run's font up by.
#pragma once

#include <string>
#include <string_view>

namespace qmd::text {

// The family without the Unicode White_Space at its two ends.
std::string_view trim_font_family(std::string_view family);

// "{}|{}|{}": the family lower-cased by the full Unicode mapping (root locale, final sigma
// included), then "true" or "false" for bold and for italic. Registration trims the family
// first; the painters pass a run's family as the display list gives it.
std::string font_chain_key(std::string_view family, bool bold, bool italic);

}  // namespace qmd::text
