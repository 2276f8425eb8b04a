#pragma once
// The bytes of a file named on a benchmark's command line (a package, a JSON text).
#include <fstream>
#include <iterator>
#include <string>

inline std::string read_whole_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
