// Plain values of the shared document: what map entries and text attributes hold.
//
// Two comparisons serve two purposes. `==` is the value comparison callers reason
// with: a NaN never equals anything, −0 equals 0, and kinds never mix (the number
// 1.0 is not the integer 1). `identical` is the exact one (same kind, same bits),
// used to intern attribute maps, so a unit reads back exactly what it was given.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "base/special_members.hpp"

namespace qmd::crdt {

class Value;
class ValueMap;
class PatchedRoom;

struct Undefined {
  friend bool operator==(Undefined, Undefined) { return true; }
};
using Bytes = std::vector<uint8_t>;
using Array = std::vector<Value>;

// Entries sorted by key bytes; each key once. A copy shares its entries with the map it came
// from until one of them changes: a document holds many equal nested maps (every run of one look
// carries the same formatting records), and copying one costs a count instead of its entries.
// A map made by replaced_at holds the one value it replaced and reads every other entry where the
// map it was made from holds it, keeping that map: the records of every run of one look, which
// differ in their text alone, share the look's record and each holds only its text. The first
// change makes it a map of whole entries again.
class ValueMap {
 public:
  using Entry = std::pair<std::string, Value>;
  // An entry as read: its key and its value where the map holds them.
  using EntryRef = std::pair<const std::string&, const Value&>;
  class const_iterator;

  ValueMap() = default;
  // A key given more than once keeps its last value.
  ValueMap(std::initializer_list<std::pair<std::string_view, Value>> entries);
  QMD_COPIES_DECLARED(ValueMap);

  void put(std::string key, Value value);
  // The entry under `key`, made null, for the caller to fill in place: `put` without a value
  // to move in. Valid until the map changes or is copied.
  Value& put_slot(std::string key);
  // put_slot for a map filled from a record in key order: a key that sorts after every key held
  // goes on the end at once; any other takes put_slot's road.
  Value& append_slot(std::string key);
  // Room for `n` entries, for a map filled from a record of known size.
  void reserve(size_t n);
  // A copy whose entry at `index` (below size()) holds `value` instead: what copying the map and
  // putting that entry's key again gives, made in one pass without copying the value replaced.
  ValueMap replaced_at(size_t index, Value&& value) const;
  // The same made in `room`'s block rather than an allocation of its own (PatchedRoom).
  ValueMap replaced_at(size_t index, Value&& value, PatchedRoom& room) const;
  // The same of a string, made into its value where the map keeps it: a run's record takes its
  // text so, without a Value made beside it and moved in twice. A text of up to kRoomText bytes
  // is kept in the room's block beside the map rather than in an allocation of its own; the
  // block goes only with the last map in it, so the text lives as long as the map.
  ValueMap replaced_with_string(size_t index, std::string_view text, PatchedRoom& room) const;
  static constexpr size_t kRoomText = 1024;
  // A text a string holds within itself (the standard library's strings keep up to 15 bytes so)
  // stays there, taking none of the block.
  static constexpr size_t kInlineText = 15;
  const Value* find(std::string_view key) const;
  bool erase(std::string_view key);
  size_t size() const;
  bool empty() const;
  const_iterator begin() const;
  const_iterator end() const;

  friend bool operator==(const ValueMap& a, const ValueMap& b);
  friend bool identical(const ValueMap& a, const ValueMap& b);

 private:
  friend class PatchedRoom;
  struct Rep;  // the count of its sharers, then the entries: one allocation
  struct PatchedRep;  // the same count, the map the other entries are read in, then the value
  struct PatchBlock;  // room for many PatchedReps, one allocation (PatchedRoom)
  // The entries, held by this map alone, with room for `room` of them.
  Entry* own(size_t room);
  // A null entry under `key` at `index`, the entries from there on moved up one.
  Value& insert_at(size_t index, std::string&& key);
  // The map of `rep`, its count already taken: returned by value where a named map would be moved.
  explicit ValueMap(Rep* rep) : rep_(rep) {}
  static Rep* new_rep(size_t capacity);
  static void let_go(Rep* rep) noexcept;
  // replaced_at's body: `place(where, text_at)` makes the new value at `where`, with `text` bytes
  // of room at `text_at` beside it in the room's block, and does not throw.
  template <class Place>
  ValueMap patched_at(size_t index, PatchedRoom* room, size_t text, Place&& place) const;
  static const PatchedRep* patched(const Rep* rep);

  Rep* rep_ = nullptr;  // none while empty
};

class Value {
 public:
  enum class Kind : uint8_t { null, undefined, boolean, number, integer, string, bytes, array, map };

