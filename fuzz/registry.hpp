// The fuzz targets share a few programs: each target registers its entry under its file's name, and
// a program started as fuzz_<name> (a link to it) fuzzes that target alone (registry.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qmd::fuzz {

using TestOneInput = int (*)(const uint8_t* data, size_t size);
using Initialize = int (*)(int* argc, char*** argv);

struct Target {
  std::string_view name;
  TestOneInput test_one_input;
  Initialize initialize;  // null for most targets
};

// Registers at static initialisation, before libFuzzer (or the replay) calls into the program.
struct Registration {
  Registration(std::string_view file, TestOneInput test_one_input, Initialize initialize = nullptr);
};

// The targets this program holds, in registration order.
const std::vector<Target>& targets();
// The target of that name, or null.
const Target* find_target(std::string_view name);

}  // namespace qmd::fuzz

// A target file ends with QMD_FUZZ_TARGET(its entry[, its initialisation]) inside its own namespace:
// the name it is fuzzed under is its file's, the name fuzz/run.sh and the programs' links know it by.
#define QMD_FUZZ_TARGET(...) const ::qmd::fuzz::Registration fuzz_target_registration(__FILE__, __VA_ARGS__)
