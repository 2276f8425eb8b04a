/*
 * Keeps one copy of each distinct attribute map and uses its index in maps_ as its id. Plain maps
 * are stored without their null entries and patches with them; patched() applies one stored patch
 * to one stored map and remembers the resulting id.
 */
#include <new>

#include "crdt/doc_state.hpp"

namespace qmd::crdt::detail {

AttributeTable::AttributeTable() {
  maps_.emplace_back();
  // Id 0 is the empty map; hashing it here lets a patch that erases the last key resolve to 0.
  by_hash_.emplace(identity_hash(maps_.front()), 0);
}

uint32_t AttributeTable::intern_exact(const ValueMap& m) {
  const uint64_t h = identity_hash(m);
  for (auto [it, end] = by_hash_.equal_range(h); it != end; ++it) {
    if (identical(maps_[it->second], m)) return it->second;
  }
  if (maps_.size() >= kMostAttributeMaps) throw std::bad_alloc();
  const auto id = static_cast<uint32_t>(maps_.size());
  maps_.push_back(m);
  by_hash_.emplace(h, id);
  return id;
}

uint32_t AttributeTable::intern(const ValueMap& m) {
  if (m.empty()) return 0;
  bool has_null = false;
  for (const auto& [k, v] : m) has_null = has_null || v.is_null();
  if (!has_null) {
    // Each map is stored once, so a recent map identical to `m` is the one the lookup finds.
    if (const uint32_t* id = recent_.find_if([&](uint32_t kept) { return identical(maps_[kept], m); })) return *id;
    return recent_.keep(intern_exact(m));
  }
  ValueMap kept;
  for (const auto& [k, v] : m) {
    if (!v.is_null()) kept.put(k, v);
  }
  return intern_exact(kept);
}

// Nulls stay in, since patched() reads them as key removals.
uint32_t AttributeTable::intern_patch(const ValueMap& m) { return intern_exact(m); }

uint32_t AttributeTable::patched(uint32_t base, uint32_t patch) {
  // Base 2 with patch 3 gives 0x0000000200000003, so distinct pairs never collide.
  const uint64_t key = uint64_t{base} << 32 | patch;
  if (auto it = patched_.find(key); it != patched_.end()) return it->second;
  ValueMap merged = maps_[base];
  bool same = true;
  for (const auto& [k, v] : maps_[patch]) {
    const Value* old = merged.find(k);
    if (v.is_null()) {
      // Removing an absent key changes nothing, so the base id can still be reused.
      same = same && old == nullptr;
      merged.erase(k);
    } else if (old == nullptr || !identical(*old, v)) {
      same = false;
      merged.put(k, v);
    }
  }
  const uint32_t id = same ? base : intern_exact(merged);
  patched_.emplace(key, id);
  return id;
}

}  // namespace qmd::crdt::detail
