/*
 * Hashes a name with a key drawn once per process, taking eight bytes at a time and then a final
 * block. Values differ between runs, so they must not be stored or used to fix an output order.
 */
#include "base/name_hash.hpp"

#include <cstring>
#include <random>

namespace qmd {

namespace {

// SipHash-1-3: keyed, so attribute and prefix indexes stay linear whatever names a file holds.
struct SipKey {
  uint64_t k0, k1;
};

// Initialisation of a local static is thread-safe, so concurrent first callers share one key.
const SipKey& sip_key() {
  static const SipKey key = [] {
    std::random_device rd;
    auto word = [&] { return (static_cast<uint64_t>(rd()) << 32) ^ rd(); };
    return SipKey{word(), word()};
  }();
  return key;
}

inline uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  void absorb(uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

}  // namespace

uint64_t name_hash(std::string_view name) {
  const SipKey& key = sip_key();
  SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
             key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  const char* p = name.data();
  size_t n = name.size();
  while (n >= 8) {
    uint64_t m;
    std::memcpy(&m, p, 8);
    s.absorb(m);
    p += 8;
    n -= 8;
  }
  // The length's low byte sits above the 0 to 7 leftover bytes, so "a" and "a" followed by a zero
  // byte give different blocks.
  uint64_t last = static_cast<uint64_t>(name.size()) << 56;
  for (size_t k = 0; k < n; ++k) last |= static_cast<uint64_t>(static_cast<unsigned char>(p[k])) << (8 * k);
  s.absorb(last);
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace qmd
