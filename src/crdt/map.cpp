/*
 * Reads and writes a shared map through a handle that names its node by index. Reads go through
 * live_node and give an empty result when it finds none; writes go through writable_node first and
 * return its error before changing anything. Stored slots become Entry values in make_entry, which
 * hides whether an entry is a plain value or a nested type.
 */
#include <algorithm>

#include "crdt/doc_state.hpp"

namespace qmd::crdt {

using detail::DocState;
using detail::kNone;
using detail::Slot;
using detail::TypeKind;
using detail::TypeNode;

// An entry has either a value pointer or a nested type; here it must be nested and a text, in
// map() nested and not a text.
std::optional<Text> Entry::text() const {
  if (value_ != nullptr || !nested_is_text_) return std::nullopt;
  return Text(nested_);
}

std::optional<Map> Entry::map() const {
  if (value_ != nullptr || nested_is_text_) return std::nullopt;
  return Map(nested_);
}

// The entry borrows the slot's value rather than copying it, so it is good only until the map
// changes. The kind of a nested type is read now, since the entry alone has no way to reach the
// document.
Entry Map::make_entry(const DocState& d, const Slot& slot) {
  Entry e;
  e.id_ = {d.client, slot.clock};
  if (slot.nested == kNone) {
    e.value_ = slot.value;
  } else {
    e.nested_ = {d.serial, slot.nested};
    e.nested_is_text_ = d.types[slot.nested].kind == TypeKind::text;
  }
  return e;
}

uint32_t Map::len(const Txn& txn) const {
  const TypeNode* n = detail::live_node(txn, ref_);
  return n ? static_cast<uint32_t>(n->entries.size()) : 0;
}

std::optional<Entry> Map::get(const Txn& txn, std::string_view key) const {
  const TypeNode* n = detail::live_node(txn, ref_);
  if (n == nullptr) return std::nullopt;
  const std::optional<Slot> slot = n->entries.find(key);
  if (!slot) return std::nullopt;
  return make_entry(*detail::state_of(txn), *slot);
}

const void* Map::shared_keys(const Txn& txn) const {
  const TypeNode* n = detail::live_node(txn, ref_);
  return n != nullptr ? n->entries.shared_keys() : nullptr;
}

std::vector<std::pair<std::string, Entry>> Map::entries(const Txn& txn) const {
  std::vector<std::pair<std::string, Entry>> out;
  const TypeNode* n = detail::live_node(txn, ref_);
  if (n == nullptr) return out;
  out.reserve(n->entries.size());
  n->entries.for_each(
      [&](const std::string& key, const Slot& slot) { out.emplace_back(key, make_entry(*detail::state_of(txn), slot)); });
  return out;
}

// The visitor runs in the middle of the walk over the table, so it must not write to this map.
void Map::visit_entries_with(const Txn& txn, EntryVisitor visitor, void* visit) const {
  const TypeNode* n = detail::live_node(txn, ref_);
  if (n == nullptr) return;
  const DocState& d = *detail::state_of(txn);
  n->entries.for_each([&](const std::string& key, const Slot& slot) { visitor(visit, key, make_entry(d, slot)); });
}

void Map::visit_values_with(const Txn& txn, ValueVisitor visitor, void* visit) const {
  const TypeNode* n = detail::live_node(txn, ref_);
  if (n == nullptr) return;
  n->entries.for_each([&](const std::string& key, const Slot& slot) {
    // Nested texts and maps are passed over without a call.
    if (slot.nested == kNone && slot.value != nullptr) visitor(visit, key, *slot.value);
  });
}

Status<CrdtError> Map::insert(WriteTxn& txn, std::string key, Value value) {
  QMD_TRY(detail::writable_node(txn, ref_));
  detail::state_of(txn)->put_item(ref_.index, std::move(key)).value = std::move(value);
  return Ok{};
}

namespace {
// Puts a new text or map under `key` and returns a reference to it, which the callers wrap in a
// handle.
Result<detail::TypeRef, CrdtError> insert_nested(WriteTxn& txn, detail::TypeRef map, std::string key, TypeKind kind) {
  QMD_TRY(detail::writable_node(txn, map));
  DocState& d = *detail::state_of(txn);
  // put_item consumes the key, and the nested type needs its name as well.
  std::string name = key;
  detail::StoredSlot& slot = d.put_item(map.index, std::move(key));
  // The slot is written after new_nested has added a type, so that call must not move this map's
  // entries. The type takes the clock the slot was given.
  slot.nested = d.new_nested(kind, map.index, slot.clock, std::move(name));
  return detail::TypeRef{d.serial, slot.nested};
}
}  // namespace

Result<Text, CrdtError> Map::insert_text(WriteTxn& txn, std::string key) {
  QMD_TRY_ASSIGN(auto ref, insert_nested(txn, ref_, std::move(key), TypeKind::text));
  return Text(ref);
}

Result<Map, CrdtError> Map::insert_map(WriteTxn& txn, std::string key) {
  QMD_TRY_ASSIGN(auto ref, insert_nested(txn, ref_, std::move(key), TypeKind::map));
  return Map(ref);
}

Status<CrdtError> Map::remove(WriteTxn& txn, std::string_view key) {
  QMD_TRY_ASSIGN(TypeNode * n, detail::writable_node(txn, ref_));
  const std::optional<Slot> slot = n->entries.find(key);
  // Removing an absent key succeeds, and neither counts as a deletion nor notes a change.
  if (!slot) return Ok{};
  DocState& d = *detail::state_of(txn);
  ++d.deleted_in_txn;
  // A nested type is deleted along with the entry that held it.
  if (slot->nested != kNone) d.delete_type(slot->nested);
  d.note_key(ref_.index, key);
  n->entries.erase(key);
  return Ok{};
}

// Keeps at most one observer for each pair of map and key; a map that is not live gives an empty
// subscription.
Subscription Map::observe_deep(const Txn& txn, std::string key, DeepObserver observer) const {
  if (detail::live_node(txn, ref_) == nullptr) return {};
  DocState& d = *detail::state_of(txn);
  const uint64_t token = d.next_token++;
  auto fn = std::make_shared<DeepObserver>(std::move(observer));
  auto same = std::find_if(d.deep_observers.begin(), d.deep_observers.end(),
                           [&](const auto& r) { return r.type == ref_.index && r.key == key; });
  if (same != d.deep_observers.end()) {
    // The newer observer takes over the record under a new token, so the token in the earlier
    // subscription no longer matches it.
    same->token = token;
    same->observer = std::move(fn);
  } else {
    d.deep_observers.push_back({token, ref_.index, std::move(key), std::move(fn)});
  }
  return Subscription(detail::shared_state_of(txn), token);
}

}  // namespace qmd::crdt
