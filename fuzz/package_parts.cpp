// The readers through whole packages: the input split into the parts of a package (see
// package_builder.hpp), stored with correct checksums so that every mutation reaches the XML,
// then the open, every view and the model read back from its compact JSON, as from raw bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document_checks.hpp"
#include "package_builder.hpp"
#include "registry.hpp"

namespace qmd::fuzz::package_parts_fuzz {
int test_one_input(const uint8_t* data, size_t size) {
  const std::string package =
      fuzz_package::build_package(std::string_view(reinterpret_cast<const char*>(data), size));
  if (package.empty()) return 0;
  fuzz_document::open_and_check(package);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::package_parts_fuzz
