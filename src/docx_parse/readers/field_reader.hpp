// Fields: a w:fldSimple element, and the complex fields that runs spell out with begin,
// separate and end characters, assembled while the inline content of a container is read.
#pragma once

#include <string_view>

namespace qmd::docx_parse {

// The type word of a field instruction ("PAGE", "REF", ...): its first word after white space
// and one backslash, upper-cased, when it is one of the known field types; else "UNKNOWN".
std::string_view field_type_token(std::string_view instruction);

}  // namespace qmd::docx_parse
