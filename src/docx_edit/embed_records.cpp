#include "docx_edit/embed_records.hpp"

#include <map>

#include "json/content.hpp"
#include "json/text_cursor.hpp"

namespace qmd::edit {

namespace {

constexpr size_t kMaxPropertiesJsonBytes = 1000000;
const std::string kRichText = "richText";

bool is_string(const crdt::Value* v, std::string_view s) { return v && v->is_string() && v->as_string() == s; }

// What a scan of the properties text found: the last "sdtType" member's string, if that member
// is a string, once the whole text has been read as the parser reads it. Every listing asks this
// of every control, and building the text's value tree to read one member was most of the cost.
// The cursor takes the parser's own steps (same tokens, same refusals, same nesting bound), so a
// text it reads to the end without a refusal is one the parser accepts with the same members; on
// any refusal the caller parses the text whole, which decides the rare malformed text alone.
struct SdtTypeScan {
  bool read = false;
  std::optional<std::string> type;
};

SdtTypeScan scan_sdt_type(std::string_view text) {
  json::TextCursor cursor(text);
  if (cursor.skip_ws() != '{') return {};
  if (!cursor.open().ok()) return {};
  SdtTypeScan scan;
  std::string key_room;
  std::string value_room;
  json::Content skipped;
  for (bool first = true;; first = false) {
    std::string_view key;
    auto more = cursor.next_key(first, key_room, key);
    if (!more.ok()) return {};
    if (!*more) break;
    if (!cursor.colon().ok()) return {};
    const int next = cursor.skip_ws();
    const bool type_member = key == "sdtType";
    if (next == '"') {
      std::string_view value;
      if (cursor.string_value(value_room, value)) return {};
      if (type_member) scan.type = std::string(value);
    } else {
      // A repeated key keeps its last value: an "sdtType" that is not a string hides an earlier one.
      if (type_member) scan.type.reset();
      if (next == '-' || (next >= '0' && next <= '9')) {
        json::TextNumber number;
        if (cursor.number_value(number)) return {};
      } else {
        skipped = json::Content{};
        if (cursor.parse_value(skipped)) return {};
      }
    }
  }
  if (!json::check_trailing(text, cursor.index()).ok()) return {};
  scan.read = true;
  return scan;
}

std::optional<std::string> sdt_type_of_properties(const crdt::Value* properties) {
  if (!properties || !properties->is_string() || properties->as_string().size() > kMaxPropertiesJsonBytes) {
    return std::nullopt;
  }
  SdtTypeScan scan = scan_sdt_type(properties->as_string());
  if (scan.read) return std::move(scan.type);
  auto parsed = json::parse_value(properties->as_string());
  if (!parsed.ok() || !parsed->is_object()) return std::nullopt;
  const json::Value* type = parsed->as_object().find("sdtType");
  if (!type || !type->is_string()) return std::nullopt;
  return type->as_string();
}

}  // namespace

void EmbedRecord::put(std::string_view key, const crdt::Value* value) {
  if (key == "_kind") {
    kind_ = value;
    owned_kind_.reset();
  } else if (key == "value") {
    value_ = value;
  } else if (key == "sdtType") {
    sdt_type_ = value;
  } else if (key == "propertiesJson") {
    properties_json_ = value;
  } else if (key == "content") {
    content_ = value;
  } else {
    return;
  }
  control_type_.reset();
}

const std::string& EmbedRecord::control_type() const {
  if (!control_type_) {
    std::optional<std::string> type;
    if (is_string(kind(), "sdt")) type = sdt_type_of_properties(properties_json_);
    if (!type && sdt_type_ && sdt_type_->is_string()) type = sdt_type_->as_string();
    control_type_ = type ? std::move(*type) : kRichText;
  }
  return *control_type_;
}

EmbedRecord embed_record_of(const crdt::ValueMap& entries) {
  EmbedRecord record;
  for (const auto& [key, value] : entries) record.put(key, &value);
  return record;
}

EmbedRecord embed_record_of(const crdt::Map& map, const crdt::Txn& txn) {
  EmbedRecord record;
  for (std::string_view key : {"_kind", "value", "sdtType", "propertiesJson", "content"}) {
    if (std::optional<crdt::Entry> entry = map.get(txn, key)) record.put(key, entry->value());
  }
  return record;
}

const std::string& embed_sdt_type(const EmbedRecord& record) { return record.control_type(); }

bool is_text_control_with_value(const EmbedRecord& record) {
  if (!is_string(record.kind(), "blockSdt") && !is_string(record.kind(), "sdt")) return false;
  const crdt::Value* value = record.value();
  if (!value || value->is_null() || value->is_undefined()) return false;
  const std::string& type = embed_sdt_type(record);
  return type == "richText" || type == "plainText";
}

void collect_text_control_values(const crdt::Value* content, std::vector<uint32_t>& path,
                                 std::vector<TextControlValue>& out) {
  if (!content || !content->is_array()) return;
  // Nodes nest as deep as their writer made them: the walk keeps its own stack, and `path`
  // holds the index of the node of every frame but the top one.
  struct Frame {
    const crdt::Array* nodes;
    size_t next = 0;
  };
  std::vector<Frame> stack{{&content->as_array()}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.nodes->size()) {
      stack.pop_back();
      if (!stack.empty()) path.pop_back();
      continue;
    }
    const auto index = static_cast<uint32_t>(frame.next++);
    const crdt::Value& node = (*frame.nodes)[index];
    if (!node.is_map()) continue;
    const crdt::Value* payload = node.as_map().find("payload");
    if (!payload || !payload->is_map()) continue;
    path.push_back(index);
    EmbedRecord record = embed_record_of(payload->as_map());
    if (const crdt::Value* kind = node.as_map().find("kind")) record.put_kind(*kind);
    if (is_text_control_with_value(record)) {
      out.push_back({path, record.value() ? *record.value() : crdt::Value(nullptr), embed_sdt_type(record)});
    }
    const crdt::Value* inner = record.content();
    if (inner && inner->is_array()) {
      stack.push_back({&inner->as_array()});
    } else {
      path.pop_back();
    }
  }
}

bool text_control_values_preserved(const EmbedRecord& before, const EmbedRecord& after) {
  if (is_text_control_with_value(after)) {
    if (!is_text_control_with_value(before)) return false;
    const crdt::Value* a = before.value();
    const crdt::Value* b = after.value();
    if ((a == nullptr) != (b == nullptr) || (a && !(*a == *b))) return false;
    const crdt::Value* ka = before.kind();
    const crdt::Value* kb = after.kind();
    const bool sa = ka && ka->is_string();
    const bool sb = kb && kb->is_string();
    if (sa != sb || (sa && ka->as_string() != kb->as_string())) return false;
    if (embed_sdt_type(before) != embed_sdt_type(after)) return false;
  }
  std::vector<uint32_t> path;
  std::vector<TextControlValue> old_values;
  std::vector<TextControlValue> new_values;
  collect_text_control_values(before.content(), path, old_values);
  collect_text_control_values(after.content(), path, new_values);
  if (new_values.empty()) return true;
  std::map<std::vector<uint32_t>, const TextControlValue*> by_path;
  for (const TextControlValue& v : old_values) by_path.emplace(v.path, &v);
  for (const TextControlValue& v : new_values) {
    auto it = by_path.find(v.path);
    if (it == by_path.end() || !(it->second->value == v.value) || it->second->sdt_type != v.sdt_type) return false;
  }
  return true;
}

}  // namespace qmd::edit
