#include "raster/png_encoder.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "base/crc32.hpp"
#include "raster/png_deflate.hpp"

namespace qmd::raster {

namespace {

constexpr size_t kIdatChunkBytes = 65536;
constexpr size_t kBytesPerPixel = 4;
constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// demultiply_channel of every (a, c), a by row: one lookup per channel instead of a division.
const std::array<uint8_t, 65536>& demultiply_table() {
  static const auto table = [] {
    auto t = std::make_unique<std::array<uint8_t, 65536>>();
    for (uint32_t a = 0; a < 256; ++a)
      for (uint32_t c = 0; c < 256; ++c) {
        uint8_t v = static_cast<uint8_t>(c);
        if (a != 255) {
          const double straight = static_cast<double>(c) / (static_cast<double>(a) / 255.0) + 0.5;
          // NaN (0 / 0, a transparent pixel) gives 0, as max(0, NaN) does.
          v = std::isnan(straight) ? 0 : static_cast<uint8_t>(std::trunc(std::min(255.0, std::max(0.0, straight))));
        }
        (*t)[a * 256 + c] = v;
      }
    return t;
  }();
  return *table;
}

// The straight RGBA bytes of one row of the surface: every pixel's bytes reordered first, in a
// loop the compiler runs in vectors, then the few pixels that are not opaque demultiplied.
void straight_row(const uint32_t* words, uint32_t width, uint8_t* out) {
  uint32_t translucent = 0;
  uint32_t x = 0;
#if defined(__SSE2__)
  // Four pixels a step: the compiler leaves a loop of unknown length unvectorised at -O2.
  const __m128i green_alpha = _mm_set1_epi32(static_cast<int>(0xff00ff00u)), low_byte = _mm_set1_epi32(0xff);
  __m128i alphas = _mm_set1_epi32(-1);
  for (; x + 4 <= width; x += 4) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + x));
    const __m128i rgba = _mm_or_si128(_mm_and_si128(w, green_alpha),
                                      _mm_or_si128(_mm_and_si128(_mm_srli_epi32(w, 16), low_byte),
                                                   _mm_slli_epi32(_mm_and_si128(w, low_byte), 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t{x} * 4), rgba);
    alphas = _mm_and_si128(alphas, w);
  }
  translucent |= ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(alphas, _mm_set1_epi32(-1)))) & 0x8888u;
#endif
  for (; x < width; ++x) {
    const uint32_t w = words[x];
    // 0xAARRGGBB read as bytes is B, G, R, A; the row wants R, G, B, A.
    const uint32_t rgba = (w & 0xff00ff00u) | ((w >> 16) & 0xffu) | ((w & 0xffu) << 16);
    std::memcpy(out + size_t{x} * 4, &rgba, 4);
    translucent |= ~w >> 24;
  }
  if (!translucent) return;
  const std::array<uint8_t, 65536>& table = demultiply_table();
  for (x = 0; x < width; ++x) {
    const uint32_t a = words[x] >> 24;
    if (a == 255) continue;
    uint8_t* p = out + size_t{x} * 4;
    const uint8_t* by_alpha = table.data() + a * 256;
    p[0] = by_alpha[p[0]], p[1] = by_alpha[p[1]], p[2] = by_alpha[p[2]];
  }
}

int paeth_predictor(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A filtered byte's magnitude read as a signed byte.
inline uint32_t magnitude(int filtered) {
  const uint32_t v = static_cast<uint32_t>(filtered) & 0xff;
  return v < 128 ? v : 256 - v;
}

#if defined(__SSE2__)
__m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// paeth_predictor in 16-bit lanes of bytes widened with zeros.
[[gnu::always_inline]] inline __m128i paeth_lanes(__m128i a, __m128i b, __m128i c) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i d1 = _mm_sub_epi16(b, c), d2 = _mm_sub_epi16(a, c), d3 = _mm_add_epi16(d1, d2);
  const auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  const __m128i pa = abs16(d1), pb = abs16(d2), pc = abs16(d3);
  const __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
  const __m128i c_over_b = _mm_cmpgt_epi16(pb, pc);
  const __m128i b_or_c = _mm_or_si128(_mm_andnot_si128(c_over_b, b), _mm_and_si128(c_over_b, c));
  return _mm_or_si128(_mm_andnot_si128(not_a, a), _mm_and_si128(not_a, b_or_c));
}

