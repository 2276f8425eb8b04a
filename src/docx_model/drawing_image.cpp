/*
 * Derives two values that picture records store: a handle on a media entry's data URL and the box
 * a turned picture covers.
 */
#include "docx_model/drawing_image.hpp"

#include <cmath>

namespace qmd::docx {

SharedText shared_data_url(const opc::SharedMediaEntry& entry) {
  // The aliasing constructor points at data_url but co-owns the whole entry, which must not be
  // null.
  return SharedText(std::shared_ptr<const std::string>(entry, &entry->data_url));
}

// A 100 by 50 picture turned 90 degrees covers about 50 by 100, with offsets 25 and -25 that keep
// its centre in place.
std::optional<ImageRotationBounds> rotation_bounds(const ImageSize& size, const std::optional<Transform2D>& transform) {
  if (!transform || !transform->rotation || *transform->rotation == 0) return std::nullopt;
  const double theta = *transform->rotation * 3.141592653589793 / 180;
  const double w = size.width;
  const double h = size.height;
  const double width = std::abs(w * std::cos(theta)) + std::abs(h * std::sin(theta));
  const double height = std::abs(w * std::sin(theta)) + std::abs(h * std::cos(theta));
  return ImageRotationBounds{width, height, (w - width) * 0.5, (h - height) * 0.5};
}

}  // namespace qmd::docx
