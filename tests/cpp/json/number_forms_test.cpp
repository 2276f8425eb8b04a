// Golden table of double spellings, pinned from Python's repr and Node's
// String(x) by number_forms_gen.py: subnormals, the 1e-7 / 1e-5 / 1e16 / 1e21
// boundaries and their neighbours, -0, 2^53 + 1, 1e300 and random doubles.
#include <gtest/gtest.h>

#include <string>

#include "json/number_format.hpp"
#include "support/number_forms_table.hpp"

namespace qmd::json::number_forms_test {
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
  const size_t rows = testing::for_each_number_form(
      std::string(QMD_TEST_DATA_DIR) + "/number_forms.tsv", [](const testing::NumberFormRow& row) {
        EXPECT_EQ(compact_double(row.value), row.compact) << row.repr;
        EXPECT_EQ(ecmascript_double(row.value), row.ecma) << row.repr;
        if (row.value != 0) {
          const ShortestDigits d = shortest_digits(row.value < 0 ? -row.value : row.value);
          EXPECT_EQ(std::string(d.digits, d.digits + d.count), repr_digits(row.repr)) << row.repr;
        }
      });
  EXPECT_GT(rows, 2000u) << "number_forms.tsv missing or short";
}

}  // namespace
}  // namespace qmd::json::number_forms_test
