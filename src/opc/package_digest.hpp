// SHA-256 of a whole package: the default determinism seed of an open and the
// document's record of the bytes it was opened from.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qmd::opc {

// 64 lowercase hexadecimal digits.
std::string package_sha256_hex(std::span<const uint8_t> bytes);

inline std::string package_sha256_hex(std::string_view bytes) {
  return package_sha256_hex(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace qmd::opc
