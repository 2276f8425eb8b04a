// Handles of the shared types: maps and texts.
//
// A handle names a type of one document; every read takes a transaction of that
// document and every write its write transaction. A handle stays safe to use
// after its type was removed or replaced: reads give nothing and writes fail with
// `type_deleted`. A handle used with another document's transaction reads nothing
// and fails its writes with `foreign_handle`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/recent_ring.hpp"
#include "base/result.hpp"
#include "crdt/error.hpp"
#include "crdt/value.hpp"

namespace qmd::crdt {

class Txn;
class WriteTxn;
class Subscription;
class Map;
struct Event;

// Identity of an item: the client that made it and that client's running clock.
struct ItemId {
  uint64_t client = 0;
  uint64_t clock = 0;
  friend auto operator<=>(const ItemId&, const ItemId&) = default;
};

// Identity of a shared type: the name of a root, or the item that holds a nested type.
using TypeIdentity = std::variant<std::string, ItemId>;

namespace detail {
struct DocState;
struct Slot;
struct SharedValues;
struct TypeRef {
  uint64_t doc = 0;  // the serial of the document, never 0 for a real handle
  uint32_t index = 0;
  friend bool operator==(const TypeRef&, const TypeRef&) = default;
};
}  // namespace detail

class Text;

// What maps and texts share: the link to their node in one document.
class SharedType {
 public:
  // True also for a handle of another document.
  bool deleted(const Txn& txn) const;
  TypeIdentity identity(const Txn& txn) const;
  friend bool operator==(const SharedType&, const SharedType&) = default;

 protected:
  SharedType() = default;
  explicit SharedType(detail::TypeRef ref) : ref_(ref) {}
  detail::TypeRef ref_;
};

// A live map entry as read: a plain value or a nested type.
class Entry {
 public:
  // The plain value; nullptr when the entry holds a nested type. The value stays
  // valid until the next write to the document.
  const Value* value() const { return value_; }
  std::optional<Text> text() const;
  std::optional<Map> map() const;
  ItemId id() const { return id_; }

 private:
  friend class Map;
  const Value* value_ = nullptr;
  detail::TypeRef nested_;
  bool nested_is_text_ = false;
  ItemId id_;
};

// A step of a delta applied to a text with a moving cursor that starts at 0.
struct DeltaOp {
  enum class Kind : uint8_t { retain, insert_text, insert_map, remove };
  Kind kind = Kind::retain;
  uint32_t length = 0;  // retain, remove: units
  std::string text;     // insert_text: UTF-8
  // retain: the formatting to apply (a null value erases its key);
  // insertions: the attributes of the inserted units (null values are not stored).
  ValueMap attributes;

  static DeltaOp retain(uint32_t n, ValueMap formatting = {}) { return {Kind::retain, n, {}, std::move(formatting)}; }
  static DeltaOp insert(std::string text, ValueMap attributes = {}) {
    return {Kind::insert_text, 0, std::move(text), std::move(attributes)};
  }
  static DeltaOp insert_map(ValueMap attributes = {}) { return {Kind::insert_map, 0, {}, std::move(attributes)}; }
  static DeltaOp remove(uint32_t n) { return {Kind::remove, n, {}, {}}; }
};

// Entries that many embeds of a bulk insertion are filled from, prepared once for them all: keys
// that strictly increase, each with its value, and the indices (ascending) of the entries whose
// value each embed gives itself.
struct PreparedEntries {
  std::vector<std::pair<std::string, Value>> entries;
  std::vector<uint32_t> own;
};

// An embed's entries as a bulk piece holds them: in a box of their own, none while empty. Most
// pieces of a long story (its texts, and its paragraph ends filled from prepared entries) hold
// none, and the list's three words in each of them were a fifth of the largest list an export
// holds at once. Read as a contiguous list; a writer fills list().
class BulkEntries {
 public:
  using Entry = std::pair<std::string, Value>;
  using List = std::vector<Entry>;

  BulkEntries() = default;
  BulkEntries(List list) { *this = std::move(list); }
  BulkEntries(const BulkEntries& other) : list_(other.list_ ? std::make_unique<List>(*other.list_) : nullptr) {}
  BulkEntries(BulkEntries&&) noexcept = default;
  BulkEntries& operator=(const BulkEntries& other) {
    if (this != &other) list_ = other.list_ ? std::make_unique<List>(*other.list_) : nullptr;
    return *this;
  }
  BulkEntries& operator=(BulkEntries&&) noexcept = default;
  BulkEntries& operator=(List list) {
    if (list.empty()) {
      list_.reset();
    } else if (list_) {
      *list_ = std::move(list);
    } else {
      list_ = std::make_unique<List>(std::move(list));
    }
    return *this;
  }

