// How the export reads a number out of an editing-document attribute: a number, a 64-bit
// integer, or a text that spells a decimal number. Each caller then judges the value by its own
// rule (a fraction, a sign, an infinity), so this reading never rounds or clamps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crdt/value.hpp"

namespace qmd::structured_export {

// An embedded map's plain entries (a paragraph mark's, a block embed's) as the editing document
// holds them: each key's bytes with a pointer to its value, both valid until the next write to
// the document. An export writes nothing to the document it reads, so it sees every mark and
// embed without copying keys or values (run boundaries, recorded formatting and a table's grid
// are large). A map built whole is held instead.
class MarkAttributes {
 public:
  MarkAttributes() = default;
  explicit MarkAttributes(crdt::ValueMap held) : held_(std::move(held)) {}

  void reserve(size_t n) { seen_.reserve(n); }
  // Holds nothing again; the room for keys stays.
  void clear() {
    seen_.clear();
    held_ = crdt::ValueMap();
  }
  // A key given again keeps its last value.
  void add(std::string_view key, const crdt::Value* value);
  const crdt::Value* find(std::string_view key) const;

 private:
  // Up to this many keys a lookup scans them all.
  static constexpr size_t kScannedKeys = 24;
  std::vector<std::pair<std::string_view, const crdt::Value*>> seen_;  // sorted by key bytes
  crdt::ValueMap held_;
};

// Attributes read by key, from a map or from a mark's entries; either converts to it, so one
// reader serves both.
class AttributeLookup {
 public:
  AttributeLookup(const crdt::ValueMap& map) : map_(&map) {}
  AttributeLookup(const MarkAttributes& mark) : mark_(&mark) {}
  const crdt::Value* find(std::string_view key) const { return map_ != nullptr ? map_->find(key) : mark_->find(key); }

 private:
  const crdt::ValueMap* map_ = nullptr;
  const MarkAttributes* mark_ = nullptr;
};

// An optional sign, then digits with an optional fraction and exponent, or "inf", "infinity" or
// "nan" in any letter case. No surrounding white space and no hexadecimal.
std::optional<double> parse_decimal_text(std::string_view text);

// A value that is there: neither missing, null nor undefined.
inline bool present(const crdt::Value* value) { return value != nullptr && !value->is_null() && !value->is_undefined(); }

// Absent for a missing value and for every other kind.
std::optional<double> attribute_number(const crdt::Value* value);
std::optional<double> attribute_number(AttributeLookup map, std::string_view key);

// A number read as above made whole, for ids and indices: the fraction cut toward zero, values
// past either end of the signed 64-bit range clamped to it, NaN as 0.
std::optional<int64_t> attribute_whole_number(const crdt::ValueMap& map, std::string_view key);

// The text form of a value: a string itself, a number in plain decimal (whole numbers without a
// fraction, the infinities as "inf" and "-inf"), an integer in digits; none for anything else.
std::optional<std::string> attribute_text(const crdt::Value* value);

// What `map.find` gives for each of `keys`, which must be in ascending byte order: one pass over
// the map and the keys together, for the few small attribute maps read once per text item.
template <size_t N>
std::array<const crdt::Value*, N> find_attributes(const crdt::ValueMap& map, const std::array<std::string_view, N>& keys) {
  std::array<const crdt::Value*, N> found{};
  size_t k = 0;
  for (auto entry = map.begin(); entry != map.end() && k < N;) {
    const std::string_view name = entry->first;
    // Most names differ from the key in their first byte, which then decides the order alone.
    const int first = name.empty() || keys[k].empty()
                          ? 0
                          : int{static_cast<unsigned char>(name[0])} - int{static_cast<unsigned char>(keys[k][0])};
    const int order = first != 0 ? first : name.compare(keys[k]);
    if (order < 0) {
      ++entry;
    } else {
      if (order == 0) found[k] = &entry->second;
      ++k;
    }
  }
  return found;
}

}  // namespace qmd::structured_export
