#include "crdt/value.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace qmd::crdt {

namespace {

ValueMap::const_iterator lower_bound_key(const ValueMap& m, std::string_view key) {
  return std::lower_bound(m.begin(), m.end(), key,
                          [](const ValueMap::EntryRef& e, std::string_view k) { return std::string_view(e.first) < k; });
}

uint64_t mix(uint64_t h, uint64_t x) {
  h ^= x + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xBF58476D1CE4E5B9ull;
}

uint64_t hash_bytes(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t f = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < n; ++i) f = (f ^ p[i]) * 0x100000001B3ull;
  return mix(h, f ^ n);
}

template <class Seq, class Same>
bool elementwise(const Seq& a, const Seq& b, Same same) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

}  // namespace

Value::Value() = default;

Value::Variant Value::owning(const Variant& v) {
  if (const KeptText* kept = std::get_if<KeptText>(&v)) {
    return Variant(std::in_place_index<5>, std::string_view(kept->data, kept->size));
  }
  return v;
}

// A kept text stands only where its map keeps it (KeptText): every copy, and every value moved
// out, holds a string of its own.
Value::Value(const Value& o) : v_(owning(o.v_)) {}
Value::Value(Value&& o) noexcept
    : v_(o.holds_kept_text() ? owning(o.v_) : std::move(o.v_)) {}
Value& Value::operator=(const Value& o) {
  if (this != &o) {
    // Made whole before anything held goes: `o` may lie inside what this value holds.
    Variant made = owning(o.v_);
    v_ = std::move(made);
  }
  return *this;
}
Value& Value::operator=(Value&& o) noexcept {
  if (this != &o) {
    if (o.holds_kept_text()) {
      Variant made = owning(o.v_);
      v_ = std::move(made);
    } else {
      v_ = std::move(o.v_);
    }
  }
  return *this;
}
Value::~Value() = default;
Value::Value(std::nullptr_t) {}
Value::Value(Undefined u) : v_(std::in_place_index<1>, u) {}
Value::Value(bool b) : v_(std::in_place_index<2>, b) {}
Value::Value(double d) : v_(std::in_place_index<3>, d) {}
Value::Value(int64_t i) : v_(std::in_place_index<4>, i) {}
Value::Value(int i) : v_(std::in_place_index<4>, int64_t{i}) {}
Value::Value(std::string s) : v_(std::in_place_index<5>, std::move(s)) {}
Value::Value(std::string_view s) : v_(std::in_place_index<5>, s) {}
Value::Value(const char* s) : v_(std::in_place_index<5>, s) {}
Value::Value(Bytes b) : v_(std::in_place_index<6>, std::move(b)) {}
Value::Value(Array a) : v_(std::in_place_index<7>, std::move(a)) {}
Value::Value(const ValueMap& m) : v_(std::in_place_index<8>, m) {}
Value::Value(ValueMap&& m) : v_(std::in_place_index<8>, std::move(m)) {}
Value::Value(KeptText kept) : v_(std::in_place_index<kKeptText>, kept) {}
void Value::set(std::string&& s) { v_.emplace<std::string>(std::move(s)); }
void Value::set(bool b) { v_.emplace<bool>(b); }
void Value::set(ValueMap&& m) { v_.emplace<ValueMap>(std::move(m)); }
void Value::set(Array&& a) { v_.emplace<Array>(std::move(a)); }

ValueMap::Rep* ValueMap::new_rep(size_t capacity) {
  if (capacity > UINT32_MAX) throw std::bad_alloc();
  void* raw = ::operator new(sizeof(ValueMap::Rep) + capacity * sizeof(ValueMap::Entry));
  return ::new (raw) ValueMap::Rep{{1}, 0, static_cast<uint32_t>(capacity), false, 0};
}