  bool empty() const { return !list_ || list_->empty(); }
  size_t size() const { return list_ ? list_->size() : 0; }
  Entry* begin() { return list_ ? list_->data() : nullptr; }
  Entry* end() { return list_ ? list_->data() + list_->size() : nullptr; }
  const Entry* begin() const { return list_ ? list_->data() : nullptr; }
  const Entry* end() const { return list_ ? list_->data() + list_->size() : nullptr; }
  Entry& front() { return list_->front(); }
  const Entry& front() const { return list_->front(); }
  Entry& operator[](size_t i) { return (*list_)[i]; }
  const Entry& operator[](size_t i) const { return (*list_)[i]; }
  operator std::span<Entry>() { return {begin(), size()}; }
  operator std::span<const Entry>() const { return {begin(), size()}; }
  // The list to fill, made when there is none.
  List& list() {
    if (!list_) list_ = std::make_unique<List>();
    return *list_;
  }
  // Drops the entries and their room.
  void reset() { list_.reset(); }

 private:
  std::unique_ptr<List> list_;
};

// One piece of a bulk insertion: a run of text, or an embedded map with the entries it is
// filled with.
//
// A long story's pieces stand whole until it is written, the largest list an export holds at
// once: a run's bytes and a prepared embed's own values are their writer's (a piece holds no
// string or list of them), and the fields are ordered so that the piece has no padding but its
// last few bytes.
struct BulkInsert {
  ValueMap attributes;  // null values are not stored
  // An embed's entries, put in this order; an embed filled from `prepared` has its own values
  // apart (own_values) and none here.
  BulkEntries entries;
  // When set, the attributes are this map instead, held by the writer for as long as the piece:
  // the many pieces of a story that carry one map share it rather than each copy it.
  const ValueMap* shared_attributes = nullptr;
  // When set, the embed's entries are these, held by the writer for as long as the piece, with
  // own_values() (one per index of `own`, in order) in place of those at the indices of `own`:
  // the entries a story's paragraph ends share are not built for each.
  const PreparedEntries* prepared = nullptr;

 private:
  // A run's UTF-8, or a prepared embed's own values: room its writer holds for as long as the
  // piece (a batch's buffer, edit::FreshStory::held_texts or held_own_values), so that a long
  // story's runs are not a string each nor its paragraph ends a list each.
  const void* held_ = nullptr;
  size_t held_size_ = 0;

 public:
  // The text's UTF-16 units when the writer has found it well-formed UTF-8 (measure_utf16): it is
  // then stored as it is, unread. 0 leaves it to be measured.
  uint32_t units = 0;
  bool embed = false;

  // A run's bytes, which its writer keeps for as long as the piece.
  void hold_text(std::string_view text) {
    held_ = text.data();
    held_size_ = text.size();
  }
  // A prepared embed's own values, which its writer keeps for as long as the piece; the write
  // takes them.
  void hold_own_values(std::span<Value> values) {
    held_ = values.data();
    held_size_ = values.size();
  }
  std::string_view text_in_use() const {
    return embed || held_ == nullptr ? std::string_view() : std::string_view(static_cast<const char*>(held_), held_size_);
  }
  std::span<Value> own_values() {
    return embed && held_ != nullptr ? std::span<Value>(static_cast<Value*>(const_cast<void*>(held_)), held_size_)
                                     : std::span<Value>();
  }
  std::span<const Value> own_values() const { return const_cast<BulkInsert*>(this)->own_values(); }
  const ValueMap& attributes_in_use() const { return shared_attributes != nullptr ? *shared_attributes : attributes; }
  // The embed's entries in the order they are put, prepared or not: `f(std::string_view key,
  // const Value& value)` for each.
  template <class F>
  void for_each_entry(F&& f) const {
    if (prepared == nullptr) {
      for (const auto& [key, value] : entries) f(std::string_view(key), value);
      return;
    }
    const std::span<const Value> own = own_values();
    size_t mine = 0;
    for (size_t i = 0; i < prepared->entries.size(); ++i) {
      const bool taken = mine < prepared->own.size() && prepared->own[mine] == i && mine < own.size();
      f(std::string_view(prepared->entries[i].first), taken ? own[mine++] : prepared->entries[i].second);
    }
  }
  size_t entry_count() const { return prepared != nullptr ? prepared->entries.size() : entries.size(); }
  // The value of the first entry for_each_entry gives, the kind a story's writer reads; null for none.
  const Value* first_entry_value() const {
    if (prepared == nullptr) return entries.empty() ? nullptr : &entries.front().second;
    if (prepared->entries.empty()) return nullptr;
    const std::span<const Value> own = own_values();
    const bool taken = !prepared->own.empty() && prepared->own.front() == 0 && !own.empty();
    return taken ? &own.front() : &prepared->entries.front().second;
  }
  // `entries` made whole from the prepared ones, which are let go: for a reader of the list.
  void materialize();

