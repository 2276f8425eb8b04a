/*
 * Turns attribute values into formatting marks along two paths that end in the same list builder.
 * An item's attributes are looked up together in one pass, while a recorded formatting map is
 * asked name by name, because its subscript and superscript are held in a single text. Both paths
 * fill an array indexed by slot, and one flag rule decides which slots give a mark, underline
 * adding its style. A small cache keyed by map address lets runs that share an attribute map share
 * one reading of it.
 */
#include "structured_export/formatting_marks.hpp"

#include <array>
#include <optional>
#include <string>

#include "structured_export/attribute_number.hpp"
#include "structured_export/story_selection.hpp"

namespace qmd::structured_export {
namespace {

using structured::FormattingMark;

// The underline's style, or none when it gives no mark. A map is never tested for "enabled".
std::optional<std::string> underline_style(const crdt::Value* value) {
  // A map gives a mark unless its style reads "none": {"enabled": false} still yields "single",
  // since a missing or unreadable style falls back to that.
  if (value != nullptr && value->is_map()) {
    const crdt::Value* style = value->as_map().find("style");
    std::optional<std::string> text = style != nullptr ? value_text(*style) : std::nullopt;
    if (!text) return "single";
    if (*text == "none") return std::nullopt;
    return text;
  }
  // Outside a map only on or off counts, so the string "double" is on and gives "single".
  if (attribute_is_on(value)) return "single";
  return std::nullopt;
}

// The values of the marks' attributes, in the order the marks are listed.
enum MarkSlot : size_t { kBold, kItalic, kUnderline, kStrike, kSubscript, kSuperscript, kHidden, kMarkSlots };
using MarkValues = std::array<const crdt::Value*, kMarkSlots>;

// The order of the marks is fixed here, and the paragraph walk compares whole lists when it joins
// neighbouring texts.
std::vector<FormattingMark> marks_of(const MarkValues& values) {
  const bool bold = attribute_is_on(values[kBold]);
  const bool italic = attribute_is_on(values[kItalic]);
  std::optional<std::string> style = underline_style(values[kUnderline]);
  const bool strike = attribute_is_on(values[kStrike]);
  const bool subscript = attribute_is_on(values[kSubscript]);
  const bool superscript = attribute_is_on(values[kSuperscript]);
  const bool hidden = attribute_is_on(values[kHidden]);
  const size_t count = size_t{bold} + size_t{italic} + size_t{style.has_value()} + size_t{strike} + size_t{subscript} +
                       size_t{superscript} + size_t{hidden};
  // Counted first, the list is made at its size: grown a mark at a time, a run both bold and
  // italic took two allocations, and the result keeps every run's list.
  std::vector<FormattingMark> marks;
  if (count == 0) return marks;
  marks.reserve(count);
  if (bold) marks.emplace_back(structured::BoldMark{});
  if (italic) marks.emplace_back(structured::ItalicMark{});
  if (style) marks.emplace_back(structured::UnderlineMark{std::move(*style)});
  if (strike) marks.emplace_back(structured::StrikeMark{});
  if (subscript) marks.emplace_back(structured::SubscriptMark{});
  if (superscript) marks.emplace_back(structured::SuperscriptMark{});
  if (hidden) marks.emplace_back(structured::HiddenMark{});
  return marks;
}

}  // namespace

bool attribute_is_on(const crdt::Value* value) {
  if (value == nullptr) return false;
  switch (value->kind()) {
    case crdt::Value::Kind::null:
    case crdt::Value::Kind::undefined: return false;
    case crdt::Value::Kind::boolean: return value->as_bool();
    case crdt::Value::Kind::number: return value->as_number() != 0;  // a NaN is on
    case crdt::Value::Kind::integer: return value->as_integer() != 0;
    case crdt::Value::Kind::map: {
      const crdt::Value* enabled = value->as_map().find("enabled");
      // Only a boolean false turns the map off; an "enabled" of 0 or null leaves it on.
      return enabled == nullptr || !enabled->is_bool() || enabled->as_bool();
    }
    default: return true;
  }
}

const crdt::Value* formatting_map_mark_value(const crdt::ValueMap* map, std::string_view name, crdt::Value& scratch) {
  if (map == nullptr) return nullptr;
  if (name == "superscript" || name == "subscript") {
    const crdt::Value* align = map->find("vertAlign");
    const std::optional<std::string> text = align != nullptr ? value_text(*align) : std::nullopt;
    // An absent or unreadable text equals no name, so both marks are then off. The result may
    // point into the caller's scratch value, which must outlive its use.
    if (text != name) return nullptr;
    scratch = crdt::Value(true);
    return &scratch;
  }
  return map->find(name);
}

std::vector<FormattingMark> item_marks(const crdt::ValueMap& attributes) {
  // The attribute names in byte order, for a single pass over the item's attributes.
  static constexpr std::array<std::string_view, kMarkSlots> kSorted = {"bold",      "hidden",      "italic",   "strike",
                                                                       "subscript", "superscript", "underline"};
  const auto found = find_attributes(attributes, kSorted);
  // Reorders from byte order to slot order, so found[6], the underline, lands in slot 2. A change
  // to either list must be matched here.
  return marks_of({found[0], found[2], found[6], found[3], found[4], found[5], found[1]});
}

std::vector<FormattingMark> formatting_marks_of(const crdt::ValueMap* map) {
  if (map == nullptr) return {};
  crdt::Value scratch;
  MarkValues values{};
  static constexpr std::array<std::string_view, kMarkSlots> kNames = {"bold",      "italic",      "underline", "strike",
                                                                      "subscript", "superscript", "hidden"};
  // One scratch value is enough: the text can match only one of the two vertical names.
  for (size_t i = 0; i < kMarkSlots; ++i) values[i] = formatting_map_mark_value(map, kNames[i], scratch);
  return marks_of(values);
}

const RunAttributes& RunAttributesSeen::of(const crdt::ValueMap& map, bool marks) {
  RunAttributes* found = nullptr;
  for (RunAttributes& seen : kept_) {
    // Matched by address, not by content, so a kept map must stay alive and unchanged.
    if (seen.map == &map) {
      found = &seen;
      break;
    }
  }
  if (found == nullptr) {
    // A hit does not renew its slot: the 17th distinct map overwrites the first, and references
    // returned for that slot then show the new map.
    found = &kept_[next_];
    next_ = (next_ + 1) % kKept;
    static constexpr std::array<std::string_view, 4> kKeys = {"del", "fieldResult", "hyperlink", "ins"};
    const auto [deletion, field_result, hyperlink, insertion] = find_attributes(map, kKeys);
    *found = RunAttributes{&map, deletion, field_result, hyperlink, insertion, false, {}};
  }
  // The flag tells a map without marks from one whose marks were not yet asked for.
  if (marks && !found->marks_read) {
    found->marks = item_marks(map);
    found->marks_read = true;
  }
  return *found;
}

}  // namespace qmd::structured_export