// The Paeth predictions of sixteen bytes.
__m128i paeth16(__m128i a, __m128i b, __m128i c) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = paeth_lanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
  const __m128i high =
      paeth_lanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
  return _mm_packus_epi16(low, high);
}
#endif

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define QMD_PNG_AVX2 1
// The scores of bytes i.. in steps of 32, added to `totals` (Up, Sub, Average, Paeth) as the
// vector loop below adds them, where the processor has AVX2; returns where it stopped.
#define QMD_AVX2 __attribute__((target("avx2")))
QMD_AVX2 __m256i load32(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

QMD_AVX2 void add_magnitudes(__m256i& sum, __m256i filtered) {
  const __m256i zero = _mm256_setzero_si256();
  sum = _mm256_add_epi64(sum, _mm256_sad_epu8(_mm256_min_epu8(filtered, _mm256_sub_epi8(zero, filtered)), zero));
}

// paeth_lanes in sixteen 16-bit lanes.
QMD_AVX2 __m256i paeth_lanes_wide(__m256i a, __m256i b, __m256i c) {
  const __m256i d1 = _mm256_sub_epi16(b, c), d2 = _mm256_sub_epi16(a, c);
  const __m256i pa = _mm256_abs_epi16(d1), pb = _mm256_abs_epi16(d2), pc = _mm256_abs_epi16(_mm256_add_epi16(d1, d2));
  const __m256i not_a = _mm256_or_si256(_mm256_cmpgt_epi16(pa, pb), _mm256_cmpgt_epi16(pa, pc));
  const __m256i b_or_c = _mm256_blendv_epi8(b, c, _mm256_cmpgt_epi16(pb, pc));
  return _mm256_blendv_epi8(a, b_or_c, not_a);
}

// The scores of bytes i.. in steps of 32, added to `totals` (Up, Sub, Average, Paeth) as the
// 16-byte loop adds them, where the processor has AVX2; returns where it stopped.
QMD_AVX2 size_t score_filters_avx2(const uint8_t* row, const uint8_t* prior, size_t i, size_t n, uint32_t* totals) {
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi8(1);
  __m256i sums[4] = {zero, zero, zero, zero};
  for (; i + 32 <= n; i += 32) {
    const __m256i x = load32(row + i), a = load32(row + i - kBytesPerPixel), b = load32(prior + i),
                  c = load32(prior + i - kBytesPerPixel);
    add_magnitudes(sums[0], _mm256_sub_epi8(x, b));
    add_magnitudes(sums[1], _mm256_sub_epi8(x, a));
    const __m256i floor_mean = _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), one));
    add_magnitudes(sums[2], _mm256_sub_epi8(x, floor_mean));
    // Widened and packed within each 128-bit lane, which keeps the bytes in their order.
    const __m256i low = paeth_lanes_wide(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
                                         _mm256_unpacklo_epi8(c, zero));
    const __m256i high = paeth_lanes_wide(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
                                          _mm256_unpackhi_epi8(c, zero));
    add_magnitudes(sums[3], _mm256_sub_epi8(x, _mm256_packus_epi16(low, high)));
  }
  for (int k = 0; k < 4; ++k) {
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums[k]);
    totals[k] += static_cast<uint32_t>(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
  }
  return i;
}
// The Paeth-filtered bytes i.. in steps of 32 into `out`; returns where it stopped.
QMD_AVX2 size_t write_paeth_avx2(const uint8_t* row, const uint8_t* prior, size_t i, size_t n, uint8_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  for (; i + 32 <= n; i += 32) {
    const __m256i a = load32(row + i - kBytesPerPixel), b = load32(prior + i), c = load32(prior + i - kBytesPerPixel);
    const __m256i low = paeth_lanes_wide(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
                                         _mm256_unpacklo_epi8(c, zero));
    const __m256i high = paeth_lanes_wide(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
                                          _mm256_unpackhi_epi8(c, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_sub_epi8(load32(row + i), _mm256_packus_epi16(low, high)));
  }
  return i;
}
#undef QMD_AVX2

bool has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// The four candidates' scores in one pass over the row; a row of at most 2^16 bytes keeps each
// under 2^24. The loops hold no branch on the data, so that the compiler can run them in vectors.
struct Scores {
  uint32_t up = 0, sub = 0, average = 0, paeth = 0;
};

// Only the bytes [from, to) after the first pixel are scored: the caller knows that every filter
// leaves the others 0.
Scores score_filters(const uint8_t* row, const uint8_t* prior, size_t n, size_t from, size_t to) {
  Scores s;
  const size_t first = std::min(n, kBytesPerPixel);
  for (size_t i = 0; i < first; ++i) {
    const int x = row[i], b = prior[i];
    s.up += magnitude(x - b), s.sub += magnitude(x), s.average += magnitude(x - (b >> 1));
    s.paeth += magnitude(x - b);  // with a = c = 0 the predictor is b
  }
  uint32_t up = 0, sub = 0, average = 0, paeth = 0;
  size_t i = std::max(first, from);
  n = std::min(n, to);
#if defined(QMD_PNG_AVX2)
  if (has_avx2()) {
    uint32_t wide[4] = {0, 0, 0, 0};
    i = score_filters_avx2(row, prior, i, n, wide);
    up += wide[0], sub += wide[1], average += wide[2], paeth += wide[3];
  }
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
  __m128i sums[4] = {zero, zero, zero, zero};
  // The magnitudes of the bytes as signed ones are min(v, −v) unsigned, summed by the sum of
  // absolute differences against zero.
  const auto add = [&](__m128i& sum, __m128i filtered) {
    sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_min_epu8(filtered, _mm_sub_epi8(zero, filtered)), zero));
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i x = load16(row + i), a = load16(row + i - kBytesPerPixel), b = load16(prior + i),
                  c = load16(prior + i - kBytesPerPixel);
    add(sums[0], _mm_sub_epi8(x, b));
    add(sums[1], _mm_sub_epi8(x, a));
    const __m128i floor_mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
    add(sums[2], _mm_sub_epi8(x, floor_mean));
    add(sums[3], _mm_sub_epi8(x, paeth16(a, b, c)));
  }
  uint32_t* totals[4] = {&up, &sub, &average, &paeth};
  for (int k = 0; k < 4; ++k)
    *totals[k] += static_cast<uint32_t>(_mm_cvtsi128_si32(sums[k]) + _mm_cvtsi128_si32(_mm_srli_si128(sums[k], 8)));
