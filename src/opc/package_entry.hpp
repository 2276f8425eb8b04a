// One file of an opened package.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qmd::opc {

// Entry contents are immutable once read and shared by reference, so the media table and every
// copy of the model can point at the same bytes instead of holding copies of large images.
using SharedBytes = std::shared_ptr<const std::string>;

struct PackageEntry {
  std::string name;   // exactly as the archive stores it (decoded to UTF-8)
  SharedBytes bytes;  // the decompressed contents; never null in entries the reader gives

  std::string_view data() const { return bytes ? std::string_view(*bytes) : std::string_view(); }
};

}  // namespace qmd::opc
