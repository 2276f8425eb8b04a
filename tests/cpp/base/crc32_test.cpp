#include "base/crc32.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qmd::crc32_test {
namespace {

// Bit by bit, as the format defines it: the reference the fast paths must match.
uint32_t reference_crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

std::string noise(size_t size) {
  std::string out(size, '\0');
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (char& c : out) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    c = static_cast<char>(state >> 56);
  }
  return out;
}

TEST(Crc32, MatchesTheFormatsChecksum) {
  EXPECT_EQ(crc32_of(""), 0u);
  EXPECT_EQ(crc32_of("123456789"), 0xCBF43926u);
  // Long enough to be summed in pieces, with a length no piece count divides.
  for (const size_t size : {size_t{1000}, (size_t{8} << 20) + 3, (size_t{17} << 20) + 1}) {
    const std::string bytes = noise(size);
    EXPECT_EQ(crc32_of(bytes), reference_crc32(bytes)) << size;
  }
}

TEST(Crc32, CombinesThePiecesOfASplit) {
  const std::string bytes = noise(5000);
  for (const size_t cut : {size_t{0}, size_t{1}, size_t{7}, size_t{2500}, size_t{4999}, size_t{5000}}) {
    const std::string_view a = std::string_view(bytes).substr(0, cut);
    const std::string_view b = std::string_view(bytes).substr(cut);
    EXPECT_EQ(crc32_combine(reference_crc32(a), reference_crc32(b), b.size()), reference_crc32(bytes)) << cut;
  }
}

}  // namespace
}  // namespace qmd::crc32_test
