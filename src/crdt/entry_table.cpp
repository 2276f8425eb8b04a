/*
 * Holds the entries of a map behind one word, rep_: zero for a table never filled, a tagged
 * pointer to a packed block in an arena, or a pointer to a loose table on the heap. The fill
 * functions write the packed form in one go, taking keys from KeySequences and possibly values
 * from SharedValueSets, so that maps of the same shape store them once. Lookups read either form
 * as it stands, while emplace, and erase of a key that is present, first turn a packed table into
 * a loose one through loosen. A loose table is a sorted vector until it outgrows kFlatEntries,
 * then a tree.
 */
#include <algorithm>
#include <cstddef>
#include <memory>
#include <cassert>
#include <string>
#include <tuple>
#include <utility>

#include "crdt/doc_state.hpp"

namespace qmd::crdt::detail {

namespace {

// Needs entries sorted by the bytes of their keys; gives the place of `key`, or the place where
// inserting it keeps that order.
template <class Entries>
auto lower_bound_key(Entries& entries, std::string_view key) {
  return std::lower_bound(entries.begin(), entries.end(), key,
                          [](const auto& e, std::string_view k) { return std::string_view(e.first) < k; });
}

// A record's few keys mostly differ from `key` in length, which settles them without reading
// their bytes: a scan costs less than a search here.
bool same_key(std::string_view held, std::string_view key) {
  // The sizes are compared first, which also keeps the byte comparison within both strings.
  return held.size() == key.size() && std::char_traits<char>::compare(held.data(), key.data(), key.size()) == 0;
}

// Covers the keys and their order, not the values. Mixing in each length separates lists whose
// bytes run together alike, such as "ab", "c" and "a", "bc". Equal hashes prove nothing, so find
// still compares the keys.
uint64_t hash_keys(std::span<const std::pair<std::string, Value>> entries) {
  uint64_t h = 0xCBF29CE484222325ull ^ entries.size();
  for (const auto& [key, value] : entries) {
    for (const char c : key) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    h = (h ^ key.size()) * 0x100000001B3ull;  // where one key ends
  }
  return h;
}

// Order counts: the same keys in another order are another sequence, because tables pair keys with
// values by index.
bool same_keys(const KeySequence& held, std::span<const std::pair<std::string, Value>> entries) {
  if (held.keys.size() != entries.size()) return false;
  for (size_t i = 0; i < entries.size(); ++i)
    if (!same_key(held.keys[i], entries[i].first)) return false;
  return true;
}

}  // namespace

// Tries the recently used sequences before hashing anything, then the full index. A hit from the
// index is put in the recent ring for the next call; null means the caller has to add the
// sequence.
const KeySequence* KeySequences::find(std::span<const std::pair<std::string, Value>> entries) {
  if (const KeySequence* const* known =
          recent_.find_newest_if([&](const KeySequence* held) { return same_keys(*held, entries); }))
    return *known;
  // Different key lists may share a hash, so each candidate is compared in full.
  for (auto [it, end] = by_hash_.equal_range(hash_keys(entries)); it != end; ++it) {
    if (same_keys(*it->second, entries)) return recent_.keep(it->second);
  }
  return nullptr;
}

// Takes the keys out of `entries` and leaves the values for a later fill. It does not look for an
// equal sequence, so find comes first; otherwise the same keys would be held at two addresses.
const KeySequence& KeySequences::add(std::span<std::pair<std::string, Value>> entries) {
  // Hashed before the loop below moves the keys away.
  const uint64_t h = hash_keys(entries);
  // The index, the ring and the tables keep this element's address, so held_ must not move its
  // elements as it grows.
  KeySequence& made = held_.emplace_back();
  made.keys.reserve(entries.size());
  for (auto& entry : entries) made.keys.push_back(std::move(entry.first));
  by_hash_.emplace(h, &made);
  return *recent_.keep(&made);
}

// Like add, but for entries that must stay intact, at the price of copying each key.
const KeySequence& KeySequences::add_copies(std::span<const std::pair<std::string, Value>> entries) {
  const uint64_t h = hash_keys(entries);
  KeySequence& made = held_.emplace_back();
  made.keys.reserve(entries.size());
  for (const auto& entry : entries) made.keys.push_back(entry.first);
  by_hash_.emplace(h, &made);
  return *recent_.keep(&made);
}

// Finds or builds the part of a prepared map that other maps can share. Only recent sets are
// searched, so one that has left the ring is built again: that costs room, not correctness.
// `prepared.own` lists, in ascending order, the indexes whose values belong to each map alone.
const SharedValues& SharedValueSets::find_or_add(const KeySequence& keys, const PreparedEntries& prepared) {
  const auto& entries = prepared.entries;
  auto same = [&](const SharedValues* held) {
    // Sequences are compared by address, which matches equal keys only when they came from the
    // same KeySequences.
    if (held->keys != &keys || held->owned != prepared.own.size()) return false;
    size_t mine = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (mine < prepared.own.size() && prepared.own[mine] == i) {
        if (held->slots[i] != mine++) return false;
      } else if (held->slots[i] != kNone || !identical(held->values[i], entries[i].second)) {
        return false;
      }
    }
    return true;
  };
  if (const SharedValues* const* known = recent_.find_newest_if(same)) return **known;
  SharedValues& made = held_.emplace_back();
  made.keys = &keys;
  made.values.reserve(entries.size());
  made.slots.reserve(entries.size());
  // With four entries and own = {1, 3}, the slots become kNone, 0, kNone, 1: entries 0 and 2 read
  // the shared values, entries 1 and 3 the map's first and second own value.
  size_t mine = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool own = mine < prepared.own.size() && prepared.own[mine] == i;
    // An own entry leaves an empty value here, so that values, slots and keys keep the same
    // indexes.
    made.values.push_back(own ? Value() : entries[i].second);
    made.slots.push_back(own ? static_cast<uint32_t>(mine++) : kNone);
  }
  made.owned = static_cast<uint32_t>(mine);
  return *recent_.keep(&made);
}

