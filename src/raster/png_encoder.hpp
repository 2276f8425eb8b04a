// PNG bytes of a surface that depend only on its pixels: 8-bit RGBA, no interlace, each row
// filtered adaptively, one zlib stream, and no chunk but IHDR, IDAT and IEND.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "raster/canvas.hpp"

namespace qmd::raster {

// A premultiplied channel made straight again: c / (a / 255) rounded half up and clamped to a
// byte, in double; alpha 255 keeps c.
uint8_t demultiply_channel(uint8_t c, uint8_t a);

enum class PngFilter : uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

// The filter a row is written with: Up, Sub, Average and Paeth scored in that order by the sum of
// their bytes' magnitudes as signed bytes; a score not above the best so far takes its place, and
// a score of 0 stops the trial. `prior` is the row above (zeros for the first row).
PngFilter choose_png_filter(std::span<const uint8_t> row, std::span<const uint8_t> prior);

std::string encode_png(const Surface& surface);

}  // namespace qmd::raster
