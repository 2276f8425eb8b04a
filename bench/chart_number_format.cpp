// Chart number-format codes over 10^6 values of the shapes chart labels show (amounts with a
// few decimals, ratios, counts, a few large and negative values), through «#,##0.00», «0.0%»
// and «0;(0)». Writes the values' bits to the file it is given, and our texts of each code to
// <file>.<k>, so that bench/run.py can time Node's Intl.NumberFormat on the same values and
// compare the texts; prints "code <k> values <n> ns_per_value <x>" per code.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "drawingml/chart_number_format.hpp"

namespace {

std::vector<double> values(size_t n) {
  std::mt19937_64 rng(20261215);
  std::vector<double> out;
  out.reserve(n);
  while (out.size() < n) {
    const double sign = (rng() % 5 == 0) ? -1 : 1;
    switch (rng() % 5) {
      case 0: out.push_back(sign * static_cast<double>(rng() % 100000000) / 100); break;  // amounts
      case 1: out.push_back(static_cast<double>(rng() % 100000) / 100000); break;         // ratios
      case 2: out.push_back(sign * static_cast<double>(rng() % 100000)); break;           // counts
      case 3: out.push_back(sign * static_cast<double>(rng() % 1000000000) / 7); break;   // long fractions
      default: out.push_back(sign * std::ldexp(static_cast<double>(rng() % 1000000), static_cast<int>(rng() % 60) - 30));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <bits_out>\n", argv[0]);
    return 2;
  }
  const std::vector<double> xs = values(1000000);
  const char* codes[] = {"#,##0.00", "0.0%", "0;(0)"};
  FILE* bits = std::fopen(argv[1], "w");
  if (!bits) return 1;
  for (double x : xs) std::fprintf(bits, "%016llx\n", static_cast<unsigned long long>(std::bit_cast<uint64_t>(x)));
  std::fclose(bits);
  for (int k = 0; k < 3; ++k) {
    std::vector<std::string> texts(xs.size());
    const double seconds = best_seconds(5, [&] {
      for (size_t i = 0; i < xs.size(); ++i) texts[i] = *qmd::drawingml::chart::render_number_format(codes[k], xs[i]);
    });
    FILE* out = std::fopen((std::string(argv[1]) + "." + std::to_string(k)).c_str(), "w");
    if (!out) return 1;
    for (const std::string& t : texts) {
      std::fwrite(t.data(), 1, t.size(), out);
      std::fputc('\n', out);
    }
    std::fclose(out);
    std::printf("code %d values %zu ns_per_value %.1f\n", k, xs.size(), seconds * 1e9 / static_cast<double>(xs.size()));
  }
  return 0;
}
