#include "structured_export/formatting_marks.hpp"

#include <optional>
#include <string>

#include "structured_export/story_selection.hpp"

namespace qmd::structured_export {
namespace {

using structured::FormattingMark;

// The underline's style, or none when it gives no mark. A map is never tested for "enabled".
std::optional<std::string> underline_style(const crdt::Value* value) {
  if (value != nullptr && value->is_map()) {
    const crdt::Value* style = value->as_map().find("style");
    std::optional<std::string> text = style != nullptr ? value_text(*style) : std::nullopt;
    if (!text) return "single";
    if (*text == "none") return std::nullopt;
    return text;
  }
  if (attribute_is_on(value)) return "single";
  return std::nullopt;
}

template <typename Lookup>
std::vector<FormattingMark> marks_by(Lookup&& value_of) {
  std::vector<FormattingMark> marks;
  if (attribute_is_on(value_of("bold"))) marks.emplace_back(structured::BoldMark{});
  if (attribute_is_on(value_of("italic"))) marks.emplace_back(structured::ItalicMark{});
  if (std::optional<std::string> style = underline_style(value_of("underline"))) {
    marks.emplace_back(structured::UnderlineMark{std::move(*style)});
  }
  if (attribute_is_on(value_of("strike"))) marks.emplace_back(structured::StrikeMark{});
  if (attribute_is_on(value_of("subscript"))) marks.emplace_back(structured::SubscriptMark{});
  if (attribute_is_on(value_of("superscript"))) marks.emplace_back(structured::SuperscriptMark{});
  if (attribute_is_on(value_of("hidden"))) marks.emplace_back(structured::HiddenMark{});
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
    if (text != name) return nullptr;
    scratch = crdt::Value(true);
    return &scratch;
  }
  return map->find(name);
}

std::vector<FormattingMark> item_marks(const crdt::ValueMap& attributes) {
  return marks_by([&](std::string_view name) { return attributes.find(name); });
}

std::vector<FormattingMark> formatting_marks_of(const crdt::ValueMap* map) {
  if (map == nullptr) return {};
  crdt::Value scratch;
  return marks_by([&](std::string_view name) { return formatting_map_mark_value(map, name, scratch); });
}

}  // namespace qmd::structured_export
