// BMP, our own reader: core, info (with its 52- and 56-byte extensions), V4 and V5 headers; 1, 4,
// 8, 16, 24 and 32 bits; uncompressed, bit fields, RLE8 and RLE4; bottom-up and top-down rows.
// Heights are taken in 64 bits, so the smallest 32-bit height has a size. Alpha comes only from
// an alpha mask the header declares; a BMP wrapping a PNG or a JPEG is refused.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "raster/image_decoders.hpp"

namespace qmd::raster {

namespace {

constexpr uint32_t kCoreHeader = 12, kInfoHeader = 40, kV4Header = 108, kV5Header = 124;
enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

uint32_t u16(std::span<const uint8_t> b, size_t at) { return b[at] | uint32_t{b[at + 1]} << 8; }
uint32_t u32(std::span<const uint8_t> b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;  // the largest value the mask holds, shifted down
  uint8_t of(uint32_t pixel, uint8_t absent) const {
    if (!mask) return absent;
    const uint32_t v = (pixel & mask) >> shift;
    return static_cast<uint8_t>(uint64_t{v} * 255 / max);
  }
  static Channel from(uint32_t mask) {
    if (!mask) return {};
    const int shift = std::countr_zero(mask);
    return {mask, shift, mask >> shift};
  }
};

struct Header {
  uint32_t width = 0;
  uint64_t height = 0;
  bool top_down = false;
  uint32_t bits = 0;
  uint32_t compression = kRgb;
  Channel red, green, blue, alpha;
  std::array<uint8_t, 4> palette[256] = {};  // red, green, blue, 255
  uint64_t data_offset = 0;
};

bool read_header(std::span<const uint8_t> b, Header& h) {
  if (b.size() < 18) return false;
  h.data_offset = u32(b, 10);
  const uint32_t size = u32(b, 14);
  const bool core = size == kCoreHeader;
  if (!core && size != kInfoHeader && size != 52 && size != 56 && size != kV4Header && size != kV5Header)
    return false;
  if (b.size() < 14 + uint64_t{size}) return false;
  uint32_t palette_entries = 0;
  if (core) {
    h.width = u16(b, 18);
    h.height = u16(b, 20);
    h.bits = u16(b, 24);
  } else {
    const int32_t w = static_cast<int32_t>(u32(b, 18)), hh = static_cast<int32_t>(u32(b, 22));
    if (w <= 0 || hh == 0) return false;
    h.width = static_cast<uint32_t>(w);
    h.top_down = hh < 0;
    h.height = h.top_down ? static_cast<uint64_t>(-int64_t{hh}) : static_cast<uint64_t>(hh);
    h.bits = u16(b, 28);
    h.compression = u32(b, 30);
    palette_entries = u32(b, 46);
  }
  if (h.width == 0 || h.height == 0) return false;
  switch (h.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  // 4 and 5 are an embedded JPEG and PNG: refused, like every other compression.
  const bool fields = h.compression == kBitfields || h.compression == kAlphaBitfields;
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  if (!(h.compression == kRgb || (fields && (h.bits == 16 || h.bits == 32)) ||
        (h.compression == kRle8 && h.bits == 8) || (h.compression == kRle4 && h.bits == 4)))
    return false;
  if (rle && h.top_down) return false;
  uint64_t after_header = 14 + uint64_t{size};
  if (fields) {
    // The info header keeps its masks after itself, the longer headers inside.
    size_t at = 54;
    const uint32_t masks = h.compression == kAlphaBitfields ? 4 : 3;
    if (size == kInfoHeader) after_header += 4 * masks;
    if (b.size() < at + 4 * masks) return false;
    h.red = Channel::from(u32(b, at));
    h.green = Channel::from(u32(b, at + 4));
    h.blue = Channel::from(u32(b, at + 8));
    if (masks == 4 || size >= 56) h.alpha = Channel::from(u32(b, at + 12));
  } else if (h.bits == 16) {
    h.red = Channel::from(0x7C00), h.green = Channel::from(0x3E0), h.blue = Channel::from(0x1F);
  } else if (h.bits == 32) {
    h.red = Channel::from(0xFF0000), h.green = Channel::from(0xFF00), h.blue = Channel::from(0xFF);
  }
  if (h.bits <= 8) {
    const uint32_t most = 1u << h.bits;
    const uint32_t count = core || palette_entries == 0 ? most : std::min(palette_entries, most);
    const uint32_t entry = core ? 3 : 4;
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t at = after_header + uint64_t{i} * entry;
      if (at + 3 > b.size()) break;
      h.palette[i] = {b[at + 2], b[at + 1], b[at], 255};
    }
    for (auto& p : h.palette) p[3] = 255;
  }
  return true;
}

void put(uint8_t* p, const std::array<uint8_t, 4>& c) { std::memcpy(p, c.data(), 4); }

bool read_rows(std::span<const uint8_t> b, const Header& h, uint8_t* out) {
  const uint64_t stride = ((uint64_t{h.width} * h.bits + 31) / 32) * 4;
  if (h.data_offset > b.size() || stride * h.height > b.size() - h.data_offset) return false;
  for (uint64_t r = 0; r < h.height; ++r) {
    const uint8_t* row = b.data() + h.data_offset + r * stride;
    const uint64_t y = h.top_down ? r : h.height - 1 - r;
    uint8_t* dst = out + y * h.width * 4;
    for (uint32_t x = 0; x < h.width; ++x, dst += 4) {
      switch (h.bits) {
        case 1: put(dst, h.palette[(row[x / 8] >> (7 - x % 8)) & 1]); break;
        case 4: put(dst, h.palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15]); break;
        case 8: put(dst, h.palette[row[x]]); break;
        case 24: dst[0] = row[x * 3 + 2], dst[1] = row[x * 3 + 1], dst[2] = row[x * 3], dst[3] = 255; break;
        default: {
          const uint32_t px = h.bits == 16 ? uint32_t{row[x * 2]} | uint32_t{row[x * 2 + 1]} << 8
                                           : uint32_t{row[x * 4]} | uint32_t{row[x * 4 + 1]} << 8 |
                                                 uint32_t{row[x * 4 + 2]} << 16 | uint32_t{row[x * 4 + 3]} << 24;
          dst[0] = h.red.of(px, 0), dst[1] = h.green.of(px, 0), dst[2] = h.blue.of(px, 0), dst[3] = h.alpha.of(px, 255);
        }
      }
    }
  }
  return true;
}

// A header may claim some 33 million pixels for a few hundred bytes of runs: the colour is copied
// in doubling blocks rather than a pixel at a time.
void fill_pixels(uint8_t* out, uint64_t pixels, const std::array<uint8_t, 4>& c) {
  if (pixels == 0) return;
  put(out, c);
  const uint64_t total = pixels * 4;
  for (uint64_t filled = 4; filled < total;) {
    const uint64_t step = std::min(filled, total - filled);
    std::memcpy(out + filled, out, step);
    filled += step;
  }
}

// RLE8 and RLE4, bottom-up. Pixels no run reaches keep the first palette colour. x and y only move
// forward, and a run is cut at the row's end, so the work is bounded by the pixels and the input.
bool read_rle(std::span<const uint8_t> b, const Header& h, uint8_t* out) {
  fill_pixels(out, uint64_t{h.width} * h.height, h.palette[0]);
  const bool four = h.compression == kRle4;
  uint64_t x = 0, y = 0;  // y counts rows from the bottom
  uint64_t at = h.data_offset;
  const auto pixel = [&](uint32_t index) {
    if (x < h.width && y < h.height) put(out + ((h.height - 1 - y) * h.width + x) * 4, h.palette[index]);
    ++x;
  };
  while (at + 2 <= b.size() && y < h.height) {
    const uint32_t count = b[at], value = b[at + 1];
    at += 2;
    if (count > 0) {
      const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(count, x < h.width ? h.width - x : 0));
      for (uint32_t k = 0; k < run; ++k) pixel(four ? (k % 2 ? value & 15 : value >> 4) : value);
      x += count - run;
      continue;
    }
    if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (at + 2 > b.size()) return false;
      x += b[at], y += b[at + 1];
      at += 2;
    } else {
      const uint64_t bytes = four ? (value + 1) / 2 : value;
      if (at + bytes > b.size()) return false;
      for (uint32_t k = 0; k < value; ++k) {
        if (x >= h.width) break;
        const uint8_t byte = b[at + (four ? k / 2 : k)];
        pixel(four ? (k % 2 ? byte & 15 : byte >> 4) : byte);
      }
      at += bytes + (bytes & 1);
    }
  }
  return true;
}

}  // namespace

bool decode_bmp(std::span<const uint8_t> bytes, DecodeSink& sink) {
  Header h;
  if (!read_header(bytes, h) || h.height > UINT32_MAX) return false;
  uint8_t* out = sink.pixels_for(h.width, static_cast<uint32_t>(h.height));
  if (!out) return false;
  if (h.compression == kRle8 || h.compression == kRle4) return read_rle(bytes, h, out);
  return read_rows(bytes, h, out);
}

}  // namespace qmd::raster
