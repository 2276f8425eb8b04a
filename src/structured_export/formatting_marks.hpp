// Formatting marks read from editing-document attributes: the flag rule that says whether an
// attribute is on, and the marks of an item's attributes or of a recorded formatting map.
#pragma once

#include <string_view>
#include <vector>

#include "crdt/value.hpp"
#include "structured/content.hpp"

namespace qmd::structured_export {

// Absent, null and undefined are off; a boolean is itself; a number or integer is on unless 0;
// a map is on unless its "enabled" is the boolean false; any other value is on.
bool attribute_is_on(const crdt::Value* value);

// A formatting map as recorded with a tracked change: "subscript" and "superscript" come from
// its "vertAlign" text, every other name from the member of that name.
const crdt::Value* formatting_map_mark_value(const crdt::ValueMap* map, std::string_view name, crdt::Value& scratch);

// Bold, italic, underline with its style, strike, subscript, superscript, hidden, in that order.
std::vector<structured::FormattingMark> item_marks(const crdt::ValueMap& attributes);
// The same marks of a recorded formatting map; none for an absent map.
std::vector<structured::FormattingMark> formatting_marks_of(const crdt::ValueMap* map);

}  // namespace qmd::structured_export
