#include "opc/part_deflate.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/crc32.hpp"
#include "base/split_across_cores.hpp"

namespace qmd::opc {

namespace {

// The bits of a raw deflate stream, least significant first as deflate packs them. Reading past
// the end gives zeros and leaves the reader overrun, which its users check before trusting it.
class BitReader {
 public:
  explicit BitReader(std::string_view bytes) : bytes_(bytes) {}

  // The next `count` bits (at most 16) without taking them.
  uint32_t peek(unsigned count) const {
    const size_t byte = bit_ >> 3;
    uint32_t window = 0;
    if (byte + 4 <= bytes_.size()) {
      unsigned char b[4];
      std::memcpy(b, bytes_.data() + byte, 4);
      window = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    } else {
      for (size_t k = 0; byte + k < bytes_.size(); ++k) {
        window |= uint32_t{static_cast<unsigned char>(bytes_[byte + k])} << (8 * k);
      }
    }
    return (window >> (bit_ & 7)) & ((uint32_t{1} << count) - 1);
  }
  uint32_t take(unsigned count) {
    const uint32_t value = peek(count);
    bit_ += count;
    return value;
  }
  void skip(size_t count) { bit_ += count; }
  void align() { bit_ = (bit_ + 7) & ~size_t{7}; }
  size_t bit() const { return bit_; }
  bool overrun() const { return bit_ > bytes_.size() * 8; }

 private:
  std::string_view bytes_;
  size_t bit_ = 0;
};

constexpr unsigned kMaxCodeLength = 15;

// A canonical Huffman code as a table indexed by the stream's next `bits_` bits: each entry the
// symbol shifted left by four and the length of its code, 0 where no code starts with those bits.
class HuffmanTable {
 public:
  // False for lengths that over-subscribe the code.
  bool build(std::span<const uint8_t> lengths) {
    std::array<unsigned, kMaxCodeLength + 1> counts{};
    unsigned longest = 0;
    for (const uint8_t length : lengths) {
      ++counts[length];
      longest = std::max<unsigned>(longest, length);
    }
    counts[0] = 0;
    int left = 1;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
      left = left * 2 - static_cast<int>(counts[length]);
      if (left < 0) return false;
    }
    std::array<uint32_t, kMaxCodeLength + 1> next{};
    uint32_t code = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
      code = (code + counts[length - 1]) << 1;
      next[length] = code;
    }
    bits_ = longest;
    entries_.assign(size_t{1} << longest, 0);
    for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      const unsigned length = lengths[symbol];
      if (length == 0) continue;
      // Codes are packed from their most significant bit, the stream from its least.
      const uint32_t value = next[length]++;
      uint32_t reversed = 0;
      for (unsigned b = 0; b < length; ++b) reversed |= ((value >> b) & 1) << (length - 1 - b);
      for (size_t at = reversed; at < entries_.size(); at += size_t{1} << length) {
        entries_[at] = static_cast<uint16_t>((symbol << 4) | length);
      }
    }
    return true;
  }

  // The next symbol, taken from `in`; -1 where no code of the table starts.
  int decode(BitReader& in) const {
    const uint16_t entry = entries_[in.peek(bits_)];
    if ((entry & 15) == 0) return -1;
    in.skip(entry & 15);
    return entry >> 4;
  }

 private:
  std::vector<uint16_t> entries_{0};
  unsigned bits_ = 0;
};

constexpr int kEndOfBlock = 256;
constexpr int kLastLengthSymbol = 285;
constexpr int kLastDistanceSymbol = 29;
constexpr size_t kLiteralLengthCodes = 288;
constexpr size_t kDistanceCodes = 32;

unsigned length_extra_bits(int symbol) {
  const int s = symbol - 257;
  return s < 8 || s == 28 ? 0 : static_cast<unsigned>(s - 4) / 4;
}
unsigned distance_extra_bits(int symbol) { return symbol < 4 ? 0 : static_cast<unsigned>(symbol) / 2 - 1; }

