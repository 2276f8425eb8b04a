// An image primitive's source made a decoded image for one page: a data URL's own bytes or the
// bytes registered under the primitive's scope, through the page's image map and the document's
// decoded-image cache, under the page's image totals. What does not resolve is counted, not
// failed.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "raster/crop_masks.hpp"
#include "raster/decoded_image_cache.hpp"
#include "raster/image_decode.hpp"
#include "raster/image_registry.hpp"

namespace qmd::raster {

// A data URL's Base64 text longer than this is not decoded.
inline constexpr size_t kMaxDataUrlText = 44739243;

// The Base64 text of a relationship id of the form data:...;base64,TEXT; none for any other form.
// Whether an id is a data URL at all is whether it starts with "data:".
std::optional<std::string_view> data_url_base64(std::string_view rel_id);

// The image state of one page: its distinct images, their totals, its crop masks and the count of
// image references left undrawn.
class ImagePageState {
 public:
  explicit ImagePageState(uint64_t surface_pixels) : crop_masks(surface_pixels) {}

  PageImageTotals totals;
  CropMaskCache crop_masks;
  uint64_t skipped_images = 0;

  // The page's result for a source already met on it: the image, or null when it did not resolve.
  const std::shared_ptr<const DecodedImage>* find(const ImageSource& source) const;
  void remember(const ImageSource& source, std::shared_ptr<const DecodedImage> image);

 private:
  struct Seen {
    ImageOrigin origin;
    std::string_view bytes;  // the registry's bytes or the display list's text, alive for the page
    std::shared_ptr<const DecodedImage> image;
  };
  std::unordered_multimap<uint64_t, Seen> seen_;
};

// Which part of the page a primitive stands in: the scope, and for a header or footer the region's
// relationship id.
struct ImageScopeOfPage {
  ImageScope scope = ImageScope::Body;
  std::string_view part;
};

// The decoded image of the primitive's `relId`, or null: then it is left undrawn and the page's
// skipped count has grown by one.
std::shared_ptr<const DecodedImage> resolve_image(std::string_view rel_id, ImageScopeOfPage scope,
                                                  ImagePageState& page, const ImageRegistry& registry,
                                                  DecodedImageCache& cache);

}  // namespace qmd::raster