  // A run of `held_text`, whose bytes the caller keeps for as long as the piece.
  static BulkInsert run(std::string_view held_text, ValueMap attributes) {
    BulkInsert piece;
    piece.hold_text(held_text);
    piece.attributes = std::move(attributes);
    return piece;
  }
  static BulkInsert map(ValueMap attributes, std::vector<std::pair<std::string, Value>> entries) {
    BulkInsert piece;
    piece.attributes = std::move(attributes);
    piece.entries = std::move(entries);
    piece.embed = true;
    return piece;
  }
  // An embed filled from `prepared`, `own` its own values, which the caller keeps for as long as
  // the piece.
  static BulkInsert prepared_map(ValueMap attributes, const PreparedEntries& prepared, std::span<Value> own) {
    BulkInsert piece;
    piece.attributes = std::move(attributes);
    piece.prepared = &prepared;
    piece.embed = true;
    piece.hold_own_values(own);
    return piece;
  }
};
static_assert(sizeof(BulkInsert) == 56, "a piece's fields are ordered so that only its last bytes pad it");

// What the bulk insertions of one writer into one document find once for all of them: the
// document's shared values of each set of prepared entries met (a story's paragraph ends and the
// next story's are mostly filled from the same few). The writer keeps every set of prepared
// entries its pieces point to alive, at its address, while the memo lasts.
class BulkMemo {
 public:
  BulkMemo() = default;

 private:
  friend class Text;
  uint64_t doc_ = 0;  // the serial of the document the sets are of
  RecentRing<std::pair<const PreparedEntries*, const detail::SharedValues*>, 4> sets_;
};

struct Chunk;
struct RelativePosition;
enum class Assoc : uint8_t;

class Map : public SharedType {
 public:
  Map() = default;
  uint32_t len(const Txn& txn) const;
  std::optional<Entry> get(const Txn& txn, std::string_view key) const;
  bool contains(const Txn& txn, std::string_view key) const { return get(txn, key).has_value(); }
  // The keys' identity where the map shares its list of keys with others filled in bulk from the
  // same keys: maps of one identity hold the same keys, since a write to a map gives it keys of
  // its own. Null for a map whose keys are its own, and for a deleted map. A reader of many maps
  // may so learn once per identity whether a key is among them.
  const void* shared_keys(const Txn& txn) const;
  // Live entries in key order (bytes).
  std::vector<std::pair<std::string, Entry>> entries(const Txn& txn) const;
  // The same entries handed to `visit` in place, for readers of many small maps: no list and no
  // key copies are made. The key's bytes and the entry's value stay valid until the next write.
  template <class F>
  void visit_entries(const Txn& txn, F&& visit) const {
    visit_entries_with(txn, &call_visitor<std::remove_reference_t<F>>, &visit);
  }
  // The entries holding a plain value (those whose Entry::value() is not null), handed to
  // `visit(key, value)` in key order: for readers of marks, which read every key but need no
  // entry's id or nested type, made for each entry otherwise.
  template <class F>
  void visit_values(const Txn& txn, F&& visit) const {
    visit_values_with(txn, &call_value_visitor<std::remove_reference_t<F>>, &visit);
  }

  // Each puts a new item under the key; a nested type held there before is deleted.
  Status<CrdtError> insert(WriteTxn& txn, std::string key, Value value);
  Result<Text, CrdtError> insert_text(WriteTxn& txn, std::string key);
  Result<Map, CrdtError> insert_map(WriteTxn& txn, std::string key);
  // Removing a key that holds nothing is no change.
  Status<CrdtError> remove(WriteTxn& txn, std::string_view key);

