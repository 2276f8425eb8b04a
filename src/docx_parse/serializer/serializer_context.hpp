// The state one save carries through its writers, and the seeded generator of the
// identifiers the model does not supply: the same seed and clock give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_parse/package_error.hpp"
#include "docx_parse/paragraph_identity.hpp"

namespace qmd::docx_parse {

// Xorshift state; never 0, so the sequence never stalls. The paragraph reader of an
// open draws its generated textIds from the same kind of state, seeded the same way.
struct HexIdAllocator {
  uint32_t state = kZeroSeedState;

  // What an all-zero fold is replaced by.
  static constexpr uint32_t kZeroSeedState = 0x6D2B79F5;
};

struct SerializerContext {
  std::string clock;
  // One entry per paragraph being written: its rendered-page-break flag, still owed
  // while true.
  std::vector<bool> pending_page_breaks;
  UsedParaIds used_para_ids;
  HexIdAllocator id_allocator;
};

// Folds a 64-digit hexadecimal seed (either case) into the allocator's 32-bit state.
Result<uint32_t, PackageError> parse_determinism_seed(std::string_view seed);

// Checks the seed first, then that the clock has the shape of "YYYY-MM-DDTHH:MM:SS.mmmZ"
// (length, T and Z only).
Status<PackageError> check_serializer_clock(std::string_view seed, std::string_view clock);

Result<SerializerContext, PackageError> new_serializer_context(std::string_view seed,
                                                               std::string_view clock);

// Advances the allocator once and gives the drawn value, from 0 to 0x7FFFFFFE.
uint32_t next_id_value(HexIdAllocator& allocator);

// Eight uppercase hexadecimal digits.
std::string next_hex_id(HexIdAllocator& allocator);

// The same draw in decimal, without leading zeros.
std::string next_decimal_id(HexIdAllocator& allocator);

}  // namespace qmd::docx_parse
