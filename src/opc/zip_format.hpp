// The numbers of the ZIP format that both the container's reader and the writer know.
#pragma once

#include <cstdint>

namespace qmd::opc {

inline constexpr uint32_t kLocalHeaderSig = 0x04034b50;
inline constexpr uint32_t kCentralHeaderSig = 0x02014b50;
inline constexpr uint32_t kEndOfCentralDirectorySig = 0x06054b50;

// General purpose flag: the entry's name is UTF-8.
inline constexpr uint16_t kFlagUtf8Name = 1u << 11;
inline constexpr uint16_t kMethodDeflate = 8;

}  // namespace qmd::opc