// A block's head, then its slots: each room for a PatchedRep and its value, from the start, and
// the texts they keep from the end. `live` counts the maps made in it and the room while it
// hands the block out.
struct alignas(Value) ValueMap::PatchBlock {
  std::atomic<uint32_t> live;
  uint32_t bytes;  // after the head
  static constexpr size_t kSlot = sizeof(PatchedRep) + sizeof(Value);
  static_assert(kSlot == 64, "a run's record and its value fill one line");
  std::byte* slot(uint32_t i) { return reinterpret_cast<std::byte*>(this + 1) + size_t{i} * kSlot; }
  char* at(size_t offset) { return reinterpret_cast<char*>(this + 1) + offset; }
  static PatchBlock* of(PatchedRep* rep) {
    return reinterpret_cast<PatchBlock*>(reinterpret_cast<std::byte*>(rep) - size_t{rep->head.patch_slot} * kSlot) - 1;
  }
  static void release(PatchBlock* block) noexcept {
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) ::operator delete(static_cast<void*>(block));
  }
};

namespace {
// A long story's paragraphs take blocks sized for this many maps; a paragraph's own room one of
// its runs.
constexpr uint32_t kMostPatchSlots = 128;
}  // namespace

void* PatchedRoom::take(uint32_t& slot, size_t text, char** text_at) {
  using Block = ValueMap::PatchBlock;
  // The most maps a block holds, every text empty: their places fit a map's head.
  static_assert(kMostPatchSlots * (1 + ValueMap::kRoomText / Block::kSlot) < ValueMap::Rep::kAlone,
                "a map's place in its block fits its head");
  if (block_ == nullptr || (size_t{used_} + 1) * Block::kSlot + text > text_low_) {
    const size_t wanted = std::max<size_t>({expected_, size_t{slots_} * 2, 1});
    const auto slots = static_cast<uint32_t>(std::min<size_t>(wanted, kMostPatchSlots));
    // Room for each map as long a text as the room's maps kept on average, this one's counted; and
    // room for this one's whatever that gives.
    const size_t mean = (texts_ + text + maps_) / (maps_ + 1);
    const size_t texts = slots * mean;
    const size_t bytes = std::max(slots * Block::kSlot + texts, Block::kSlot + text);
    void* raw = ::operator new(sizeof(Block) + bytes);
    Block* made = ::new (raw) Block{{1}, static_cast<uint32_t>(bytes)};
    if (block_ != nullptr) Block::release(block_);
    block_ = made;
    used_ = 0;
    slots_ = slots;
    text_low_ = bytes;
  }
  block_->live.fetch_add(1, std::memory_order_relaxed);
  if (text_at != nullptr) {
    text_low_ -= text;
    *text_at = block_->at(text_low_);
  }
  texts_ += text;
  ++maps_;
  slot = used_;
  return block_->slot(used_++);
}