  // Made, copied, moved and destroyed in value.cpp: the variant's members, instantiated inline,
  // were a large share of every unit that holds a value (a constructor defined inline
  // instantiates the variant's destruction too).
  Value();
  QMD_COPIES_DECLARED(Value);

  Value(std::nullptr_t);
  Value(Undefined u);
  Value(bool b);
  Value(double d);
  Value(int64_t i);
  Value(int i);
  Value(std::string s);
  Value(std::string_view s);
  Value(const char* s);
  Value(Bytes b);
  Value(Array a);
  Value(const ValueMap& m);
  Value(ValueMap&& m);

  // The value made into `s` (`b`, `m`, `a`) in place: what assigning Value(...) does, without a
  // Value in between.
  void set(std::string&& s);
  void set(bool b);
  void set(ValueMap&& m);
  void set(Array&& a);
  void set(const char*) = delete;  // would be taken for a flag

  // A text kept in a block of run records (ValueMap::replaced_with_string) is the one alternative
  // past the kinds, and reads as a string.
  Kind kind() const {
    const size_t i = v_.index();
    return static_cast<Kind>(i == kKeptText ? static_cast<size_t>(Kind::string) : i);
  }
  bool is_null() const { return kind() == Kind::null; }
  bool is_undefined() const { return kind() == Kind::undefined; }
  bool is_bool() const { return kind() == Kind::boolean; }
  bool is_number() const { return kind() == Kind::number; }
  bool is_integer() const { return kind() == Kind::integer; }
  bool is_string() const { return kind() == Kind::string; }
  bool is_bytes() const { return kind() == Kind::bytes; }
  bool is_array() const { return kind() == Kind::array; }
  bool is_map() const { return kind() == Kind::map; }

  bool as_bool() const { return std::get<bool>(v_); }
  double as_number() const { return std::get<double>(v_); }
  int64_t as_integer() const { return std::get<int64_t>(v_); }
  // Valid as long as the value, as a reference into it would be.
  std::string_view as_string() const {
    if (const KeptText* kept = std::get_if<KeptText>(&v_)) return {kept->data, kept->size};
    return std::get<std::string>(v_);
  }
  const Bytes& as_bytes() const { return std::get<Bytes>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  const ValueMap& as_map() const { return std::get<ValueMap>(v_); }

  friend bool operator==(const Value& a, const Value& b);
  friend bool identical(const Value& a, const Value& b);
  friend uint64_t identity_hash(const Value& v);

 private:
  friend class ValueMap;
  // A string whose bytes lie in a block of run records, which outlives the map holding it. Such a
  // value stands only where that map keeps it: a copy, or a value moved out, holds its own string.
  struct KeptText {
    const char* data;
    size_t size;
    friend bool operator==(KeptText, KeptText) = delete;
  };
  static constexpr size_t kKeptText = 9;
  explicit Value(KeptText kept);
  using Variant = std::variant<std::monostate, Undefined, bool, double, int64_t, std::string, Bytes, Array, ValueMap,
                               KeptText>;
  // `v` as a value of its own holds it: a kept text made a string.
  static Variant owning(const Variant& v);
  bool holds_kept_text() const { return v_.index() == kKeptText; }

  Variant v_;
};

// Room for the maps replaced_at makes, handed out a block at a time: a paragraph's run records
// are many small maps that are made together and mostly go together, and a block is one
// allocation for many of them and for their texts. The maps fill a block from its start, the
// texts from its end. A block goes back when the room has moved past it and the last map in it
// is gone; those maps are copied, moved and dropped on any thread as any other map. A room is
// used by one thread at a time; a copy of one is a room of its own, empty.
class PatchedRoom {
 public:
  PatchedRoom() = default;
  PatchedRoom(const PatchedRoom&) : PatchedRoom() {}
  PatchedRoom& operator=(const PatchedRoom&) { return *this; }
  PatchedRoom(PatchedRoom&& other) noexcept;
  PatchedRoom& operator=(PatchedRoom&& other) noexcept;
  ~PatchedRoom();
  // The maps the next block should hold at least (a paragraph's runs), when one is taken.
  void expect(size_t maps) { expected_ = maps; }

 private:
  friend class ValueMap;
  // Room for one map and `text` bytes beside it (at `*text_at`), its block counting it; `slot`
  // its place there.
  void* take(uint32_t& slot, size_t text, char** text_at);