// Hands out room from the current block and has no way to take back a single piece. When a request
// does not fit, the rest of that block is left unused.
void* TableArena::allocate(size_t bytes) {
  constexpr size_t kAlign = alignof(Value);
  static_assert(kAlign <= alignof(std::max_align_t));
  // Rounds up to a multiple of the alignment, so next_ stays aligned for the following request:
  // with an alignment of 8, 20 bytes become 24.
  bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
  if (bytes > left_) {
    // Blocks grow with the document, so a large one costs few of them and a small one little room.
    block_ = std::min(block_ * 2, kLargestBlock);
    // A request larger than the block size gets a block of exactly its own size.
    const size_t size = std::max(block_, bytes);
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    // next_ and left_ change only once the new block is held, so a failed allocation leaves the
    // old one in use.
    next_ = blocks_.back().get();
    left_ = size;
  }
  void* at = next_;
  next_ += bytes;
  left_ -= bytes;
  return at;
}

// Drops its own entries, then takes over the other's word and leaves it empty; no entry is moved,
// so their addresses hold.
EntryTable& EntryTable::operator=(EntryTable&& other) noexcept {
  if (this != &other) {
    clear();
    rep_ = std::exchange(other.rep_, 0);
  }
  return *this;
}

// The value pointer in the result leads into the table's storage or the shared values, so it must
// not be used after the table changes.
std::optional<Slot> EntryTable::find(std::string_view key) const {
  if (const Packed* p = packed()) {
    const std::vector<std::string>& keys = p->keys()->keys;
    for (uint32_t i = 0; i < keys.size(); ++i) {
      // Packed entries store no clock: theirs follow one another from first_clock, so with 40
      // there the third key has clock 42. They are never nested types.
      if (same_key(keys[i], key)) return Slot{p->first_clock + i, p->value(i), kNone};
    }
    return std::nullopt;
  }
  const Loose* l = loose();
  if (l == nullptr) return std::nullopt;
  const StoredSlot* found = nullptr;
  if (l->tree) {
    auto it = l->tree->find(key);
    if (it != l->tree->end()) found = &it->second;
  } else {
    for (const auto& [held, slot] : l->flat) {
      if (same_key(held, key)) {
        found = &slot;
        break;
      }
    }
  }
  if (found == nullptr) return std::nullopt;
  return Slot{found->clock, found->nested == kNone ? &found->value : nullptr, found->nested};
}

// Gives the editable form, making an empty one for an unfilled table and converting a packed one.
// Conversion invalidates slots found earlier.
EntryTable::Loose& EntryTable::loosen() {
  if (rep_ != 0 && packed() == nullptr) return *reinterpret_cast<Loose*>(rep_);
  auto made = std::make_unique<Loose>();
  if (const Packed* p = packed()) {
    Packed* held = const_cast<Packed*>(p);
    const std::vector<std::string>& keys = held->keys()->keys;
    const SharedValues* shared = held->shared();
    const uint32_t size = held->size();
    made->flat.reserve(std::max<size_t>(size, kFirstCapacity));
    // Keys and shared values are copied before any own value moves: a copy that runs out of
    // memory leaves the table as it was.
    for (uint32_t i = 0; i < size; ++i) {
      auto& [key, slot] = made->flat.emplace_back(keys[i], StoredSlot{});
      slot.clock = held->first_clock + i;
      if (shared != nullptr && shared->slots[i] == kNone) slot.value = shared->values[i];
    }
    for (uint32_t i = 0; i < size; ++i) {
      // Without shared values each value is the table's own, at its entry's index; with them, the
      // slot says which own value it is, or kNone.
      const uint32_t own = shared != nullptr ? shared->slots[i] : i;
      if (own != kNone) made->flat[i].second.value = std::move(held->values()[own]);
    }
    // Ends the packed form, whose own values are moved-from by now, and zeroes rep_ before the new
    // pointer goes in.
    clear();
  }
  rep_ = reinterpret_cast<uintptr_t>(made.release());
  return *reinterpret_cast<Loose*>(rep_);
}

