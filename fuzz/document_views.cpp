// A Document's whole read side from the raw bytes of a package (the container is itself hostile
// input): the engine-side open, then every query and view built from what it opened, and the
// model read back from its compact JSON.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document_checks.hpp"
#include "registry.hpp"

namespace qmd::fuzz::document_views_fuzz {
int test_one_input(const uint8_t* data, size_t size) {
  fuzz_document::open_and_check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::document_views_fuzz
