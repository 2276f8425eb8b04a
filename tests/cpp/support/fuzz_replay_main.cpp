// A fuzz target as a plain program: each argument, a file or a folder of files, is given to the
// one target the program holds, input by input, in name order. For the trees that cannot link
// libFuzzer (the ThreadSanitizer tree), which replay a corpus instead of fuzzing; a target's own
// initialisation only adds libFuzzer's flags, so it is not called.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "registry.hpp"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::vector<qmd::fuzz::Target>& targets = qmd::fuzz::targets();
  if (targets.size() != 1) {
    std::fprintf(stderr, "replay: %zu fuzz targets linked in, not one\n", targets.size());
    return 1;
  }
  const qmd::fuzz::Target& target = targets.front();
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path given(argv[i]);
    if (fs::is_directory(given)) {
      for (const fs::directory_entry& e : fs::recursive_directory_iterator(given))
        if (e.is_regular_file()) inputs.push_back(e.path());
    } else {
      inputs.push_back(given);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
      return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    target.test_one_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("replay: %zu inputs\n", inputs.size());
  return inputs.empty() ? 1 : 0;
}