#endif
  for (; i < n; ++i) {
    const int x = row[i], a = row[i - kBytesPerPixel], b = prior[i], c = prior[i - kBytesPerPixel];
    up += magnitude(x - b);
    sub += magnitude(x - a);
    average += magnitude(x - ((a + b) >> 1));
    paeth += magnitude(x - paeth_predictor(a, b, c));
  }
  s.up += up, s.sub += sub, s.average += average, s.paeth += paeth;
  return s;
}

// The row filtered with `filter` into `out`; past the first pixel only the bytes [from, to) are
// worked out, the others being 0 (the caller knows that the filter leaves them so).
void write_filtered(PngFilter filter, const uint8_t* row, const uint8_t* prior, size_t n, uint8_t* out, size_t from,
                    size_t to) {
  const size_t first = std::min(n, kBytesPerPixel);
  const auto at = [](int v) { return static_cast<uint8_t>(v); };
  if (filter == PngFilter::none) {
    std::memcpy(out, row, n);
    return;
  }
  // The first pixel has no left neighbour: Sub takes it whole, Average half the byte above, and
  // Paeth's prediction is the byte above.
  for (size_t i = 0; i < first; ++i)
    out[i] = filter == PngFilter::sub       ? row[i]
             : filter == PngFilter::average ? at(row[i] - (prior[i] >> 1))
                                            : at(row[i] - prior[i]);
  const size_t begin = std::max(first, from), end = std::max(begin, std::min(n, to));
  std::memset(out + first, 0, begin - first);
  std::memset(out + end, 0, n - end);
  size_t i = begin;
  switch (filter) {
    case PngFilter::none: return;
    case PngFilter::up: {
#if defined(__SSE2__)
      for (; i + 16 <= end; i += 16) store16(out + i, _mm_sub_epi8(load16(row + i), load16(prior + i)));
#endif
      for (; i < end; ++i) out[i] = at(row[i] - prior[i]);
      return;
    }
    case PngFilter::sub: {
#if defined(__SSE2__)
      for (; i + 16 <= end; i += 16)
        store16(out + i, _mm_sub_epi8(load16(row + i), load16(row + i - kBytesPerPixel)));
#endif
      for (; i < end; ++i) out[i] = at(row[i] - row[i - kBytesPerPixel]);
      return;
    }
    case PngFilter::average: {
#if defined(__SSE2__)
      const __m128i one = _mm_set1_epi8(1);
      for (; i + 16 <= end; i += 16) {
        const __m128i a = load16(row + i - kBytesPerPixel), b = load16(prior + i);
        const __m128i floor_mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        store16(out + i, _mm_sub_epi8(load16(row + i), floor_mean));
      }
#endif
      for (; i < end; ++i) out[i] = at(row[i] - ((row[i - kBytesPerPixel] + prior[i]) >> 1));
      return;
    }
    case PngFilter::paeth: {
#if defined(QMD_PNG_AVX2)
      if (has_avx2()) i = write_paeth_avx2(row, prior, i, end, out);
#endif
#if defined(__SSE2__)
      for (; i + 16 <= end; i += 16) {
        const __m128i predicted =
            paeth16(load16(row + i - kBytesPerPixel), load16(prior + i), load16(prior + i - kBytesPerPixel));
        store16(out + i, _mm_sub_epi8(load16(row + i), predicted));
      }
#endif
      for (; i < end; ++i)
        out[i] = at(row[i] - paeth_predictor(row[i - kBytesPerPixel], prior[i], prior[i - kBytesPerPixel]));
      return;
    }
  }
}

