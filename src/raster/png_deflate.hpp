// The zlib stream of a page's filtered rows. Filtered rows are mostly runs of one byte (a blank
// row filters to zeros), which a general compressor walks byte by byte even at its fastest level:
// here a run is found with vector compares and written as matches at distance 1, and only the
// bytes between runs are matched greedily against earlier ones through a table of four-byte
// hashes. The tokens go out in dynamic Huffman blocks. The bytes depend only on the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qmd::raster {

// Code lengths of at most `limit` bits for the symbols' counts, forming a complete prefix code
// (at least two symbols get a code, unused ones standing in when fewer were used); the lengths
// depend only on the counts. `limit` leaves room for every symbol (2^limit at least their count).
void deflate_code_lengths(std::span<const uint32_t> counts, unsigned limit, std::span<uint8_t> lengths);

// A zlib stream written as its bytes come, so that a page's rows never stand in memory whole:
// each piece (a filtered row) is written into room() and handed over with commit(). Matches reach
// back into the 32 KiB before a piece but never past the end of what was committed, so the
// bytes depend on the input and on how it was cut into pieces.
class ZlibStreamWriter {
 public:
  // Writes the stream's header to `out`, which the writer appends to until finish().
  explicit ZlibStreamWriter(std::string& out);
  // Room for the next `size` bytes, valid until commit().
  uint8_t* room(size_t size);
  // The first `size` bytes of the room are the stream's next bytes.
  void commit(size_t size);
  // A piece of `first` and `zeros` zero bytes (a blank row behind its filter byte), committed
  // without being scanned: the byte and the zeros go out as literals and runs at distance 1.
  void commit_blank_piece(uint8_t first, size_t zeros);
  // The last block and the Adler-32 of every committed byte; nothing may follow.
  void finish();

 private:
  void match_committed();
  void flush_full_block();

  std::string& out_;
  uint64_t bits_pending_ = 0;
  unsigned bits_filled_ = 0;
  // Bytes from position base_ on, up to end_ (all committed, but for blank pieces' zeros that
  // matching never reads); matching has reached next_.
  std::vector<uint8_t> window_;
  size_t base_ = 0, end_ = 0, next_ = 0;
  // The end of the last piece that was scanned for matches.
  size_t scanned_end_ = 0;
  // Positions + 1 of the last four-byte group with each hash; 0 is none.
  std::vector<uint32_t> last_seen_;
  // Room for a block's tokens, of which the first token_count_ are made; left unwritten until then.
  std::unique_ptr<uint32_t[]> tokens_;
  size_t token_count_ = 0;
  // The symbols of the tokens not yet written: literal/length ones, then distance ones.
  std::vector<uint32_t> counts_;
  // The tokens of the last blank piece and the symbols they count, for the piece's byte and size.
  std::vector<uint32_t> blank_tokens_;
  std::vector<std::pair<uint32_t, uint32_t>> blank_counts_;
  uint8_t blank_first_ = 0;
  size_t blank_zeros_ = SIZE_MAX;
  uint32_t adler_ = 1;
};

// Appends the zlib stream of `data` to `out`, committed in pieces of 64 KiB.
void append_zlib_stream(std::span<const uint8_t> data, std::string& out);

}  // namespace qmd::raster
