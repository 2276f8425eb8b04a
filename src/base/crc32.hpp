// The CRC-32 of the zip format (the reflected polynomial 0xEDB88320), over a buffer of any size.
#pragma once

#include <cstdint>
#include <string_view>

namespace qmd {

// The checksum of `bytes`. A buffer of many megabytes is summed in pieces on several threads at
// once and the pieces' sums combined: every entry is checked before any part is read, so a long
// main part would otherwise keep the open waiting on one core.
uint32_t crc32_of(std::string_view bytes);

// The checksum of A followed by B, from the checksum of A, that of B and B's length.
uint32_t crc32_combine(uint32_t first, uint32_t second, uint64_t second_length);

}  // namespace qmd
