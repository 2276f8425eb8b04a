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
#include <tuple>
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
    end_of_block_ = {0, 0};
    for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      const unsigned length = lengths[symbol];
      if (length == 0) continue;
      // Codes are packed from their most significant bit, the stream from its least.
      const uint32_t value = next[length]++;
      uint32_t reversed = 0;
      for (unsigned b = 0; b < length; ++b) reversed |= ((value >> b) & 1) << (length - 1 - b);
      if (symbol == kEndOfBlockSymbol) end_of_block_ = {reversed, length};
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

  // The end-of-block symbol's code as the stream holds it, and its length (0 when it has none).
  std::pair<uint32_t, unsigned> end_of_block() const { return end_of_block_; }

 private:
  static constexpr size_t kEndOfBlockSymbol = 256;
  std::vector<uint16_t> entries_{0};
  unsigned bits_ = 0;
  std::pair<uint32_t, unsigned> end_of_block_{0, 0};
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
uint32_t length_base(int symbol) {
  static constexpr std::array<uint16_t, 29> kBase = {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,  15,  17,  19,  23, 27,
                                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  return kBase[static_cast<size_t>(symbol - 257)];
}
uint32_t distance_base(int symbol) {
  static constexpr std::array<uint16_t, 30> kBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                                     33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                                     1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
  return kBase[static_cast<size_t>(symbol)];
}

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

// A text held as consecutive spans, read by offset.
class SpanText {
 public:
  explicit SpanText(std::span<const std::string_view> spans) : spans_(spans) {
    starts_.reserve(spans.size());
    for (const std::string_view span : spans) {
      starts_.push_back(size_);
      size_ += span.size();
    }
  }
  size_t size() const { return size_; }

  // [from, from + size) of the text: a view into its span, or gathered into `room`.
  std::string_view bytes_at(size_t from, size_t size, std::string& room) const {
    if (spans_.empty()) return {};
    size_t s = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), from) - starts_.begin());
    s = s == 0 ? 0 : s - 1;
    while (s + 1 < spans_.size() && from - starts_[s] >= spans_[s].size()) ++s;  // past empty spans
    if (from - starts_[s] + size <= spans_[s].size()) return spans_[s].substr(from - starts_[s], size);
    room.clear();
    for (size_t at = from; room.size() < size; ++s) {
      const std::string_view piece = spans_[s].substr(at - starts_[s], size - room.size());
      room.append(piece);
      at += piece.size();
    }
    return room;
  }

 private:
  std::span<const std::string_view> spans_;
  std::vector<size_t> starts_;
  size_t size_ = 0;
};

// --- Keeping a source stream's blocks -------------------------------------------------------

// The bits of a raw deflate stream being written, least significant first as deflate packs them.
class BitWriter {
 public:
  explicit BitWriter(size_t expected_bytes) { out_.reserve(expected_bytes); }

  void put(uint32_t bits, unsigned count) {  // at most 24 bits
    pending_ |= uint64_t{bits} << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<char>(pending_ & 0xFF));
      pending_ >>= 8;
      filled_ -= 8;
    }
  }

  // Bits [from, to) of `bytes`, wherever this writer's own bits are.
  void copy(std::string_view bytes, size_t from, size_t to) {
    const auto byte_at = [&](size_t bit) { return uint32_t{static_cast<unsigned char>(bytes[bit >> 3])}; };
    while (from < to && (from & 7) != 0) {
      const auto count = static_cast<unsigned>(std::min<size_t>(8 - (from & 7), to - from));
      put((byte_at(from) >> (from & 7)) & ((1u << count) - 1), count);
      from += count;
    }
    const std::string_view whole = bytes.substr(from >> 3, (to - from) / 8);
    if (filled_ == 0) {
      out_.append(whole);
    } else {
      // Each byte written is the bits pending and the low bits of the next byte read.
      const size_t at = out_.size();
      out_.resize(at + whole.size());
      char* written = out_.data() + at;
      uint64_t pending = pending_;
      for (const char c : whole) {
        pending |= uint64_t{static_cast<unsigned char>(c)} << filled_;
        *written++ = static_cast<char>(pending & 0xFF);
        pending >>= 8;
      }
      pending_ = pending;
    }
    from += whole.size() * 8;
    if (from < to) put(byte_at(from) & ((1u << (to - from)) - 1), static_cast<unsigned>(to - from));
  }

  // An empty stored block, which pads to the next byte: what follows may hold stored blocks of
  // its own, whose lengths must lie on the byte boundaries it was compressed with.
  void align() {
    if (filled_ == 0) return;
    put(0, 3);
    if (filled_ != 0) put(0, 8 - filled_);
    out_.append("\x00\x00\xff\xff", 4);
  }

  std::string finish() && {
    if (filled_ != 0) out_.push_back(static_cast<char>(pending_));
    return std::move(out_);
  }

 private:
  std::string out_;
  uint64_t pending_ = 0;
  unsigned filled_ = 0;
};

}  // namespace

