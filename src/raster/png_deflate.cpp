#include "raster/png_deflate.hpp"

#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace qmd::raster {

namespace {

constexpr size_t kMinRun = 3;
constexpr size_t kMinHashMatch = 4;
constexpr size_t kMaxMatch = 258;
constexpr size_t kWindow = 32768;
// The room the stream starts with: the window behind and a few pages' rows ahead, so that the
// window is moved back once every several rows.
constexpr size_t kWindowBytes = 8 * kWindow;
constexpr unsigned kHashBits = 15;
// Tokens per block: enough that a block's header is small beside it, few enough that the codes
// follow the page from margin to text.
constexpr size_t kBlockTokens = size_t{1} << 16;
constexpr size_t kLitLenSymbols = 286, kDistSymbols = 30, kCodeLengthSymbols = 19;
constexpr unsigned kMaxCodeBits = 15, kMaxCodeLengthBits = 7;
constexpr uint16_t kEndOfBlock = 256;
// A token is a literal's byte, or this flag with the distance's code from bit 24, the distance − 1
// from bit 9 and 256 + the length − 3 in the low nine bits: both kinds find their head code by
// those nine bits, and a match its distance's code without looking it up again.
constexpr uint32_t kMatchFlag = 0x80000000u;
constexpr unsigned kDistanceCodeShift = 24;

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<uint8_t, kCodeLengthSymbols> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// The code of a length (3..258) by length − 3, and of a distance by distance − 1: directly below
// 256, else by (distance − 1) / 128.
struct CodeTables {
  std::array<uint8_t, 256> length{};
  std::array<uint8_t, 256> near_distance{};
  std::array<uint8_t, 256> far_distance{};
};

constexpr CodeTables make_code_tables() {
  CodeTables t;
  for (size_t code = 0; code < kLengthBase.size(); ++code)
    for (size_t len = kLengthBase[code]; len < kLengthBase[code] + (size_t{1} << kLengthExtra[code]) && len <= kMaxMatch; ++len)
      t.length[len - 3] = static_cast<uint8_t>(code);
  t.length[kMaxMatch - 3] = 28;  // 258 has a code of its own, not 284's last value
  for (size_t code = 0; code < kDistBase.size(); ++code)
    for (size_t d = kDistBase[code]; d < kDistBase[code] + (size_t{1} << kDistExtra[code]); ++d) {
      if (d - 1 < 256) t.near_distance[d - 1] = static_cast<uint8_t>(code);
      t.far_distance[(d - 1) >> 7] = static_cast<uint8_t>(code);
    }
  return t;
}
constexpr CodeTables kCodes = make_code_tables();

uint8_t distance_code(uint32_t distance) {
  const uint32_t d = distance - 1;
  return d < 256 ? kCodes.near_distance[d] : kCodes.far_distance[d >> 7];
}

uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// How many of the bytes at p, at most `limit`, equal `value`.
size_t run_length(const uint8_t* p, uint8_t value, size_t limit) {
  size_t n = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
  const auto equal16 = [&](size_t at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), wanted);
  };
  // Four vectors a step while all agree: most runs are a blank row's zeros.
  for (; n + 64 <= limit; n += 64) {
    const __m128i all = _mm_and_si128(_mm_and_si128(equal16(n), equal16(n + 16)),
                                      _mm_and_si128(equal16(n + 32), equal16(n + 48)));
    if (_mm_movemask_epi8(all) != 0xffff) break;
  }
  for (; n + 16 <= limit; n += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
    const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    if (equal != 0xffffu) return n + static_cast<size_t>(__builtin_ctz(~equal));
  }
#endif
  while (n < limit && p[n] == value) ++n;
  return n;
}

// How many of the bytes at a and b, at most `limit`, agree.
size_t common_length(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
#if defined(__SSE2__)
  for (; n + 16 <= limit; n += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + n));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + n));
    const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    if (equal != 0xffffu) return n + static_cast<size_t>(__builtin_ctz(~equal));
  }
#endif
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}


