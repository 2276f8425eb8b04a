// Helpers of the raster tests: white pages and the pixels they end with.
#pragma once

#include <array>
#include <cstdint>

#include "raster/canvas.hpp"

namespace qmd::raster::testing {

inline Surface white_page(uint32_t w, uint32_t h) {
  Surface s(w, h);
  s.fill(Color{1, 1, 1, 1});
  return s;
}

using Rgba = std::array<uint8_t, 4>;
inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};

}  // namespace qmd::raster::testing