// Up, Sub, Average and Paeth in that order: a score not above the best so far takes its place, so
// the later of equal scores wins, and a best score of 0 ends the trial.
PngFilter trial_winner(const Scores& s) {
  const std::array<std::pair<PngFilter, uint32_t>, 4> trial = {
      {{PngFilter::up, s.up}, {PngFilter::sub, s.sub}, {PngFilter::average, s.average}, {PngFilter::paeth, s.paeth}}};
  PngFilter best = trial[0].first;
  uint32_t best_score = trial[0].second;
  for (size_t i = 1; i < trial.size() && best_score != 0; ++i)
    if (trial[i].second <= best_score) best = trial[i].first, best_score = trial[i].second;
  return best;
}

void put_u32(std::string& out, uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  out.append(bytes, 4);
}

void put_chunk(std::string& out, std::string_view type, std::string_view data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type);
  out.append(data);
  put_u32(out, crc32_of(std::string_view(out).substr(start)));
}

}  // namespace

uint8_t demultiply_channel(uint8_t c, uint8_t a) { return demultiply_table()[a * 256u + c]; }

// A row equal to the one above scores 0 with Up, which ends the trial at once.
PngFilter row_filter(const uint8_t* row, const uint8_t* prior, size_t n) {
  if (std::memcmp(row, prior, n) == 0) return PngFilter::up;
  return trial_winner(score_filters(row, prior, n, 0, n));
}

PngFilter choose_png_filter(std::span<const uint8_t> row, std::span<const uint8_t> prior) {
  return row_filter(row.data(), prior.data(), std::min(row.size(), prior.size()));
}