// The canonical codes of `lengths`, bit-reversed: deflate writes Huffman codes from their top bit
// into a stream read from each byte's lowest bit.
void canonical_codes(const uint8_t* lengths, size_t count, uint16_t* codes) {
  std::array<uint16_t, kMaxCodeBits + 2> per_length{}, next{};
  for (size_t s = 0; s < count; ++s) ++per_length[lengths[s]];
  per_length[0] = 0;
  uint32_t code = 0;
  for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
    code = (code + per_length[len - 1]) << 1;
    next[len] = static_cast<uint16_t>(code);
  }
  for (size_t s = 0; s < count; ++s) {
    const unsigned len = lengths[s];
    if (!len) continue;
    uint32_t c = next[len]++, reversed = 0;
    for (unsigned b = 0; b < len; ++b, c >>= 1) reversed = reversed << 1 | (c & 1);
    codes[s] = static_cast<uint16_t>(reversed);
  }
}

// Bits into bytes, the pending bits kept by the stream between blocks. The room for the most
// bytes a writer can give is made in `out` at once, so that a put is a store and no call; the room
// left unused is given back when the writer goes.
class BitWriter {
 public:
  BitWriter(std::string& out, uint64_t& pending, unsigned& filled, size_t max_bytes)
      : out_(out), kept_pending_(pending), kept_filled_(filled), pending_(pending), filled_(filled) {
    const size_t start = out_.size();
    out_.resize(start + max_bytes);
    cursor_ = out_.data() + start;
  }
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;
  ~BitWriter() {
    out_.resize(static_cast<size_t>(cursor_ - out_.data()));
    kept_pending_ = pending_, kept_filled_ = filled_;
  }

  // At most 32 bits a call.
  void put(uint32_t bits, unsigned count) {
    pending_ |= uint64_t{bits} << filled_;
    filled_ += count;
    if (filled_ >= 32) {
      cursor_[0] = static_cast<char>(pending_), cursor_[1] = static_cast<char>(pending_ >> 8);
      cursor_[2] = static_cast<char>(pending_ >> 16), cursor_[3] = static_cast<char>(pending_ >> 24);
      cursor_ += 4;
      pending_ >>= 32;
      filled_ -= 32;
    }
  }
  // The whole bytes of the pending bits written, leaving fewer than 8 pending; needs 8 bytes of
  // room at the cursor.
  void settle() {
    store_pending();
    cursor_ += filled_ >> 3;
    pending_ >>= filled_ & ~7u;  // at most 56: fewer than 64 bits are ever pending
    filled_ &= 7;
  }
  // At most 56 bits, after settle() or another put_settled(); settles again.
  void put_settled(uint64_t bits, unsigned count) {
    pending_ |= bits << filled_;
    filled_ += count;
    settle();
  }
  void flush_to_byte() {
    for (; filled_ > 0; filled_ = filled_ > 8 ? filled_ - 8 : 0, pending_ >>= 8)
      *cursor_++ = static_cast<char>(pending_);
  }

 private:
  std::string& out_;
  // The stream's pending bits, worked on in copies that the bytes written cannot alias.
  uint64_t& kept_pending_;
  unsigned& kept_filled_;
  uint64_t pending_;
  unsigned filled_;
  char* cursor_;

  // All eight bytes of the pending bits at the cursor, the bytes past them to be written again.
  void store_pending() {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(cursor_, &pending_, 8);
    } else {
      for (int i = 0; i < 8; ++i) cursor_[i] = static_cast<char>(pending_ >> (8 * i));
    }
  }
};

// The most bytes a block of `tokens` tokens writes: its header (3 + 14 bits, 19 code-length
// lengths of 3 bits, at most 316 code-length symbols of 7 + 7 bits), a match of at most
// 15 + 5 + 15 + 13 bits a token, the end of the block, and the pending bits it may complete.
constexpr size_t max_block_bytes(size_t tokens) { return (17 + 19 * 3 + 316 * 14 + 48 * tokens + 15) / 8 + 16; }

struct Code {
  std::array<uint8_t, kLitLenSymbols> lit_lengths{};
  std::array<uint16_t, kLitLenSymbols> lit_codes{};
  std::array<uint8_t, kDistSymbols> dist_lengths{};
  std::array<uint16_t, kDistSymbols> dist_codes{};
};

