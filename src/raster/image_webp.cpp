// WebP through libwebp: a still image straight into the pixmap; an animation's first frame, found
// by the demuxer, at its place on a transparent canvas of the animation's size.
#include <webp/decode.h>
#include <webp/demux.h>

#include "raster/image_decoders.hpp"

namespace qmd::raster {

namespace {

struct Demuxer {
  WebPDemuxer* demux;
  ~Demuxer() { WebPDemuxDelete(demux); }
};
struct FrameIterator {
  // Zeroed so that the destructor has defined contents to release even when no frame was fetched.
  WebPIterator it{};
  ~FrameIterator() { WebPDemuxReleaseIterator(&it); }
};

bool decode_first_frame(std::span<const uint8_t> bytes, DecodeSink& sink) {
  const WebPData data{bytes.data(), bytes.size()};
  Demuxer d{WebPDemux(&data)};
  if (!d.demux) return false;
  const uint32_t w = WebPDemuxGetI(d.demux, WEBP_FF_CANVAS_WIDTH), h = WebPDemuxGetI(d.demux, WEBP_FF_CANVAS_HEIGHT);
  // Declared after the demuxer, so it is released first, while the demuxer its fragment pointer
  // depends on still exists.
  FrameIterator frame;
  if (!WebPDemuxGetFrame(d.demux, 1, &frame.it)) return false;
  const WebPIterator& it = frame.it;
  // Summed in 64 bits so that offset plus size cannot wrap; the pointer arithmetic below relies on
  // the frame lying wholly inside the canvas.
  if (it.x_offset < 0 || it.y_offset < 0 || it.width <= 0 || it.height <= 0 ||
      uint64_t(it.x_offset) + uint64_t(it.width) > w || uint64_t(it.y_offset) + uint64_t(it.height) > h)
    return false;
  uint8_t* out = sink.pixels_for(w, h);
  if (!out) return false;
  const size_t stride = size_t{w} * 4;
  // On a canvas 10 wide and 5 high, a frame at (2, 1) starts at byte 1 * 40 + 2 * 4 = 48, leaving
  // 200 - 48 = 152 bytes of room.
  uint8_t* at = out + size_t(it.y_offset) * stride + size_t(it.x_offset) * 4;
  const size_t room = stride * h - size_t(at - out);
  // The stride is the canvas's, not the frame's, so each decoded row lands under the one before.
  return WebPDecodeRGBAInto(it.fragment.bytes, it.fragment.size, at, room, static_cast<int>(stride)) != nullptr;
}

}  // namespace

bool decode_webp(std::span<const uint8_t> bytes, DecodeSink& sink) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return false;
  // The plain decoding call below takes still images only.
  if (features.has_animation) return decode_first_frame(bytes, sink);
  if (features.width <= 0 || features.height <= 0) return false;
  const uint32_t w = static_cast<uint32_t>(features.width), h = static_cast<uint32_t>(features.height);
  uint8_t* out = sink.pixels_for(w, h);
  if (!out) return false;
  const size_t stride = size_t{w} * 4;
  return WebPDecodeRGBAInto(bytes.data(), bytes.size(), out, stride * h, static_cast<int>(stride)) != nullptr;
}

}  // namespace qmd::raster