// Returns the slot of `key`, new or existing; an existing one is left as it was, and `inserted`
// tells the caller which it got. In the flat form a later insertion may move the slot.
std::pair<StoredSlot*, std::string_view> EntryTable::emplace(std::string key, bool& inserted) {
  Loose& l = loosen();
  if (!l.tree) {
    auto& flat = l.flat;
    // Records are mostly written in key order: the new key then goes at the end.
    auto it = flat.empty() || std::string_view(flat.back().first) < key ? flat.end() : lower_bound_key(flat, key);
    if (it != flat.end() && it->first == key) {
      inserted = false;
      return {&it->second, it->first};
    }
    inserted = true;
    if (flat.size() < kFlatEntries) {
      // Room for a whole record at once: an embed's map takes its entries one by one.
      if (flat.capacity() == 0) {
        flat.reserve(kFirstCapacity);
        // Reserving invalidated the iterator, so it is taken again.
        it = flat.end();
      }
      it = flat.emplace(it, std::move(key), StoredSlot{});
      return {&it->second, it->first};
    }
    // The vector is full: its entries move to a tree, and the new key joins them below. Erasing
    // does not turn the tree back into a vector.
    l.tree = std::make_unique<std::map<std::string, StoredSlot, std::less<>>>(std::make_move_iterator(flat.begin()),
                                                                         std::make_move_iterator(flat.end()));
    flat = {};
  }
  auto [it, fresh] = l.tree->try_emplace(std::move(key));
  inserted = fresh;
  return {&it->second, it->first};
}

// Entries must be in key order, since loosen copies them as they stand and then searches by
// halves. Only the values are read here, so add may already have taken the keys. The arena has to
// outlive the table.
void EntryTable::fill_sorted(TableArena& arena, const KeySequence& keys,
                             std::span<std::pair<std::string, Value>> entries, uint64_t first_clock) {
  assert(rep_ == 0 && entries.size() <= kFlatEntries && keys.keys.size() == entries.size());
  // An empty record takes no arena room and stays at zero.
  if (entries.empty()) return;
  void* raw = arena.allocate(sizeof(Packed) + entries.size() * sizeof(Value));
  Packed* p = ::new (raw) Packed(keys, first_clock, nullptr);
  // Values move without throwing: the table is whole once the loop is done.
  Value* values = p->values();
  for (size_t i = 0; i < entries.size(); ++i) std::construct_at(&values[i], std::move(entries[i].second));
  rep_ = reinterpret_cast<uintptr_t>(p) | kPackedTag;
}

// `own` holds the map's own values in the order the shared slots number them. With in_place the
// table points at them where they lie, so the caller must keep that storage alive as long as the
// table.
void EntryTable::fill_shared(TableArena& arena, const SharedValues& shared, std::span<Value> own, uint64_t first_clock,
                             bool in_place) {
  assert(rep_ == 0 && shared.values.size() <= kFlatEntries && shared.keys->keys.size() == shared.values.size() &&
         own.size() == shared.owned);
  if (shared.values.empty()) return;
  // Read in place, the values are neither moved nor held twice.
  in_place = in_place && !own.empty();
  void* raw = arena.allocate(sizeof(Packed) + (in_place ? 0 : shared.owned * sizeof(Value)));
  Packed* p = ::new (raw) Packed(shared, first_clock, in_place ? own.data() : nullptr);
  if (!in_place) {
    // Values move without throwing: the table is whole once the loop is done.
    Value* values = p->values();
    for (size_t i = 0; i < own.size(); ++i) std::construct_at(&values[i], std::move(own[i]));
  }
  rep_ = reinterpret_cast<uintptr_t>(p) | kPackedTag;
}

bool EntryTable::erase(std::string_view key) {
  if (rep_ == 0) return false;
  // A missing key is settled here, so that a removal without effect does not unpack the table.
  if (packed() != nullptr && !find(key)) return false;
  Loose& l = loosen();
  if (l.tree) {
    auto it = l.tree->find(key);
    if (it == l.tree->end()) return false;
    l.tree->erase(it);
    return true;
  }
  auto it = lower_bound_key(l.flat, key);
  if (it == l.flat.end() || it->first != key) return false;
  l.flat.erase(it);
  return true;
}

size_t EntryTable::size() const {
  if (const Packed* p = packed()) return p->size();
  const Loose* l = loose();
  if (l == nullptr) return 0;
  return l->tree ? l->tree->size() : l->flat.size();
}

// Ends whichever form the table has; it can then be filled again.
void EntryTable::clear() {
  if (rep_ == 0) return;
  if (const Packed* p = packed()) {
    // Its room is the arena's, given back with the document.
    Packed* held = const_cast<Packed*>(p);
    const uint32_t owned = held->owned();
    if (held->holds_values()) {
      std::destroy_n(held->values(), owned);
    } else {
      // The block they lie in stays with the document: what they hold goes now.
      for (uint32_t i = 0; i < owned; ++i) held->apart[i] = Value();
    }
    // The header was built by placement new in arena memory, so its destructor is called by hand
    // and nothing is deleted.
    held->~Packed();
  } else {
    delete reinterpret_cast<Loose*>(rep_);
  }
  rep_ = 0;
}

}  // namespace qmd::crdt::detail