// The code lengths of both alphabets as code-length symbols: runs of zeros as 17 and 18, repeats
// of a length as 16. Each entry is the symbol and its extra bits' value.
std::vector<std::pair<uint8_t, uint8_t>> code_length_symbols(const uint8_t* lengths, size_t count) {
  std::vector<std::pair<uint8_t, uint8_t>> out;
  for (size_t i = 0; i < count;) {
    const uint8_t value = lengths[i];
    size_t run = 1;
    while (i + run < count && lengths[i + run] == value) ++run;
    i += run;
    if (value == 0) {
      for (; run >= 11; run -= std::min<size_t>(run, 138)) out.emplace_back(18, std::min<size_t>(run, 138) - 11);
      if (run >= 3) out.emplace_back(17, run - 3), run = 0;
      for (; run > 0; --run) out.emplace_back(0, 0);
      continue;
    }
    out.emplace_back(value, 0), --run;
    for (; run >= 3; run -= std::min<size_t>(run, 6)) out.emplace_back(16, std::min<size_t>(run, 6) - 3);
    for (; run > 0; --run) out.emplace_back(value, 0);
  }
  return out;
}

// `counts` holds the block's symbols as its tokens were made: the literal/length symbols, then
// the distance symbols. Counting them there, where each token's kind is already known, spares
// the block a pass over its tokens that mispredicts the kind at every change.
void write_block(std::span<const uint32_t> tokens, std::span<uint32_t> counts, bool final, std::string& out,
                 uint64_t& pending, unsigned& filled) {
  BitWriter bits(out, pending, filled, max_block_bytes(tokens.size()));
  const std::span<uint32_t> lit_freq = counts.first(kLitLenSymbols);
  const std::span<uint32_t> dist_freq = counts.subspan(kLitLenSymbols, kDistSymbols);
  lit_freq[kEndOfBlock] = 1;
  Code code;
  deflate_code_lengths(lit_freq, kMaxCodeBits, code.lit_lengths);
  deflate_code_lengths(dist_freq, kMaxCodeBits, code.dist_lengths);
  canonical_codes(code.lit_lengths.data(), kLitLenSymbols, code.lit_codes.data());
  canonical_codes(code.dist_lengths.data(), kDistSymbols, code.dist_codes.data());

  size_t hlit = kLitLenSymbols, hdist = kDistSymbols;
  while (hlit > 257 && !code.lit_lengths[hlit - 1]) --hlit;
  while (hdist > 1 && !code.dist_lengths[hdist - 1]) --hdist;
  std::array<uint8_t, kLitLenSymbols + kDistSymbols> all{};
  std::copy_n(code.lit_lengths.begin(), hlit, all.begin());
  std::copy_n(code.dist_lengths.begin(), hdist, all.begin() + hlit);
  const auto symbols = code_length_symbols(all.data(), hlit + hdist);
  std::array<uint32_t, kCodeLengthSymbols> cl_freq{};
  for (const auto& [symbol, extra] : symbols) ++cl_freq[symbol];
  std::array<uint8_t, kCodeLengthSymbols> cl_lengths{};
  std::array<uint16_t, kCodeLengthSymbols> cl_codes{};
  deflate_code_lengths(cl_freq, kMaxCodeLengthBits, cl_lengths);
  canonical_codes(cl_lengths.data(), kCodeLengthSymbols, cl_codes.data());
  size_t hclen = kCodeLengthSymbols;
  while (hclen > 4 && !cl_lengths[kCodeLengthOrder[hclen - 1]]) --hclen;

  bits.put(final ? 1 : 0, 1);
  bits.put(2, 2);  // dynamic Huffman codes
  bits.put(static_cast<uint32_t>(hlit - 257), 5);
  bits.put(static_cast<uint32_t>(hdist - 1), 5);
  bits.put(static_cast<uint32_t>(hclen - 4), 4);
  for (size_t i = 0; i < hclen; ++i) bits.put(cl_lengths[kCodeLengthOrder[i]], 3);
  static constexpr std::array<uint8_t, 3> kRepeatBits = {2, 3, 7};  // symbols 16, 17, 18
  for (const auto& [symbol, extra] : symbols) {
    bits.put(cl_codes[symbol], cl_lengths[symbol]);
    if (symbol >= 16) bits.put(extra, kRepeatBits[symbol - 16]);
  }
  // A token's codes and extra bits in one put of at most 15 + 5 + 15 + 13 bits, with no branch on
  // its kind: literals and matches alternate too irregularly to be predicted. The head (a
  // literal's code, or a length's code with its extra bits) is one lookup by the token's low nine
  // bits; a literal's distance, read as a match's, is masked away.
  std::array<uint32_t, 512> head_bits;
  std::array<uint8_t, 512> head_count;
  for (size_t s = 0; s < 256; ++s) head_bits[s] = code.lit_codes[s], head_count[s] = code.lit_lengths[s];
  for (size_t k = 0; k < 256; ++k) {
    const uint8_t lc = kCodes.length[k];
    const unsigned ll = code.lit_lengths[257 + lc];
    head_bits[256 + k] = code.lit_codes[257 + lc] | static_cast<uint32_t>(k + 3 - kLengthBase[lc]) << ll;
    head_count[256 + k] = static_cast<uint8_t>(ll + kLengthExtra[lc]);
  }
  struct DistanceCode {
    uint16_t code;
    uint8_t length, extra;
    uint32_t base;
  };
  std::array<DistanceCode, kDistSymbols> dist;
  for (size_t dc = 0; dc < kDistSymbols; ++dc)
    dist[dc] = {code.dist_codes[dc], code.dist_lengths[dc], kDistExtra[dc], kDistBase[dc]};
  bits.settle();
  for (const uint32_t t : tokens) {
    const uint64_t match = t & kMatchFlag ? ~uint64_t{0} : 0;
    const uint32_t head_index = t & 0x1ff, distance = ((t >> 9) & 0x7fff) + 1;
    const uint64_t head = head_bits[head_index];
    const unsigned head_bits_count = head_count[head_index];
    const DistanceCode& d = dist[(t >> kDistanceCodeShift) & 0x1f];
    const uint64_t tail = (d.code | uint64_t{distance - d.base} << d.length) & match;
    const unsigned tail_bits = (d.length + d.extra) & static_cast<unsigned>(match);
    bits.put_settled(head | tail << head_bits_count, head_bits_count + tail_bits);
  }
  bits.put(code.lit_codes[kEndOfBlock], code.lit_lengths[kEndOfBlock]);
}

