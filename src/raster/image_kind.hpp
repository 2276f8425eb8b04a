// The image primitive painted: its box (the metadata's content frame over its own numbers), its
// rotation and flips about the box's centre, its crop, the bicubic draw through the crop mask, and
// the border and tracked-change mark over it. An image that does not resolve is counted and
// nothing of it is painted.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "display_list/primitive.hpp"
#include "display_list/primitive_metadata.hpp"
#include "raster/canvas.hpp"
#include "raster/decoded_image_cache.hpp"
#include "raster/image_registry.hpp"
#include "raster/image_resolve.hpp"
#include "raster/render_budget.hpp"

namespace qmd::raster {

struct ImagePaint {
  Surface& target;
  const display::ImagePrimitive& image;
  const display::PrimitiveMetadata* metadata = nullptr;  // null when the primitive has none
  Transform base;                                         // the identity, or onto the clip surface
  const Mask* mask = nullptr;                             // the clip mask, when painting through one
  float alpha = 1;
  ImageScopeOfPage scope;
  const ImageRegistry& registry;
  DecodedImageCache& cache;
  ImagePageState& page;
  RenderBudget& budget;
};

Status<std::string> paint_image_kind(const ImagePaint& paint);

// The box's placement: the rotation (degrees, clockwise) about its centre after the flips.
Transform image_placement_transform(ImageBox box, float rotation_deg, bool flip_h, bool flip_v);

}  // namespace qmd::raster
