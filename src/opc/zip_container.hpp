// The zip container of a package: our own reader over libdeflate, the one gate that archive
// bytes pass before any part is looked at.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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
// The other refusals that reading and writing share: two names equal once normalised (the later
// one shown), and the two limits passed.
PackageError duplicate_normalized_zip_entry_path(std::string_view name);
PackageError zip_entry_count_exceeds(uint64_t limit);
PackageError zip_inflated_size_exceeds(uint64_t limit);

// Reads every file entry of the archive, in central-directory order, with its name as stored
// and its decompressed bytes; directory entries are skipped. Every failure is a container
// error. At most one byte past the inflated-size allowance is ever produced, and no buffer is
// sized by a field of the archive before that field is checked against the allowance.
Result<std::vector<PackageEntry>, PackageError> read_zip_container(std::string_view archive,
                                                                   const ZipLimits& limits = {});

// Where one file entry's stored bytes lie in the source package, and what the open found them
// to inflate to.
struct StoredLocation {
  uint16_t method = 0;
  uint64_t data_offset = 0;
  uint64_t stored_size = 0;
  uint64_t size = 0;  // the inflated size, checked against the archive's declaration
  uint32_t crc32 = 0;
};

// A package kept as the bytes it came in: a document holds this for its life instead of every
// inflated part, and inflates a part again when a caller needs it. Only `open_zip_container`
// makes one, after it has inflated and checked every entry under the limits, so inflating again
// redoes a read that succeeded on the same immutable bytes.
class StoredPackage {
 public:
  StoredPackage() = default;

  // The file entries in archive order, names as stored; their `bytes` stay null, the contents
  // come from `inflate`.
  size_t size() const { return entries_.size(); }
  const PackageEntry& operator[](size_t index) const { return entries_[index]; }
  std::vector<PackageEntry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<PackageEntry>::const_iterator end() const { return entries_.end(); }
  const StoredLocation& location(size_t index) const { return locations_[index]; }

  // The contents of entry `index`, inflated again and checked against the size and checksum the
  // open found. Failing here means memory ran out; it fails as the open's read of that entry
  // would have ("read failed for {name}: ...").
  Result<SharedBytes, PackageError> inflate(size_t index) const;

  // The package's bytes as they came.
  std::string_view source() const { return archive_ ? std::string_view(*archive_) : std::string_view(); }

 private:
  friend struct StoredPackageBuilder;
  std::shared_ptr<const std::string> archive_;
  std::vector<PackageEntry> entries_;
  std::vector<StoredLocation> locations_;
};

// What the open of a container gives: the entries with their inflated bytes, for the readers of
// the open to consume and let go, and the package kept compressed.
struct OpenedContainer {
  std::vector<PackageEntry> entries;  // as `read_zip_container` gives them
  StoredPackage stored;
};

// `read_zip_container` over a package that the result keeps: the same checks, failures and
// order, and beside the entries the locations of their stored bytes.
Result<OpenedContainer, PackageError> open_zip_container(std::shared_ptr<const std::string> archive,
                                                         const ZipLimits& limits = {});

}  // namespace qmd::opc
