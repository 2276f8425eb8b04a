/*
 * Turns the stored attributes of a content control into metadata, builds ids for nested controls
 * and looks for controls inside JSON values. Optional text fields all go through attribute_text,
 * while the two flags are judged by the kind of the stored value.
 */
#include "docx_source/control_metadata.hpp"

#include <vector>

#include "json/number_format.hpp"

namespace qmd::source {

std::optional<std::string> attribute_text(const crdt::Value* value) {
  if (value == nullptr) return std::nullopt;
  std::string text;
  switch (value->kind()) {
    case crdt::Value::Kind::string:
      return std::string(value->as_string());
    case crdt::Value::Kind::number:
      json::append_plain_decimal(text, value->as_number(), json::NonFiniteText::short_words);
      return text;
    case crdt::Value::Kind::integer:
      json::append_i64(text, value->as_integer());
      return text;
    default:
      return std::nullopt;
  }
}

// The id comes from the caller and is kept apart from the "id" attribute, which goes to ooxml_id.
structured::ControlMetadata control_metadata_from_attributes(std::string control_id,
                                                             const crdt::ValueMap& attributes) {
  structured::ControlMetadata m;
  m.control_id = std::move(control_id);
  m.ooxml_id = attribute_text(attributes.find("id"));
  m.control_type = attribute_text(attributes.find("sdtType")).value_or("richText");
  m.tag = attribute_text(attributes.find("tag"));
  m.alias = attribute_text(attributes.find("alias"));
  m.lock = attribute_text(attributes.find("lock"));
  const crdt::Value* placeholder = attributes.find("showingPlaceholder");
  m.showing_placeholder = placeholder != nullptr && placeholder->is_bool() && placeholder->as_bool();
  const crdt::Value* binding = attributes.find("dataBinding");
  m.data_bound = binding != nullptr && !binding->is_null() && !binding->is_undefined();
  return m;
}

// Parent "7" and counter 2 give "7|2"; a control nested in that one extends it to "7|2|1".
std::string child_control_id(std::string_view parent_id, uint64_t counter) {
  std::string id(parent_id);
  id.push_back('|');
  json::append_u64(id, counter);
  return id;
}

bool contains_content_control(const json::Value& value) {
  // The stack holds pointers into `value` and starts with the value itself. Visiting order does
  // not matter, since one hit settles the answer.
  std::vector<const json::Value*> pending{&value};
  while (!pending.empty()) {
    const json::Value* v = pending.back();
    pending.pop_back();
    if (v->is_object()) {
      const json::Value* type = v->as_object().find("type");
      if (type != nullptr && type->is_string() &&
          (type->as_string() == "blockSdt" || type->as_string() == "inlineSdt"))
        return true;
      for (const auto& member : v->as_object()) pending.push_back(&member.value);
    } else if (v->is_array()) {
      for (const json::Value& element : v->as_array()) pending.push_back(&element);
    }
  }
  return false;
}

}  // namespace qmd::source