PatchedRoom::PatchedRoom(PatchedRoom&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      used_(std::exchange(other.used_, 0)),
      slots_(std::exchange(other.slots_, 0)),
      text_low_(std::exchange(other.text_low_, 0)),
      texts_(std::exchange(other.texts_, 0)),
      maps_(std::exchange(other.maps_, 0)),
      expected_(other.expected_) {}

PatchedRoom& PatchedRoom::operator=(PatchedRoom&& other) noexcept {
  if (this != &other) {
    if (block_ != nullptr) ValueMap::PatchBlock::release(block_);
    block_ = std::exchange(other.block_, nullptr);
    used_ = std::exchange(other.used_, 0);
    slots_ = std::exchange(other.slots_, 0);
    text_low_ = std::exchange(other.text_low_, 0);
    texts_ = std::exchange(other.texts_, 0);
    maps_ = std::exchange(other.maps_, 0);
    expected_ = other.expected_;
  }
  return *this;
}

PatchedRoom::~PatchedRoom() {
  if (block_ != nullptr) ValueMap::PatchBlock::release(block_);
}

void ValueMap::let_go(Rep* rep) noexcept {
  if (rep == nullptr || rep->sharers.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (rep->is_patched) {
    auto* p = const_cast<PatchedRep*>(patched(rep));
    // A kept text goes with its block.
    if (!p->value()->holds_kept_text()) std::destroy_at(p->value());
    Rep* base = p->base;
    PatchBlock* block = p->head.patch_slot != Rep::kAlone ? PatchBlock::of(p) : nullptr;
    p->~PatchedRep();
    if (block != nullptr) {
      PatchBlock::release(block);
    } else {
      ::operator delete(static_cast<void*>(p));
    }
    let_go(base);  // a map of whole entries: no deeper
    return;
  }
  ValueMap::Entry* e = rep->entries();
  for (uint32_t i = 0; i < rep->size; ++i) e[i].~Entry();
  rep->~Rep();
  ::operator delete(rep);
}

ValueMap::ValueMap(const ValueMap& o) : rep_(o.rep_) {
  if (rep_ != nullptr) rep_->sharers.fetch_add(1, std::memory_order_relaxed);
}
ValueMap::ValueMap(ValueMap&& o) noexcept : rep_(std::exchange(o.rep_, nullptr)) {}
ValueMap& ValueMap::operator=(const ValueMap& o) {
  if (o.rep_ != nullptr) o.rep_->sharers.fetch_add(1, std::memory_order_relaxed);
  let_go(std::exchange(rep_, o.rep_));
  return *this;
}
ValueMap& ValueMap::operator=(ValueMap&& o) noexcept {
  if (this != &o) let_go(std::exchange(rep_, std::exchange(o.rep_, nullptr)));
  return *this;
}
ValueMap::~ValueMap() { let_go(rep_); }

ValueMap::Entry* ValueMap::own(size_t room) {
  const size_t n = size();
  if (rep_ != nullptr && !rep_->is_patched && rep_->capacity >= room &&
      rep_->sharers.load(std::memory_order_acquire) == 1) {
    return rep_->entries();
  }
  // Grown as a vector grows, so a map filled a key at a time moves each entry a bounded number
  // of times; a shared one is copied at the room asked for, and so is a patched one.
  const bool shared = rep_ != nullptr && rep_->sharers.load(std::memory_order_acquire) != 1;
  const size_t capacity =
      shared || rep_ == nullptr || rep_->is_patched ? std::max(room, n) : std::max({room, n * 2, size_t{1}});
  Rep* made = new_rep(capacity);
  Entry* to = made->entries();
  if (const PatchedRep* p = patched(rep_)) {
    // The base is shared: its entries are copied, and the map's own value moved when it is the
    // map's alone.
    const Entry* base = p->base->entries();
    Value* apart = const_cast<PatchedRep*>(p)->value();
    try {
      for (; made->size < n; ++made->size) {
        const uint32_t i = made->size;
        if (i != p->index()) {
          ::new (to + i) Entry(base[i]);
        } else if (shared || apart->holds_kept_text()) {
          // A kept text is copied out: its block goes with this map.
          ::new (to + i) Entry(base[i].first, *apart);
        } else {
          ::new (to + i) Entry(base[i].first, std::move(*apart));
        }
      }
    } catch (...) {
      let_go(made);
      throw;
    }
  } else if (rep_ != nullptr) {
    Entry* from = rep_->entries();
    if (shared) {
      try {
        for (; made->size < n; ++made->size) ::new (to + made->size) Entry(from[made->size]);
      } catch (...) {
        let_go(made);
        throw;
      }
    } else {
      for (; made->size < n; ++made->size) {
        ::new (to + made->size) Entry(std::move(from[made->size]));
      }
    }
  }
  let_go(std::exchange(rep_, made));
  return to;
}

Value& ValueMap::insert_at(size_t index, std::string&& key) {
  const size_t n = size();
  Entry* e = own(n + 1);
  // own() left a map of whole entries.
  // The new last entry is made first: nothing has moved yet if making it fails.
  if (index == n) {
    ::new (e + n) Entry(std::piecewise_construct, std::forward_as_tuple(std::move(key)), std::tuple<>());
    ++rep_->size;
    return e[n].second;
  }
  ::new (e + n) Entry(std::move(e[n - 1]));
  ++rep_->size;
  for (size_t i = n - 1; i > index; --i) e[i] = std::move(e[i - 1]);
  e[index].first = std::move(key);
  e[index].second = Value();
  return e[index].second;
}

ValueMap::ValueMap(std::initializer_list<std::pair<std::string_view, Value>> entries) {
  for (const auto& [k, v] : entries) put(std::string(k), v);
}

void ValueMap::reserve(size_t n) {
  if (n > size()) own(n);
}

ValueMap ValueMap::replaced_at(size_t index, Value&& value) const {
  return patched_at(index, nullptr, 0, [&value](void* where, char*) { ::new (where) Value(std::move(value)); });
}

ValueMap ValueMap::replaced_at(size_t index, Value&& value, PatchedRoom& room) const {
  return patched_at(index, &room, 0, [&value](void* where, char*) { ::new (where) Value(std::move(value)); });
}

ValueMap ValueMap::replaced_with_string(size_t index, std::string_view text, PatchedRoom& room) const {
  if (text.size() > kRoomText) {
    // Made before the map takes its room: nothing there to give back if it fails.
    std::string own(text);
    return patched_at(index, &room, 0, [&own](void* where, char*) { ::new (where) Value(std::move(own)); });
  }
  if (text.size() <= kInlineText) {
    // A text a string holds within itself takes no room of the block, nor an allocation.
    return patched_at(index, &room, 0, [text](void* where, char*) { ::new (where) Value(std::string(text)); });
  }
  return patched_at(index, &room, text.size(), [text](void* where, char* text_at) {
    std::memcpy(text_at, text.data(), text.size());
    ::new (where) Value(Value::KeptText{text_at, text.size()});
  });
}

template <class Place>
ValueMap ValueMap::patched_at(size_t index, PatchedRoom* room, size_t text, Place&& place) const {
  const size_t n = size();
  if (index >= n) throw std::out_of_range("ValueMap::replaced_at");
  const PatchedRep* from = patched(rep_);
  if (from != nullptr && from->index() != index) {
    // A map patched at another entry is made whole first, and patched over that.
    ValueMap whole = *this;
    whole.own(n);
    return whole.patched_at(index, room, text, std::forward<Place>(place));
  }
  Rep* base = from != nullptr ? from->base : rep_;
  uint32_t slot = Rep::kAlone;
  char* text_at = nullptr;
  void* raw = room != nullptr ? room->take(slot, text, text != 0 ? &text_at : nullptr)
                              : ::operator new(sizeof(PatchedRep) + sizeof(Value));
  auto* made = ::new (raw) PatchedRep{
      {{1}, static_cast<uint32_t>(n), static_cast<uint32_t>(index), true, static_cast<uint16_t>(slot)}, base};
  place(static_cast<void*>(made + 1), text_at);  // a move or a copy of bytes: nothing to throw
  base->sharers.fetch_add(1, std::memory_order_relaxed);
  return ValueMap(&made->head);
}

void ValueMap::put(std::string key, Value value) {
  const size_t n = size();
  const const_iterator at = n == 0 || std::string_view(end()[-1].first) < key ? end() : lower_bound_key(*this, key);
  const size_t index = static_cast<size_t>(at - begin());
  if (index < n && at->first == key) {
    own(n)[index].second = std::move(value);
    return;
  }
  insert_at(index, std::move(key)) = std::move(value);
}

Value& ValueMap::put_slot(std::string key) {
  const size_t n = size();
  const const_iterator at = n == 0 || std::string_view(end()[-1].first) < key ? end() : lower_bound_key(*this, key);
  const size_t index = static_cast<size_t>(at - begin());
  // A key put again starts over from nothing; records seldom hold one twice.
  if (index < n && at->first == key) {
    Value& slot = own(n)[index].second;
    slot = Value();
    return slot;
  }
  return insert_at(index, std::move(key));
}

// Up to this many keys a map is scanned for a key: a record of a few keys (a table cell's map, its
// properties) is read several times over, and the halving's every step compared bytes.
constexpr size_t kScannedKeys = 8;

const Value* ValueMap::find(std::string_view key) const {
  if (size() <= kScannedKeys) {
    for (const_iterator entry = begin(); entry != end(); ++entry) {
      const std::string_view name = entry->first;
      if (name.size() == key.size() && name == key) return &entry->second;
    }
    return nullptr;
  }
  const const_iterator it = lower_bound_key(*this, key);
  return it != end() && it->first == key ? &it->second : nullptr;
}

bool ValueMap::erase(std::string_view key) {
  const const_iterator it = lower_bound_key(*this, key);
  if (it == end() || it->first != key) return false;
  const size_t index = static_cast<size_t>(it - begin());
  const size_t n = size();
  Entry* e = own(n);
  for (size_t i = index; i + 1 < n; ++i) e[i] = std::move(e[i + 1]);
  e[n - 1].~Entry();
  --rep_->size;
  return true;
}

bool operator==(const ValueMap& a, const ValueMap& b) {
  return elementwise(a, b, [](const ValueMap::EntryRef& x, const ValueMap::EntryRef& y) {
    return x.first == y.first && x.second == y.second;
  });
}

namespace {
// Values of one kind, of a kind that compares alike both ways: a kept text and a string of the
// same bytes are one value.
bool same_plain(const Value& a, const Value& b) {
  switch (a.kind()) {
    case Value::Kind::null:
    case Value::Kind::undefined: return true;
    case Value::Kind::boolean: return a.as_bool() == b.as_bool();
    case Value::Kind::integer: return a.as_integer() == b.as_integer();
    case Value::Kind::string: return a.as_string() == b.as_string();
    case Value::Kind::bytes: return a.as_bytes() == b.as_bytes();
    default: return false;
  }
}
}  // namespace

bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  // IEEE comparison: NaN differs from itself, −0 equals 0.
  if (a.is_number()) return a.as_number() == b.as_number();
  if (a.is_array()) return a.as_array() == b.as_array();
  if (a.is_map()) return a.as_map() == b.as_map();
  return same_plain(a, b);
}

bool identical(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::number:
      return std::bit_cast<uint64_t>(a.as_number()) == std::bit_cast<uint64_t>(b.as_number());
    case Value::Kind::array:
      return elementwise(a.as_array(), b.as_array(), [](const Value& x, const Value& y) { return identical(x, y); });
    case Value::Kind::map: return identical(a.as_map(), b.as_map());
    default: return same_plain(a, b);
  }
}