constexpr size_t kFewestListedBlocks = 64;

std::optional<DeflateStreamIndex> index_deflate_stream(std::string_view stream, uint64_t size) {
  DeflateStreamIndex index;
  BitReader in(stream);
  HuffmanTable literal_length;
  HuffmanTable distance;
  std::optional<std::pair<HuffmanTable, HuffmanTable>> fixed;
  uint64_t offset = 0;
  uint64_t next_place = 0;
  bool is_final = false;
  while (!is_final) {
    is_final = in.take(1) != 0;
    DeflateStreamIndex::Block block;
    block.type = in.take(2);
    block.tables_start = in.bit();
    const HuffmanTable* lengths = &literal_length;
    const HuffmanTable* distances = &distance;
    if (block.type == 1) {
      if (!fixed) {
        fixed.emplace();
        if (!build_fixed_tables(fixed->first, fixed->second)) return std::nullopt;
      }
      lengths = &fixed->first;
      distances = &fixed->second;
    } else if (block.type != 2 || !read_dynamic_tables(in, literal_length, distance)) {
      return std::nullopt;
    }
    block.symbols_start = in.bit();
    std::tie(block.end_code, block.end_code_length) = lengths->end_of_block();
    if (block.end_code_length == 0) return std::nullopt;
    while (true) {
      if (in.overrun()) return std::nullopt;
      const size_t at = in.bit();
      const int symbol = lengths->decode(in);
      if (symbol < 0 || symbol > kLastLengthSymbol) return std::nullopt;
      if (symbol == kEndOfBlock) {
        block.end_of_block = at;
        break;
      }
      uint64_t length = 1;
      if (symbol > kEndOfBlock) {
        length = length_base(symbol) + in.take(length_extra_bits(symbol));
        const int d = distances->decode(in);
        if (d < 0 || d > kLastDistanceSymbol) return std::nullopt;
        if (distance_base(d) + in.take(distance_extra_bits(d)) > offset) return std::nullopt;
      }
      if (offset >= next_place) {
        index.places.push_back(DeflateStreamIndex::Place{offset, at, index.blocks.size()});
        next_place = (offset / kDeflateIndexSpacing + 1) * kDeflateIndexSpacing;
      }
      offset += length;
      if (offset > size) return std::nullopt;
    }
    if (in.overrun()) return std::nullopt;
    // A stream of tiny blocks would cost more to list than its text is long.
    if (index.blocks.size() >= size / kDeflateIndexSpacing + kFewestListedBlocks) return std::nullopt;
    index.blocks.push_back(block);
  }
  if (offset != size) return std::nullopt;
  index.places.push_back(DeflateStreamIndex::Place{size, index.blocks.back().end_of_block, index.blocks.size() - 1});
  return index;
}

