// Shape primitives: the outline built from the path commands, placed by the box's rotation and
// flips, filled with the fill paint and stroked with the stroke paint (raster/shape_paint.hpp).
#pragma once

#include <span>
#include <string>

#include "base/result.hpp"
#include "display_list/primitive.hpp"
#include "display_list/primitive_metadata.hpp"
#include "raster/canvas.hpp"
#include "raster/render_budget.hpp"

namespace qmd::raster {

// What the primitive painter hands a shape: where it paints, the page's budget, the base transform
// (the identity, or the offset onto a clip surface), the clip mask and the primitive's alpha.
struct ShapePaintContext {
  Surface& target;
  RenderBudget& budget;
  Transform base;
  const Mask* mask = nullptr;
  float opacity = 1;
};

// The path of the commands in page pixels. A move right after a move replaces it; a line or curve
// with no open contour starts one at the last contour's start, or at (0, 0); a close with nothing
// before it or right after a close is dropped. Fewer than two elements, or points with no finite
// bounding box, fail. Charges nothing: the caller charges the commands before.
Result<Path, std::string> build_shape_path(std::span<const display::ShapePathCommand> commands);

// The rotation and flips of the shape about its box's centre (flipped first); the identity, with
// the box not read, when the shape has no transform.
Result<Transform, std::string> shape_transform(const display::ShapePrimitive& shape);

// Paints one shape: its commands charged to the budget before the path is built, the fill painted,
// then the outline. An error ends the page; a fill already painted stays on the target.
Status<std::string> paint_shape_primitive(const ShapePaintContext& context, const display::ShapePrimitive& shape,
                                          const display::PrimitiveMetadata* metadata);

}  // namespace qmd::raster
