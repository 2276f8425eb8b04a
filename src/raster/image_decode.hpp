// Registered image bytes made pixels: the format guessed from the first bytes, the size read and
// the page's image limits applied before anything is decoded, then the one decoder of that format
// writing straight RGBA into the pixmap that is kept. Every decoder is silent (the engine writes no
// log) and its faults stay inside its call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/result.hpp"
#include "raster/canvas.hpp"

namespace qmd::raster {

// What one decode may allocate in all.
inline constexpr uint64_t kMaxDecodeAllocation = 536870912;
// Width × height of one image.
inline constexpr uint64_t kMaxImagePixels = 33554432;
// The decode cost of one image: its output buffer and its pixmap.
inline constexpr uint64_t kMaxImageDecodeBytes = 268435456;
// The totals of one page, over every distinct image it draws.
inline constexpr uint64_t kMaxPageImagePixels = 67108864;
inline constexpr uint64_t kMaxPageImageBytes = 536870912;

enum class ImageFormat : uint8_t { png, jpeg, webp, tiff, gif, bmp };

// From the magic numbers in the first 16 bytes; none for anything else.
std::optional<ImageFormat> sniff_image_format(std::span<const uint8_t> bytes);

// A premultiplied pixmap of at least 1 × 1, shared by the caches and the painters. `width` and
// `height` are the decoded size, the source space crops are measured in; `pixels` is smaller when
// a side passed what the platform can sample, reduced by a whole factor (pixels_scale).
struct DecodedImage {
  uint32_t width = 0, height = 0;
  Surface pixels;
  // Decoded pixels per pixmap pixel, along x and y.
  float scale_x() const { return static_cast<float>(width) / static_cast<float>(pixels.width()); }
  float scale_y() const { return static_cast<float>(height) / static_cast<float>(pixels.height()); }
};

// The page's image spending so far.
struct PageImageTotals {
  uint64_t pixels = 0;
  uint64_t bytes = 0;
};

// What decoding one image was charged, kept with its cache entry so that a later page pays it too.
struct DecodeRecord {
  uint64_t pixels = 0;
  uint64_t decode_bytes = 0;
};

enum class DecodeFailure : uint8_t {
  undecodable,  // the bytes or the image are unusable; remembered
  over_budget,  // the page's totals are spent; tried again on another page
};

// Decodes under the page's totals, charging them (and `record`) before the pixels are decoded.
Result<std::shared_ptr<const DecodedImage>, DecodeFailure> decode_registered_image(std::span<const uint8_t> bytes,
                                                                                  PageImageTotals& totals,
                                                                                  DecodeRecord& record);

// Premultiplies one straight channel: floor(c × a / 255 + 0.5).
inline uint8_t premultiply_channel(uint32_t c, uint32_t a) { return static_cast<uint8_t>((c * a * 2 + 255) / 510); }

}  // namespace qmd::raster
