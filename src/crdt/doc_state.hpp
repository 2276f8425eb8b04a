// Inside of a document: the arena of shared types, the piece lists of the texts,
// the interned attribute maps and the record of the open write transaction.
// Only the library's own files include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/recent_ring.hpp"
#include "crdt/doc.hpp"
#include "crdt/value.hpp"

namespace qmd::crdt::detail {

inline constexpr uint32_t kNone = UINT32_MAX;

// Attribute maps, each stored once: units refer to them by id, so comparing two
// units' attributes is comparing two numbers. Id 0 is the empty map.
class AttributeTable {
 public:
  AttributeTable();
  // The id of `m` without its null entries.
  uint32_t intern(const ValueMap& m);
  // The id of `m` as it is, nulls included: a formatting patch.
  uint32_t intern_patch(const ValueMap& m);
  const ValueMap& get(uint32_t id) const { return maps_[id]; }
  // `base` with the patch's keys set, and erased where the patch holds null.
  uint32_t patched(uint32_t base, uint32_t patch);

 private:
  uint32_t intern_exact(const ValueMap& m);
  std::deque<ValueMap> maps_;  // a deque: chunks hand out pointers to the maps
  // The maps interned last: a story's runs come back to a handful of attribute maps, and
  // comparing with those costs less than hashing the map to look it up.
  RecentRing<uint32_t, 8> recent_;
  std::unordered_multimap<uint64_t, uint32_t> by_hash_;
  std::unordered_map<uint64_t, uint32_t> patched_;  // (base << 32 | patch) → result
};

// Attribute ids fit a piece's 30 bits: the table refuses more maps than that, which no
// document's memory could hold anyway.
inline constexpr uint32_t kMostAttributeMaps = uint32_t{1} << 30;

// A run of units made by one insertion, with consecutive clocks, one attribute map
// and one state. Edits split pieces where they need to and join neighbours that
// continue each other again.
struct Piece {
  uint64_t clock = 0;    // clock of the first unit
  uint32_t len = 0;
  uint32_t content = 0;  // characters: offset in TextStore::bytes; embed: the nested map's type
  uint32_t bytes = 0;    // characters: their stored bytes; as many as `len` when all are ASCII
  uint32_t attrs : 30 = 0;
  uint32_t deleted : 1 = 0;
  uint32_t embed : 1 = 0;

  void set_attrs(uint32_t id) { attrs = id & (kMostAttributeMaps - 1); }
};
static_assert(sizeof(Piece) == 24);

struct UnitRef {
  uint32_t piece = 0;
  uint32_t offset = 0;
};

// The characters are kept as the UTF-8 they are read and written as, so neither a write nor a
// read converts them. A unit count that falls between the two halves of a four-byte character
// (an edit splitting a surrogate pair) makes each half a piece of its own, stored as the
// three-byte form of its surrogate; reading a lone one gives U+FFFD, two that pair again their
// character.
struct TextStore {
  std::vector<Piece> pieces;
  std::string bytes;  // append-only: pieces point into it
  uint32_t live_len = 0;
  // Whether the bytes may hold the three-byte form of a surrogate (an edit split a pair, or a text
  // that was not well-formed was stored): a read of a text that holds none has nothing to mend.
  bool holds_halves = false;

  // The indexes of the piece list, made at the first lookup: a story written and read whole (a
  // table cell's, an export's) never asks one, and a document holds thousands of such stories.
  struct Index {
    // Live units before each piece, right for the first `positions_valid` pieces. An edit
    // spoils it only from the first piece it replaced, so work at the end keeps it.
    std::vector<uint32_t> live_before;
    size_t positions_valid = 0;
    // The pieces sorted by their clocks, rebuilt when asked after an edit.
    std::vector<uint32_t> by_clock;
    bool clocks_valid = false;
  };
  std::unique_ptr<Index> index;

  UnitRef unit(uint32_t live_index);  // live_index < live_len
  uint32_t position_of(uint32_t piece);
  std::optional<UnitRef> find_clock(uint64_t clock);
  // The place right after `n` live units, before the tombstones that follow them.
  UnitRef cursor_after(uint32_t n);
  void replace(size_t from, size_t to, std::span<const Piece> with);
  // The whole list replaced by `with`.
  void replace_all(std::vector<Piece>&& with);
  void clear();

