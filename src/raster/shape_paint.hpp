// The paints of a shape: its fill from the kind's `fill` and the free-form `fillPaint` (solid,
// theme and gradient kinds), and its outline from the `stroke` record and the free-form
// `strokePaint`. Every field of those objects that is not painted is refused by name; objects are
// visited in their key order, so the first offending key in byte order is the one named.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "display_list/primitive.hpp"
#include "json/value.hpp"
#include "raster/canvas.hpp"

namespace qmd::raster {

// Two gradient ends at most this far apart (a box with no extent along the angle) give the plain
// colour of the last stop.
inline constexpr float kDegenerateGradientLength = 1.0f / 32768.0f;

// The most stops, after those at one position are reduced to the first and the last, a gradient
// hands the platform, which adds each stop by a search of those before it: past this a gradient is
// refused as a shader the platform cannot build. Real documents carry a handful.
inline constexpr size_t kMaxGradientStops = 1024;

// The fill of a shape, or none when it is not filled. `fill_paint` is the metadata value, null when
// absent; `opacity` is the primitive's alpha.
Result<std::optional<Paint>, std::string> shape_fill_paint(const display::ShapePrimitive& shape,
                                                           const json::Value* fill_paint, float opacity);

// A fill object of the kind "gradient": linear across the box at its angle or radial about the
// box's centre, stops sorted stably by position, pad spread, in the shape's own space.
Result<Paint, std::string> shape_gradient_paint(const display::ShapePrimitive& shape, const json::Object& fill_paint,
                                                float opacity);

struct ShapeStroke {
  StrokeSpec spec;
  Paint paint;
};

// The outline of a shape, or none when it has neither a `stroke` record nor a `strokePaint`, or
// its width is 0 (then nothing past the keys' own checks is read, so a bad dash or colour passes).
// `stroke_paint` is the metadata value, null when absent.
Result<std::optional<ShapeStroke>, std::string> shape_stroke(const display::ShapePrimitive& shape,
                                                             const json::Value* stroke_paint, float opacity);

}  // namespace qmd::raster
