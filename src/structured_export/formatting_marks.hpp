// Formatting marks read from editing-document attributes: the flag rule that says whether an
// attribute is on, and the marks of an item's attributes or of a recorded formatting map.
#pragma once

#include <array>
#include <cstddef>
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

// What the walks read of one attribute map of a story's runs: its revision, field result and
// link entries, and its marks once asked for.
struct RunAttributes {
  const crdt::ValueMap* map = nullptr;
  const crdt::Value* deletion = nullptr;
  const crdt::Value* field_result = nullptr;
  const crdt::Value* hyperlink = nullptr;
  const crdt::Value* insertion = nullptr;
  bool marks_read = false;
  std::vector<structured::FormattingMark> marks;
};

// The attribute maps of one document read last. The document interns its maps, so its runs come
// back to a handful of them, each the same map wherever it stands: one read serves every run of
// that look, in every story of the document, for as long as the document stays unchanged.
class RunAttributesSeen {
 public:
  // With `marks`, the map's marks are read too.
  const RunAttributes& of(const crdt::ValueMap& map, bool marks);

 private:
  static constexpr size_t kKept = 16;
  std::array<RunAttributes, kKept> kept_{};
  size_t next_ = 0;  // the slot the next map read takes, round the slots
};

}  // namespace qmd::structured_export
