// Part paths as the opener registers them and drawing targets name them.
#pragma once

#include <string>
#include <string_view>

namespace qmd::opc {

// Drops leading slashes, empty and "." segments; ".." removes the last kept segment (nothing
// above the root). Never fails; backslashes are ordinary bytes here.
std::string normalise_part_path(std::string_view path);

}  // namespace qmd::opc
