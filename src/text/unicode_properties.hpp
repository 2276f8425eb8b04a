// Unicode properties of single characters for the layers above, answered by the library this
// layer keeps to itself.
#pragma once

namespace qmd::text {

// The Unicode Alphabetic property; false past U+10FFFF.
bool is_alphabetic(char32_t c);

}  // namespace qmd::text
