#include "base/crc32.hpp"

#include <libdeflate.h>

#include <array>
#include <cstddef>

#include "base/split_across_cores.hpp"

namespace qmd {

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

// a(x) * b(x) modulo the polynomial, both in the reflected bit order of the checksum.
constexpr uint32_t multiply_modulo(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t bit = uint32_t{1} << 31; bit != 0; bit >>= 1) {
    if (a & bit) product ^= b;
    b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
  }
  return product;
}

// x^(2^k) modulo the polynomial, for k below 64.
constexpr std::array<uint32_t, 64> kPowersOfTwo = [] {
  std::array<uint32_t, 64> powers{};
  powers[0] = uint32_t{1} << 30;  // x^1
  for (size_t k = 1; k < powers.size(); ++k) powers[k] = multiply_modulo(powers[k - 1], powers[k - 1]);
  return powers;
}();

// x^(8n) modulo the polynomial: appending n zero bytes multiplies a checksum's remainder by it.
uint32_t shift_by_bytes(uint64_t n) {
  uint32_t power = uint32_t{1} << 31;  // x^0
  for (size_t k = 3; n != 0; n >>= 1, ++k) {
    if (n & 1) power = multiply_modulo(kPowersOfTwo[k % kPowersOfTwo.size()], power);
  }
  return power;
}

uint32_t crc32_in_one(std::string_view bytes) { return libdeflate_crc32(0, bytes.data(), bytes.size()); }

}  // namespace

uint32_t crc32_combine(uint32_t first, uint32_t second, uint64_t second_length) {
  return multiply_modulo(shift_by_bytes(second_length), first) ^ second;
}

uint32_t crc32_of(std::string_view bytes) {
  constexpr size_t kPieceBytes = size_t{4} << 20;
  constexpr size_t kMostPieces = 4;
  std::array<uint32_t, kMostPieces> sums{};
  std::array<size_t, kMostPieces> lengths{};
  const size_t pieces = split_across_cores(bytes.size(), kPieceBytes, kMostPieces, [&](size_t begin, size_t end, size_t i) {
    sums[i] = crc32_in_one(bytes.substr(begin, end - begin));
    lengths[i] = end - begin;
  });
  uint32_t sum = sums[0];
  for (size_t i = 1; i < pieces; ++i) sum = crc32_combine(sum, sums[i], lengths[i]);
  return sum;
}

}  // namespace qmd