// Takes one Huffman block's symbols up to its end of block.
bool skip_symbols(BitReader& in, const HuffmanTable& literal_length, const HuffmanTable& distance) {
  while (!in.overrun()) {
    const int symbol = literal_length.decode(in);
    if (symbol < 0 || symbol > kLastLengthSymbol) return false;
    if (symbol < kEndOfBlock) continue;
    if (symbol == kEndOfBlock) return !in.overrun();
    in.skip(length_extra_bits(symbol));
    const int d = distance.decode(in);
    if (d < 0 || d > kLastDistanceSymbol) return false;
    in.skip(distance_extra_bits(d));
  }
  return false;
}

// The code lengths of a dynamic block's header, as its two tables.
bool read_dynamic_tables(BitReader& in, HuffmanTable& literal_length, HuffmanTable& distance) {
  static constexpr std::array<uint8_t, 19> kLengthCodeOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                               11, 4,  12, 3, 13, 2, 14, 1, 15};
  const size_t literal_lengths = in.take(5) + 257;
  const size_t distances = in.take(5) + 1;
  const size_t length_codes = in.take(4) + 4;
  std::array<uint8_t, 19> code_lengths{};
  for (size_t i = 0; i < length_codes; ++i) code_lengths[kLengthCodeOrder[i]] = static_cast<uint8_t>(in.take(3));
  HuffmanTable lengths_code;
  if (!lengths_code.build(code_lengths)) return false;
  std::array<uint8_t, kLiteralLengthCodes + kDistanceCodes> lengths{};
  const size_t total = literal_lengths + distances;
  size_t n = 0;
  while (n < total) {
    if (in.overrun()) return false;
    const int symbol = lengths_code.decode(in);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[n++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t value = 0;
    size_t repeat = 0;
    if (symbol == 16) {
      if (n == 0) return false;
      value = lengths[n - 1];
      repeat = 3 + in.take(2);
    } else if (symbol == 17) {
      repeat = 3 + in.take(3);
    } else {
      repeat = 11 + in.take(7);
    }
    if (repeat > total - n) return false;
    std::fill_n(lengths.begin() + static_cast<std::ptrdiff_t>(n), repeat, value);
    n += repeat;
  }
  return literal_length.build(std::span(lengths.data(), literal_lengths)) &&
         distance.build(std::span(lengths.data() + literal_lengths, distances));
}

bool build_fixed_tables(HuffmanTable& literal_length, HuffmanTable& distance) {
  std::array<uint8_t, kLiteralLengthCodes> lengths{};
  std::fill(lengths.begin(), lengths.begin() + 144, 8);
  std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
  std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
  std::fill(lengths.begin() + 280, lengths.end(), 8);
  std::array<uint8_t, kDistanceCodes> distances{};
  distances.fill(5);
  return literal_length.build(lengths) && distance.build(distances);
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

Compressor new_compressor(int level) {
  Compressor compressor(libdeflate_alloc_compressor(level));
  if (!compressor) throw std::bad_alloc();  // out of memory, not a fault of the part
  return compressor;
}

// One whole stream of `bytes`, written first into `room` (kept for the next piece, so that the
// room the bound asks for is only touched once per thread); empty when the compressor fails.
std::string compressed(libdeflate_compressor* compressor, std::string_view bytes, std::vector<char>& room) {
  room.resize(libdeflate_deflate_compress_bound(compressor, bytes.size()));
  const size_t size = libdeflate_deflate_compress(compressor, bytes.data(), bytes.size(), room.data(), room.size());
  return std::string(room.data(), size);
}

}  // namespace

bool continue_after(std::string& stream) {
  BitReader in(stream);
  HuffmanTable literal_length;
  HuffmanTable distance;
  std::optional<std::pair<HuffmanTable, HuffmanTable>> fixed;
  size_t final_block = 0;
  while (true) {
    const size_t block = in.bit();
    const bool is_final = in.take(1) != 0;
    const uint32_t type = in.take(2);
    if (type == 0) {
      in.align();
      const uint32_t length = in.take(16);
      if ((length ^ in.take(16)) != 0xFFFF) return false;
      in.skip(size_t{length} * 8);
    } else if (type == 1) {
      if (!fixed) {
        fixed.emplace();
        if (!build_fixed_tables(fixed->first, fixed->second)) return false;
      }
      if (!skip_symbols(in, fixed->first, fixed->second)) return false;
    } else if (type == 2) {
      if (!read_dynamic_tables(in, literal_length, distance) || !skip_symbols(in, literal_length, distance)) {
        return false;
      }
    } else {
      return false;
    }
    if (in.overrun()) return false;
    if (is_final) {
      final_block = block;
      break;
    }
  }
  const size_t end = in.bit();
  if ((end + 7) / 8 != stream.size()) return false;
  stream.reserve(stream.size() + 5);
  stream[final_block >> 3] = static_cast<char>(stream[final_block >> 3] & ~(1u << (final_block & 7)));
  // The empty stored block's three header bits (not final, stored) are zeros, written into the
  // last byte's padding where they fit, the rest of that byte padding too; then its lengths.
  const size_t padding = stream.size() * 8 - end;
  if (padding != 0) stream.back() = static_cast<char>(stream.back() & ((1u << (8 - padding)) - 1));
  if (padding < 3) stream.push_back('\0');
  stream.append("\x00\x00\xff\xff", 4);
  return true;
}

