// The deflate of one part for the zip writer: a long part is compressed in pieces on several
// cores at once and the pieces joined into one deflate stream, so that a save after an edit of a
// long main part does not wait on one core for its compression.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qmd::opc {

// The length of the pieces: fixed, never derived from the cores, so that the stream's bytes
// depend on the part alone. A piece starts without the previous one's window, which costs about
// half a percent of the compressed size at this length.
inline constexpr size_t kDeflatePieceBytes = size_t{1} << 20;

struct DeflatedPart {
  std::string stream;  // raw deflate (no zlib or gzip framing)
  uint32_t crc32 = 0;  // of the part's bytes
};

// The part's bytes deflated at `level`, with their checksum. A part of up to one piece is one
// call of the compressor; a longer one is cut every kDeflatePieceBytes bytes, each piece
// compressed on its own (on worker threads where cores are free, the rest on the calling thread),
// every piece but the last made to continue into the next. The same bytes give the same stream
// whatever the number of cores. Nothing when the compressor fails; out of memory throws.
std::optional<DeflatedPart> deflate_part(std::string_view bytes, int level);

// The same for a part held as consecutive spans (a long part patched in a few places), which are
// never gathered into one buffer: a piece is read where it lies when it lies in one span, else
// copied into the compressing thread's own room.
std::optional<DeflatedPart> deflate_part(std::span<const std::string_view> spans, int level);

// The reach of a deflate match: a stretch of text decodes alike wherever it follows the same
// bytes this long.
inline constexpr size_t kDeflateWindowBytes = size_t{32} << 10;
// Kept stretches shorter than this are compressed anew with their neighbours.
inline constexpr size_t kLeastKeptBytes = size_t{64} << 10;

// What a read of a raw deflate stream learnt of it: its compressed blocks, by the bits of their
// parts, and the places between its symbols (the text offset and the bit where a symbol starts),
// the first at or after every kDeflateIndexSpacing bytes of text, then the text's end.
struct DeflateStreamIndex {
  struct Block {
    uint32_t type = 0;         // 1 for the fixed codes, 2 for codes of its own
    size_t tables_start = 0;   // just after its three header bits
    size_t symbols_start = 0;  // its first symbol
    size_t end_of_block = 0;   // its end-of-block symbol
    uint32_t end_code = 0;     // that symbol's code, as the stream holds it
    unsigned end_code_length = 0;
  };
  struct Place {
    uint64_t offset = 0;
    size_t bit = 0;
    size_t block = 0;
  };
  std::vector<Block> blocks;
  std::vector<Place> places;
};
inline constexpr size_t kDeflateIndexSpacing = size_t{1} << 10;

// The index of a whole raw deflate stream, which must give exactly `size` bytes with every match
// inside what came before it; nothing for a stream that does not read so, that holds a stored
// block (never kept), or more blocks than one per kDeflateIndexSpacing bytes of text and a few.
std::optional<DeflateStreamIndex> index_deflate_stream(std::string_view stream, uint64_t size);

// One range [start, end) of a part's former text and the bytes that now stand there.
struct PartChange {
  size_t start = 0;
  size_t end = 0;
  std::string_view text;
};

// The deflate of a part that was `source_text`, stored as the raw deflate stream `source_stream`
// (which `index` describes), and is now `spans`, after `changes` (in order, each of a range not empty and after the one
// before): the source's compressed symbols are kept bit for bit
// wherever the text and the window before it did not change, each run of them under its own
// block's codes, and the rest is compressed anew at `level` (in pieces, on worker threads where
// cores are free). The same inputs give the same stream whatever the number of cores. The stream
// is inflated once and checked against `spans`. Nothing when the source stream does not
// give `source_text`, keeps nothing worth keeping, or fails the check: the caller then compresses
// the part whole.
std::optional<DeflatedPart> deflate_changed_part(const DeflateStreamIndex& index, std::string_view source_stream,
                                                 std::string_view source_text, std::span<const PartChange> changes,
                                                 std::span<const std::string_view> spans, int level);

// Turns a whole raw deflate stream into the head of a longer one: its final block is marked as
// not final and an empty stored block follows it, which ends the stream's bits on a byte boundary
// (as a sync flush does), so that another stream's blocks can follow from the next byte. False,
// with `stream` unchanged, when the stream does not read as deflate to its final block or holds
// bytes past it.
bool continue_after(std::string& stream);

}  // namespace qmd::opc
