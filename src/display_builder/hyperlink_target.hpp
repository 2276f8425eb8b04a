// The one rule by which every painter decides whether a document's link address is written into
// the display list: relative and internal targets, and absolute addresses of a few safe schemes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qmd::display_builder {

// The input unchanged when accepted, else nothing. The test ignores tabs and line breaks anywhere
// and leading controls and spaces, so "java\tscript:" is still a script address.
std::optional<std::string> hyperlink_target(const std::optional<std::string>& href);

bool hyperlink_target_accepted(std::string_view href);

}  // namespace qmd::display_builder
