// BMP files built in the tests: the format our own reader decodes, small enough to write by hand.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qmd::raster::testing {

inline void put_le(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A BMP with an info header (40 bytes) or a V5 header (124, with the four masks), around pixel
// data laid out already. `height` is negative for top-down rows.
inline std::string bmp_file(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const std::string& data,
                            const std::string& palette = {}, uint32_t header = 40,
                            std::vector<uint32_t> masks = {}) {
  std::string info;
  put_le(info, header, 4);
  put_le(info, static_cast<uint32_t>(width), 4);
  put_le(info, static_cast<uint32_t>(height), 4);
  put_le(info, 1, 2);
  put_le(info, bits, 2);
  put_le(info, compression, 4);
  put_le(info, data.size(), 4);
  put_le(info, 2835, 4);
  put_le(info, 2835, 4);
  put_le(info, palette.size() / 4, 4);
  put_le(info, 0, 4);
  std::string after;
  if (header == 124) {
    masks.resize(4);
    for (uint32_t m : masks) put_le(info, m, 4);
    info.resize(124, '\0');
  } else {
    for (uint32_t m : masks) put_le(after, m, 4);
  }
  const uint64_t offset = 14 + info.size() + after.size() + palette.size();
  std::string file = "BM";
  put_le(file, offset + data.size(), 4);
  put_le(file, 0, 4);
  put_le(file, offset, 4);
  return file + info + after + palette + data;
}

// A black-and-white picture of any size: 1 bit a pixel, every pixel white (palette entry 1).
inline std::string bmp_1bit(int32_t width, int32_t height) {
  const uint64_t stride = ((uint64_t(width) + 31) / 32) * 4;
  const std::string palette("\0\0\0\0\xFF\xFF\xFF\0", 8);
  return bmp_file(width, height, 1, 0, std::string(stride * uint64_t(height < 0 ? -int64_t{height} : height), '\xFF'),
                  palette);
}

// Straight RGBA pixels, row after row from the top, as a V5 BMP whose alpha mask is declared.
inline std::string bmp_rgba(int32_t width, int32_t height, std::span<const uint8_t> rgba) {
  std::string data;
  for (int32_t y = height - 1; y >= 0; --y)
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = rgba.data() + (size_t(y) * width + x) * 4;
      data += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0]), static_cast<char>(p[3])};
    }
  return bmp_file(width, height, 32, 3, data, {}, 124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000});
}

inline std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace qmd::raster::testing
