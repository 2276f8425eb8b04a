// The package kept compressed: whatever an archive holds, the open of the container fails as the
// plain read does, and every entry it lets through inflates again to the very bytes it read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "opc/zip_container.hpp"
#include "registry.hpp"

namespace qmd::fuzz::stored_package_fuzz {
namespace dp = qmd::opc;

int test_one_input(const uint8_t* data, size_t size) {
  // A smaller inflated allowance keeps each run quick; the code at its edge is the same.
  const dp::ZipLimits limits{dp::kMaxZipEntries, 64u << 20};
  auto archive = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
  auto opened = dp::open_zip_container(archive, limits);
  auto plain = dp::read_zip_container(*archive, limits);
  if (opened.ok() != plain.ok()) __builtin_trap();
  if (!opened.ok()) {
    if (dp::package_error_display(opened.error()) != dp::package_error_display(plain.error())) {
      __builtin_trap();
    }
    return 0;
  }
  const dp::StoredPackage& stored = opened->stored;
  if (stored.size() != opened->entries.size()) __builtin_trap();
  for (size_t i = 0; i < stored.size(); ++i) {
    auto again = stored.inflate(i);
    if (!again.ok() || **again != opened->entries[i].data() || stored[i].name != opened->entries[i].name) {
      __builtin_trap();
    }
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::stored_package_fuzz
