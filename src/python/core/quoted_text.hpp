// A caller's text as messages and reprs quote it: between double quotes, with backslash
// escapes for the quote, the backslash and every character that would not show as itself.
#pragma once

#include <string>
#include <string_view>

namespace qmd::python {

// `text` is UTF-8; a byte that does not decode is shown as U+FFFD.
std::string quoted_text(std::string_view text);

}  // namespace qmd::python