uint32_t match_token(size_t length, size_t distance, uint8_t code) {
  return kMatchFlag | uint32_t{code} << kDistanceCodeShift | static_cast<uint32_t>(distance - 1) << 9 |
         static_cast<uint32_t>(256 + length - 3);
}

// A block's tokens in room made for all of them at once, so that adding one is a store.
struct TokenBuffer {
  uint32_t* tokens;
  size_t& count;
  uint32_t* counts;

  void literal(uint8_t byte) {
    tokens[count++] = byte;
    ++counts[byte];
  }
  void match(size_t length, size_t distance) {
    const uint8_t code = distance_code(static_cast<uint32_t>(distance));
    tokens[count++] = match_token(length, distance, code);
    ++counts[257 + kCodes.length[length - 3]];
    ++counts[kLitLenSymbols + code];
  }
};

}  // namespace

// Huffman's lengths over the used symbols (at least two, the lowest unused ones standing in with
// weight 0), the longest cut to `limit` with the code kept complete, then handed out again by
// count, the least frequent taking the longest codes. Ties go by symbol.
void deflate_code_lengths(std::span<const uint32_t> counts, unsigned limit, std::span<uint8_t> lengths) {
  const uint32_t* freq = counts.data();
  const size_t count = std::min(counts.size(), lengths.size());
  uint8_t* out = lengths.data();
  std::fill_n(out, count, uint8_t{0});
  std::vector<std::pair<uint32_t, uint16_t>> used;
  for (size_t s = 0; s < count; ++s)
    if (freq[s]) used.emplace_back(freq[s], static_cast<uint16_t>(s));
  for (size_t s = 0; used.size() < 2 && s < count; ++s)
    if (!freq[s]) used.emplace_back(0, static_cast<uint16_t>(s));
  std::sort(used.begin(), used.end());
  const size_t m = used.size();
  if (m < 2) {
    if (m == 1) out[used[0].second] = 1;
    return;
  }
  // Leaves 0..m−1 in weight order, inner nodes m..2m−2 made in weight order too: the two
  // lightest of the next leaf and the next unused inner node, the leaf first on a tie.
  std::vector<uint64_t> weight(2 * m - 1);
  std::vector<uint32_t> parent(2 * m - 1), depth(2 * m - 1, 0);
  for (size_t i = 0; i < m; ++i) weight[i] = used[i].first;
  size_t leaf = 0, inner = m;
  for (size_t k = m; k < 2 * m - 1; ++k) {
    size_t pick[2];
    for (size_t& p : pick) p = leaf < m && (inner >= k || weight[leaf] <= weight[inner]) ? leaf++ : inner++;
    weight[k] = weight[pick[0]] + weight[pick[1]];
    parent[pick[0]] = parent[pick[1]] = static_cast<uint32_t>(k);
  }
  std::vector<uint32_t> per_length(std::max<size_t>(m, limit) + 1, 0);
  for (size_t k = 2 * m - 1; k-- > 0;) {
    if (k != 2 * m - 2) depth[k] = depth[parent[k]] + 1;
    if (k < m) ++per_length[std::min<uint32_t>(depth[k], limit)];
  }
  // Cutting codes to `limit` overfills the code; each round takes one code of `limit` bits out
  // and splits a shorter one in two, until the code is complete again.
  uint64_t total = 0;
  for (unsigned len = 1; len <= limit; ++len) total += uint64_t{per_length[len]} << (limit - len);
  while (total > (uint64_t{1} << limit)) {
    --per_length[limit];
    for (unsigned len = limit - 1; len > 0; --len)
      if (per_length[len]) {
        --per_length[len];
        per_length[len + 1] += 2;
        break;
      }
    --total;
  }
  size_t next = 0;
  for (unsigned len = limit; len > 0; --len)
    for (uint32_t i = 0; i < per_length[len]; ++i) out[used[next++].second] = static_cast<uint8_t>(len);
}