std::string encode_png(const Surface& surface) {
  const uint32_t width = surface.width(), height = surface.height();
  const size_t row_bytes = size_t{width} * kBytesPerPixel;
  // Each row behind its filter byte, compressed as it is filtered into one zlib stream.
  std::string stream;
  ZlibStreamWriter deflate(stream);
  std::vector<uint8_t> rows(2 * row_bytes);
  uint8_t* current = rows.data();
  uint8_t* prior = rows.data() + row_bytes;
  std::fill_n(prior, row_bytes, 0);
  // Columns are read only where the surface wrote them; every other pixel of a row holds the
  // waiting word, whose straight bytes fill `waiting` across a whole row.
  using Columns = Surface::Columns;
  const auto hull = [](Columns a, Columns b) {
    if (a.x0 >= a.x1) return b;
    if (b.x0 >= b.x1) return a;
    return Columns{std::min(a.x0, b.x0), std::max(a.x1, b.x1)};
  };
  std::vector<uint8_t> waiting(row_bytes);
  const uint32_t waiting_word = surface.waiting_word();
  straight_row(&waiting_word, 1, waiting.data());
  for (size_t i = kBytesPerPixel; i < row_bytes; i += kBytesPerPixel) std::memcpy(&waiting[i], &waiting[0], 4);
  // The columns where each row buffer may hold other bytes than the waiting ones, and the row
  // above's written columns: before the first row, its zeros are every column.
  const Columns whole{0, static_cast<int32_t>(width)};
  Columns current_other = whole, prior_other = whole, above = whole;
  for (uint32_t y = 0; y < height; ++y) {
    const Columns written = surface.written_columns(y);
    const bool any = written.x0 < written.x1;
    // Where this row or the one above may hold other pixels than the waiting ones.
    const Columns either = hull(written, above);
    above = written;
    // The current buffer made this row: the waiting bytes where it held others, then the written
    // pixels' own.
    const auto restore = [&](int32_t x0, int32_t x1) {
      if (x0 < x1) std::memcpy(current + size_t(x0) * 4, waiting.data() + size_t(x0) * 4, size_t(x1 - x0) * 4);
    };
    if (!any) {
      restore(current_other.x0, current_other.x1);
    } else {
      restore(current_other.x0, std::min(current_other.x1, written.x0));
      restore(std::max(current_other.x0, written.x1), current_other.x1);
      straight_row(surface.words_of_row(y) + written.x0, static_cast<uint32_t>(written.x1 - written.x0),
                   current + size_t(written.x0) * 4);
    }
    current_other = written;
    // A row of the same pixels as the one above, most of a page, is Up's zeros: the trial would
    // stop at Up's score of 0, `prior` already holds its straight bytes, and the zeros need no
    // scan for matches. Outside `either` both rows hold the waiting bytes.
    const size_t from = size_t(std::max(either.x0, 0)) * 4, to = size_t(std::max(either.x1, either.x0)) * 4;
    if (y > 0 && std::memcmp(current + from, prior + from, to - from) == 0) {
      deflate.commit_blank_piece(static_cast<uint8_t>(PngFilter::up), row_bytes);
      continue;
    }
    // Past `either` and the pixel after it, and before it, every filter gives zeros (a pixel, its
    // left neighbour and the two above are one colour): only the first pixel and that range are
    // worked out, and the scores are those of the whole row.
    const size_t until = std::min(row_bytes, to + kBytesPerPixel);
    uint8_t* line = deflate.room(row_bytes + 1);
    // Rows of other pixels than the ones above: the trial alone says Up if their bytes agree.
    const PngFilter filter = trial_winner(score_filters(current, prior, row_bytes, from, until));
    line[0] = static_cast<uint8_t>(filter);
    write_filtered(filter, current, prior, row_bytes, line + 1, from, until);
    std::swap(current, prior);
    std::swap(current_other, prior_other);
    deflate.commit(row_bytes + 1);
  }
  deflate.finish();
  const size_t stream_size = stream.size();

  std::string png;
  png.reserve(kSignature.size() + 25 + stream_size + (stream_size / kIdatChunkBytes + 1) * 12 + 12);
  png.append(reinterpret_cast<const char*>(kSignature.data()), kSignature.size());
  std::string header;
  put_u32(header, width);
  put_u32(header, height);
  header += std::string_view("\x08\x06\x00\x00\x00", 5);  // depth 8, RGBA, deflate, adaptive, no interlace
  put_chunk(png, "IHDR", header);
  const std::string_view data(stream);
  for (size_t at = 0; at < data.size(); at += kIdatChunkBytes) put_chunk(png, "IDAT", data.substr(at, kIdatChunkBytes));
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace qmd::raster
