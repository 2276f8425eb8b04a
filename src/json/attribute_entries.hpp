// Attribute entries of a JSON value: what an object becomes before it is stored
// as an attribute map, where a null attribute is never kept.
#pragma once

#include "json/value.hpp"

namespace qmd::json {

// Removes every object member whose value is null, at every depth. Array
// elements stay (a null element too); an emptied object stays in its parent.
Value strip_nulls(Value v);

// The members of strip_nulls(v) when it is an object, in key order; no entries
// for any other value.
Object to_attribute_entries(Value v);

}  // namespace qmd::json