  ValueMap::PatchBlock* block_ = nullptr;
  uint32_t used_ = 0;
  uint32_t slots_ = 0;
  // The block's bytes before its texts: the maps' slots lie below.
  size_t text_low_ = 0;
  // The texts kept and the maps made, for the size of the next block.
  size_t texts_ = 0;
  size_t maps_ = 0;
  size_t expected_ = 0;
};

bool operator==(const Value& a, const Value& b);
// Same kind and same content bit for bit: NaN is identical to a NaN of the same
// bits, −0 is not identical to 0.
bool identical(const Value& a, const Value& b);
bool identical(const ValueMap& a, const ValueMap& b);
// A hash that agrees with `identical`.
uint64_t identity_hash(const Value& v);
uint64_t identity_hash(const ValueMap& m);

struct alignas(ValueMap::Entry) ValueMap::Rep {
  std::atomic<uint32_t> sharers;
  uint32_t size;
  // The entries there is room for; a PatchedRep, which has no entries of its own, keeps there the
  // index of the entry it holds apart.
  uint32_t capacity;
  bool is_patched;  // a PatchedRep's head
  // A PatchedRep's place in the block it lies in (PatchedRoom), or kAlone for an allocation of its
  // own: kept in the head's padding, so a run's record and its value take 64 bytes.
  uint16_t patch_slot;
  static constexpr uint16_t kAlone = UINT16_MAX;
  Entry* entries() { return std::launder(reinterpret_cast<Entry*>(this + 1)); }
  const Entry* entries() const { return std::launder(reinterpret_cast<const Entry*>(this + 1)); }
};

struct alignas(Value) ValueMap::PatchedRep {
  Rep head;  // its size is its base's, its capacity the index of the value it holds
  Rep* base;  // a map of whole entries, the same but for the value at index(); shared
  uint32_t index() const { return head.capacity; }
  Value* value() { return std::launder(reinterpret_cast<Value*>(this + 1)); }
  const Value* value() const { return std::launder(reinterpret_cast<const Value*>(this + 1)); }
};

// Random access over either form: the entries read in one list, but for one value held apart.
class ValueMap::const_iterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Entry;
  using difference_type = std::ptrdiff_t;
  using reference = EntryRef;
  struct pointer {
    EntryRef entry;
    const EntryRef* operator->() const { return &entry; }
  };

  const_iterator() = default;
  reference operator*() const { return {entries_[at_].first, at_ == apart_ ? *value_ : entries_[at_].second}; }
  pointer operator->() const { return {**this}; }
  reference operator[](difference_type n) const { return *(*this + n); }
  const_iterator& operator++() { return ++at_, *this; }
  const_iterator operator++(int) {
    const_iterator was = *this;
    ++at_;
    return was;
  }
  const_iterator& operator--() { return --at_, *this; }
  const_iterator operator--(int) {
    const_iterator was = *this;
    --at_;
    return was;
  }
  const_iterator& operator+=(difference_type n) { return at_ += n, *this; }
  const_iterator& operator-=(difference_type n) { return at_ -= n, *this; }
  friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
  friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
  friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
  // Iterators of one map.
  friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
  friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
  friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

 private:
  friend class ValueMap;
  const_iterator(const Entry* entries, const Value* value, difference_type apart)
      : entries_(entries), value_(value), apart_(apart) {}
  const Entry* entries_ = nullptr;
  const Value* value_ = nullptr;  // the value of the entry at `apart_`, read instead of its own
  difference_type apart_ = -1;
  difference_type at_ = 0;
};

inline const ValueMap::PatchedRep* ValueMap::patched(const Rep* rep) {
  return rep != nullptr && rep->is_patched ? reinterpret_cast<const PatchedRep*>(rep) : nullptr;
}
inline size_t ValueMap::size() const { return rep_ != nullptr ? rep_->size : 0; }
inline bool ValueMap::empty() const { return size() == 0; }
inline ValueMap::const_iterator ValueMap::begin() const {
  if (rep_ == nullptr) return {};
  if (const PatchedRep* p = patched(rep_)) return {p->base->entries(), p->value(), p->index()};
  return {rep_->entries(), nullptr, -1};
}
inline ValueMap::const_iterator ValueMap::end() const {
  const_iterator it = begin();
  it.at_ = static_cast<std::ptrdiff_t>(size());
  return it;
}
inline Value& ValueMap::append_slot(std::string key) {
  const size_t n = size();
  if (n != 0 && !(std::string_view(begin()[static_cast<std::ptrdiff_t>(n - 1)].first) < std::string_view(key)))
    return put_slot(std::move(key));
  return insert_at(n, std::move(key));
}

}  // namespace qmd::crdt
