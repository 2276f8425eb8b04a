// Golden table of double spellings, pinned from Python's repr and Node's
// String(x) by number_forms_gen.py: subnormals, the 1e-7 / 1e-5 / 1e16 / 1e21
// boundaries and their neighbours, -0, 2^53 + 1, 1e300 and random doubles.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "json/number_format.hpp"

namespace qmd::json {
namespace {

std::string repr_digits(std::string repr) {
  if (!repr.empty() && repr[0] == '-') repr.erase(0, 1);
  repr = repr.substr(0, repr.find('e'));
  std::string d;
  for (char c : repr) {
    if (c != '.') d.push_back(c);
  }
  d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  return d.empty() ? "0" : d;
}

TEST(NumberForms, MatchThePinnedPythonAndNodeTable) {
  std::ifstream in(std::string(QMD_TEST_DATA_DIR) + "/number_forms.tsv");
  ASSERT_TRUE(in) << "number_forms.tsv missing";
  std::string line;
  size_t rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string hex, repr, compact, ecma;
    std::getline(fields, hex, '\t');
    std::getline(fields, repr, '\t');
    std::getline(fields, compact, '\t');
    std::getline(fields, ecma, '\t');
    const double x = std::bit_cast<double>(static_cast<uint64_t>(std::stoull(hex, nullptr, 16)));
    EXPECT_EQ(compact_double(x), compact) << repr;
    EXPECT_EQ(ecmascript_double(x), ecma) << repr;
    if (x != 0) {
      const ShortestDigits d = shortest_digits(x < 0 ? -x : x);
      EXPECT_EQ(std::string(d.digits, d.digits + d.count), repr_digits(repr)) << repr;
    }
    ++rows;
  }
  EXPECT_GT(rows, 2000u);
}

}  // namespace
}  // namespace qmd::json
