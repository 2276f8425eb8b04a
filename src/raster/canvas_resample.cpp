#include "raster/canvas_resample.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qmd::raster {

namespace {

// Rows kept filtered across at once.
constexpr uint64_t kMaxRowStoreBytes = 64ull << 20;

struct Tap {
  int64_t first;        // the first source index the kernel covers
  const float* weights;  // its width weights
};

// The platform's rule: the sample point is moved to the middle of its phase, and the kernel
// centred on it.
Tap tap_at(int64_t x, int32_t width, int32_t bits, const float* table) {
  const int shift = 16 - bits;
  x = ((x >> shift) << shift) + ((int64_t{1} << shift) >> 1);
  const int64_t phase = (x & 0xFFFF) >> shift;
  const int64_t off = ((int64_t{width} << 16) - 65536) >> 1;
  return {(x - 1 - off) >> 16, table + phase * width};
}

// Where the centre of target pixel `at` falls in the source, 16.16, rounded as the platform
// transforms points.
int64_t source_point(int32_t scale, int32_t offset, int64_t at) {
  return (int64_t{scale} * (at * 65536 + 32768) + int64_t{offset} * 65536 + 0x8000) >> 16;
}

// The four channels of one pixel's weighted sum.
#if defined(__SSE2__)
struct Channels {
  __m128 sum = _mm_setzero_ps();
  void add(float w, uint32_t pixel) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(pixel));
    const __m128 px = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w), px));
  }
  void store(float* out) const { _mm_storeu_ps(out, sum); }
};
void add_scaled(float* __restrict sum, const float* __restrict row, float w, size_t n) {
  const __m128 wv = _mm_set1_ps(w);
  for (size_t k = 0; k < n; k += 4)
    _mm_storeu_ps(sum + k, _mm_add_ps(_mm_loadu_ps(sum + k), _mm_mul_ps(wv, _mm_loadu_ps(row + k))));
}
#else
struct Channels {
  float sum[4] = {0, 0, 0, 0};
  void add(float w, uint32_t pixel) {
    for (int k = 0; k < 4; ++k) sum[k] += w * static_cast<float>((pixel >> (8 * k)) & 0xFF);
  }
  void store(float* out) const { std::copy(sum, sum + 4, out); }
};
void add_scaled(float* __restrict sum, const float* __restrict row, float w, size_t n) {
  for (size_t k = 0; k < n; ++k) sum[k] += w * row[k];
}
#endif

}  // namespace

std::optional<Surface> resample_axis_aligned(const Surface& source, SeparableKernel kernel, int32_t scale_x,
                                             int32_t offset_x, int32_t scale_y, int32_t offset_y, int32_t x0, int32_t y0,
                                             uint32_t width, uint32_t height) {
  const auto& p = kernel.params;
  if (p.size() < 4) return std::nullopt;
  const int32_t cw = p[0] >> 16, ch = p[1] >> 16, xbits = p[2] >> 16, ybits = p[3] >> 16;
  if (cw <= 0 || ch <= 0 || xbits < 0 || ybits < 0 || xbits > 16 || ybits > 16 ||
      p.size() < 4 + (uint64_t{1} << xbits) * cw + (uint64_t{1} << ybits) * ch)
    return std::nullopt;
  const uint64_t row_bytes = uint64_t{width} * 4 * sizeof(float);
  const uint64_t slots = std::min<uint64_t>(static_cast<uint64_t>(ch), std::max<uint64_t>(1, kMaxRowStoreBytes / row_bytes));
  try {
    // The 16.16 weights as floats: four channels then take one vector multiply-add per tap.
    std::vector<float> weights(p.size() - 4);
    for (size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<float>(p[4 + i]) / 65536.0f;
    const float* xtable = weights.data();
    const float* ytable = xtable + (int64_t{1} << xbits) * cw;
    std::vector<Tap> columns(width);
    for (uint32_t i = 0; i < width; ++i)
      columns[i] = tap_at(source_point(scale_x, offset_x, int64_t{x0} + i), cw, xbits, xtable);
    const int64_t sw = source.width(), sh = source.height();
    // Filtered rows, direct-mapped by source row: a window moving down (or up, under a flip) filters each row once; a window taller than the
    // store refilters what it evicted.
    std::vector<float> store(slots * width * 4);
    std::vector<int64_t> tags(slots, INT64_MIN);
    std::vector<float> sum(size_t{width} * 4);
    const auto filtered = [&](int64_t r) -> const float* {
      const size_t slot = static_cast<size_t>(r % static_cast<int64_t>(slots));
      float* out = store.data() + slot * width * 4;
      if (tags[slot] == r) return out;
      tags[slot] = r;
      const uint32_t* row = source.words() + r * sw;
      for (uint32_t i = 0; i < width; ++i) {
        const Tap& t = columns[i];
        const int64_t from = std::max<int64_t>(0, t.first), to = std::min<int64_t>(sw, t.first + cw);
        Channels acc;
        for (int64_t j = from; j < to; ++j) acc.add(t.weights[j - t.first], row[j]);
        acc.store(out + size_t{i} * 4);
      }
      return out;
    };
    Surface out(width, height);
    for (uint32_t y = 0; y < height; ++y) {
      const Tap t = tap_at(source_point(scale_y, offset_y, int64_t{y0} + y), ch, ybits, ytable);
      std::fill(sum.begin(), sum.end(), 0.0f);
      const int64_t from = std::max<int64_t>(0, t.first), to = std::min<int64_t>(sh, t.first + ch);
      for (int64_t r = from; r < to; ++r) {
        const float w = t.weights[r - t.first];
        if (w == 0) continue;
        add_scaled(sum.data(), filtered(r), w, sum.size());
      }
      uint32_t* dst = out.words() + size_t{y} * width;
      for (uint32_t i = 0; i < width; ++i) {
        uint32_t c[4];
        for (int k = 0; k < 4; ++k) {
          const float v = sum[size_t{i} * 4 + k];
          c[k] = v <= 0 ? 0 : v >= 255 ? 255 : static_cast<uint32_t>(v + 0.5f);
        }
        // The kernel's negative lobes can lift a colour past its alpha; no premultiplied pixel has that.
        c[0] = std::min(c[0], c[3]), c[1] = std::min(c[1], c[3]), c[2] = std::min(c[2], c[3]);
        dst[i] = c[3] << 24 | c[2] << 16 | c[1] << 8 | c[0];
      }
    }
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace qmd::raster
