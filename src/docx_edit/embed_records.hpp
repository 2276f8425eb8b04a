// Readers of embed records: the entries of an embedded map, or the payload of an embed about to
// be inserted. They keep the text of a text content control from being written through an
// embed's "value": such a control holds its text as story content.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crdt/doc.hpp"
#include "crdt/value.hpp"

namespace qmd::edit {

// The entries of a record that the readers look at, as views of values that must outlive it.
class EmbedRecord {
 public:
  // Entries under other keys are left out; a key put again replaces the earlier value.
  void put(std::string_view key, const crdt::Value* value);
  void put_kind(crdt::Value kind) { owned_kind_ = std::move(kind); }

  const crdt::Value* kind() const { return owned_kind_ ? &*owned_kind_ : kind_; }
  const crdt::Value* value() const { return value_; }
  const crdt::Value* sdt_type() const { return sdt_type_; }
  const crdt::Value* properties_json() const { return properties_json_; }
  const crdt::Value* content() const { return content_; }

  // The content-control type, worked out on the first call and kept: the properties text may
  // be a megabyte long, and every embed of every listing asks.
  const std::string& control_type() const;

 private:
  const crdt::Value* kind_ = nullptr;  // "_kind"
  const crdt::Value* value_ = nullptr;
  const crdt::Value* sdt_type_ = nullptr;
  const crdt::Value* properties_json_ = nullptr;
  const crdt::Value* content_ = nullptr;
  std::optional<crdt::Value> owned_kind_;
  mutable std::optional<std::string> control_type_;
};

EmbedRecord embed_record_of(const crdt::ValueMap& entries);
// The plain entries of an embedded map; they stay valid until the next write to the document.
EmbedRecord embed_record_of(const crdt::Map& map, const crdt::Txn& txn);

// Of an "sdt" record, the string "sdtType" of the JSON object in "propertiesJson" (at most
// 1,000,000 bytes); else the record's own "sdtType" string; else "richText".
const std::string& embed_sdt_type(const EmbedRecord& record);

// A content control ("_kind" "blockSdt" or "sdt") of the type richText or plainText whose
// "value" is present and neither null nor undefined.
bool is_text_control_with_value(const EmbedRecord& record);

struct TextControlValue {
  std::vector<uint32_t> path;  // indexes through the nested "content" arrays
  crdt::Value value;           // the control's "value"
  std::string sdt_type;
};

// Appends every text control with a value found in `content` (an array of nodes, each a map
// with "kind" and a "payload" map that may hold "content" again), in document order, each
// with its path below `path`.
void collect_text_control_values(const crdt::Value* content, std::vector<uint32_t>& path,
                                 std::vector<TextControlValue>& out);

// Whether a change of an embed from `before` to `after` leaves the text controls' values
// alone: it may remove a text control with a value, never add one or change its value or type.
bool text_control_values_preserved(const EmbedRecord& before, const EmbedRecord& after);

}  // namespace qmd::edit