 private:
  Index& made_index();
};
static_assert(sizeof(TextStore) == 72);

enum class TypeKind : uint8_t { map, text };

// An entry of a loose table (EntryTable).
struct StoredSlot {
  uint64_t clock = 0;
  Value value;
  uint32_t nested = kNone;  // a nested type instead of the value
};

// An entry as read: its clock, and its plain value or its nested type.
struct Slot {
  uint64_t clock = 0;
  const Value* value = nullptr;  // null when the entry holds a nested type
  uint32_t nested = kNone;
};

// The keys of maps filled whole in key order, held once by the document for every map of the
// same keys: a story's paragraph ends come back to a handful of key lists.
struct KeySequence {
  std::vector<std::string> keys;
};

// Room for a document's packed tables, taken from blocks that go back only with the document: a
// story's paragraph ends are thousands of small tables that live as long as it, and the blocks
// hand them out and free them at once rather than one allocation each. A table made loose or
// deleted leaves its room unused: only bulk fills make packed tables, each once.
class TableArena {
 public:
  TableArena() = default;
  TableArena(const TableArena&) = delete;
  TableArena& operator=(const TableArena&) = delete;
  // `bytes` aligned for a Value, valid until the arena goes.
  void* allocate(size_t bytes);

 private:
  static constexpr size_t kFirstBlock = size_t{16} << 10;
  static constexpr size_t kLargestBlock = size_t{256} << 10;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  size_t left_ = 0;
  size_t block_ = kFirstBlock / 2;  // the size of the last block taken
};

// The values that the packed tables filled from one set of prepared entries (a story's paragraph
// ends of one formatting) all hold alike, held once by the document: each table keeps only its
// own few values (the paragraph's identity and runs) and reads the others here.
struct SharedValues {
  const KeySequence* keys = nullptr;
  // By entry index: the value every table reads, a null where each table has its own.
  std::vector<Value> values;
  // By entry index: where the value lies among a table's own values, kNone for a shared one.
  std::vector<uint32_t> slots;
  uint32_t owned = 0;
};

class SharedValueSets {
 public:
  // The held set of `keys` (the prepared entries' keys) with the prepared values at every index
  // but the own ones (which ascend below the entries' size), made when none is held.
  const SharedValues& find_or_add(const KeySequence& keys, const PreparedEntries& prepared);

 private:
  std::deque<SharedValues> held_;  // a deque: tables point to the sets
  RecentRing<const SharedValues*, 8> recent_;
};

class KeySequences {
 public:
  // The held sequence of the entries' keys, if there is one.
  const KeySequence* find(std::span<const std::pair<std::string, Value>> entries);
  // A sequence of the entries' keys, which strictly increase and are not held yet; taken.
  const KeySequence& add(std::span<std::pair<std::string, Value>> entries);
  // The same with the keys copied.
  const KeySequence& add_copies(std::span<const std::pair<std::string, Value>> entries);

 private:
  std::deque<KeySequence> held_;  // a deque: tables point to the sequences
  RecentRing<const KeySequence*, 8> recent_;
  std::unordered_multimap<uint64_t, const KeySequence*> by_hash_;
};

// A map type's live entries in key order, in one of two forms. A map filled whole in key order
// by the transaction that made it (a paragraph end, mostly) is packed: its keys are the
// document's shared sequence, its clocks follow each other from the first, and only its values
// are its own, in one allocation. Any later write to it, and every map written entry by entry,
// makes it loose: a sorted vector of slots, one allocation per map rather than one per entry,
// moving to a tree for good past kFlatEntries, so keys arriving in any order never cost a shift
// of a long vector each.
class EntryTable {
 public:
  static constexpr size_t kFlatEntries = 32;
  static constexpr size_t kFirstCapacity = 8;

  EntryTable() = default;
  EntryTable(const EntryTable&) = delete;
  EntryTable& operator=(const EntryTable&) = delete;
  EntryTable(EntryTable&& other) noexcept : rep_(std::exchange(other.rep_, 0)) {}
  EntryTable& operator=(EntryTable&& other) noexcept;
  ~EntryTable() { clear(); }

