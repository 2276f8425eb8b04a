// The zip container reader, and the name rules applied to whatever names it lets through.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "opc/media.hpp"
#include "opc/part_names.hpp"
#include "opc/zip_container.hpp"
#include "registry.hpp"

namespace qmd::fuzz::zip_container_fuzz {
namespace dp = qmd::opc;

namespace {
// Segments joined by single slashes, none of them empty, "." or ".."; or the package root.
bool is_plain_part_name(std::string_view name) {
  if (name.empty()) return true;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(name.find('/', start), name.size());
    const std::string_view seg = name.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    if (end == name.size()) return true;
    start = end + 1;
  }
}
}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  // A smaller inflated allowance keeps each run quick; the code at its edge is the same.
  const qmd::opc::ZipLimits limits{qmd::opc::kMaxZipEntries, 64u << 20};
  auto entries = dp::read_zip_container(
      std::string_view(reinterpret_cast<const char*>(data), size), limits);
  if (!entries.ok()) {
    (void)dp::package_error_display(entries.error());
    return 0;
  }
  for (const qmd::opc::PackageEntry& e : *entries) {
    if (!dp::normalise_entry_path(e.name)) __builtin_trap();  // the reader let an unsafe name in
    auto part = dp::resolve_part_target("word/_rels/document.xml.rels", e.name);
    if (part.ok() && !is_plain_part_name(*part)) __builtin_trap();
    (void)dp::find_entry_by_fixed_name(*entries, e.name);
  }
  const qmd::opc::MediaEntries media = dp::build_media_entries(*entries);
  for (const auto& item : media.table.items()) {
    (void)dp::lookup_media_target(item.first, media.table);
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::zip_container_fuzz
