#include "raster/image_decode.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "raster/image_decoders.hpp"

namespace qmd::raster {

namespace {

bool starts_with(std::span<const uint8_t> bytes, std::span<const uint8_t> magic, size_t at = 0) {
  return bytes.size() >= at + magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin() + at);
}

template <size_t N>
std::span<const uint8_t> magic(const char (&text)[N]) {
  return {reinterpret_cast<const uint8_t*>(text), N - 1};
}

// The buffer of the decode, then the premultiplied pixmap in the same memory: one allocation of
// 4 bytes a pixel whatever the format.
class PixmapSink final : public DecodeSink {
 public:
  PixmapSink(PageImageTotals& totals, DecodeRecord& record) : totals_(totals), record_(record) {}

  uint8_t* pixels_for(uint32_t width, uint32_t height) noexcept override {
    if (surface_) return nullptr;
    const uint64_t pixels = uint64_t{width} * height;
    if (pixels == 0 || pixels > kMaxImagePixels) return nullptr;
    if (totals_.pixels + pixels > kMaxPageImagePixels) return over_budget();
    // The output buffer the decoders fill, and the pixmap kept, are one block here; the cost counts
    // both as the caches' rules do.
    const uint64_t decode_bytes = 8 * pixels;
    if (decode_bytes > kMaxImageDecodeBytes) return nullptr;
    if (totals_.bytes + decode_bytes > kMaxPageImageBytes) return over_budget();
    totals_.pixels += pixels;
    totals_.bytes += decode_bytes;
    record_ = {pixels, decode_bytes};
    try {
      surface_.emplace(width, height);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return reinterpret_cast<uint8_t*>(surface_->words());
  }

  bool over_budget_refused() const { return over_budget_; }
  std::optional<Surface>& surface() { return surface_; }

 private:
  uint8_t* over_budget() {
    over_budget_ = true;
    return nullptr;
  }
  PageImageTotals& totals_;
  DecodeRecord& record_;
  std::optional<Surface> surface_;
  bool over_budget_ = false;
};

// RGBA bytes in place become the platform's premultiplied words.
void to_premultiplied_words(Surface& s, bool already_premultiplied) {
  uint32_t* words = s.words();
  const size_t n = size_t{s.width()} * s.height();
  for (size_t i = 0; i < n; ++i) {
    uint8_t px[4];
    std::memcpy(px, words + i, 4);
    uint32_t r = px[0], g = px[1], b = px[2];
    const uint32_t a = px[3];
    if (a < 255 && !already_premultiplied) {
      r = premultiply_channel(r, a), g = premultiply_channel(g, a), b = premultiply_channel(b, a);
    } else if (already_premultiplied) {
      // A file's associated alpha can claim more colour than its alpha holds; no valid pixel does.
      r = std::min(r, a), g = std::min(g, a), b = std::min(b, a);
    }
    words[i] = a << 24 | r << 16 | g << 8 | b;
  }
}

// A pixmap no side of which passes what the platform samples: each block of factor × factor
// pixels averaged (premultiplied, so colours do not bleed from transparent pixels).
Surface reduced_for_platform(const Surface& s) {
  const uint32_t side = std::max(s.width(), s.height());
  const uint32_t factor = (side + kMaxSurfaceSide - 1) / kMaxSurfaceSide;
  const uint32_t w = (s.width() + factor - 1) / factor, h = (s.height() + factor - 1) / factor;
  Surface out(w, h);
  std::vector<uint64_t> sums(size_t{w} * 4);
  for (uint32_t oy = 0; oy < h; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const uint32_t y0 = oy * factor, y1 = std::min(s.height(), y0 + factor);
    // Column blocks of `factor` pixels summed in locals: a picture of some 33 million pixels passes
    // through here, and a division and four indexed sums a pixel were most of its decode.
    for (uint32_t y = y0; y < y1; ++y) {
      const uint32_t* row = s.words() + size_t{y} * s.width();
      for (uint32_t ox = 0; ox < w; ++ox) {
        const uint32_t x1 = std::min(s.width(), (ox + 1) * factor);
        uint64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
        for (uint32_t x = ox * factor; x < x1; ++x) {
          const uint32_t px = row[x];
          c0 += px & 0xFF, c1 += (px >> 8) & 0xFF, c2 += (px >> 16) & 0xFF, c3 += px >> 24;
        }
        uint64_t* sum = &sums[size_t{ox} * 4];
        sum[0] += c0, sum[1] += c1, sum[2] += c2, sum[3] += c3;
      }
    }
    for (uint32_t ox = 0; ox < w; ++ox) {
      const uint64_t count = uint64_t{y1 - y0} * (std::min(s.width(), (ox + 1) * factor) - ox * factor);
      uint32_t word = 0;
      for (int c = 0; c < 4; ++c)
        word |= static_cast<uint32_t>((sums[size_t{ox} * 4 + c] + count / 2) / count) << (8 * c);
      out.words()[size_t{oy} * w + ox] = word;
    }
  }
  return out;
}

bool decode_format(ImageFormat format, std::span<const uint8_t> bytes, DecodeSink& sink) {
  switch (format) {
    case ImageFormat::png: return decode_png(bytes, sink);
    case ImageFormat::jpeg: return decode_jpeg(bytes, sink);
    case ImageFormat::webp: return decode_webp(bytes, sink);
    case ImageFormat::tiff: return decode_tiff(bytes, sink);
    case ImageFormat::gif: return decode_gif(bytes, sink);
    case ImageFormat::bmp: return decode_bmp(bytes, sink);
  }
  return false;
}

}  // namespace

std::optional<ImageFormat> sniff_image_format(std::span<const uint8_t> bytes) {
  if (starts_with(bytes, magic("\x89PNG\r\n\x1A\n"))) return ImageFormat::png;
  if (starts_with(bytes, magic("\xFF\xD8\xFF"))) return ImageFormat::jpeg;
  if (starts_with(bytes, magic("RIFF")) && starts_with(bytes, magic("WEBP"), 8)) return ImageFormat::webp;
  if (starts_with(bytes, magic("II*\0")) || starts_with(bytes, magic("MM\0*"))) return ImageFormat::tiff;
  if (starts_with(bytes, magic("GIF87a")) || starts_with(bytes, magic("GIF89a"))) return ImageFormat::gif;
  if (starts_with(bytes, magic("BM"))) return ImageFormat::bmp;
  return std::nullopt;
}

Result<std::shared_ptr<const DecodedImage>, DecodeFailure> decode_registered_image(std::span<const uint8_t> bytes,
                                                                                  PageImageTotals& totals,
                                                                                  DecodeRecord& record) {
  record = {};
  const auto format = sniff_image_format(bytes);
  if (!format) return make_err(DecodeFailure::undecodable);
  PixmapSink sink(totals, record);
  const bool decoded = decode_format(*format, bytes, sink);
  if (sink.over_budget_refused()) return make_err(DecodeFailure::over_budget);
  if (!decoded || !sink.surface()) return make_err(DecodeFailure::undecodable);
  Surface& pixels = *sink.surface();
  to_premultiplied_words(pixels, sink.premultiplied);
  try {
    const uint32_t w = pixels.width(), h = pixels.height();
    if (std::max(w, h) > kMaxSurfaceSide)
      return std::shared_ptr<const DecodedImage>(std::make_shared<DecodedImage>(DecodedImage{w, h, reduced_for_platform(pixels)}));
    return std::shared_ptr<const DecodedImage>(std::make_shared<DecodedImage>(DecodedImage{w, h, std::move(pixels)}));
  } catch (const std::bad_alloc&) {
    return make_err(DecodeFailure::undecodable);
  }
}

}  // namespace qmd::raster