ZlibStreamWriter::ZlibStreamWriter(std::string& out)
    : out_(out),
      window_(kWindowBytes),
      last_seen_(size_t{1} << kHashBits, 0),
      tokens_(std::make_unique_for_overwrite<uint32_t[]>(kBlockTokens)),
      counts_(kLitLenSymbols + kDistSymbols, 0) {
  out_ += std::string_view("\x78\x01", 2);  // deflate, 32 KiB window, no dictionary
}

uint8_t* ZlibStreamWriter::room(size_t size) {
  if (end_ - base_ + size > window_.size()) {
    // Only the window behind the next byte to match is kept; everything committed is matched.
    const size_t keep_from = std::max(base_, next_ > kWindow ? next_ - kWindow : size_t{0});
    const size_t kept = end_ - keep_from;
    std::memmove(window_.data(), window_.data() + (keep_from - base_), kept);
    base_ = keep_from;
    if (kept + size > window_.size()) window_.resize(kept + size);
  }
  return window_.data() + (end_ - base_);
}

void ZlibStreamWriter::commit(size_t size) {
  adler_ = libdeflate_adler32(adler_, window_.data() + (end_ - base_), size);
  end_ += size;
  scanned_end_ = end_;
  match_committed();
}

void ZlibStreamWriter::match_committed() {
  const uint8_t* w = window_.data();
  TokenBuffer out{tokens_.get(), token_count_, counts_.data()};
  size_t i = next_;
  while (i < end_) {
    if (token_count_ == kBlockTokens) flush_full_block();
    const uint8_t* at = w + (i - base_);
    const size_t limit = std::min(end_ - i, kMaxMatch);
    // A run of the byte before, three long at least, is taken whole. Its first three bytes are
    // checked with the byte before in one compare, so that the scan runs only for a run taken.
    if (i > 0 && limit >= kMinRun && load32(at - 1) == at[-1] * 0x01010101u) {
      const size_t run = run_length(at, at[-1], limit);
      out.match(run, 1);
      i += run;
      continue;
    }
    // Past 32-bit positions only runs are matched.
    if (limit >= kMinHashMatch && i < std::numeric_limits<uint32_t>::max()) {
      const uint32_t group = load32(at);
      uint32_t& slot = last_seen_[(group * 2654435761u) >> (32 - kHashBits)];
      const size_t seen = slot;
      slot = static_cast<uint32_t>(i + 1);
      // Within the window, the earlier group is still held: the window keeps 32 KiB behind.
      if (seen && i + 1 - seen <= kWindow) {
        const uint8_t* earlier = w + (seen - 1 - base_);
        if (load32(earlier) == group) {
          const size_t length =
              kMinHashMatch + common_length(earlier + kMinHashMatch, at + kMinHashMatch, limit - kMinHashMatch);
          out.match(length, i + 1 - seen);
          i += length;
          continue;
        }
      }
    }
    out.literal(*at);
    ++i;
  }
  next_ = i;
}

void ZlibStreamWriter::flush_full_block() {
  write_block({tokens_.get(), token_count_}, counts_, false, out_, bits_pending_, bits_filled_);
  token_count_ = 0;
  std::fill(counts_.begin(), counts_.end(), 0u);
}