  // Calls `observer` after each committed transaction that changed this map or a type
  // nested in it. Registering again under the same key replaces the earlier observer.
  using DeepObserver = std::function<void(const Txn&, std::span<const Event>)>;
  Subscription observe_deep(const Txn& txn, std::string key, DeepObserver observer) const;

  friend bool operator==(const Map&, const Map&) = default;

 private:
  using EntryVisitor = void (*)(void*, std::string_view, const Entry&);
  template <class F>
  static void call_visitor(void* visit, std::string_view key, const Entry& entry) {
    (*static_cast<F*>(visit))(key, entry);
  }
  void visit_entries_with(const Txn& txn, EntryVisitor visitor, void* visit) const;
  using ValueVisitor = void (*)(void*, std::string_view, const Value&);
  template <class F>
  static void call_value_visitor(void* visit, std::string_view key, const Value& value) {
    (*static_cast<F*>(visit))(key, value);
  }
  void visit_values_with(const Txn& txn, ValueVisitor visitor, void* visit) const;

  friend class Doc;
  friend class Txn;
  friend class WriteTxn;
  friend class Entry;
  friend class Text;
  explicit Map(detail::TypeRef ref) : SharedType(ref) {}
  static Entry make_entry(const detail::DocState& d, const detail::Slot& slot);
};

// A text: UTF-16 code units and embedded maps (one unit each), each unit carrying
// exactly the attribute map it was inserted with and later formatted to. Removed
// units stay as tombstones so relative positions keep their place.
class Text : public SharedType {
 public:
  Text() = default;
  uint32_t len(const Txn& txn) const;

  Status<CrdtError> insert(WriteTxn& txn, uint32_t index, std::string_view utf8, const ValueMap& attributes = {});
  Result<Map, CrdtError> insert_embed(WriteTxn& txn, uint32_t index, const ValueMap& attributes = {});
  Status<CrdtError> remove(WriteTxn& txn, uint32_t index, uint32_t length);
  // Sets each key of `attributes` on the units of the range; a null value erases the key.
  Status<CrdtError> format(WriteTxn& txn, uint32_t index, uint32_t length, const ValueMap& attributes);
  // Applies the steps in order, checked whole before anything is written. Returns the
  // maps that the delta embedded, in order.
  Result<std::vector<Map>, CrdtError> apply_delta(WriteTxn& txn, std::span<const DeltaOp> delta);
  // Numbers `items` formatting items that change no unit. A writer that folds formatting passes
  // into the insertion they would have followed calls it where the passes would have run, so
  // that every item made afterwards is numbered as it would have been.
  Status<CrdtError> record_formatting_items(WriteTxn& txn, uint32_t items);
  // Makes an embed at the text's end, puts `entries` items in it and removes it, in one step: the
  // document ends exactly as after insert_embed at len(), a Map::insert of each entry and a
  // remove of the unit, but the entries, which the removal would let go, are only numbered. The
  // paragraph end a story is made with and its first write removes costs a few clocks this way.
  Status<CrdtError> insert_removed_embed(WriteTxn& txn, uint32_t entries);
  // Inserts the pieces in order at `index` in one pass over the text, then fills each embedded
  // map with its entries, map after map, taking them: the document ends exactly as after one
  // delta of the pieces followed by a Map::insert of every entry. Checked whole before anything
  // is written, like a delta. A piece's entries are freed once written, so that a long
  // story's pieces do not stand whole beside what the document made of them.
  // `memo`, when given, carries what the call finds to the writer's next calls.
  // `own_value_blocks`, when given, are the blocks that every own value of the pieces lies in
  // (BulkInsert::hold_own_values), held by the caller alone: the call takes them, the document
  // keeps them, and its maps read the values where they lie instead of each taking its own.
  // `held_texts`, when given, are the blocks the pieces' texts lie in, in piece order, each block
  // after the first starting with the text first copied into it: the call lets go of the caller's
  // holds on each as soon as the texts in it are stored (the maps' pass reads none), so that the
  // texts do not stand twice while the store fills.
  Status<CrdtError> insert_bulk(WriteTxn& txn, uint32_t index, std::span<BulkInsert> pieces, BulkMemo* memo = nullptr,
                                std::vector<std::shared_ptr<Value[]>>* own_value_blocks = nullptr,
                                std::vector<std::shared_ptr<const char[]>>* held_texts = nullptr);

