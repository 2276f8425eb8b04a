// The painter of each primitive kind, reached through one dispatcher: rectangles, lines and
// decorations here, text, glyph runs, shapes and images through the painters of their own.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "display_list/primitive.hpp"
#include "raster/canvas.hpp"
#include "raster/render_context.hpp"

namespace qmd::raster {

// Paints the primitive's kind onto `target` under `base` (the identity, or the move onto a clip
// surface) and `mask` (the clip mask or none), at `alpha`; `metadata` is the primitive's bundle
// made whole (display::WholeMetadata), null when it has none.
Status<std::string> paint_primitive_kind(Surface& target, const display::Primitive& primitive,
                                         const display::PrimitiveMetadata* metadata, RenderStores& stores,
                                         RenderContext& context, const Transform& base, const Mask* mask, float alpha,
                                         const PaintScope& scope);

// The dash a dotted or dashed decoration of height `h` strokes its mid-line with, [on, off];
// none when neither flag is set.
std::optional<std::array<float, 2>> decoration_dash(const display::DecorationPrimitive& decoration, float h);

}  // namespace qmd::raster
