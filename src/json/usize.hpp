// The index-sized integer of the record descriptions, apart from their codecs (json/record.hpp):
// the records that hold one are used by many units that never read or write them.
#pragma once

#include <cstdint>

namespace qmd::json {

// An index-sized unsigned integer: the range of u64, refused under the name
// "usize". Converts to and from uint64_t.
struct Usize {
  uint64_t value = 0;
  constexpr Usize() = default;
  constexpr Usize(uint64_t v) : value(v) {}
  constexpr operator uint64_t() const { return value; }
  friend constexpr bool operator==(Usize, Usize) = default;
};

}  // namespace qmd::json