std::optional<DeflatedPart> deflate_part(std::string_view bytes, int level) {
  return deflate_part(std::span(&bytes, 1), level);
}

std::optional<DeflatedPart> deflate_part(std::span<const std::string_view> spans, int level) {
  // Where each span starts in the part.
  std::vector<size_t> starts;
  starts.reserve(spans.size());
  size_t total = 0;
  for (const std::string_view span : spans) {
    starts.push_back(total);
    total += span.size();
  }
  // [from, from + size) of the part: a view into its span, or gathered into `room`.
  const auto bytes_at = [&](size_t from, size_t size, std::string& room) -> std::string_view {
    size_t s = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), from) - starts.begin());
    s = s == 0 ? 0 : s - 1;
    while (s + 1 < spans.size() && from - starts[s] >= spans[s].size()) ++s;  // past empty spans
    if (spans.empty() || from - starts[s] + size <= spans[s].size()) {
      return spans.empty() ? std::string_view() : spans[s].substr(from - starts[s], size);
    }
    room.clear();
    for (size_t at = from; room.size() < size; ++s) {
      const std::string_view piece = spans[s].substr(at - starts[s], size - room.size());
      room.append(piece);
      at += piece.size();
    }
    return room;
  };
  const size_t pieces = std::max<size_t>(1, (total + kDeflatePieceBytes - 1) / kDeflatePieceBytes);
  const auto piece_size = [&](size_t i) { return std::min(kDeflatePieceBytes, total - i * kDeflatePieceBytes); };
  std::vector<std::string> streams(pieces);
  std::vector<uint32_t> sums(pieces);
  std::vector<uint8_t> failed(pieces, 0);
  // The pieces are handed out one at a time to whoever is free, the caller included: which
  // thread compresses a piece changes nothing in its bytes.
  std::atomic<size_t> next{0};
  split_across_cores(pieces, 1, pieces, [&](size_t, size_t, size_t) {
    Compressor compressor;
    std::vector<char> room;
    std::string gathered;
    for (size_t i = next.fetch_add(1); i < pieces; i = next.fetch_add(1)) {
      if (!compressor) compressor = new_compressor(level);
      const std::string_view piece = bytes_at(i * kDeflatePieceBytes, piece_size(i), gathered);
      streams[i] = compressed(compressor.get(), piece, room);
      sums[i] = crc32_of(piece);
      failed[i] = streams[i].empty() || (i + 1 < pieces && !continue_after(streams[i]));
    }
  });
  if (std::find(failed.begin(), failed.end(), 1) != failed.end()) {
    // Never met with the compressor's own streams; one stream of the whole part is then sound.
    if (pieces == 1) return std::nullopt;
    std::string whole;
    const std::string_view bytes = bytes_at(0, total, whole);
    const Compressor compressor = new_compressor(level);
    std::vector<char> room;
    DeflatedPart out{compressed(compressor.get(), bytes, room), crc32_of(bytes)};
    if (out.stream.empty()) return std::nullopt;
    return out;
  }
  DeflatedPart out;
  size_t compressed_total = 0;
  for (const std::string& s : streams) compressed_total += s.size();
  out.stream.reserve(compressed_total);
  out.crc32 = sums[0];
  for (size_t i = 0; i < pieces; ++i) {
    out.stream.append(streams[i]);
    if (i > 0) out.crc32 = crc32_combine(out.crc32, sums[i], piece_size(i));
  }
  return out;
}

}  // namespace qmd::opc