void ZlibStreamWriter::commit_blank_piece(uint8_t first, size_t zeros) {
  if (first == 0 || next_ != end_) {
    uint8_t* at = room(zeros + 1);
    at[0] = first;
    std::memset(at + 1, 0, zeros);
    commit(zeros + 1);
    return;
  }
  uint8_t* at = room(zeros + 1);
  // Matching reads bytes it did not scan only within a match's length past the last byte it
  // scanned, and the byte before the next piece it scans: the zeros of a blank row between
  // blank rows are never read, and are left unwritten.
  const size_t reach = scanned_end_ + kMaxMatch + kMinHashMatch;
  const size_t read = reach > end_ ? std::min(zeros + 1, reach - end_) : 0;
  if (read > 0) {
    at[0] = first;
    std::memset(at + 1, 0, read - 1);
  }
  at[zeros] = zeros ? 0 : first;
  // Adler-32 of the byte and the zeros: each zero adds the unchanged first sum to the second.
  constexpr uint64_t kAdlerModulus = 65521;
  const uint64_t a = ((adler_ & 0xffff) + first) % kAdlerModulus;
  const uint64_t b = ((adler_ >> 16) + a + (zeros % kAdlerModulus) * a) % kAdlerModulus;
  adler_ = static_cast<uint32_t>(b << 16 | a);
  end_ += zeros + 1;
  next_ = end_;
  // The byte and the first zero as literals (the zero follows a byte that is not one), the rest
  // as runs at distance 1. A page's blank rows are all one piece: its tokens and their counts are
  // made once and copied while the block has room for them all, which makes the tokens pushing
  // them one by one would make.
  if (first != blank_first_ || zeros != blank_zeros_) {
    blank_first_ = first, blank_zeros_ = zeros;
    blank_tokens_.clear();
    blank_counts_.clear();
    std::vector<uint32_t> counts(counts_.size(), 0);
    size_t made = 0;
    blank_tokens_.resize(zeros / kMaxMatch + kMinRun + 2);
    TokenBuffer tokens{blank_tokens_.data(), made, counts.data()};
    tokens.literal(first);
    if (zeros > 0) {
      tokens.literal(0);
      size_t left = zeros - 1;
      for (; left >= kMinRun; left -= std::min(left, kMaxMatch)) tokens.match(std::min(left, kMaxMatch), 1);
      for (; left > 0; --left) tokens.literal(0);
    }
    blank_tokens_.resize(made);
    for (size_t symbol = 0; symbol < counts.size(); ++symbol)
      if (counts[symbol]) blank_counts_.emplace_back(static_cast<uint32_t>(symbol), counts[symbol]);
  }
  if (token_count_ + blank_tokens_.size() <= kBlockTokens) {
    std::copy(blank_tokens_.begin(), blank_tokens_.end(), tokens_.get() + token_count_);
    token_count_ += blank_tokens_.size();
    for (const auto& [symbol, times] : blank_counts_) counts_[symbol] += times;
    return;
  }
  for (const uint32_t token : blank_tokens_) {
    if (token_count_ == kBlockTokens) flush_full_block();
    tokens_[token_count_++] = token;
    if (token & kMatchFlag) {
      ++counts_[257 + kCodes.length[(token & 0x1ff) - 256]];
      ++counts_[kLitLenSymbols + ((token >> kDistanceCodeShift) & 0x1f)];
    } else {
      ++counts_[token];
    }
  }
}

void ZlibStreamWriter::finish() {
  write_block({tokens_.get(), token_count_}, counts_, true, out_, bits_pending_, bits_filled_);
  token_count_ = 0;
  std::fill(counts_.begin(), counts_.end(), 0u);
  BitWriter(out_, bits_pending_, bits_filled_, 8).flush_to_byte();
  const char trailer[4] = {static_cast<char>(adler_ >> 24), static_cast<char>(adler_ >> 16),
                           static_cast<char>(adler_ >> 8), static_cast<char>(adler_)};
  out_.append(trailer, 4);
}

void append_zlib_stream(std::span<const uint8_t> data, std::string& out) {
  constexpr size_t kPiece = 65536;
  ZlibStreamWriter stream(out);
  for (size_t at = 0; at < data.size(); at += kPiece) {
    const size_t size = std::min(kPiece, data.size() - at);
    std::memcpy(stream.room(size), data.data() + at, size);
    stream.commit(size);
  }
  stream.finish();
}

}  // namespace qmd::raster
