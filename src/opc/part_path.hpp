// Part paths as the opener registers them and drawing targets name them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qmd::opc {

// Drops leading slashes, empty and "." segments; ".." removes the last kept segment (nothing
// above the root). Never fails; backslashes are ordinary bytes here.
std::string normalise_part_path(std::string_view path);

// The scheme that `target` starts with, as written: a letter, then letters, digits, '+', '-' or
// '.', up to the first ':'. None for a target that names no scheme (a relative reference).
std::optional<std::string_view> uri_scheme(std::string_view target);

}  // namespace qmd::opc
