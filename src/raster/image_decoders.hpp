// The six decoders behind decode_registered_image, one file each; only image_<format>.cpp reaches
// its library. Each reads the header, asks the sink for a buffer of that size (the sink applies
// the limits and may refuse), then writes straight RGBA rows, top row first, into it.
#pragma once

#include <cstdint>
#include <span>

namespace qmd::raster {

class DecodeSink {
 public:
  // Room for width × height × 4 bytes, or null: the image must not be decoded. Never throws.
  virtual uint8_t* pixels_for(uint32_t width, uint32_t height) noexcept = 0;
  // Set by a decoder whose colours arrive already multiplied by their alpha.
  bool premultiplied = false;

 protected:
  ~DecodeSink() = default;
};

// Each returns true when the sink's buffer holds the whole image.
bool decode_png(std::span<const uint8_t> bytes, DecodeSink& sink);
bool decode_jpeg(std::span<const uint8_t> bytes, DecodeSink& sink);
bool decode_webp(std::span<const uint8_t> bytes, DecodeSink& sink);
bool decode_tiff(std::span<const uint8_t> bytes, DecodeSink& sink);
bool decode_gif(std::span<const uint8_t> bytes, DecodeSink& sink);
bool decode_bmp(std::span<const uint8_t> bytes, DecodeSink& sink);

}  // namespace qmd::raster