  // Runs of adjacent characters with the same attributes, and embeds, in order.
  std::vector<Chunk> chunks(const Txn& txn) const;
  // The chunks that overlap [from, to).
  std::vector<Chunk> chunks(const Txn& txn, uint32_t from, uint32_t to) const;
  // The same chunks of the whole text handed to `visit` one at a time, for a reader that keeps
  // its own form of them: no list is made. The chunk is the visitor's to take from; what it
  // leaves is not seen again.
  template <class F>
  void visit_chunks(const Txn& txn, F&& visit) const {
    visit_chunks_with(txn, 0, UINT32_MAX, &call_chunk_visitor<std::remove_reference_t<F>>, &visit);
  }
  // visit_chunks for the embed chunks alone, at the offsets visit_chunks gives them: the text
  // between them is passed over without being read out (a scan for embeds of a long story).
  template <class F>
  void visit_embeds(const Txn& txn, F&& visit) const {
    visit_chunks_with(txn, 0, UINT32_MAX, &call_chunk_visitor<std::remove_reference_t<F>>, &visit, true);
  }
  // visit_chunks with a text chunk's characters in `view`: the store's own bytes where they stand
  // in one stretch and need no mending, read without a copy and valid until the next write to the
  // document; else `text`, gathered as visit_chunks gathers it, which `view` then shows.
  template <class F>
  void visit_chunk_views(const Txn& txn, F&& visit) const {
    visit_chunks_with(txn, 0, UINT32_MAX, &call_chunk_visitor<std::remove_reference_t<F>>, &visit, false, true);
  }
  // At least as many as the text's chunks, and not many more: room for a reader's list of them.
  size_t chunk_bound(const Txn& txn) const;
  // Whether `index` falls between the two halves of a surrogate pair.
  bool splits_surrogate_pair(const Txn& txn, uint32_t index) const;

  // A position that follows the unit at `index` (after) or at `index` − 1 (before);
  // at the text's end (after) or start (before) it follows the text itself. Nothing
  // for an index beyond the text or a deleted text.
  std::optional<RelativePosition> relative_position(const Txn& txn, uint32_t index, Assoc assoc) const;

  friend bool operator==(const Text&, const Text&) = default;

 private:
  using ChunkVisitor = void (*)(void*, Chunk&);
  template <class F>
  static void call_chunk_visitor(void* visit, Chunk& chunk) {
    (*static_cast<F*>(visit))(chunk);
  }
  void visit_chunks_with(const Txn& txn, uint32_t from, uint32_t to, ChunkVisitor visitor, void* visit,
                         bool embeds_only = false, bool views = false) const;

  friend class Map;
  friend class Txn;
  friend class WriteTxn;
  friend class Entry;
  explicit Text(detail::TypeRef ref) : SharedType(ref) {}
};

struct Chunk {
  uint32_t offset = 0;
  uint32_t length = 0;             // UTF-16 units; 1 for an embed
  std::string text;                // a run of characters, as UTF-8 (a lone surrogate as U+FFFD)
  std::optional<Map> embed;        // or one embedded map
  const ValueMap* attributes = nullptr;  // never null; lives as long as the document
  std::string_view view;           // Text::visit_chunk_views alone: the run's characters
};

enum class Assoc : uint8_t { after, before };

// A position in a text that keeps its place while the text changes.
struct RelativePosition {
  enum class Scope : uint8_t {
    unit,  // follows the unit `id`
    text,  // the start (before) or end (after) of the text held by the item `id`
  };
  Scope scope = Scope::unit;
  ItemId id;
  Assoc assoc = Assoc::after;

  // Our own byte form: the scope byte, the client and clock as unsigned LEB128
  // (the client in full 64 bits), then the association byte (0 after, 1 before).
  std::vector<uint8_t> encode() const;
  // Fails, never crashes, on any bytes that are not that form.
  static Result<RelativePosition, CrdtError> decode(std::span<const uint8_t> bytes);
  friend bool operator==(const RelativePosition&, const RelativePosition&) = default;
};

struct AbsolutePosition {
  Text text;
  uint32_t index = 0;
};

}  // namespace qmd::crdt
