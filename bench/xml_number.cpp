// The number form of XML attribute values over 10^6 doubles of the shapes a save writes (whole
// twips and half-points, halves, ids, short decimals, doubles of every exponent, non-finite
// values). Writes the doubles' bits and our texts, one per line, to the two files it is given,
// so that bench/run.py can time the peer on the same values and compare every text; prints
// "values <n> ns_per_value <x>".
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "docx_write/xml_writer.hpp"

namespace {

std::vector<double> values(size_t n) {
  std::mt19937_64 rng(20261214);
  std::vector<double> out;
  out.reserve(n);
  while (out.size() < n) {
    switch (rng() % 8) {
      case 0: out.push_back(static_cast<double>(rng() % 31681)); break;  // twips of a page
      case 1: out.push_back(static_cast<double>(rng() % 400) / 2); break;  // half-points
      case 2: out.push_back(static_cast<double>(rng() % 0x7FFFFFFF)); break;  // ids
      case 3: out.push_back(static_cast<double>(static_cast<int64_t>(rng() % 2000000) - 1000000) / 1000); break;
      case 4: out.push_back(std::bit_cast<double>(rng() & 0x7FEFFFFFFFFFFFFFull) * ((rng() & 1) ? -1 : 1)); break;
      case 5: out.push_back(std::ldexp(static_cast<double>(rng() % 1000000), static_cast<int>(rng() % 140) - 70)); break;
      case 6: out.push_back(static_cast<double>(rng() % 100) * 1e19); break;  // about the 1e21 boundary
      default: {
        const double special[] = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  5e-324, 1e-7, 9007199254740993.0};
        out.push_back(special[rng() % 8]);
      }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <bits_out> <texts_out>\n", argv[0]);
    return 2;
  }
  const std::vector<double> xs = values(1000000);
  std::string text;
  text.reserve(xs.size() * 24);
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    text.clear();
    const auto start = std::chrono::steady_clock::now();
    for (double x : xs) {
      qmd::docx::append_xml_number(text, x);
      text.push_back('\n');
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  FILE* bits = std::fopen(argv[1], "w");
  FILE* texts = std::fopen(argv[2], "w");
  if (!bits || !texts) return 1;
  for (double x : xs) std::fprintf(bits, "%016llx\n", static_cast<unsigned long long>(std::bit_cast<uint64_t>(x)));
  std::fwrite(text.data(), 1, text.size(), texts);
  std::fclose(bits);
  std::fclose(texts);
  std::printf("values %zu ns_per_value %.1f\n", xs.size(), best * 1e9 / static_cast<double>(xs.size()));
  return 0;
}