  std::optional<Slot> find(std::string_view key) const;
  // The key list of a packed table, which no write changes (a write makes the table loose); null
  // for a loose or empty table.
  const KeySequence* shared_keys() const {
    const Packed* p = packed();
    return p != nullptr ? p->keys() : nullptr;
  }
  // The slot under `key`, a new empty one when the key held none; the key as stored.
  std::pair<StoredSlot*, std::string_view> emplace(std::string key, bool& inserted);
  // Into an empty table, entries whose keys strictly increase and are `keys`, the first holding
  // clock `first_clock` and each next one the clock after; none past kFlatEntries. The values
  // are taken. The table's room comes from `arena`, which outlives it.
  void fill_sorted(TableArena& arena, const KeySequence& keys, std::span<std::pair<std::string, Value>> entries,
                   uint64_t first_clock);
  // The same for the entries of `shared`, whose values the table reads there but at its own
  // indices, where it holds the values of `own` (one per own index, in order): taken, or with
  // `in_place` read where they lie, in room the document keeps (DocState::own_value_blocks) as
  // long as the table.
  void fill_shared(TableArena& arena, const SharedValues& shared, std::span<Value> own, uint64_t first_clock,
                   bool in_place = false);
  // Nothing when the key holds nothing.
  bool erase(std::string_view key);
  size_t size() const;
  void clear();
  // Empties the table for a document going away, whose blocks free the values a table reads in
  // place themselves.
  void drop_for_teardown() {
    if (const Packed* p = packed(); p != nullptr && !p->holds_values()) rep_ = 0;
  }

  // Calls `f(key, view)` for each entry in key order.
  template <class F>
  void for_each(F&& f) const {
    if (const Packed* p = packed()) {
      // The head and the lists it reads taken once for all the entries (the visitor could write
      // anywhere, for all the compiler knows): a reader of marks visits every paragraph end.
      const SharedValues* shared = p->shared();
      const std::vector<std::string>& key_list = shared != nullptr ? shared->keys->keys : p->keys()->keys;
      const std::string* keys = key_list.data();
      const size_t size = key_list.size();
      const uint32_t* slots = shared != nullptr ? shared->slots.data() : nullptr;
      const Value* shared_values = shared != nullptr ? shared->values.data() : nullptr;
      const Value* own = p->values();
      const uint64_t first = p->first_clock;
      for (size_t i = 0; i < size; ++i) {
        const Value* value = &own[i];
        if (slots != nullptr) value = slots[i] == kNone ? &shared_values[i] : &own[slots[i]];
        f(keys[i], Slot{first + i, value, kNone});
      }
      return;
    }
    const Loose* l = loose();
    if (l == nullptr) return;
    auto view = [](const StoredSlot& slot) {
      return Slot{slot.clock, slot.nested == kNone ? &slot.value : nullptr, slot.nested};
    };
    if (l->tree) {
      for (const auto& [key, slot] : *l->tree) f(key, view(slot));
    } else {
      for (const auto& [key, slot] : l->flat) f(key, view(slot));
    }
  }