namespace {

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;
struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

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
  const SpanText part(spans);
  const size_t total = part.size();
  const auto bytes_at = [&](size_t from, size_t size, std::string& room) { return part.bytes_at(from, size, room); };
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

std::optional<DeflatedPart> deflate_changed_part(const DeflateStreamIndex& index, std::string_view source_stream,
                                                 std::string_view source_text, std::span<const PartChange> changes,
                                                 std::span<const std::string_view> spans, int level) {
  const SpanText text(spans);
  size_t after = 0;
  size_t changed_size = source_text.size();
  for (const PartChange& c : changes) {
    if (c.start < after || c.end <= c.start || c.end > source_text.size()) return std::nullopt;
    changed_size = changed_size - (c.end - c.start) + c.text.size();
    after = c.end;
  }
  if (changed_size != text.size()) return std::nullopt;

  // What is kept of each unchanged stretch: past its first window when a change comes before it,
  // since the source's matches there may reach back into what the change replaced; from the
  // first place the index knows there to the last.
  using Place = DeflateStreamIndex::Place;
  const std::vector<Place>& places = index.places;
  if (places.empty() || places.back().offset != source_text.size()) return std::nullopt;
  const auto by_offset = [](const Place& p, uint64_t offset) { return p.offset < offset; };
  struct Kept {
    const Place* from;
    const Place* to;
    size_t stretch;  // the changes before it
  };
  std::vector<Kept> kept;
  for (size_t i = 0, stretch = 0; i <= changes.size(); ++i) {
    const size_t end = i < changes.size() ? changes[i].start : source_text.size();
    const size_t from = i == 0 ? 0 : stretch + kDeflateWindowBytes;
    if (from < end && end - from >= kLeastKeptBytes) {
      const auto first = std::lower_bound(places.begin(), places.end(), from, by_offset);
      auto last = std::lower_bound(places.begin(), places.end(), end + 1, by_offset);
      if (last != places.begin()) --last;
      if (first != places.end() && first->offset < last->offset) kept.push_back(Kept{&*first, &*last, i});
    }
    if (i < changes.size()) stretch = changes[i].end;
  }
  if (kept.empty()) return std::nullopt;
  const std::vector<DeflateStreamIndex::Block>& blocks = index.blocks;

  // The new text in order: kept stretches of the source stream, and ranges compressed anew in
  // pieces of at most kDeflatePieceBytes.
  struct Piece {
    size_t from = 0;
    size_t size = 0;
    std::string stream;
  };
  struct Segment {
    const Kept* kept = nullptr;
    size_t first_piece = 0;
    size_t pieces = 0;
  };
  std::vector<Piece> pieces;
  std::vector<Segment> segments;
  const auto compress_anew = [&](size_t from, size_t to) {
    Segment segment{nullptr, pieces.size(), 0};
    for (; from < to; from += kDeflatePieceBytes, ++segment.pieces) {
      pieces.push_back(Piece{from, std::min(kDeflatePieceBytes, to - from), {}});
    }
    segments.push_back(segment);
  };
  size_t written = 0;  // of the new text
  int64_t delta = 0;   // the new text's offset less the source's, in the current stretch
  size_t changed = 0;
  for (const Kept& k : kept) {
    for (; changed < k.stretch; ++changed) {
      delta += static_cast<int64_t>(changes[changed].text.size()) -
               static_cast<int64_t>(changes[changed].end - changes[changed].start);
    }
    const auto kept_from = static_cast<size_t>(static_cast<int64_t>(k.from->offset) + delta);
    if (kept_from > written) compress_anew(written, kept_from);
    segments.push_back(Segment{&k, 0, 0});
    written = static_cast<size_t>(static_cast<int64_t>(k.to->offset) + delta);
  }
  if (written < text.size()) compress_anew(written, text.size());

  std::vector<uint8_t> failed(pieces.size(), 0);
  std::atomic<size_t> next{0};
  split_across_cores(pieces.size(), 1, pieces.size(), [&](size_t, size_t, size_t) {
    Compressor compressor;
    std::vector<char> room;
    std::string gathered;
    for (size_t i = next.fetch_add(1); i < pieces.size(); i = next.fetch_add(1)) {
      if (!compressor) compressor = new_compressor(level);
      Piece& piece = pieces[i];
      piece.stream = compressed(compressor.get(), text.bytes_at(piece.from, piece.size, gathered), room);
      failed[i] = piece.stream.empty() || !continue_after(piece.stream);
    }
  });
  if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return std::nullopt;

  // Every block written is not final; an empty final block with fixed codes ends the stream.
  BitWriter out(source_stream.size() + source_stream.size() / 8);
  for (const Segment& segment : segments) {
    if (!segment.kept) {
      out.align();
      for (size_t i = segment.first_piece; i < segment.first_piece + segment.pieces; ++i) {
        out.copy(pieces[i].stream, 0, pieces[i].stream.size() * 8);
      }
      continue;
    }
    const Place* from = segment.kept->from;
    const Place* to = segment.kept->to;
    for (size_t b = from->block; b <= to->block; ++b) {
      const DeflateStreamIndex::Block& block = blocks[b];
      const size_t first = b == from->block ? from->bit : block.symbols_start;
      const size_t last = b == to->block ? to->bit : block.end_of_block;
      if (first >= last) continue;
      out.put(0, 1);
      out.put(block.type, 2);
      out.copy(source_stream, block.tables_start, block.symbols_start);
      out.copy(source_stream, first, last);
      out.put(block.end_code, block.end_code_length);
    }
  }
  out.put(1, 1);
  out.put(1, 2);
  out.put(0, 7);
  DeflatedPart result{std::move(out).finish(), 0};

  // The stream is inflated once and compared with the new text, so that a reading of the
  // source's blocks that went astray costs a full compression rather than a wrong part.
  std::unique_ptr<char[]> check(new char[std::max<size_t>(text.size(), 1)]);
  const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
  if (!decompressor) throw std::bad_alloc();
  size_t used = 0;
  size_t produced = 0;
  if (libdeflate_deflate_decompress_ex(decompressor.get(), result.stream.data(), result.stream.size(), check.get(),
                                       text.size(), &used, &produced) != LIBDEFLATE_SUCCESS ||
      used != result.stream.size() || produced != text.size()) {
    return std::nullopt;
  }
  size_t at = 0;
  for (const std::string_view span : spans) {
    if (!span.empty() && std::memcmp(check.get() + at, span.data(), span.size()) != 0) return std::nullopt;
    at += span.size();
  }
  result.crc32 = crc32_of(std::string_view(check.get(), text.size()));
  return result;
}

}  // namespace qmd::opc
