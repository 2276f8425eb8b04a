// Looking a value up by a JSON pointer: "/a/0/b" names member "a", its element 0, that
// element's member "b"; "~1" stands for "/" and "~0" for "~" inside a reference token.
#pragma once

#include <string_view>

#include "json/value.hpp"

namespace qmd::json {

// The value the pointer names, or none: a malformed pointer, a missing member, an index that
// is not a plain decimal within the array, or a step into a scalar. The empty pointer names
// the whole value.
const Value* pointer_lookup(const Value& root, std::string_view pointer);

}  // namespace qmd::json
