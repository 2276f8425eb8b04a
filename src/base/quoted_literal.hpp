// Outside text shown inside a message or a repr, so that quotes, line breaks, invisible and
// combining characters in it cannot disguise where it starts and ends.
#pragma once

#include <string>
#include <string_view>

namespace qmd {

// The text between double quotes: a double quote and a backslash get a backslash before them,
// tab, carriage return, line feed and NUL are written \t, \r, \n and \0, and every character that
// would not show as itself (controls, format and separator characters other than the space,
// private-use, unassigned, Grapheme_Extend) as \u{hex} in lowercase. Bytes that are not UTF-8
// show as U+FFFD.
std::string quoted_literal(std::string_view text);

}  // namespace qmd
