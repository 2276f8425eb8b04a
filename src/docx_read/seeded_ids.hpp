// The determinism seed of an open or a save, and the generator of the identifiers the model does
// not supply, drawn from it: the same seed gives the same identifiers, when reading (generated
// textIds) and when saving alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// Xorshift state; never 0, so the sequence never stalls.
struct HexIdAllocator {
  uint32_t state = kZeroSeedState;

  // What an all-zero fold is replaced by.
  static constexpr uint32_t kZeroSeedState = 0x6D2B79F5;
};

// Folds a 64-digit hexadecimal seed (either case) into the allocator's 32-bit state.
Result<uint32_t, opc::PackageError> parse_determinism_seed(std::string_view seed);

// Advances the allocator once and gives the drawn value, from 0 to 0x7FFFFFFE.
uint32_t next_id_value(HexIdAllocator& allocator);

// Eight uppercase hexadecimal digits.
std::string next_hex_id(HexIdAllocator& allocator);

// The same draw in decimal, without leading zeros.
std::string next_decimal_id(HexIdAllocator& allocator);

}  // namespace qmd::docx
