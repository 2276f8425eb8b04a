/*
 * Folds a hexadecimal seed into a 32-bit xorshift state and draws identifiers from it, each draw
 * moving the caller's allocator on by one step.
 */
#include "docx_read/seeded_ids.hpp"

#include <fmt/format.h>

#include "base/ascii.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

constexpr std::string_view kBadSeed = "canonical determinism seed must be a SHA-256 hex digest";
constexpr size_t kSeedLength = 64;

}  // namespace

Result<uint32_t, PackageError> parse_determinism_seed(std::string_view seed) {
  if (seed.size() != kSeedLength) return make_err(canonical_encoding(std::string(kBadSeed)));
  uint32_t folded = 0;
  for (size_t word_start = 0; word_start < kSeedLength; word_start += 8) {
    uint32_t word = 0;
    for (size_t i = word_start; i < word_start + 8; ++i) {
      int digit = hex_digit_value(seed[i]);
      if (digit < 0) return make_err(canonical_encoding(std::string(kBadSeed)));
      word = (word << 4) | static_cast<uint32_t>(digit);
    }
    // Equal words cancel out: a seed made of the same eight digits repeated eight times folds to 0
    // and gets the replacement state below.
    folded ^= word;
  }
  return folded == 0 ? HexIdAllocator::kZeroSeedState : folded;
}

uint32_t next_id_value(HexIdAllocator& allocator) {
  uint32_t x = allocator.state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  allocator.state = x;
  // The state keeps all 32 bits and only the result is reduced, so a draw of 0 does not stall the
  // sequence. 0xFFFFFFFF gives 1.
  return x % 0x7FFFFFFFu;
}

std::string next_hex_id(HexIdAllocator& allocator) {
  return fmt::format("{:08X}", next_id_value(allocator));
}

std::string next_decimal_id(HexIdAllocator& allocator) {
  return fmt::format("{}", next_id_value(allocator));
}

}  // namespace qmd::docx
