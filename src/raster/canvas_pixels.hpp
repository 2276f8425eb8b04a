// The byte arithmetic of the canvas's pixels, shared by its painters (canvas*.cpp only).
#pragma once

#include <array>
#include <cstdint>

#include "raster/colors.hpp"

namespace qmd::raster {

// A unit value as a byte, rounded; NaN gives 0.
uint32_t unit_byte(float v);

// A colour as premultiplied bytes (red, green, blue, alpha): each channel and the alpha rounded to
// a byte, then c × a / 255 rounded half up, the same arithmetic as the decoded images'.
std::array<uint32_t, 4> premultiplied_bytes(const Color& color);
// The same as one of the surface's words, 0xAARRGGBB.
uint32_t premultiplied_word(const Color& color);

// a × b / 255 rounded to the nearest byte, for a and b bytes.
inline uint32_t mul_un8(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

}  // namespace qmd::raster
