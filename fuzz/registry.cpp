// The entries of a program that holds several fuzz targets: libFuzzer calls these, and they hand
// over to the target named by the program's name, fuzz_<name> (the link it was started through;
// libFuzzer starts its -jobs workers through the same argv[0]).
#include "registry.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qmd::fuzz {
namespace {

std::vector<Target>& held() {
  static std::vector<Target> all;
  return all;
}

const Target* chosen = nullptr;

// The file's name without folder and extension: "…/fuzz/main_story.cpp" is main_story.
std::string_view stem(std::string_view file) {
  if (const size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  if (const size_t dot = file.rfind('.'); dot != std::string_view::npos) file = file.substr(0, dot);
  return file;
}

}  // namespace

Registration::Registration(std::string_view file, TestOneInput test_one_input, Initialize initialize) {
  const std::string_view name = stem(file);
  if (find_target(name) != nullptr) {
    std::fprintf(stderr, "fuzz: target %.*s registered twice\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
  held().push_back(Target{name, test_one_input, initialize});
}

const std::vector<Target>& targets() { return held(); }

const Target* find_target(std::string_view name) {
  for (const Target& t : held())
    if (t.name == name) return &t;
  return nullptr;
}

}  // namespace qmd::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace qmd::fuzz;
  std::string_view program = *argc > 0 ? (*argv)[0] : "";
  if (const size_t slash = program.rfind('/'); slash != std::string_view::npos) program.remove_prefix(slash + 1);
  constexpr std::string_view prefix = "fuzz_";
  if (program.starts_with(prefix)) chosen = find_target(program.substr(prefix.size()));
  if (chosen == nullptr) {
    std::string names;
    for (const Target& t : targets()) names.append(" fuzz_").append(t.name);
    std::fprintf(stderr, "fuzz: this program holds no target named %.*s; start it as one of:%s\n",
                 static_cast<int>(program.size()), program.data(), names.c_str());
    std::exit(2);
  }
  return chosen->initialize != nullptr ? chosen->initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qmd::fuzz::chosen->test_one_input(data, size);
}
