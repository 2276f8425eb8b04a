#include "raster/png_encoder.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "base/crc32.hpp"

namespace qmd::raster {

namespace {

// libdeflate's fast level: the bytes depend only on the input, and a page's rows compress at
// several hundred MB/s.
constexpr int kDeflateLevel = 1;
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

// The straight RGBA bytes of one row of the surface.
void straight_row(const Surface& surface, uint32_t y, uint8_t* out) {
  const std::array<uint8_t, 65536>& table = demultiply_table();
  const uint32_t* words = surface.words() + size_t{y} * surface.width();
  for (uint32_t x = 0; x < surface.width(); ++x) {
    const uint32_t w = words[x];
    const uint32_t a = w >> 24;
    const uint8_t* by_alpha = table.data() + a * 256;
    out[0] = by_alpha[(w >> 16) & 0xff];
    out[1] = by_alpha[(w >> 8) & 0xff];
    out[2] = by_alpha[w & 0xff];
    out[3] = static_cast<uint8_t>(a);
    out += 4;
  }
}

uint8_t paeth_predictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  if (pb <= pc) return static_cast<uint8_t>(b);
  return static_cast<uint8_t>(c);
}

// Writes the row filtered with `filter` into `out` and returns the sum of its bytes' magnitudes
// as signed bytes (a row of at most 2^16 bytes cannot overflow it).
uint64_t filter_row(PngFilter filter, std::span<const uint8_t> row, std::span<const uint8_t> prior, uint8_t* out) {
  const size_t n = row.size();
  uint64_t score = 0;
  const auto put = [&](size_t i, uint8_t v) {
    out[i] = v;
    score += static_cast<uint64_t>(std::abs(static_cast<int>(static_cast<int8_t>(v))));
  };
  switch (filter) {
    case PngFilter::none:
      for (size_t i = 0; i < n; ++i) put(i, row[i]);
      break;
    case PngFilter::up:
      for (size_t i = 0; i < n; ++i) put(i, static_cast<uint8_t>(row[i] - prior[i]));
      break;
    case PngFilter::sub:
      for (size_t i = 0; i < n; ++i) put(i, static_cast<uint8_t>(row[i] - (i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0)));
      break;
    case PngFilter::average:
      for (size_t i = 0; i < n; ++i) {
        const int left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
        put(i, static_cast<uint8_t>(row[i] - ((left + prior[i]) >> 1)));
      }
      break;
    case PngFilter::paeth:
      for (size_t i = 0; i < n; ++i) {
        const int left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
        const int upper_left = i >= kBytesPerPixel ? prior[i - kBytesPerPixel] : 0;
        put(i, static_cast<uint8_t>(row[i] - paeth_predictor(left, prior[i], upper_left)));
      }
      break;
  }
  return score;
}

constexpr std::array<PngFilter, 4> kTrialOrder = {PngFilter::up, PngFilter::sub, PngFilter::average, PngFilter::paeth};

// The trial of choose_png_filter, leaving the chosen row's bytes in `out` (scratch holds the rows
// of the other candidates).
PngFilter filter_adaptively(std::span<const uint8_t> row, std::span<const uint8_t> prior, uint8_t* out,
                            uint8_t* scratch) {
  uint64_t best_score = std::numeric_limits<uint64_t>::max();
  PngFilter best = PngFilter::up;
  uint8_t* best_bytes = nullptr;
  uint8_t* candidate = out;
  for (PngFilter filter : kTrialOrder) {
    const uint64_t score = filter_row(filter, row, prior, candidate);
    if (score <= best_score) {
      best_score = score, best = filter;
      std::swap(best_bytes, candidate);
      if (!candidate) candidate = scratch;
    }
    if (score == 0) break;
  }
  if (best_bytes != out) std::memcpy(out, best_bytes, row.size());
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

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

uint8_t demultiply_channel(uint8_t c, uint8_t a) { return demultiply_table()[a * 256u + c]; }

PngFilter choose_png_filter(std::span<const uint8_t> row, std::span<const uint8_t> prior) {
  std::vector<uint8_t> out(row.size()), scratch(row.size());
  return filter_adaptively(row, prior, out.data(), scratch.data());
}

std::string encode_png(const Surface& surface) {
  const uint32_t width = surface.width(), height = surface.height();
  const size_t row_bytes = size_t{width} * kBytesPerPixel;
  // Each row behind its filter byte, then compressed whole: one zlib stream.
  std::vector<uint8_t> filtered((row_bytes + 1) * height);
  std::vector<uint8_t> rows(2 * row_bytes), scratch(row_bytes);
  uint8_t* current = rows.data();
  uint8_t* prior = rows.data() + row_bytes;
  std::fill_n(prior, row_bytes, 0);
  for (uint32_t y = 0; y < height; ++y) {
    straight_row(surface, y, current);
    uint8_t* line = filtered.data() + size_t{y} * (row_bytes + 1);
    line[0] = static_cast<uint8_t>(filter_adaptively({current, row_bytes}, {prior, row_bytes}, line + 1,
                                                     scratch.data()));
    std::swap(current, prior);
  }
  std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(kDeflateLevel));
  if (!compressor) throw std::bad_alloc();
  std::vector<char> stream(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
  const size_t stream_size =
      libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(), stream.data(), stream.size());
  // The bound always suffices; a zero size would only mean it did not.
  if (stream_size == 0) throw std::bad_alloc();
  filtered = {};

  std::string png;
  png.reserve(kSignature.size() + 25 + stream_size + (stream_size / kIdatChunkBytes + 1) * 12 + 12);
  png.append(reinterpret_cast<const char*>(kSignature.data()), kSignature.size());
  std::string header;
  put_u32(header, width);
  put_u32(header, height);
  header += std::string_view("\x08\x06\x00\x00\x00", 5);  // depth 8, RGBA, deflate, adaptive, no interlace
  put_chunk(png, "IHDR", header);
  const std::string_view data(stream.data(), stream_size);
  for (size_t at = 0; at < data.size(); at += kIdatChunkBytes) put_chunk(png, "IDAT", data.substr(at, kIdatChunkBytes));
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace qmd::raster