 private:
  // A paragraph end's table is one of these for each of a long story's paragraphs: the head holds
  // only what the table does not share, its size and its count of own values read where its keys
  // or shared values are.
  struct alignas(Value) Packed {
    // The shared values tagged with kSharesTag (their keys among them), or else the keys: the
    // table then holds every value.
    uintptr_t source;
    uint64_t first_clock;
    // Its own values where the document keeps them in place, null when they follow the head.
    Value* apart;
    static constexpr uintptr_t kSharesTag = 1;
    Packed(const KeySequence& keys, uint64_t first, Value* in_place)
        : source(reinterpret_cast<uintptr_t>(&keys)), first_clock(first), apart(in_place) {}
    Packed(const SharedValues& shared, uint64_t first, Value* in_place)
        : source(reinterpret_cast<uintptr_t>(&shared) | kSharesTag), first_clock(first), apart(in_place) {}
    const SharedValues* shared() const {
      return (source & kSharesTag) != 0 ? reinterpret_cast<const SharedValues*>(source & ~kSharesTag) : nullptr;
    }
    const KeySequence* keys() const {
      const SharedValues* held = shared();
      return held != nullptr ? held->keys : reinterpret_cast<const KeySequence*>(source);
    }
    uint32_t size() const { return static_cast<uint32_t>(keys()->keys.size()); }
    // Its own values: after the head, or at `apart`.
    uint32_t owned() const {
      const SharedValues* held = shared();
      return held != nullptr ? held->owned : size();
    }
    bool holds_values() const { return apart == nullptr; }
    Value* values() { return apart != nullptr ? apart : std::launder(reinterpret_cast<Value*>(this + 1)); }
    const Value* values() const {
      return apart != nullptr ? apart : std::launder(reinterpret_cast<const Value*>(this + 1));
    }
    const Value* value(uint32_t i) const {
      const SharedValues* held = shared();
      if (held == nullptr) return &values()[i];
      const uint32_t slot = held->slots[i];
      return slot == kNone ? &held->values[i] : &values()[slot];
    }
  };
  static_assert(sizeof(Packed) == 24);
  struct Loose {
    std::vector<std::pair<std::string, StoredSlot>> flat;
    std::unique_ptr<std::map<std::string, StoredSlot, std::less<>>> tree;
  };
  static constexpr uintptr_t kPackedTag = 1;

  const Packed* packed() const {
    return (rep_ & kPackedTag) != 0 ? reinterpret_cast<const Packed*>(rep_ & ~kPackedTag) : nullptr;
  }
  const Loose* loose() const { return (rep_ & kPackedTag) == 0 ? reinterpret_cast<const Loose*>(rep_) : nullptr; }
  // The table as a loose one, a packed table's entries moved over.
  Loose& loosen();

  // 0 while empty; a Packed* tagged with kPackedTag, its room a TableArena's, or a Loose*.
  uintptr_t rep_ = 0;
};

struct TypeNode {
  // Nested: the clock of the item that holds it. A root: the document's next clock when it was
  // made, which no item has taken yet. So the clocks of the types, in the order they were made,
  // never fall (a nested type is made right after its item takes its clock, and clocks only grow),
  // and a nested type is found by its clock in the types themselves (DocState::nested_of_clock).
  uint64_t item_clock = 0;
  uint32_t parent = kNone;
  TypeKind kind = TypeKind::map;
  bool deleted = false;
  bool root = false;
  // Whether it is in DocState::changed: the open write transaction has changed it.
  bool changed = false;
  EntryTable entries;
  std::unique_ptr<TextStore> text;
};
// Every paragraph end of a story is a type of its own: what only a few types have (a name, a
// place among the changed types) is held beside them (DocState::names, DocState::changed_keys).
static_assert(sizeof(TypeNode) == 32);

// A type the open write transaction changed, and the keys it wrote or removed: the keys are
// gathered from DocState::changed_keys when the transaction commits, for deep observers alone.
struct ChangedType {
  uint32_t type = 0;
  std::vector<std::string> keys;
};

struct UpdateRegistration {
  uint64_t token;
  std::shared_ptr<Doc::UpdateObserver> observer;
};

struct DeepRegistration {
  uint64_t token;
  uint32_t type;
  std::string key;
  std::shared_ptr<Map::DeepObserver> observer;
};

// Clocks [clock, clock + len) are units of the text `text`.
struct UnitRange {
  uint64_t clock;
  uint64_t len;
  uint32_t text;
};

struct DocState {
  uint64_t serial = 0;
  std::string guid;
  uint64_t client = 0;
  uint64_t next_clock = 0;
  // Before the types: their packed tables live in it, and read their keys and shared values here
  // as they go.
  TableArena table_arena;
  KeySequences key_sequences;
  SharedValueSets shared_values;
  // The blocks of own values that bulk writes handed over (Text::insert_bulk), which packed tables
  // read in place; before the types too.
  std::vector<std::shared_ptr<Value[]>> own_value_blocks;
  std::deque<TypeNode> types;  // a deque: references stay valid while types are added
  // A root's name and the key of a type nested in a map, by type in the order the types were
  // made (an embed has no key): (type, name).
  std::vector<std::pair<uint32_t, std::string>> names;
  std::map<std::string, uint32_t, std::less<>> roots;
  std::vector<UnitRange> unit_ranges;  // sorted by clock: clocks only grow
  AttributeTable attributes;

