// The zip container of a package: our own reader over libdeflate, the one gate that archive
// bytes pass before any part is looked at.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"

namespace qmd::opc {

// Central-directory entries an archive may list, directories included.
inline constexpr uint64_t kMaxZipEntries = 5000;
// Sum of the decompressed sizes of the kept entries (512 MiB).
inline constexpr uint64_t kMaxInflatedTotal = 536870912;

struct ZipLimits {
  uint64_t max_entries = kMaxZipEntries;
  uint64_t max_inflated_total = kMaxInflatedTotal;
};

// The refusal of an entry name that `normalise_entry_path` turns down, on reading and on
// writing alike; the name is shown as given.
PackageError unsafe_zip_entry_path(std::string_view name);

// Reads every file entry of the archive, in central-directory order, with its name as stored
// and its decompressed bytes; directory entries are skipped. Every failure is a container
// error. At most one byte past the inflated-size allowance is ever produced, and no buffer is
// sized by a field of the archive before that field is checked against the allowance.
Result<std::vector<PackageEntry>, PackageError> read_zip_container(std::string_view archive,
                                                                   const ZipLimits& limits = {});

}  // namespace qmd::opc