bool identical(const ValueMap& a, const ValueMap& b) {
  // Shared entries are the same bits.
  if (a.rep_ == b.rep_) return true;
  return elementwise(a, b, [](const ValueMap::EntryRef& x, const ValueMap::EntryRef& y) {
    return x.first == y.first && identical(x.second, y.second);
  });
}

uint64_t identity_hash(const Value& v) {
  uint64_t h = mix(0, static_cast<uint64_t>(v.kind()));
  switch (v.kind()) {
    case Value::Kind::null:
    case Value::Kind::undefined: return h;
    case Value::Kind::boolean: return mix(h, v.as_bool());
    case Value::Kind::number: return mix(h, std::bit_cast<uint64_t>(v.as_number()));
    case Value::Kind::integer: return mix(h, static_cast<uint64_t>(v.as_integer()));
    case Value::Kind::string: return hash_bytes(h, v.as_string().data(), v.as_string().size());
    case Value::Kind::bytes: return hash_bytes(h, v.as_bytes().data(), v.as_bytes().size());
    case Value::Kind::array:
      for (const Value& e : v.as_array()) h = mix(h, identity_hash(e));
      return h;
    case Value::Kind::map: return mix(h, identity_hash(v.as_map()));
  }
  return h;
}

uint64_t identity_hash(const ValueMap& m) {
  uint64_t h = m.size();
  for (const auto& [k, v] : m) h = mix(hash_bytes(h, k.data(), k.size()), identity_hash(v));
  return h;
}

}  // namespace qmd::crdt
