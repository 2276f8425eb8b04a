// The canvas's scaled draw of a pixmap whose transform keeps the axes: the platform's separable
// kernel tables applied in two passes (each source row filtered across once, then the rows
// combined), where the platform applies every tap of the two-dimensional kernel to every pixel.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "raster/canvas.hpp"

namespace qmd::raster {

// The kernel tables of a separable convolution in the platform's layout: kernel width and height,
// x and y phase bits (16.16 fixed point), then the x weights of every phase and the y weights of
// every phase.
struct SeparableKernel {
  std::span<const int32_t> params;
};

// The pixels [x0, x0 + width) × [y0, y0 + height) of the target, each sampled at its centre mapped
// by source_x = scale_x · x + offset_x (and the same in y; 16.16 fixed point, the platform's
// transform entries) into `source`, transparent outside it. None when memory runs out (the caller
// then samples another way).
std::optional<Surface> resample_axis_aligned(const Surface& source, SeparableKernel kernel, int32_t scale_x,
                                             int32_t offset_x, int32_t scale_y, int32_t offset_y, int32_t x0, int32_t y0,
                                             uint32_t width, uint32_t height);

}  // namespace qmd::raster