  uint64_t next_token = 1;
  std::vector<UpdateRegistration> update_observers;
  std::vector<DeepRegistration> deep_observers;

  bool writing = false;
  // A write transaction ended by its destructor ran out of memory before every observer had
  // seen it: what they keep no longer follows the document, and every later write transaction
  // throws std::bad_alloc rather than go on from there.
  bool observers_behind = false;
  uint64_t clock_at_start = 0;
  uint64_t deleted_in_txn = 0;
  std::vector<ChangedType> changed;
  // The keys the open write transaction wrote or removed in the types of `changed`: (type, key).
  std::vector<std::pair<uint32_t, std::string>> changed_keys;

  DocState() = default;
  DocState(const DocState&) = delete;
  DocState& operator=(const DocState&) = delete;
  ~DocState();

  uint32_t new_nested(TypeKind kind, uint32_t parent, uint64_t item_clock, std::string name);
  // The name of the type (DocState::names), null for none.
  const std::string* name_of(uint32_t type) const;
  // Room in `names` for one more, made before the type it names.
  void make_room_for_name();
  // Marks the type and everything nested in it deleted and frees their content.
  void delete_type(uint32_t type);
  // Inline: a story written at once takes clocks and notes units for each of its runs.
  uint64_t take_clocks(uint64_t n) {
    const uint64_t first = next_clock;
    next_clock += n;
    return first;
  }
  void note_units(uint64_t clock, uint64_t n, uint32_t text) {
    if (!unit_ranges.empty()) {
      UnitRange& last = unit_ranges.back();
      if (last.text == text && last.clock + last.len == clock) {
        last.len += n;
        return;
      }
    }
    unit_ranges.push_back({clock, n, text});
  }
  std::optional<uint32_t> text_of_clock(uint64_t clock) const;
  std::optional<uint32_t> nested_of_clock(uint64_t clock) const;
  void note_change(uint32_t type);
  void note_key(uint32_t type, std::string_view key);
  // Puts a new item under `key` of the map `map` and returns its slot; what the key held before
  // is deleted.
  StoredSlot& put_item(uint32_t map, std::string key);
  // Puts the entries in order into `map`, made by this transaction and still empty, taking
  // them: the map ends exactly as after a put_item of each.
  void fill_new_map(uint32_t map, std::span<std::pair<std::string, Value>> entries);
  // The same for the entries of a prepared embed (BulkInsert::prepared), its own values taken;
  // `shared`, when not null, the shared values of the same prepared entries found before. Gives
  // those, or null when the map was filled another way.
  // With `in_place` the own values lie in one of own_value_blocks, and a packed table reads them
  // there.
  const SharedValues* fill_prepared_map(uint32_t map, const PreparedEntries& prepared,
                                        std::span<Value> own, const SharedValues* shared, bool in_place = false);
  bool subscribed(uint64_t token) const;
  void unsubscribe(uint64_t token);
};

DocState* state_of(const Txn& txn);  // null for a committed transaction
std::shared_ptr<DocState> shared_state_of(const Txn& txn);

// The node behind a handle, or null when the handle is of another document. Every read of a
// type starts here, so it is inline.
inline TypeNode* node_of(const Txn& txn, TypeRef ref) {
  DocState* d = state_of(txn);
  if (d == nullptr || d->serial != ref.doc || ref.index >= d->types.size()) return nullptr;
  return &d->types[ref.index];
}
// The node when it is live, else null.
inline TypeNode* live_node(const Txn& txn, TypeRef ref) {
  TypeNode* n = node_of(txn, ref);
  return n != nullptr && !n->deleted ? n : nullptr;
}
// The live node for a write, or why there is none.
Result<TypeNode*, CrdtError> writable_node(WriteTxn& txn, TypeRef ref);

}  // namespace qmd::crdt::detail
