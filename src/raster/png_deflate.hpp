// The zlib stream of a page's filtered rows. Filtered rows are mostly runs of one byte (a blank
// row filters to zeros), which a general compressor walks byte by byte even at its fastest level:
// here a run is found with vector compares and written as matches at distance 1, and only the
// bytes between runs are matched greedily against earlier ones through a table of four-byte
// hashes. The tokens go out in dynamic Huffman blocks. The bytes depend only on the input.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qmd::raster {

// Code lengths of at most `limit` bits for the symbols' counts, forming a complete prefix code
// (at least two symbols get a code, unused ones standing in when fewer were used); the lengths
// depend only on the counts. `limit` leaves room for every symbol (2^limit at least their count).
void deflate_code_lengths(std::span<const uint32_t> counts, unsigned limit, std::span<uint8_t> lengths);

// Appends the zlib stream of `data` (header, deflate blocks, Adler-32) to `out`.
void append_zlib_stream(std::span<const uint8_t> data, std::string& out);

}  // namespace qmd::raster
