/*
 * Builds a lookup from an item's JSON text with sorted members to the same item's text with its
 * members in written order. build_field_order_texts serialises the document and parses it back
 * into order-keeping json::Content, then collect_field_order_texts walks that tree and passes each
 * object through record_item, which picks what record_field_order_text stores. The two predicates
 * work on the sorted json::Value form instead and tell whether a value is, or holds, one of the
 * item types concerned.
 */
#include "seeding/field_order_texts.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "docx_model/parsed_document_json.hpp"
#include "json/member_writers.hpp"
#include "json/script_text.hpp"
#include "json/value_writer.hpp"
#include "seeding/json_lookup.hpp"

namespace qmd::seeding {
namespace {

// record_item spells these names out again, so a type added here also needs a branch there;
// otherwise contains_ordered_payload would find it while the table holds no entry for it.
constexpr std::array<std::string_view, 6> kOrderedItemTypes = {"shape",    "chart",       "blockSdt",
                                                               "inlineSdt", "simpleField", "complexField"};

bool is_ordered_item_type(std::string_view type) {
  for (std::string_view t : kOrderedItemTypes)
    if (type == t) return true;
  return false;
}

// Members are a plain list in which a key can repeat; the first occurrence wins.
const json::Content* first_member(const json::Content& object, std::string_view key) {
  for (const json::ContentMember& m : object.members)
    if (m.key == key) return &m.value;
  return nullptr;
}

// The value of the first "type" member that holds a string; a "type" of another kind is passed
// over, so a later one can still name the item.
const std::string* item_type(const json::Content& object) {
  for (const json::ContentMember& m : object.members)
    if (m.key == "type" && m.value.kind == json::Content::Kind::string) return &m.value.text;
  return nullptr;
}

// Shapes, charts and fields are recorded whole, a content control only by its "properties".
// Whatever the item holds is reached by the caller's walk, not from here.
void record_item(const json::Content& object, FieldOrderTexts& texts) {
  const std::string* type = item_type(object);
  if (type == nullptr) return;
  if (*type == "shape" || *type == "chart" || *type == "simpleField" || *type == "complexField") {
    record_field_order_text(object, texts);
    return;
  }
  if (*type != "blockSdt" && *type != "inlineSdt") return;
  const json::Content* properties = first_member(object, "properties");
  if (properties == nullptr) return;
  record_field_order_text(*properties, texts);
  if (properties->kind != json::Content::Kind::object) return;
  // These two members get entries of their own besides the one for the whole properties, so each
  // can also be looked up alone.
  for (const json::ContentMember& m : properties->members)
    if (m.key == "dataBinding" || m.key == "listItems") record_field_order_text(m.value, texts);
}

}  // namespace

bool is_ordered_item(const json::Value& value) {
  const std::string* type = string_of(member(value, "type"));
  return type != nullptr && is_ordered_item_type(*type);
}

bool contains_ordered_payload(const json::Value& value) {
  return walk_values(value, [](const json::Value& v) { return is_ordered_item(v) ? WalkStep::stop : WalkStep::descend; });
}

Result<FieldOrderTexts, std::string> build_field_order_texts(const docx::ParsedDocument& document) {
  std::string text = "{\"package\":";
  text += docx::whole_document_to_json_text(document.package);
  // The sink appends to the string that already holds the open brace and the package, so these
  // writes must keep their order, with the closing brace last before the parse.
  json::TextSink sink{text};
  json::OpenObject<json::TextSink> root{sink, true};
  if (document.template_variables)
    json::write_string_list_field_json(root, "templateVariables", document.template_variables);
  if (document.warnings) json::write_string_list_field_json(root, "warnings", document.warnings);
  text.push_back('}');
  auto read = json::parse_ordered_json(text, json::kMaxModelNestingDepth);
  if (!read.ok()) return make_err(read.error().to_string());
  FieldOrderTexts texts;
  collect_field_order_texts(read.value(), texts);
  return texts;
}

void collect_field_order_texts(const json::Content& value, FieldOrderTexts& texts) {
  // Outermost item first, then its members in text order: the first of equal items wins, so
  // the order of the walk is the order of the text.
  std::vector<const json::Content*> pending{&value};
  while (!pending.empty()) {
    const json::Content* c = pending.back();
    pending.pop_back();
    if (c->kind == json::Content::Kind::object) {
      record_item(*c, texts);
      // The stack hands back the last entry first, hence the reverse push: for members a, b it
      // pushes b, then a, and a with all it holds is visited before b.
      for (auto it = c->members.rbegin(); it != c->members.rend(); ++it) pending.push_back(&it->value);
    } else if (c->kind == json::Content::Kind::array) {
      for (auto it = c->elements.rbegin(); it != c->elements.rend(); ++it) pending.push_back(&*it);
    }
  }
}

void record_field_order_text(const json::Content& item, FieldOrderTexts& texts) {
  // Converting to a Value sorts the members: an item written as {"type":"chart","id":1} gets the
  // key {"id":1,"type":"chart"} and keeps its written form as the mapped text.
  std::string key = json::value_to_text(json::content_to_value(item));
  if (texts.contains(key)) return;
  texts.emplace(std::move(key), json::write_compact_json_value(item));
}

}  // namespace qmd::seeding
