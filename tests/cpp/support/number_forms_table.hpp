#pragma once
// The golden table of double spellings (tests/cpp/json/number_forms.tsv), pinned from Python's repr
// and Node's String(x): one row per double, read by every test that checks a number form.
#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace qmd::testing {

struct NumberFormRow {
  double value;
  std::string repr;     // Python's repr
  std::string compact;  // the JSON writer's compact form
  std::string ecma;     // Node's String(x)
};

// Calls `visit` for every row and returns how many there were; 0 means the table is missing.
template <typename Visit>
size_t for_each_number_form(const std::string& table_path, Visit&& visit) {
  std::ifstream in(table_path);
  std::string line;
  size_t rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string hex;
    NumberFormRow row;
    std::getline(fields, hex, '\t');
    std::getline(fields, row.repr, '\t');
    std::getline(fields, row.compact, '\t');
    std::getline(fields, row.ecma, '\t');
    row.value = std::bit_cast<double>(static_cast<uint64_t>(std::stoull(hex, nullptr, 16)));
    visit(row);
    ++rows;
  }
  return rows;
}

}  // namespace qmd::testing
